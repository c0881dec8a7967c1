#pragma once
// What the encoder thread feeds: an animation writer (GIF, WebP) or the video
// writer over the codec component. The encoder thread owns the writer, so no
// writer is ever touched by two threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "model/joinable_thread.hpp"
#include "output/request.hpp"
#include "record/animation_writer.hpp"
#include "record/audio/capture_loop.hpp"
#include "record/codec_api.hpp"
#include "record/log.hpp"
#include "text/error_text.hpp"

namespace zm {

// One open recording of the codec component. Dropped without end(), it still
// closes the handle (the file stays as far as it was written) and takes the
// log sink away.
class VideoWriter {
 public:
  VideoWriter(const CodecApi& codec, zcd_handle* handle, std::string encoder_name, std::uint32_t width);
  VideoWriter(VideoWriter&& other) noexcept;
  VideoWriter& operator=(VideoWriter&& other) noexcept;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;
  ~VideoWriter();

  const std::string& encoder_name() const { return encoder_name_; }

  // One picture at its place on the time line (in 1/fps units).
  std::optional<ErrorText> frame(std::span<const std::uint8_t> pixels, std::uint64_t index);
  // Interleaved samples in the format the recording was opened with.
  std::optional<ErrorText> sound(std::span<const std::uint8_t> samples, std::uint64_t sample_frames);
  // Completes the file, then closes the handle whatever happened and takes
  // the log sink away.
  std::optional<ErrorText> end();

 private:
  void close() noexcept;
  std::optional<ErrorText> failure(std::int32_t result) const;

  CodecApi codec_;
  std::string encoder_name_;
  zcd_handle* handle_ = nullptr;
  std::uint32_t width_ = 0;
};

using MediaWriter = std::variant<std::unique_ptr<AnimationWriter>, VideoWriter>;

using ThreadStarter = std::function<JoinableThread(std::function<void()> body)>;

// Everything opening the video needs from its surroundings.
struct VideoServices {
  std::function<CodecCheck()> check_codec;
  std::function<LocalStamp()> local_time;
  AppendLogLine append_log_line;
  // The sound capture: the thread it runs on and its body. Without them a
  // recording asked for sound is made without.
  ThreadStarter start_thread;
  std::function<void(AudioCaptureParams)> run_audio_capture;
  std::function<std::uint64_t()> now_ticks;  // the session's clock
};

// What a recording with sound hands the capture: its own way into the queue
// and the start time the packets are measured against (0 until set).
struct SoundRequest {
  Sender<FrameMessage> sender;
  std::shared_ptr<const std::atomic<std::uint64_t>> start_time;
};

// How long the start waits for the device's format before it records
// without sound: a driver hanging while it opens must not freeze the program.
inline constexpr std::chrono::milliseconds kAudioReplyWait{3000};

struct OpenedVideo {
  VideoWriter writer;
  std::string label;  // the encoder's name, plus " + aac" with sound, for the log
  // The sound capture, when the recording has sound: waited for first,
  // since it lets go of the queue when the stop flag rises.
  JoinableThread audio_thread;
};

// Opens the component for `path`. Logging: with a log path, the opening line
// is written and the component's log goes to the file; without, the
// component's log is switched off. On failure the stop flag is raised and the
// error is the component's text (beginning with "H.264" when the system has
// no H.264 encoder at all), or the quoted file name when the component is
// missing.
// With `sound`, the capture starts first; the component gets its format, or
// no sound at all when the device has none, refuses, or does not answer in
// time.
std::expected<OpenedVideo, ErrorText> open_video(const std::string& path, std::int32_t width, std::int32_t height,
                                                 std::uint32_t fps, const std::optional<std::string>& log_path,
                                                 const std::shared_ptr<std::atomic<bool>>& stop,
                                                 const VideoServices& services,
                                                 std::optional<SoundRequest> sound = std::nullopt);

}  // namespace zm
