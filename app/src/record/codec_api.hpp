#pragma once
// The codec component as the program reaches it: its eight functions in one
// table. On Windows the table is filled from ZelmoraCodec.dll at run time;
// natively from the linked library; tests put their own functions in it to
// stand at the component's boundary. Nothing of FFmpeg is seen here.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "zelmora_codec.h"

namespace zm {

struct CodecApi {
  std::int32_t (*check)() = nullptr;
  void (*set_log)(zcd_log_fn callback) = nullptr;
  zcd_handle* (*open)(const char* path, std::int32_t width, std::int32_t height, std::int32_t fps,
                      std::int32_t sample_rate, std::int32_t channels, std::int32_t sample_format,
                      std::int32_t bit_rate, char* error, std::int32_t error_size, char* name,
                      std::int32_t name_size) = nullptr;
  std::int32_t (*video)(zcd_handle* handle, const std::uint8_t* pixels, std::int32_t stride,
                        std::uint64_t index) = nullptr;
  std::int32_t (*audio)(zcd_handle* handle, const std::uint8_t* samples, std::uint32_t sample_frames) = nullptr;
  std::int32_t (*finish)(zcd_handle* handle) = nullptr;
  void (*close)(zcd_handle* handle) = nullptr;
  std::int32_t (*strerror)(std::int32_t code, char* buffer, std::int32_t size) = nullptr;

  // Every function is there.
  bool complete() const {
    return check && set_log && open && video && audio && finish && close && strerror;
  }
};

// The component could not be loaded or is unusable: the file the user must
// put back.
struct CodecMissing {
  std::string file_name = ZCD_DLL_NAME;
};

using CodecCheck = std::expected<CodecApi, CodecMissing>;

// A text the component wrote into one of the caller's buffers: up to the
// first NUL (the whole buffer when there is none), invalid UTF-8 replaced.
std::string codec_text(std::span<const char> buffer);

// The component's text for an error code, through a 128-byte buffer.
std::string codec_error_text(const CodecApi& codec, std::int32_t code);

}  // namespace zm
