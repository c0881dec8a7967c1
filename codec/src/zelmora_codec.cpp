// The eight functions the program calls. Each one checks what it was given,
// hands the work to the handle's worker thread and turns every failure,
// including an exception, into a code or a text: nothing is thrown across.
#include "zelmora_codec.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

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
  bool finished = false;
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

std::optional<std::string> sound_problem(int32_t sample_rate, int32_t channels, int32_t sample_format) {
  if (sample_rate == 0 && channels == 0 && sample_format == 0) return std::nullopt;
  if (sample_format != ZCD_SAMPLE_F32 && sample_format != ZCD_SAMPLE_S16 && sample_format != ZCD_SAMPLE_S32) {
    return "Unknown sample format " + std::to_string(sample_format);
  }
  if (sample_rate <= 0 || channels <= 0) {
    return "Sound of " + std::to_string(sample_rate) + " Hz and " + std::to_string(channels) +
           " channels is out of range";
  }
  return "This version of the component records no sound";
}

std::optional<std::string> rate_problem(int32_t bit_rate) {
  if (bit_rate == ZCD_BIT_RATE_AUTO || bit_rate > 0) return std::nullopt;
  return "The bit rate " + std::to_string(bit_rate) + " is out of range";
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
    OpenRequest request{path, width, height, fps, bit_rate};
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
  (void)samples;
  (void)sample_frames;
  if (!handle) return ZCD_E_NULL_HANDLE;
  if (handle->finished) return ZCD_E_FINISHED;
  // No handle is opened with sound yet (zcd_open refuses it).
  return ZCD_E_ARGUMENT;
}

ZCD_API int32_t zcd_finish(zcd_handle* handle) {
  try {
    if (!handle) return ZCD_E_NULL_HANDLE;
    if (handle->finished) return ZCD_E_FINISHED;
    handle->finished = true;
    int32_t result = 0;
    auto finish = [&] { result = handle->recording->finish(); };
    handle->worker.run(finish);
    return result;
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
