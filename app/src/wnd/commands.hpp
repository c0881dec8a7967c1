#pragma once
// The application commands behind the tray menu, the main window's buttons,
// the colour list and the settings window, and the menu identifiers that
// carry them through popup menus. Running them is commands_win.hpp's job;
// the parts that only change preferences are here, over PrefStore.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/modes.hpp"
#include "model/preferences.hpp"
#include "prefs/store.hpp"

namespace zm {

namespace cmd {
struct OpenFolder { bool operator==(const OpenFolder&) const = default; };
struct SetFolder { bool operator==(const SetFolder&) const = default; };
struct Sound {
  SoundTiming timing;
  bool operator==(const Sound&) const = default;
};
struct ToggleMouse { bool operator==(const ToggleMouse&) const = default; };
struct ToggleAutocopy { bool operator==(const ToggleAutocopy&) const = default; };
struct RecordLimit {
  std::uint32_t minutes;
  bool operator==(const RecordLimit&) const = default;
};
struct AnimationRate {
  std::uint32_t fps;
  bool operator==(const AnimationRate&) const = default;
};
struct AreaColour {
  std::uint32_t rgb;  // 0xRRGGBB
  bool operator==(const AreaColour&) const = default;
};
struct ToggleMouseInRecordings { bool operator==(const ToggleMouseInRecordings&) const = default; };
struct ToggleAudio { bool operator==(const ToggleAudio&) const = default; };
struct ToggleLog { bool operator==(const ToggleLog&) const = default; };
struct Language {
  std::string code;
  bool operator==(const Language&) const = default;
};
struct FileNaming {
  zm::FileNaming naming;
  bool operator==(const FileNaming&) const = default;
};
struct ToggleAutostart { bool operator==(const ToggleAutostart&) const = default; };
struct Settings { bool operator==(const Settings&) const = default; };
struct Reset { bool operator==(const Reset&) const = default; };
struct About { bool operator==(const About&) const = default; };
struct Quit { bool operator==(const Quit&) const = default; };
struct CopyColour { bool operator==(const CopyColour&) const = default; };
struct ColourFormat {
  std::uint32_t model;  // 1 HEX, 2 RGB, 3 Web, 4 TColor
  bool operator==(const ColourFormat&) const = default;
};
struct DeleteColour { bool operator==(const DeleteColour&) const = default; };
}  // namespace cmd

// A command; the alternative's index is its tag (0 Open Folder ... 20 Delete
// Colour).
using Command = std::variant<cmd::OpenFolder, cmd::SetFolder, cmd::Sound, cmd::ToggleMouse, cmd::ToggleAutocopy,
                             cmd::RecordLimit, cmd::AnimationRate, cmd::AreaColour, cmd::ToggleMouseInRecordings,
                             cmd::ToggleAudio, cmd::ToggleLog, cmd::Language, cmd::FileNaming,
                             cmd::ToggleAutostart, cmd::Settings, cmd::Reset, cmd::About, cmd::Quit,
                             cmd::CopyColour, cmd::ColourFormat, cmd::DeleteColour>;

// The choices the settings window offers; a payload's menu identifier is its
// position in its list (the record limits and animation rates are
// kRecordLimits and kAnimFps, the area colours kAreaColors).
inline constexpr std::array<SoundTiming, 3> kSoundChoices = {SoundTiming::None, SoundTiming::Before,
                                                             SoundTiming::After};

// A payload outside its list gives the list's first identifier (an unknown
// language gives 100; a colour format outside 1-4 gives 60, which names no
// command).
std::uint32_t command_to_menu_id(const Command& command);
// Nothing for 0 and for identifiers that name no command.
std::optional<Command> menu_id_to_command(std::uint32_t id);

// The commands that only change a preference: the toggles, Sound, Record
// Limit, Animation Rate, File Naming, Area Colour and Colour Format. Changes
// `prefs` and writes the value; false (and nothing changed) for any other
// command. What the change means for windows (the area window's colour, the
// colour list) is the caller's.
bool apply_preference_command(Prefs& prefs, PrefStore& store, const Command& command);

// The parameter text that makes Explorer open `folder`: quoted, because
// Explorer splits an unquoted parameter at commas; trailing separators are
// dropped, except a root's, whose backslash is doubled so that it does not
// escape the closing quote.
std::string explorer_folder_parameter(const std::string& folder);

}  // namespace zm
