// The shipped ZelmoraCodec.dll as the program loads it, beside this test
// under Wine: it loads without Media Foundation being loaded with it, has
// the eight functions, and, as Wine has no H.264 encoder, tells so with a
// text beginning with "H.264" and leaves no file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "dll_functions_win.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

std::wstring temp_file(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

class ShippedDll : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program loads it: from the application's folder or System32.
    library_.reset(LoadLibraryExW(L"ZelmoraCodec.dll", nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    ASSERT_TRUE(library_) << GetLastError();
    f_ = find_functions(library_.get());
  }

  UniqueModule library_;
  DllFunctions f_;
};

TEST_F(ShippedDll, LoadsWithoutMediaFoundationAndHasTheEightFunctions) {
  // Imported, mfplat.dll would have come in with the component (and on a
  // system without it the component would not load at all).
  EXPECT_EQ(GetModuleHandleW(L"mfplat.dll"), nullptr);
  EXPECT_NE(f_.check, nullptr);
  EXPECT_NE(f_.set_log, nullptr);
  EXPECT_NE(f_.open, nullptr);
  EXPECT_NE(f_.video, nullptr);
  EXPECT_NE(f_.audio, nullptr);
  EXPECT_NE(f_.finish, nullptr);
  EXPECT_NE(f_.close, nullptr);
  EXPECT_NE(f_.strerror, nullptr);
  ASSERT_NE(f_.check, nullptr);
  EXPECT_NE(f_.check(), 0);
}

TEST_F(ShippedDll, WithoutAnH264EncoderSaysSoAndLeavesNoFile) {
  ASSERT_NE(f_.open, nullptr);
  const std::wstring path = temp_file(L"zm_codec_h264.mp4");
  DeleteFileW(path.c_str());
  char error[ZCD_ERROR_TEXT_SIZE];
  char name[ZCD_NAME_SIZE];
  std::memset(error, 'x', sizeof error);
  std::memset(name, 'x', sizeof name);
  zcd_handle* handle = f_.open(from_wide(path).c_str(), 1920, 1080, 30, 0, 0, 0, ZCD_BIT_RATE_AUTO, error, sizeof error,
                               name, sizeof name);
  EXPECT_EQ(handle, nullptr);
  f_.close(handle);
  EXPECT_EQ(std::string(error).rfind("H.264", 0), 0u) << error;
  EXPECT_NE(std::string(error).find("h264_mf"), std::string::npos) << error;
  EXPECT_STREQ(name, "");
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  // The question was asked of Media Foundation, which is let go again.
  EXPECT_EQ(GetModuleHandleW(L"mfplat.dll"), nullptr);
}

TEST_F(ShippedDll, ABadArgumentIsNotMistakenForAMissingEncoder) {
  ASSERT_NE(f_.open, nullptr);
  char error[ZCD_ERROR_TEXT_SIZE] = {};
  EXPECT_EQ(f_.open("C:\\x.mp4", 641, 480, 30, 0, 0, 0, -1, error, sizeof error, nullptr, 0), nullptr);
  EXPECT_NE(std::string(error).find("641x480"), std::string::npos) << error;
}

TEST_F(ShippedDll, NullHandlesAndErrorTexts) {
  ASSERT_NE(f_.video, nullptr);
  const uint8_t byte = 0;
  EXPECT_EQ(f_.video(nullptr, &byte, 4, 0), ZCD_E_NULL_HANDLE);
  EXPECT_EQ(f_.audio(nullptr, &byte, 1), ZCD_E_NULL_HANDLE);
  EXPECT_EQ(f_.finish(nullptr), ZCD_E_NULL_HANDLE);
  f_.close(nullptr);
  char text[ZCD_STRERROR_SIZE] = {};
  EXPECT_EQ(f_.strerror(ZCD_E_NO_FRAMES, text, sizeof text), 0);
  EXPECT_STREQ(text, "no frames were recorded");
  // FFmpeg's codes come with FFmpeg's texts.
  EXPECT_EQ(f_.strerror(-28 /* AVERROR(ENOSPC) */, text, sizeof text), 0);
  EXPECT_STREQ(text, "No space left on device");
}

}  // namespace
}  // namespace zm::codec
