#pragma once
// Preferences: one registry key of named values, read through a small store
// interface so every rule here is portable and tested natively.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zm {

inline constexpr std::string_view kPrefsKey = "Software\\Dunmerenet\\Zelmora";
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValue = "Zelmora";
inline constexpr std::string_view kKeyboardKey = "Control Panel\\Keyboard";
inline constexpr std::string_view kSnippingValue = "PrintScreenKeyForSnippingEnabled";
inline constexpr std::uint32_t kPrintScreenHotkey = 44;

// The registry operations everything goes through. Keys are below
// HKEY_CURRENT_USER. Texts are UTF-8 here; the Win32 store converts.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // Any failure (missing value or key, other type) is nullopt.
  virtual std::optional<std::uint32_t> read_dword(std::string_view key, std::string_view name) = 0;
  // REG_SZ only; text ends at the first NUL; unpaired surrogates become U+FFFD.
  virtual std::optional<std::string> read_string(std::string_view key, std::string_view name) = 0;
  virtual bool write_dword(std::string_view key, std::string_view name, std::uint32_t value) = 0;
  virtual bool write_string(std::string_view key, std::string_view name, std::string_view text) = 0;
  // Success also when the value did not exist.
  virtual bool delete_value(std::string_view key, std::string_view name) = 0;
};

enum class AreaKind : std::uint32_t {
  FullScreen = 0, Region = 1, Drag = 2, ActiveWindow = 3, WindowControl = 4, WebBrowser = 5, ColorPicker = 6,
};
enum class SaveTo : std::uint32_t {
  Png = 0, Jpg = 1, Gif = 2, Bmp = 3, WebP = 4, Mp4 = 5, Txt = 6, Clipboard = 7, Upload = 8, Printer = 9,
  Floating = 10, GifVideo = 11, WebPVideo = 12,
};
enum class FileNaming { Sequence1, Sequence2, DateTime };
// When the capture click plays; the stored numbers are the enumerators.
enum class SoundTiming : std::uint32_t { None = 1, Before = 2, After = 3 };

inline constexpr std::uint32_t kAreaColors[8] = {0x3D84DD, 0x2E9E5B, 0x16A2B8, 0x7B52D6,
                                                 0xD6449A, 0xE0781F, 0x5C6B7A, 0x2B2B2B};
inline constexpr std::uint32_t kQualityPercents[5] = {100, 90, 80, 70, 60};

struct Prefs {
  std::string path;
  AreaKind area = AreaKind::FullScreen;
  SaveTo saveto = SaveTo::Png;
  std::uint32_t jpeg_quality = 1;
  std::uint32_t webp_quality = 1;
  std::uint32_t record_limit = 0;
  std::uint32_t anim_fps = 10;
  std::uint32_t color_model = 1;
  std::uint32_t area_color = 0x3D84DD;
  bool audio = false;
  bool mouse = true;
  bool mouse_rec = true;
  bool autocopy = false;
  bool ffmpeg_log = false;
  FileNaming append = FileNaming::Sequence1;
  SoundTiming sound = SoundTiming::Before;

  bool operator==(const Prefs&) const = default;
};

// Resolves the Desktop folder; called only when `path` is missing. Returns
// empty text when the folder cannot be resolved.
using DesktopFolderFn = std::function<std::string()>;

// Reads every value of Prefs and applies defaults and acceptance rules.
// Nothing is written back.
Prefs load_prefs(PrefStore& store, const DesktopFolderFn& desktop);

// `read_string` in the preferences key, else the default.
std::string read_pref_string(PrefStore& store, std::string_view name, std::string_view fallback);

// Writers used when the user changes something (one value at a time).
bool store_area(PrefStore& store, AreaKind area);           // 4, 5, 6 are stored as 0
bool store_file_naming(PrefStore& store, FileNaming naming);  // 1, 3, 2

std::uint32_t file_naming_to_stored(FileNaming naming);
FileNaming file_naming_from_stored(std::uint32_t stored);

// Area-size presets: "640x480,800x600".
struct AreaSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const AreaSize&) const = default;
};
std::vector<AreaSize> parse_presets(std::string_view text);
std::string format_presets(const std::vector<AreaSize>& presets);
// `presets` if present (even empty), else the three legacy pairs.
std::vector<AreaSize> load_presets(PrefStore& store);
bool save_presets(PrefStore& store, const std::vector<AreaSize>& presets);

// The Run entry's text for an executable path: "\"<path>\" /start".
std::string autostart_command(std::string_view exe_path);
// On: writes the Run entry (no path = failure). Off: deletes it.
bool set_autostart(PrefStore& store, bool on, const std::optional<std::string>& exe_path);
// Start-up: when the Run entry exists, rewrite it with the current path.
// Returns whether it existed.
bool refresh_autostart(PrefStore& store, const std::optional<std::string>& exe_path);

// Start-up: PrintScreenKeyForSnippingEnabled = 0 when `hotkey` is missing or
// Print Screen without modifiers. Returns whether it wrote the value.
bool keep_print_screen_for_us(PrefStore& store);

// Start-up: the text-recognition language index from the stored value.
std::optional<std::size_t> select_ocr_language(std::optional<std::uint32_t> stored, std::size_t language_count);

// The settings window's Reset: deletes the resettable values, reloads, and
// copies only those fields into `live`.
void reset_prefs(PrefStore& store, Prefs& live, const DesktopFolderFn& desktop);

}  // namespace zm
