// The test-only build of the component (Media Foundation's H.264 encoder,
// then MPEG-4 part 2) writing real files under Wine the way the program
// drives it: opened on one thread that lives in a single-threaded COM
// apartment, fed and closed from another; and its sound. The files are
// decoded afterwards by a native check (check_test_dll_files.py), which reads
// expected.txt.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "win/com_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "dll_functions_win.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

std::wstring backslashes(std::wstring path) {
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

const std::wstring output_folder = backslashes(to_wide(ZCD_TEST_OUTPUT_DIR));

std::mutex log_mutex;
std::string log_text;
void collect(void*, const char* text) {
  std::lock_guard lock(log_mutex);
  log_text += text;
}

struct Bgr {
  int b, g, r;
};

std::vector<uint8_t> solid_picture(int width, int height, Bgr colour) {
  std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = uint8_t(colour.b);
    pixels[i + 1] = uint8_t(colour.g);
    pixels[i + 2] = uint8_t(colour.r);
    pixels[i + 3] = 0xFF;
  }
  return pixels;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class TestDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A fresh folder for the native check to read, once per run (every
    // suite built on this fixture comes through here).
    static bool cleared = false;
    if (std::exchange(cleared, true)) return;
    CreateDirectoryW(output_folder.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE first = FindFirstFileW((output_folder + L"\\*.mp4").c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) return;
    UniqueFind search(first);
    do {
      DeleteFileW((output_folder + L"\\" + entry.cFileName).c_str());
    } while (FindNextFileW(search.get(), &entry));
  }

  void SetUp() override {
    library_.reset(
        LoadLibraryExW(backslashes(to_wide(ZCD_TEST_DLL_PATH)).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    ASSERT_TRUE(library_) << GetLastError();
    f_ = find_functions(library_.get());
    ASSERT_TRUE(f_.set_log && f_.open && f_.video && f_.audio && f_.finish && f_.close && f_.strerror);
  }
  void TearDown() override {
    if (f_.set_log) f_.set_log(nullptr);
  }

  zcd_handle* open(const std::wstring& path, int width, int height) {
    error_.assign(ZCD_ERROR_TEXT_SIZE, '\0');
    name_.assign(ZCD_NAME_SIZE, '\0');
    return f_.open(from_wide(path).c_str(), width, height, 30, 0, 0, 0, ZCD_BIT_RATE_AUTO, error_.data(),
                   ZCD_ERROR_TEXT_SIZE, name_.data(), ZCD_NAME_SIZE);
  }
  std::string error() const { return error_.c_str(); }

  UniqueModule library_;
  DllFunctions f_;
  std::string error_;
  std::string name_;
};

TEST_F(TestDll, OpenedOnAnApartmentThreadAndWrittenFromAnotherItWritesEveryFrameInOrder) {
  const Bgr colours[] = {{0xE0, 0x80, 0x20}, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF},
                         {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00}};
  const std::wstring path = output_folder + L"\\gap.mp4";
  f_.set_log(collect);

  // Like the program's UI thread: in a single-threaded apartment.
  zcd_handle* handle = nullptr;
  std::thread([&] {
    ComApartment apartment;
    handle = open(path, 320, 240);
  }).join();
  ASSERT_NE(handle, nullptr) << error();
  // Wine has no H.264 encoder: the second candidate writes the file.
  EXPECT_STREQ(name_.c_str(), "mpeg4");

  std::ofstream expected(ZCD_TEST_OUTPUT_DIR "/expected.txt", std::ios::binary);
  int32_t finished = 1;
  std::thread([&] {
    int n = 0;
    for (uint64_t index = 0; index < 90; ++index) {
      if (index >= 30 && index < 60) continue;
      const Bgr c = colours[n++ % std::size(colours)];
      const auto picture = solid_picture(320, 240, c);
      ASSERT_EQ(f_.video(handle, picture.data(), 320 * 4, index), 0) << index;
      expected << index << ' ' << c.b << ' ' << c.g << ' ' << c.r << '\n';
    }
    finished = f_.finish(handle);
    f_.close(handle);
  }).join();
  expected.close();
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(exists(path));

  std::lock_guard lock(log_mutex);
  EXPECT_NE(log_text.find("ZelmoraCodec: encoder mpeg4, 320x240, 30 fps, 1000000 b/s\n"), std::string::npos)
      << log_text;
  EXPECT_NE(log_text.find("ZelmoraCodec: 60 frames\n"), std::string::npos) << log_text;
}

// The DLL's own AAC encoder and resampler: a second of a 440 Hz tone at
// 44.1 kHz, 16-bit stereo, in 10 ms calls between the pictures. The native
// check decodes it: AAC at 48 kHz stereo, a second long, still 440 Hz.
TEST_F(TestDll, SoundFrom44100HzIsWrittenAsAacAt48kHz) {
  const std::wstring path = output_folder + L"\\sound.mp4";
  f_.set_log(collect);
  error_.assign(ZCD_ERROR_TEXT_SIZE, '\0');
  zcd_handle* handle = f_.open(from_wide(path).c_str(), 160, 120, 30, 44100, 2, ZCD_SAMPLE_S16, ZCD_BIT_RATE_AUTO,
                               error_.data(), ZCD_ERROR_TEXT_SIZE, nullptr, 0);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = solid_picture(160, 120, {0x40, 0x40, 0x40});
  std::vector<int16_t> samples(441 * 2);
  for (int piece = 0; piece < 100; ++piece) {
    if (piece % 10 == 0 || piece % 10 == 3 || piece % 10 == 6) {
      ASSERT_EQ(f_.video(handle, picture.data(), 160 * 4, uint64_t(piece / 10 * 3 + piece % 10 / 3)), 0);
    }
    for (int i = 0; i < 441; ++i) {
      const double t = double(piece * 441 + i) / 44100;
      samples[2 * i] = samples[2 * i + 1] = int16_t(std::lround(8000 * std::sin(2 * 3.14159265358979 * 440 * t)));
    }
    ASSERT_EQ(f_.audio(handle, reinterpret_cast<const uint8_t*>(samples.data()), 441), 0) << piece;
  }
  EXPECT_EQ(f_.finish(handle), 0);
  f_.close(handle);
  EXPECT_TRUE(exists(path));

  std::lock_guard lock(log_mutex);
  EXPECT_NE(log_text.find("ZelmoraCodec: sound 44100 Hz stereo s16 -> aac 48000 Hz stereo, 160 kb/s, resampled\n"),
            std::string::npos)
      << log_text;
}

TEST_F(TestDll, AKoreanFolderNameIsKeptIntact) {
  const std::wstring folder = output_folder + L"\\\uB179\uD654 \uD3F4\uB354";  // 녹화 폴더
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\\uD654\uBA74.mp4";  // 화면.mp4
  DeleteFileW(path.c_str());
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = solid_picture(64, 48, {10, 20, 30});
  EXPECT_EQ(f_.video(handle, picture.data(), 64 * 4, 0), 0);
  EXPECT_EQ(f_.finish(handle), 0);
  f_.close(handle);
  EXPECT_TRUE(exists(path));
}

TEST_F(TestDll, NoFramesLeavesNoFile) {
  const std::wstring path = output_folder + L"\\nothing.tmp";
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(f_.finish(handle), ZCD_E_NO_FRAMES);
  f_.close(handle);
  EXPECT_FALSE(exists(path));
}

struct PathCase {
  const char* label;
  const wchar_t* file;   // inside the output folder
  bool in_use;           // held open, unshared, by another owner, with content
  const char* text_end;  // the reason after the path's line
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class UncreatableFile : public TestDll, public ::testing::WithParamInterface<PathCase> {};

TEST_P(UncreatableFile, GivesThePathAndTheReasonAndLeavesWhatWasThere) {
  const PathCase& c = GetParam();
  const std::wstring path = output_folder + L"\\" + c.file;
  UniqueHandle holder;
  if (c.in_use) {
    // Another program writing the file and sharing it with no one. (A
    // read-only attribute would do on Windows, but Wine running as root
    // writes such files all the same.)
    std::ofstream(path.c_str(), std::ios::binary) << "someone else's";
    holder = adopt_file_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
  }
  zcd_handle* handle = open(path, 64, 48);
  EXPECT_EQ(handle, nullptr);
  f_.close(handle);
  EXPECT_EQ(error(), from_wide(path) + "\n" + c.text_end);
  if (c.in_use) {
    holder.reset();
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "someone else's");
    in.close();
    DeleteFileW(path.c_str());
  } else {
    EXPECT_FALSE(exists(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, UncreatableFile,
                         ::testing::Values(PathCase{"missing_folder", L"missing\\a.mp4", false,
                                                    "No such file or directory"},
                                           PathCase{"in_use", L"in_use.tmp", true, "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zm::codec
