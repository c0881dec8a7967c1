/*
 * Turns the codec component's function table into a recording writer, and opens it with logging
 * and optional sound. open_video checks that the component is present, points the component's log
 * at a file or switches it off, and may start sound capture to learn the device's format. It then
 * opens the component, raising the stop flag and undoing the log on every failure after the check.
 * VideoWriter owns the returned handle: moves hand it over, close runs at most once per handle,
 * and every call after close answers with the null-handle error text. Negative component results
 * become ErrorText through the component's own strerror.
 */
#include "record/writer.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <utility>

#include "text/utf16.hpp"

namespace zm {
namespace {

// Used both to reject paths the component would cut short and to end component-written text
// buffers.
std::optional<std::size_t> first_nul(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// A capture thread the start stopped waiting for: nobody keeps its handle,
// the thread lets go of it itself when it finally ends (a thread dropping
// its own handle does not wait for itself).
struct AbandonedCapture {
  // Guards parked and finished, so exactly one of two things happens: the start joins a finished
  // thread, or it parks a running one for the thread to take.
  std::mutex mutex;
  std::optional<JoinableThread> parked;
  bool finished = false;
};

struct StartedSound {
  JoinableThread thread;
  AudioFormat format;
};

// Starts the capture and waits for its first reply. Nothing when the
// recording goes on without sound; the capture has then ended or been
// abandoned, and holds no way into the queue.
std::optional<StartedSound> start_sound(SoundRequest request, const std::shared_ptr<std::atomic<bool>>& stop,
                                        const VideoServices& services) {
  // Without a thread starter or a capture body, sound is silently dropped rather than failing the
  // recording.
  if (!services.start_thread || !services.run_audio_capture) return std::nullopt;
  auto [reply_sender, reply] = make_audio_reply();
  auto handler = std::make_shared<AudioPacketHandler>(std::move(request.sender), request.start_time);
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  auto leftover = std::make_shared<AbandonedCapture>();

  // Held through a shared pointer so the copyable thread body can move the parameters out once
  // when it runs.
  auto params = std::make_shared<AudioCaptureParams>();
  params->reply = std::move(reply_sender);
  params->stop = stop;
  params->abandoned = abandoned;
  params->handler = handler;
  params->now = services.now_ticks;
  auto run = services.run_audio_capture;
  // After the capture returns, the body marks itself finished and takes any parked handle into
  // mine, which is dropped when the body ends.
  JoinableThread thread = services.start_thread([params, run, leftover] {
    run(std::move(*params));
    JoinableThread mine;
    {
      std::lock_guard lock(leftover->mutex);
      leftover->finished = true;
      if (leftover->parked) mine = std::move(*leftover->parked);
    }
  });

  // Waits at most kAudioReplyWait (3000 ms) for the capture's first reply.
  switch (reply.wait(kAudioReplyWait)) {
    case ReplyWait::Format: {
      const AudioFormat format = *reply.format();
      // The handler learns the format before the start returns, so packets are handled with it.
      handler->set_format(format);
      return StartedSound{std::move(thread), format};
    }
    case ReplyWait::None:
      // The capture answered without a format and is ending, so waiting for it is bounded.
      thread.join();
      return std::nullopt;
    case ReplyWait::TimedOut: break;
  }
  // Timed out: the capture is told it was given up on, and the handler drops its queue sender so a
  // late capture cannot feed frames.
  abandoned->store(true);
  handler->let_go_of_queue();
  std::unique_lock lock(leftover->mutex);
  if (leftover->finished) {
    lock.unlock();
    thread.join();
  } else {
    leftover->parked = std::move(thread);
  }
  return std::nullopt;
}

}  // namespace

// Takes the text up to the first NUL, or the whole buffer when there is none; the UTF-8 to UTF-16
// and back round trip replaces invalid bytes.
std::string codec_text(std::span<const char> buffer) {
  const std::string_view raw(buffer.data(), buffer.size());
  return utf16_to_utf8(utf8_to_utf16(raw.substr(0, first_nul(raw).value_or(raw.size()))));
}

std::string codec_error_text(const CodecApi& codec, std::int32_t code) {
  // Zeroed so a missing strerror, or one that writes nothing, yields an empty text, e.g. code -28
  // then gives "error -28".
  std::array<char, ZCD_STRERROR_SIZE> buffer{};
  if (codec.strerror) codec.strerror(code, buffer.data(), static_cast<std::int32_t>(buffer.size()));
  std::string text = codec_text(buffer);
  // A component that answers nothing still leaves the user a clue.
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

VideoWriter::VideoWriter(const CodecApi& codec, zcd_handle* handle, std::string encoder_name, std::uint32_t width)
    : codec_(codec), encoder_name_(std::move(encoder_name)), handle_(handle), width_(width) {}

// The source is left with a null handle, so its destructor closes nothing.
VideoWriter::VideoWriter(VideoWriter&& other) noexcept
    : codec_(other.codec_),
      encoder_name_(std::move(other.encoder_name_)),
      handle_(std::exchange(other.handle_, nullptr)),
      width_(other.width_) {}

VideoWriter& VideoWriter::operator=(VideoWriter&& other) noexcept {
  if (this != &other) {
    // The current handle is closed before another's is taken over, so it is never lost.
    close();
    codec_ = other.codec_;
    encoder_name_ = std::move(other.encoder_name_);
    handle_ = std::exchange(other.handle_, nullptr);
    width_ = other.width_;
  }
  return *this;
}

VideoWriter::~VideoWriter() { close(); }

void VideoWriter::close() noexcept {
  if (!handle_) return;
  // The handle is nulled in the same step, so a second close or the destructor returns at the
  // guard.
  codec_.close(std::exchange(handle_, nullptr));
  encoder_name_.clear();
  set_log_sink(codec_, std::nullopt);
}

std::optional<ErrorText> VideoWriter::failure(std::int32_t result) const {
  if (result >= 0) return std::nullopt;
  return ErrorText::finished(codec_error_text(codec_, result));
}

std::optional<ErrorText> VideoWriter::frame(std::span<const std::uint8_t> pixels, std::uint64_t index) {
  if (!handle_) return failure(ZCD_E_NULL_HANDLE);
  // The row stride is four bytes per pixel times the width, e.g. 640 pixels gives 2560 bytes.
  return failure(codec_.video(handle_, pixels.data(), static_cast<std::int32_t>(width_) * 4, index));
}

std::optional<ErrorText> VideoWriter::sound(std::span<const std::uint8_t> samples, std::uint64_t sample_frames) {
  if (!handle_) return failure(ZCD_E_NULL_HANDLE);
  if (sample_frames == 0) return std::nullopt;
  // The component takes a 32-bit count: a larger packet goes over in parts.
  const std::size_t frame_bytes = samples.size() / sample_frames;
  constexpr std::uint64_t kMostPerCall = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t done = 0;
  while (done < sample_frames) {
    const std::uint64_t count = std::min(sample_frames - done, kMostPerCall);
    const std::uint8_t* from = samples.data() + done * frame_bytes;
    if (auto error = failure(codec_.audio(handle_, from, static_cast<std::uint32_t>(count)))) return error;
    done += count;
  }
  return std::nullopt;
}

std::optional<ErrorText> VideoWriter::end() {
  if (!handle_) return failure(ZCD_E_NULL_HANDLE);
  // The finish result is kept so the handle is closed even when finishing fails.
  std::optional<ErrorText> error = failure(codec_.finish(handle_));
  close();
  return error;
}

std::expected<OpenedVideo, ErrorText> open_video(const std::string& path, std::int32_t width, std::int32_t height,
                                                 std::uint32_t fps, const std::optional<std::string>& log_path,
                                                 const std::shared_ptr<std::atomic<bool>>& stop,
                                                 const VideoServices& services,
                                                 std::optional<SoundRequest> sound_request) {
  // Services without a check are treated as a missing component.
  const CodecCheck checked = services.check_codec ? services.check_codec() : CodecCheck(std::unexpected(CodecMissing{}));
  if (!checked) return std::unexpected(ErrorText::finished("\"" + checked.error().file_name + "\""));
  const CodecApi& codec = *checked;

  if (log_path) {
    const LocalStamp now = services.local_time ? services.local_time() : LocalStamp{};
    if (services.append_log_line) {
      // Written before the sink is set, so the opening line comes first in the file.
      services.append_log_line(*log_path, log_opening_line(now, path, width, height, fps));
    }
    set_log_sink(codec, LogTarget{*log_path, services.append_log_line});
  } else {
    set_log_sink(codec, std::nullopt);
  }

  std::optional<StartedSound> sound;
  // Sound starts before the component opens because the open needs its format.
  if (sound_request) sound = start_sound(std::move(*sound_request), stop, services);
  // A start that fails takes the capture down with it.
  auto abort_sound = [&] {
    // The stop flag is raised even without sound, which is how every failed start after the check
    // raises it.
    if (stop) stop->store(true);
    if (sound) sound->thread.join();
  };

  // The component takes a C string: a NUL inside would silently name
  // another file.
  if (const std::optional<std::size_t> nul = first_nul(path)) {
    abort_sound();
    set_log_sink(codec, std::nullopt);
    return std::unexpected(
        ErrorText::finished("nul byte found in provided data at position: " + std::to_string(*nul)));
  }

  // Zeroed so codec_text still finds an end when the component writes nothing.
  std::array<char, ZCD_ERROR_TEXT_SIZE> error{};
  std::array<char, ZCD_NAME_SIZE> name{};
  const std::int32_t rate = sound ? static_cast<std::int32_t>(sound->format.sample_rate) : 0;
  const std::int32_t channels = sound ? static_cast<std::int32_t>(sound->format.channels) : 0;
  const std::int32_t sample_format = sound ? component_sample_format(sound->format.format) : 0;
  zcd_handle* handle = codec.open(path.c_str(), width, height, static_cast<std::int32_t>(fps), rate, channels,
                                  sample_format, ZCD_BIT_RATE_AUTO, error.data(), static_cast<std::int32_t>(error.size()),
                                  name.data(), static_cast<std::int32_t>(name.size()));
  if (!handle) {
    abort_sound();
    set_log_sink(codec, std::nullopt);
    return std::unexpected(ErrorText::finished(codec_text(error)));
  }
  std::string encoder = codec_text(name);
  std::string label = encoder;
  // The label is for the log only; encoder_name stays the component's bare name.
  if (sound) label += " + aac";
  // Without sound the audio thread is empty.
  return OpenedVideo{VideoWriter(codec, handle, std::move(encoder), static_cast<std::uint32_t>(width)),
                     std::move(label), sound ? std::move(sound->thread) : JoinableThread{}};
}

}  // namespace zm
