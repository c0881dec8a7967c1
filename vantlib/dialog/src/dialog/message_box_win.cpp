/*
 * Shows modal message boxes and resolves the TaskDialogIndirect entry point. message_box takes its
 * owner from the atomic candidate stored by set_dialog_owner_candidate, then keeps the
 * common-controls 6 activation context active and a thread-local CBT hook installed for the length
 * of the MessageBoxW call; both are undone in reverse order when it returns. message_box_style
 * computes the style bits on its own. task_dialog_entry resolves the function once per process
 * under the same activation context, tracing each step to stderr when VANTLIB_DIALOG_DEBUG is set.
 */
#include "dialog/message_box_win.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "text/strings.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"

namespace vantlib {
namespace {

// Atomic because set_dialog_owner_candidate and current_owner can run on different threads, as
// when a box is shown from a worker thread.
std::atomic<HWND> g_owner_candidate{nullptr};

// Read again on every call, not cached, and only the variable's presence counts, not its value.
bool dialog_debug() { return std::getenv("VANTLIB_DIALOG_DEBUG") != nullptr; }

// The %.*s widths come from the views because a string_view need not end in a null; the flush
// makes each line reach a redirected stderr at once.
void debug_line(std::string_view step, std::string_view outcome) {
  if (!dialog_debug()) return;
  std::fprintf(stderr, "[vantlib-dialog] %.*s%.*s\n", static_cast<int>(step.size()), step.data(),
               static_cast<int>(outcome.size()), outcome.data());
  std::fflush(stderr);
}

// The common-controls 6 activation context, active for this object's life.
// When it cannot be made the dialog goes ahead without it.
class CommonControlsContext {
 public:
  explicit CommonControlsContext(bool report) {
    wchar_t system_dir[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(system_dir, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the size it needs when the buffer is too small,
    // so either case means no usable path and no context.
    if (n == 0 || n > MAX_PATH) {
      if (report) debug_line("CreateActCtxW: ", "no system folder");
      return;
    }
    const std::wstring source = std::wstring(system_dir, n) + L"\\shell32.dll";
    ACTCTXW ctx{};
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.lpSource = source.c_str();
    ctx.lpResourceName = MAKEINTRESOURCEW(124);
    // ACTCTX_FLAG_RESOURCE_NAME_VALID is what makes CreateActCtxW read lpResourceName, so the
    // manifest comes from that resource of shell32.dll.
    context_ = CreateActCtxW(&ctx);
    // On failure context_ stays INVALID_HANDLE_VALUE, so the destructor releases nothing.
    if (context_ == INVALID_HANDLE_VALUE) {
      if (report) debug_line("CreateActCtxW: ", zm::system_message_text(GetLastError()));
      return;
    }
    if (report) debug_line("CreateActCtxW: ", "ok");
    // active_ is true only on success, so the destructor deactivates with cookie_ only what was
    // really activated.
    active_ = ActivateActCtx(context_, &cookie_) != FALSE;
    if (report) debug_line("활성화 컨텍스트: ", active_ ? "ok" : zm::system_message_text(GetLastError()));
  }
  CommonControlsContext(const CommonControlsContext&) = delete;
  CommonControlsContext& operator=(const CommonControlsContext&) = delete;
  // Deactivates before releasing, the reverse of construction.
  ~CommonControlsContext() {
    if (active_) DeactivateActCtx(0, cookie_);
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
  }

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

// What the style asks of the box, made sure of when the box is first
// activated, because not every user32 honours it (Wine's does neither):
// MB_TOPMOST keeps the box above other programs' topmost windows, and
// MB_RTLREADING | MB_RIGHT make its text read right to left, aligned to the
// right. Where the system did it already, this changes nothing.
class StyleKeptWhileShown {
 public:
  // The hook watches only this thread, the one MessageBoxW creates its box on; if
  // SetWindowsHookExW fails, hook_ is null and the box is shown without these fixes.
  explicit StyleKeptWhileShown(bool right_to_left)
      : hook_(SetWindowsHookExW(WH_CBT, &StyleKeptWhileShown::on_cbt, nullptr, GetCurrentThreadId())) {
    // The static callback has no object, so it reaches the hook handle and the flag through these
    // thread-local copies.
    t_hook = hook_;
    t_right_to_left = right_to_left;
  }
  StyleKeptWhileShown(const StyleKeptWhileShown&) = delete;
  StyleKeptWhileShown& operator=(const StyleKeptWhileShown&) = delete;
  ~StyleKeptWhileShown() {
    if (hook_) UnhookWindowsHookEx(hook_);
    t_hook = nullptr;
    t_right_to_left = false;
  }

 private:
  static LRESULT CALLBACK on_cbt(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
      HWND window = reinterpret_cast<HWND>(wp);
      wchar_t cls[8] = {};
      // The buffer takes seven characters, so a longer class name is cut short and never equals
      // the six-character dialog class name.
      if (GetClassNameW(window, cls, 8) && std::wstring_view(cls) == L"#32770") {
        if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
          // SWP_NOACTIVATE keeps this call from activating the window again while the activation
          // is still being handled.
          SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        if (t_right_to_left) read_right_to_left(window);
      }
    }
    // Every event is passed on, handled or not.
    return CallNextHookEx(t_hook, code, wp, lp);
  }

  // The box's text control (0xFFFF): right-to-left reading, right-aligned.
  static void read_right_to_left(HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    if (!text) return;
    const LONG style = GetWindowLongW(text, GWL_STYLE);
    // Only plain left-aligned text becomes SS_RIGHT; masking with SS_TYPEMASK replaces the type
    // bits instead of ORing them together.
    if ((style & SS_TYPEMASK) == SS_LEFT) SetWindowLongW(text, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_RIGHT);
    SetWindowLongW(text, GWL_EXSTYLE, GetWindowLongW(text, GWL_EXSTYLE) | WS_EX_RTLREADING | WS_EX_RIGHT);
    // Repaints the text with its new styles.
    InvalidateRect(text, nullptr, TRUE);
  }

  static thread_local HHOOK t_hook;
  static thread_local bool t_right_to_left;
  HHOOK hook_;
};
// The destructor resets both, so a later box on the same thread without right_to_left does not
// inherit the flag.
thread_local HHOOK StyleKeptWhileShown::t_hook = nullptr;
thread_local bool StyleKeptWhileShown::t_right_to_left = false;

HWND current_owner() {
  HWND w = g_owner_candidate.load();
  // A window that is gone, hidden or minimised gives null, so the box is shown without an owner;
  // the check is made anew for each box.
  if (w && IsWindow(w) && IsWindowVisible(w) && !IsIconic(w)) return w;
  return nullptr;
}

}  // namespace

void set_dialog_owner_candidate(HWND main_window) { g_owner_candidate.store(main_window); }

// MB_SETFOREGROUND | MB_TOPMOST are always set, and default_no counts only for Yes/No. Example:
// Error, not ok_only, default_no gives those two plus MB_ICONERROR | MB_YESNO | MB_DEFBUTTON2.
UINT message_box_style(IconKind icon, bool ok_only, bool default_no, bool right_to_left) {
  UINT style = MB_SETFOREGROUND | MB_TOPMOST;
  switch (icon) {
    case IconKind::None: break;
    case IconKind::Information: style |= MB_ICONINFORMATION; break;
    case IconKind::Warning: style |= MB_ICONWARNING; break;
    case IconKind::Error: style |= MB_ICONERROR; break;
    case IconKind::Question: style |= MB_ICONQUESTION; break;
  }
  if (ok_only) {
    style |= MB_OK;
  } else {
    style |= MB_YESNO;
    if (default_no) style |= MB_DEFBUTTON2;
  }
  if (right_to_left) style |= MB_RTLREADING | MB_RIGHT;
  return style;
}

std::expected<bool, DialogError> message_box(const std::wstring& title, const std::wstring& text, IconKind icon,
                                             bool ok_only, bool default_no, bool right_to_left) {
  HWND owner = current_owner();
  const CommonControlsContext context(false);
  // Declared after the context, so it is destroyed first and the hook is removed before the
  // context is deactivated.
  const StyleKeptWhileShown kept(right_to_left);
  // The temporary from right_to_left_embedded lives until the end of the full expression, so its
  // c_str() stays valid during the call.
  const int result =
      MessageBoxW(owner, right_to_left ? zm::right_to_left_embedded(text).c_str() : text.c_str(), title.c_str(),
                  message_box_style(icon, ok_only, default_no, right_to_left));
  // MessageBoxW returns 0 on failure; GetLastError is read before any other call can change it.
  if (result == 0) {
    return std::unexpected(
        DialogError{"show_failed", "메시지 상자를 띄우지 못했습니다: " + zm::system_message_text(GetLastError())});
  }
  // Every other result, such as IDNO, gives false.
  return result == IDYES || result == IDOK;
}

TaskDialogIndirectFn task_dialog_entry() {
  // A function-local static is initialised once, even with threads racing, so the lambda runs once
  // and a null result is returned from then on too.
  static TaskDialogIndirectFn entry = [] {
    // Active while comctl32.dll loads, so the load picks the common controls 6 assembly the
    // context names.
    const CommonControlsContext context(true);
    HMODULE comctl = LoadLibraryW(L"comctl32.dll");  // stays loaded for the process
    debug_line("comctl32.dll: ", comctl ? "ok" : zm::system_message_text(GetLastError()));
    if (!comctl) return TaskDialogIndirectFn{nullptr};
    // Cast through void* to turn the FARPROC into the declared function type.
    auto fn = reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")));
    debug_line("TaskDialogIndirect: ", fn ? "ok" : zm::system_message_text(GetLastError()));
    return fn;
  }();
  return entry;
}

}  // namespace vantlib
