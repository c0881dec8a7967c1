/*
 * Translates menu commands to numeric menu identifiers and back, applies the commands that change
 * a preference, and quotes a folder for Explorer. Each command without payload has a fixed
 * identifier; each list of choices owns a block of identifiers that starts at a base, with the
 * entry's position added, so command_to_menu_id and menu_id_to_command must use the same bases and
 * lists to round-trip. apply_preference_command updates the in-memory Prefs and writes the same
 * value to the PrefStore, answering false for commands it leaves to its caller.
 */
#include "wnd/commands.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "i18n/messages.hpp"
#include "prefs/load.hpp"
#include "text/path.hpp"

namespace zm {
namespace {

// Identifiers of the commands without payload, and the first identifier of
// each list of payloads.
constexpr std::uint32_t kOpenFolderId = 1;
constexpr std::uint32_t kSetFolderId = 2;
constexpr std::uint32_t kToggleMouseId = 3;
constexpr std::uint32_t kToggleAutocopyId = 4;
constexpr std::uint32_t kToggleMouseInRecordingsId = 5;
constexpr std::uint32_t kToggleAudioId = 6;
constexpr std::uint32_t kToggleLogId = 7;
constexpr std::uint32_t kToggleAutostartId = 9;
constexpr std::uint32_t kAboutId = 10;
constexpr std::uint32_t kQuitId = 11;
constexpr std::uint32_t kCopyColourId = 12;
constexpr std::uint32_t kDeleteColourId = 13;
constexpr std::uint32_t kSettingsId = 14;
constexpr std::uint32_t kResetId = 15;
// Each block must stay below the next base, since the reverse mapping takes the first block whose
// range holds an identifier: at most 10 sound choices before 30, 20 record limits before 60, 10
// animation rates before 80 and 20 area colours before 100.
constexpr std::uint32_t kSoundBase = 20;
constexpr std::uint32_t kFileNamingBase = 30;
constexpr std::uint32_t kRecordLimitBase = 40;
constexpr std::uint32_t kColourFormatBase = 60;
constexpr std::uint32_t kAnimationRateBase = 70;
constexpr std::uint32_t kAreaColourBase = 80;
constexpr std::uint32_t kLanguageBase = 100;

constexpr std::uint32_t kFileNamingCount = 3;
// Colour formats are numbered from 1, so their identifiers are 61 to 64 and 60 itself is only a
// fallback.
constexpr std::uint32_t kColourFormatCount = 4;

// `base` plus the payload's position in `choices`; `base` when it is not there.
template <typename Range, typename Value>
std::uint32_t id_in(std::uint32_t base, const Range& choices, const Value& value) {
  // A value missing from the list falls back to the block's first identifier; a value at index 2
  // of a list based at 40 gets identifier 42.
  const auto it = std::ranges::find(choices, value);
  if (it == std::ranges::end(choices)) return base;
  return base + static_cast<std::uint32_t>(std::ranges::distance(std::ranges::begin(choices), it));
}

// The position of `id` in a list of `count` entries that starts at `base`.
std::optional<std::size_t> position(std::uint32_t id, std::uint32_t base, std::size_t count) {
  // The order of the checks keeps the unsigned subtraction from wrapping: id 42 with base 40 and
  // count 5 gives 2, while id 45 or id 39 gives nothing.
  if (id < base || id - base >= count) return std::nullopt;
  return id - base;
}

// Joins the lambdas into one visitor whose overloads std::visit picks by alternative; C++20
// aggregate deduction builds it without a deduction guide.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Flips the flag and stores it as 1 or 0; true tells the caller the command was handled.
bool toggle(bool& flag, PrefStore& store, std::string_view name) {
  flag = !flag;
  store.write_dword(kPrefsKey, name, flag ? 1 : 0);
  return true;
}

// The choice is kept for this run and stored for the next.
template <typename T>
bool choose(T& field, T value, PrefStore& store, std::string_view name) {
  field = value;
  store.write_dword(kPrefsKey, name, static_cast<std::uint32_t>(value));
  return true;
}

}  // namespace

std::uint32_t command_to_menu_id(const Command& command) {
  // This visitor has no catch-all, so each alternative of Command needs its own lambda here, and
  // all of them must return std::uint32_t for std::visit to compile.
  return std::visit(
      Overloaded{
          [](const cmd::OpenFolder&) { return kOpenFolderId; },
          [](const cmd::SetFolder&) { return kSetFolderId; },
          [](const cmd::Sound& c) { return id_in(kSoundBase, kSoundChoices, c.timing); },
          [](const cmd::ToggleMouse&) { return kToggleMouseId; },
          [](const cmd::ToggleAutocopy&) { return kToggleAutocopyId; },
          [](const cmd::RecordLimit& c) { return id_in(kRecordLimitBase, kRecordLimits, c.minutes); },
          [](const cmd::AnimationRate& c) { return id_in(kAnimationRateBase, kAnimFps, c.fps); },
          [](const cmd::AreaColour& c) { return id_in(kAreaColourBase, kAreaColors, c.rgb); },
          [](const cmd::ToggleMouseInRecordings&) { return kToggleMouseInRecordingsId; },
          [](const cmd::ToggleAudio&) { return kToggleAudioId; },
          [](const cmd::ToggleLog&) { return kToggleLogId; },
          [](const cmd::Language& c) {
            // Languages are found by code; an unknown code falls back to the first language's
            // identifier.
            const auto it = std::ranges::find(LANGUAGE_MENU, std::string_view(c.code), &LanguageMenuEntry::code);
            if (it == LANGUAGE_MENU.end()) return kLanguageBase;
            return kLanguageBase + static_cast<std::uint32_t>(it - LANGUAGE_MENU.begin());
          },
          [](const cmd::FileNaming& c) {
            // The enum's underlying value is the offset: 0 to 2 map to 30 to 32, anything else to
            // 30.
            const auto value = static_cast<std::uint32_t>(c.naming);
            return value < kFileNamingCount ? kFileNamingBase + value : kFileNamingBase;
          },
          [](const cmd::ToggleAutostart&) { return kToggleAutostartId; },
          [](const cmd::Settings&) { return kSettingsId; },
          [](const cmd::Reset&) { return kResetId; },
          [](const cmd::About&) { return kAboutId; },
          [](const cmd::Quit&) { return kQuitId; },
          [](const cmd::CopyColour&) { return kCopyColourId; },
          [](const cmd::ColourFormat& c) {
            return c.model >= 1 && c.model <= kColourFormatCount ? kColourFormatBase + c.model : kColourFormatBase;
          },
          [](const cmd::DeleteColour&) { return kDeleteColourId; },
      },
      command);
}

std::optional<Command> menu_id_to_command(std::uint32_t id) {
  // Fixed identifiers are tried first, then each block in the order of its base.
  switch (id) {
    case kOpenFolderId: return cmd::OpenFolder{};
    case kSetFolderId: return cmd::SetFolder{};
    case kToggleMouseId: return cmd::ToggleMouse{};
    case kToggleAutocopyId: return cmd::ToggleAutocopy{};
    case kToggleMouseInRecordingsId: return cmd::ToggleMouseInRecordings{};
    case kToggleAudioId: return cmd::ToggleAudio{};
    case kToggleLogId: return cmd::ToggleLog{};
    case kToggleAutostartId: return cmd::ToggleAutostart{};
    case kAboutId: return cmd::About{};
    case kQuitId: return cmd::Quit{};
    case kCopyColourId: return cmd::CopyColour{};
    case kDeleteColourId: return cmd::DeleteColour{};
    case kSettingsId: return cmd::Settings{};
    case kResetId: return cmd::Reset{};
    default: break;
  }
  if (const auto i = position(id, kSoundBase, kSoundChoices.size())) return cmd::Sound{kSoundChoices[*i]};
  if (const auto i = position(id, kFileNamingBase, kFileNamingCount)) {
    return cmd::FileNaming{static_cast<FileNaming>(*i)};
  }
  if (const auto i = position(id, kRecordLimitBase, std::size(kRecordLimits))) {
    return cmd::RecordLimit{kRecordLimits[*i]};
  }
  // The block starts one past the base, so the position is shifted back: id 63 is position 2 and
  // model 3.
  if (const auto i = position(id, kColourFormatBase + 1, kColourFormatCount)) {
    return cmd::ColourFormat{static_cast<std::uint32_t>(*i) + 1};
  }
  if (const auto i = position(id, kAnimationRateBase, std::size(kAnimFps))) {
    return cmd::AnimationRate{kAnimFps[*i]};
  }
  if (const auto i = position(id, kAreaColourBase, std::size(kAreaColors))) return cmd::AreaColour{kAreaColors[*i]};
  if (const auto i = position(id, kLanguageBase, LANGUAGE_MENU.size())) {
    return cmd::Language{std::string(LANGUAGE_MENU[*i].code)};
  }
  // Identifiers outside every block, including 60 and the gaps between blocks, name no command.
  return std::nullopt;
}

bool apply_preference_command(Prefs& prefs, PrefStore& store, const Command& command) {
  // Only commands that change a preference are handled; the generic lambda answers false for the
  // rest, and overload resolution prefers the exact lambdas over it.
  return std::visit(
      Overloaded{
          [&](const cmd::ToggleMouse&) { return toggle(prefs.mouse, store, "mouse"); },
          [&](const cmd::ToggleAutocopy&) { return toggle(prefs.autocopy, store, "autocopy"); },
          [&](const cmd::ToggleMouseInRecordings&) { return toggle(prefs.mouse_rec, store, "mouse_rec"); },
          [&](const cmd::ToggleAudio&) { return toggle(prefs.audio, store, "audio"); },
          [&](const cmd::ToggleLog&) { return toggle(prefs.ffmpeg_log, store, "ffmpeg_log"); },
          [&](const cmd::Sound& c) { return choose(prefs.sound, c.timing, store, "sound"); },
          [&](const cmd::RecordLimit& c) { return choose(prefs.record_limit, c.minutes, store, "record_limit"); },
          [&](const cmd::AnimationRate& c) { return choose(prefs.anim_fps, c.fps, store, "anim_fps"); },
          [&](const cmd::FileNaming& c) {
            // File naming is stored through store_file_naming rather than as a dword under a name.
            prefs.append = c.naming;
            store_file_naming(store, c.naming);
            return true;
          },
          [&](const cmd::AreaColour& c) { return choose(prefs.area_color, c.rgb, store, "area_color"); },
          [&](const cmd::ColourFormat& c) { return choose(prefs.color_model, c.model, store, "color_model"); },
          [](const auto&) { return false; },
      },
      command);
}

std::string explorer_folder_parameter(const std::string& folder) {
  std::string trimmed = trim_trailing_separators(folder);
  // Only a root keeps its backslash; doubled, it stays a backslash for
  // every parser that knows the quoting rules and names the same folder for
  // those that do not.
  if (!trimmed.empty() && trimmed.back() == '\\') trimmed += '\\';
  // The quotes keep a path with spaces as one parameter; a trimmed D:\Videos becomes "D:\Videos".
  return "\"" + trimmed + "\"";
}

}  // namespace zm
