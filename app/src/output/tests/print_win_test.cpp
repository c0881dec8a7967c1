// Printing through the real spooler under Wine. A fresh prefix has no
// printer; the fixture below installs one that runs Wine's PostScript driver
// and writes its jobs into a file, which the test then reads back.
#include "output/print_win.hpp"

#include <commdlg.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "win/system_error_text_win.hpp"
#include "test_support_win.hpp"

namespace zm::test {
namespace {

constexpr const wchar_t* kPrinterName = L"Zelmora Test Printer";
constexpr const wchar_t* kDriverName = L"Wine PostScript Driver";
constexpr const wchar_t* kDataFile = L"zelmora-test.ppd";
constexpr const wchar_t* kPort = L"ZTEST:";
constexpr const wchar_t* kSpoolerKey = L"Software\\Wine\\Printing\\Spooler";

// An A4 colour printer at 300 dpi: a printable area of 2329 x 3208 dots.
constexpr char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"ZTEST.PPD\"\n"
    "*Manufacturer: \"Zelmora\"\n"
    "*Product: \"(Zelmora Test)\"\n"
    "*ModelName: \"Zelmora Test Printer\"\n"
    "*ShortNickName: \"Zelmora Test\"\n"
    "*NickName: \"Zelmora Test Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n"
    "*OpenUI *PageSize: PickOne\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"18 12 577 782\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n";

bool write_whole_file(const std::wstring& path, const void* data, DWORD size) {
  const UniqueHandle file =
      adopt_file_handle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), data, size, &written, nullptr) && written == size;
}

bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read_whole_file(const std::wstring& path) {
  const UniqueHandle file = adopt_file_handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string text;
  if (!file) return text;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

bool default_printer_exists() {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.Flags = PD_RETURNDEFAULT;
  const BOOL found = PrintDlgW(&dialog);
  const UniqueGlobal mode(dialog.hDevMode);
  const UniqueGlobal names(dialog.hDevNames);
  return found != FALSE;
}

// The Wine PostScript driver as the default printer, its jobs going to a
// file through Wine's spooler port mapping (a port name mapped under
// HKCU\Software\Wine\Printing\Spooler to a Unix path). Everything is removed
// again afterwards, so the prefix is left without a printer.
class InstalledPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Through void*: the entry's real type is not FARPROC's.
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name == nullptr) GTEST_SKIP() << "the job file needs Wine's spooler port mapping";
    ASSERT_FALSE(default_printer_exists()) << "the prefix already has a printer";

    wchar_t folder[MAX_PATH + 1] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                                           &needed));
    // Version 3 drivers keep their files in the folder "3".
    const std::wstring version_folder = std::wstring(folder) + L"\\3";
    CreateDirectoryW(version_folder.c_str(), nullptr);
    ppd_ = version_folder + L"\\" + kDataFile;
    driver_copy_ = version_folder + L"\\wineps.drv";
    driver_copy_existed_ = file_exists(driver_copy_);
    ASSERT_TRUE(write_whole_file(ppd_, kPpd, sizeof kPpd - 1));

    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriverName);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(kDataFile);
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES))
        << GetLastError();
    driver_added_ = true;

    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    job_file_ = std::wstring(temp) + L"zelmora-print-" + std::to_wstring(GetCurrentProcessId()) + L".ps";
    DeleteFileW(job_file_.c_str());
    char* unix_path = unix_name(job_file_.c_str());
    ASSERT_NE(unix_path, nullptr);
    const std::wstring target = to_wide(unix_path);
    HeapFree(GetProcessHeap(), 0, unix_path);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSpoolerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const UniqueRegKey spooler(key);
    ASSERT_EQ(RegSetValueExW(spooler.get(), kPort, 0, REG_SZ, reinterpret_cast<const BYTE*>(target.c_str()),
                             static_cast<DWORD>((target.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    port_mapped_ = true;

    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<wchar_t*>(kPrinterName);
    printer.pPortName = const_cast<wchar_t*>(kPort);
    printer.pDriverName = const_cast<wchar_t*>(kDriverName);
    printer.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    printer.pDatatype = const_cast<wchar_t*>(L"RAW");
    const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    printer_added_ = true;
    ASSERT_TRUE(SetDefaultPrinterW(kPrinterName)) << GetLastError();
  }

  void TearDown() override {
    if (printer_added_) {
      HANDLE printer = nullptr;
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
      if (OpenPrinterW(const_cast<wchar_t*>(kPrinterName), &printer, &access)) {
        EXPECT_TRUE(DeletePrinter(printer)) << GetLastError();
        ClosePrinter(printer);
      } else {
        ADD_FAILURE() << "the test printer cannot be opened to remove it: " << GetLastError();
      }
    }
    if (driver_added_) {
      EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, const_cast<wchar_t*>(kDriverName))) << GetLastError();
      if (!driver_copy_existed_) DeleteFileW(driver_copy_.c_str());
    }
    if (port_mapped_) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, kSpoolerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        const UniqueRegKey spooler(key);
        RegDeleteValueW(spooler.get(), kPort);
      }
    }
    if (!ppd_.empty()) DeleteFileW(ppd_.c_str());
    if (!job_file_.empty()) DeleteFileW(job_file_.c_str());
    if (printer_added_) {
      EXPECT_FALSE(default_printer_exists()) << "the test printer is still the default";
    }
  }

  // The job's PostScript once the spooler has written all of it.
  std::string job() const {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = read_whole_file(job_file_);
      if (text.find("%%EOF") != std::string::npos) break;
      Sleep(20);
    }
    return text;
  }

  UniqueWindow window_ = make_test_window();

 private:
  std::wstring ppd_;
  std::wstring driver_copy_;
  bool driver_copy_existed_ = false;
  std::wstring job_file_;
  bool driver_added_ = false;
  bool port_mapped_ = false;
  bool printer_added_ = false;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::size_t count_starting(const std::vector<std::string>& lines, std::string_view start) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

bool has_line(const std::vector<std::string>& lines, std::string_view wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// PostScript's ASCII85 (no "<~" in front here; "~>" ends it).
std::optional<Bytes> ascii85_decode(std::string_view text) {
  Bytes out;
  std::uint32_t group = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '~') break;
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == 'z' && count == 0) {
      out.insert(out.end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    group = group * 85 + static_cast<std::uint32_t>(c - '!');
    if (++count == 5) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(group >> shift));
      group = 0;
      count = 0;
    }
  }
  if (count == 1) return std::nullopt;
  if (count > 1) {
    for (int pad = count; pad < 5; ++pad) group = group * 85 + 84;
    for (int i = 0; i < count - 1; ++i) out.push_back(static_cast<std::uint8_t>(group >> (24 - 8 * i)));
  }
  return out;
}

// PostScript's RunLengthDecode: a length byte below 128 copies that many
// plus one bytes, above 128 repeats the next byte 257 minus it times, 128 ends.
std::optional<Bytes> run_length_decode(const Bytes& data) {
  Bytes out;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::uint8_t length = data[at++];
    if (length == 128) return out;
    if (length < 128) {
      if (at + length + 1 > data.size()) return std::nullopt;
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + length + 1));
      at += length + 1;
    } else {
      if (at >= data.size()) return std::nullopt;
      out.insert(out.end(), 257 - length, data[at++]);
    }
  }
  return out;
}

// The picture's red, green and blue, rows top to bottom, as a PostScript
// image in DeviceRGB holds them.
Bytes rgb_of(const Image& image) {
  Bytes rgb;
  rgb.reserve(image.pixels.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    rgb.push_back(image.pixels[i + 2]);
    rgb.push_back(image.pixels[i + 1]);
    rgb.push_back(image.pixels[i]);
  }
  return rgb;
}

TEST(PrintImage, WithoutAPrinterTheFailureIsTheInvalidPrinterText) {
  const UniqueWindow window = make_test_window();
  const auto printed = print_image(structured_image(8, 8), window.get());
  ASSERT_FALSE(printed.has_value());
  EXPECT_EQ(printed.error(), ErrorText::finished(system_message_text(0x80070709)));
}

TEST_F(InstalledPrinterTest, ThePicturePrintsAtItsScreenSizeOnOnePage) {
  ASSERT_EQ(GetDpiForWindow(window_.get()), 96u) << "the sizes below are for a 96-dpi screen";
  const Image picture = structured_image(300, 200);
  ObservedPlatform platform(window_.get());
  OutputRequest request;
  request.language = "en";
  request.save_to = SaveTo::Printer;
  request.sound = SoundTiming::After;

  EXPECT_FALSE(deliver_output(request, picture, Rect{}, platform));

  EXPECT_TRUE(platform.boxes.empty()) << (platform.boxes.empty() ? "" : from_wide(platform.boxes[0].text));
  EXPECT_EQ(platform.events, std::vector<std::string>{"sound"});

  const std::string job_text = job();
  const auto lines = lines_of(job_text);
  ASSERT_FALSE(lines.empty()) << "nothing reached the printer";
  EXPECT_TRUE(has_line(lines, "%%Title: Zelmora"));
  EXPECT_EQ(count_starting(lines, "%%Page: "), 1u);
  EXPECT_TRUE(has_line(lines, "%%Pages: 1"));
  EXPECT_EQ(count_starting(lines, "showpage"), 1u);
  // At the printable area's top-left corner, 300 x 200 screen pixels at
  // 96 dpi make 937.5 x 625 dots at 300 dpi.
  EXPECT_TRUE(has_line(lines, "0 0 translate"));
  EXPECT_TRUE(has_line(lines, "938 625 scale"));
  EXPECT_TRUE(has_line(lines, " /Width 300"));
  EXPECT_TRUE(has_line(lines, " /Height 200"));
  // The driver passes the rows on in the order the DIB holds them and says
  // which way they run in the matrix; the page is flipped to run downwards,
  // so this one puts the first data row at the top. An upside-down DIB
  // would come as [300 0 0 -200 0 200] with the same data.
  EXPECT_TRUE(has_line(lines, " /ImageMatrix [300 0 0 200 0 0]"));

  const std::size_t image = job_text.find("\nimage\n");
  ASSERT_NE(image, std::string::npos);
  const std::size_t end = job_text.find("~>", image);
  ASSERT_NE(end, std::string::npos);
  const auto ascii = ascii85_decode(std::string_view(job_text).substr(image + 7, end - image - 7));
  ASSERT_TRUE(ascii.has_value());
  const auto pixels = run_length_decode(*ascii);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_TRUE(*pixels == rgb_of(picture)) << "the printed pixels differ from the picture's";
}

}  // namespace
}  // namespace zm::test
