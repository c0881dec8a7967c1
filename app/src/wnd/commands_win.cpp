#include "wnd/commands_win.hpp"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "model/product.hpp"
#include "prefs/registry_store_win.hpp"
#include "win/com_win.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"
#include "wnd/folder_picker_win.hpp"
#include "wnd/lifecycle_win.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

constexpr std::string_view kSelectFolderKey = "폴더 선택";
constexpr std::string_view kSelectButtonKey = "선택";
constexpr std::string_view kFolderFailedKey = "폴더 선택에 실패하였습니다.";
constexpr std::string_view kQuitQuestionKey = "정말 종료하시겠습니까?";

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Kept alive for the whole call: an operation may run a loop of its own,
// during which the globals may be cleared.
std::shared_ptr<MainWindowHandler> handler() { return ui().handler; }

std::expected<bool, vantlib::DialogError> ask(std::string_view language, const std::string& text,
                                              vantlib::IconKind icon, bool ok_only, bool default_no) {
  return vantlib::message_box(to_wide(tr_title(kProductName, language)), to_wide(text), icon, ok_only, default_no,
                              right_to_left(language));
}

bool is_directory(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The main window when the user can see it; the picker is then modal to it.
HWND visible_main_window() {
  HWND window = ui().main_window;
  return window && IsWindowVisible(window) ? window : nullptr;
}

void open_folder(const StateHandle& state) {
  std::string folder;
  if (const auto s = state->borrow()) {
    folder = (*s)->prefs.path;
  } else {
    return;
  }
  // Explorer shows some other place for a folder that does not exist; the
  // save folder is made on the first capture anyway, so make it now.
  const std::wstring wide_folder = to_wide(folder);
  if (!wide_folder.empty()) SHCreateDirectoryExW(nullptr, wide_folder.c_str(), nullptr);
  const ComApartment com;  // the shell may hand the request to a COM object
  ShellExecuteW(nullptr, L"open", L"explorer.exe", to_wide(explorer_folder_parameter(folder)).c_str(), nullptr,
                SW_SHOW);
}

void set_folder(const StateHandle& state, PrefStore& store) {
  std::string folder;
  std::string language;
  if (const auto s = state->borrow()) {
    if ((*s)->folder_dialog_open) return;
    (*s)->folder_dialog_open = true;
    folder = (*s)->prefs.path;
    language = (*s)->language;
  } else {
    return;
  }

  std::wstring start = to_wide(folder);
  if (!is_directory(start)) start = to_wide(desktop_folder());
  const FolderPickerText text{to_wide(tr(kSelectFolderKey, language)), to_wide(tr(kSelectButtonKey, language))};
  const auto picked = pick_folder(visible_main_window(), text, start);

  if (picked && *picked) {
    const std::string path = from_wide(**picked);
    if (const auto s = state->borrow()) (*s)->prefs.path = path;
    store.write_string(kPrefsKey, "path", path);
  } else if (!picked) {
    const std::string message = std::string(tr(kFolderFailedKey, language)) + "\n\n" +
                                system_message_text(static_cast<DWORD>(picked.error()));
    (void)ask(language, message, vantlib::IconKind::Error, true, false);
  }
  if (const auto s = state->borrow()) (*s)->folder_dialog_open = false;
}

void confirm_quit(const StateHandle& state) {
  std::string language;
  if (const auto s = state->borrow()) {
    if ((*s)->quitting) return;
    language = (*s)->language;
  } else {
    return;
  }
  const auto yes = ask(language, std::string(tr(kQuitQuestionKey, language)), vantlib::IconKind::Question, false, true);
  if (yes && *yes) quit(state);
}

void change_preference(const StateHandle& state, PrefStore& store, const Command& command) {
  if (const auto s = state->borrow()) (void)apply_preference_command((*s)->prefs, store, command);
}

}  // namespace

void run_command(const StateHandle& state, const Command& command, PrefStore& store) {
  std::visit(Overloaded{
                 [&](const cmd::OpenFolder&) { open_folder(state); },
                 [&](const cmd::SetFolder&) { set_folder(state, store); },
                 [&](const cmd::Settings&) {
                   // The settings open on the page the user chose last.
                   if (const auto h = handler(); h && h->ops.open_settings) h->ops.open_settings(state, "");
                 },
                 [&](const cmd::About&) {
                   if (const auto h = handler(); h && h->ops.open_about) h->ops.open_about(state);
                 },
                 [&](const cmd::Quit&) { confirm_quit(state); },
                 [&](const auto&) { change_preference(state, store, command); },
             },
             command);
}

void run_command(const StateHandle& state, const Command& command) {
  RegistryStore store;
  run_command(state, command, store);
}

}  // namespace zm
