// The eight functions the program calls. Each one checks what it was given,
// hands the work to the handle's worker thread and turns every failure,
// including an exception, into a code or a text: nothing is thrown across.
#include "zelmora_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

#include "codec_log.hpp"
#include "recording.hpp"
#include "text_buffer.hpp"
#include "worker.hpp"

// What a handle points at. The recording lives on the worker thread: it is
// made, used and dropped only inside Worker::run.
struct zcd_handle {
  zm::codec::Worker worker;
  std::unique_ptr<zm::codec::Recording> recording;
  int32_t width = 0;
  int32_t height = 0;
  bool sound = false;
  bool finished = false;
  // Sound gathered on the caller's thread and handed to the worker in
  // bigger pieces: a recording gives 10 ms at a time, and handing each such
  // packet over on its own added about a quarter to the encoding time.
  std::vector<uint8_t> staged;
  std::size_t staged_capacity = 0;
  std::size_t bytes_per_sample_frame = 0;
};

namespace zm::codec {
namespace {

constexpr int32_t max_side = 16384;
constexpr int32_t max_fps = 1000;

std::optional<std::string> picture_problem(int32_t width, int32_t height, int32_t fps) {
  const auto bad_side = [](int32_t side) { return side < 2 || side > max_side || side % 2 != 0; };
  if (bad_side(width) || bad_side(height)) {
    return "The picture size " + std::to_string(width) + "x" + std::to_string(height) +
           " is not supported: both sides must be even, from 2 to " + std::to_string(max_side);
  }
  if (fps < 1 || fps > max_fps) {
    return std::to_string(fps) + " frames per second is out of range (1 to " + std::to_string(max_fps) + ")";
  }
  return std::nullopt;
}

constexpr int32_t min_sample_rate = 8000;
constexpr int32_t max_sample_rate = 384000;
constexpr int32_t max_channels = 8;

// All three 0 is a recording without sound; anything else must describe
// sound the component can convert.
std::optional<std::string> sound_problem(int32_t sample_rate, int32_t channels, int32_t sample_format) {
  if (sample_rate == 0 && channels == 0 && sample_format == 0) return std::nullopt;
  if (sample_format != ZCD_SAMPLE_F32 && sample_format != ZCD_SAMPLE_S16 && sample_format != ZCD_SAMPLE_S32) {
    return "Unknown sample format " + std::to_string(sample_format);
  }
  if (sample_rate < min_sample_rate || sample_rate > max_sample_rate || channels < 1 || channels > max_channels) {
    return "Sound of " + std::to_string(sample_rate) + " Hz and " + std::to_string(channels) +
           " channels is out of range (" + std::to_string(min_sample_rate) + " to " + std::to_string(max_sample_rate) +
           " Hz, 1 to " + std::to_string(max_channels) + " channels)";
  }
  return std::nullopt;
}

std::optional<std::string> rate_problem(int32_t bit_rate) {
  if (bit_rate == ZCD_BIT_RATE_AUTO || bit_rate > 0) return std::nullopt;
  return "The bit rate " + std::to_string(bit_rate) + " is out of range";
}

// At most 100 ms of sound, and never more than this, waits for the worker;
// a call that brings more goes to the worker at once.
constexpr std::size_t max_staged_bytes = 64 * 1024;

int32_t hand_over_sound(zcd_handle* handle, const uint8_t* samples, uint32_t sample_frames) {
  int32_t result = 0;
  auto encode = [&] { result = handle->recording->audio(samples, sample_frames); };
  handle->worker.run(encode);
  return result;
}

int32_t hand_over_staged_sound(zcd_handle* handle) {
  if (handle->staged.empty()) return 0;
  const auto frames = static_cast<uint32_t>(handle->staged.size() / handle->bytes_per_sample_frame);
  const int32_t result = hand_over_sound(handle, handle->staged.data(), frames);
  handle->staged.clear();
  return result;
}

// Everything zcd_video checks before the worker sees the call.
int32_t video_problem(const zcd_handle* handle, const uint8_t* pixels, int32_t stride) {
  if (!handle) return ZCD_E_NULL_HANDLE;
  if (handle->finished) return ZCD_E_FINISHED;
  if (!pixels || stride < handle->width * 4) return ZCD_E_ARGUMENT;
  return 0;
}

const char* own_error_text(int32_t code) {
  switch (code) {
    case ZCD_E_NULL_HANDLE:
      return "No recording handle was given";
    case ZCD_E_ARGUMENT:
      return "An argument is missing or out of range";
    case ZCD_E_FRAME_ORDER:
      return "A frame came with an index that does not rise";
    case ZCD_E_FINISHED:
      return "The recording is finished already";
    case ZCD_E_NO_FRAMES:
      return "no frames were recorded";
    case ZCD_E_INTERNAL:
      return "Out of memory or an unexpected failure in the codec component";
    case ZCD_E_FAILED:
      return "An earlier failure stopped this recording";
    default:
      return nullptr;
  }
}

}  // namespace
}  // namespace zm::codec

using namespace zm::codec;

extern "C" {

ZCD_API int32_t zcd_check(void) {
  try {
    install_log_callback();
    return 1;
  } catch (...) {
    return 0;
  }
}

ZCD_API void zcd_set_log(zcd_log_fn callback) {
  try {
    set_log_receiver(callback);
  } catch (...) {
    // Only the first call can fail (installing FFmpeg's callback), and then
    // there is nothing to forward to anyway.
  }
}

ZCD_API zcd_handle* zcd_open(const char* path, int32_t width, int32_t height, int32_t fps, int32_t sample_rate,
                             int32_t channels, int32_t sample_format, int32_t bit_rate, char* error, int32_t error_size,
                             char* name, int32_t name_size) {
  copy_text("", error, error_size);
  copy_text("", name, name_size);
  try {
    install_log_callback();
    std::optional<std::string> problem;
    if (!path || !*path) problem = "No output path was given";
    if (!problem) problem = picture_problem(width, height, fps);
    if (!problem) problem = sound_problem(sample_rate, channels, sample_format);
    if (!problem) problem = rate_problem(bit_rate);
    if (problem) {
      copy_text(*problem, error, error_size);
      return nullptr;
    }

    auto handle = std::make_unique<zcd_handle>();
    handle->width = width;
    handle->height = height;
    handle->sound = sample_rate != 0;
    if (handle->sound) {
      handle->bytes_per_sample_frame = std::size_t(channels) * (sample_format == ZCD_SAMPLE_S16 ? 2 : 4);
      handle->staged_capacity =
          std::min(max_staged_bytes, std::size_t(sample_rate / 10) * handle->bytes_per_sample_frame);
      handle->staged.reserve(handle->staged_capacity);
    }
    OpenRequest request{path, width, height, fps, bit_rate, SoundFormat{sample_rate, channels, sample_format}};
    std::optional<Failure> failure;
    auto open = [&] {
      auto opened = Recording::open(request);
      if (opened) {
        handle->recording = std::move(*opened);
      } else {
        failure = std::move(opened.error());
      }
    };
    handle->worker.run(open);
    if (failure) {
      copy_text(failure->text, error, error_size);
      return nullptr;
    }
    copy_text(handle->recording->encoder_name(), name, name_size);
    return handle.release();
  } catch (const std::bad_alloc&) {
    copy_text("Out of memory", error, error_size);
  } catch (const std::exception& e) {
    copy_text(std::string("The recording could not start: ") + e.what(), error, error_size);
  } catch (...) {
    copy_text(own_error_text(ZCD_E_INTERNAL), error, error_size);
  }
  return nullptr;
}

ZCD_API int32_t zcd_video(zcd_handle* handle, const uint8_t* pixels, int32_t stride, uint64_t index) {
  try {
    if (const int32_t problem = video_problem(handle, pixels, stride)) return problem;
    int32_t result = 0;
    auto encode = [&] { result = handle->recording->video(pixels, stride, index); };
    handle->worker.run(encode);
    return result;
  } catch (...) {
    return ZCD_E_INTERNAL;
  }
}

ZCD_API int32_t zcd_audio(zcd_handle* handle, const uint8_t* samples, uint32_t sample_frames) {
  try {
    if (!handle) return ZCD_E_NULL_HANDLE;
    if (handle->finished) return ZCD_E_FINISHED;
    if (!handle->sound) return ZCD_E_ARGUMENT;
    if (sample_frames == 0) return 0;
    if (!samples) return ZCD_E_ARGUMENT;
    const std::size_t bytes = std::size_t(sample_frames) * handle->bytes_per_sample_frame;
    if (handle->staged.size() + bytes > handle->staged_capacity) {
      if (const int32_t result = hand_over_staged_sound(handle); result < 0) return result;
    }
    if (bytes > handle->staged_capacity) return hand_over_sound(handle, samples, sample_frames);
    handle->staged.insert(handle->staged.end(), samples, samples + bytes);
    return 0;
  } catch (...) {
    return ZCD_E_INTERNAL;
  }
}

ZCD_API int32_t zcd_finish(zcd_handle* handle) {
  try {
    if (!handle) return ZCD_E_NULL_HANDLE;
    if (handle->finished) return ZCD_E_FINISHED;
    handle->finished = true;
    // A failure of the last sound still lets the file be completed; the
    // first error is the one reported.
    const int32_t sound_result = hand_over_staged_sound(handle);
    int32_t result = 0;
    auto finish = [&] { result = handle->recording->finish(); };
    handle->worker.run(finish);
    return sound_result < 0 ? sound_result : result;
  } catch (...) {
    return ZCD_E_INTERNAL;
  }
}

ZCD_API void zcd_close(zcd_handle* handle) {
  if (!handle) return;
  std::unique_ptr<zcd_handle> owned(handle);
  try {
    auto drop = [&] { owned->recording.reset(); };
    owned->worker.run(drop);
  } catch (...) {
    // The recording is gone either way; what is left goes with the handle.
  }
}

ZCD_API int32_t zcd_strerror(int32_t code, char* buffer, int32_t size) {
  if (!buffer || size < 1) return ZCD_E_ARGUMENT;
  if (const char* own = own_error_text(code)) {
    copy_text(own, buffer, size);
    return 0;
  }
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  copy_text(text, buffer, size);
  return 0;
}

}  // extern "C"
