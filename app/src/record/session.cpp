#include "record/session.hpp"

#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "output/naming.hpp"
#include "record/anim/gif_writer.hpp"
#include "record/anim/webp_writer.hpp"
#include "sys/fatal.hpp"

namespace zm {
namespace {

// The label names the writer in the recording log; animations write no log
// of their own, so theirs only tells them apart.
std::expected<std::unique_ptr<AnimationWriter>, ErrorText> animation_writer(const RecordingRequest& request,
                                                                          const SessionServices& services) {
  if (!services.open_output_file) fatal_error("an animated recording without a way to open its file");
  const OutputFileMode mode = request.output_reserved ? OutputFileMode::FillReserved : OutputFileMode::CreateNew;
  const auto width = static_cast<std::uint32_t>(request.rect.width());
  const auto height = static_cast<std::uint32_t>(request.rect.height());
  if (const auto* webp = std::get_if<recording_format::WebP>(&request.format)) {
    return create_webp_writer(services.open_output_file, request.output_path, width, height, webp->quality_percent,
                              mode);
  }
  return create_gif_writer(services.open_output_file, request.output_path, width, height, mode);
}

struct StartedWriter {
  MediaWriter writer;
  std::string label;
  JoinableThread audio_thread;
};

std::expected<StartedWriter, ErrorText> start_writer(const RecordingRequest& request,
                                                     const std::shared_ptr<std::atomic<bool>>& stop,
                                                     std::optional<SoundRequest> sound,
                                                     const SessionServices& services) {
  const auto* mp4 = std::get_if<recording_format::Mp4>(&request.format);
  if (!mp4) {
    auto writer = animation_writer(request, services);
    if (!writer) return std::unexpected(writer.error());
    const bool webp = std::holds_alternative<recording_format::WebP>(request.format);
    return StartedWriter{MediaWriter(std::move(*writer)), webp ? "webp" : "gif", {}};
  }
  VideoServices video{services.check_codec, services.local_time,       services.append_log_line,
                      services.start_thread, services.run_audio_capture, services.now_ticks};
  auto opened = open_video(request.output_path, static_cast<std::int32_t>(request.rect.width()),
                           static_cast<std::int32_t>(request.rect.height()), request.fps, mp4->log_path, stop, video,
                           request.audio ? std::move(sound) : std::nullopt);
  if (!opened) return std::unexpected(opened.error());
  return StartedWriter{MediaWriter(std::move(opened->writer)), std::move(opened->label),
                       std::move(opened->audio_thread)};
}

}  // namespace

std::expected<RecordingSession, ErrorText> start_session(RecordingRequest request, const SessionServices& services) {
  if (request.fps == 0) fatal_error("a recording at 0 frames per second");

  auto stop = std::make_shared<std::atomic<bool>>(false);
  // Set once below, before the frame source starts; the sound capture, which
  // starts while the writer opens, reads it for every packet.
  auto start_time = std::make_shared<std::atomic<std::uint64_t>>(0);

  // Only the producers hold sending ends: one kept here, or by the session,
  // would keep the queue open after the frame source has ended, and the
  // encoder would wait for ever. The sound capture gets its own before the
  // writer opens, since it starts there.
  auto [sender, receiver] = make_channel<FrameMessage>();
  auto writer = start_writer(request, stop, SoundRequest{sender, start_time}, services);
  if (!writer) return std::unexpected(writer.error());
  auto current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto result = make_slot<RecordingEnd>();
  auto buffers = std::make_shared<FrameBufferPool>();

  start_time->store(services.now_ticks ? services.now_ticks() : 0);

  FrameSourceParams source;
  source.sender = std::move(sender);
  const auto* mp4 = std::get_if<recording_format::Mp4>(&request.format);
  if (mp4 && mp4->log_path) {
    source.log = std::make_shared<LogFileWriter>(LogTarget{*mp4->log_path, services.append_log_line});
    source.label = writer->label;
  }
  source.limit_enabled = request.limit_enabled;
  source.limit_seconds = request.limit_seconds;
  source.stop = stop;
  source.current_frame = current_frame;
  source.in_flight = in_flight;
  source.start_time = start_time->load();
  source.rect = request.rect;
  source.position = request.position;
  source.fps = request.fps;
  source.buffers = buffers;
  source.draw_pointer = request.draw_pointer;

  RecordingSession session;
  if (writer->audio_thread.joinable()) session.threads.push_back(std::move(writer->audio_thread));
  session.threads.push_back(services.start_frame_source(std::move(source)));

  auto encoder = std::make_shared<EncoderParams>();
  encoder->receiver = std::move(receiver);
  encoder->writer = std::move(writer->writer);
  encoder->stop = stop;
  encoder->in_flight = in_flight;
  encoder->result = result;
  encoder->wake = services.wake;
  encoder->fps = request.fps;
  encoder->buffers = buffers;
  session.threads.push_back(services.start_thread([encoder] { run_encoder(std::move(*encoder)); }));

  session.stop = std::move(stop);
  session.current_frame = std::move(current_frame);
  session.result = std::move(result);
  session.fps = request.fps;
  return session;
}

std::expected<RecordingSession, ErrorText> start_session_in_new_file(FileSystem& fs, const RecordingFile& file,
                                                                     RecordingRequest request,
                                                                     const SessionServices& services) {
  // The same rule as a still picture's file: created exclusively, so the
  // component only ever writes into a file this recording made.
  auto reserved = save_in_folder(fs, file.folder, file.naming, file.extension, file.stamp, Bytes{});
  if (!reserved) return std::unexpected(reserved.error());
  request.output_path = *reserved;
  request.output_reserved = true;
  auto session = start_session(std::move(request), services);
  if (!session && services.remove_file) services.remove_file(*reserved);
  return session;
}

void stop_session(const RecordingSession& session) {
  if (session.stop) session.stop->store(true);
}

std::optional<RecordingEnd> finish_session_blocking(RecordingSession session) {
  stop_session(session);
  // Sound capture, frame source, encoder: each lets go of the queue in turn,
  // and the encoder completes the file once the queue has closed.
  for (JoinableThread& thread : session.threads) thread.join();
  return session.result ? session.result->take() : std::nullopt;
}

void run_encoder(EncoderParams p) {
  std::optional<ErrorText> error;
  std::uint64_t frame_count = 0;
  const std::uint32_t fps = p.fps == 0 ? 1 : p.fps;

  auto fail = [&](std::optional<ErrorText> failure) {
    if (!failure || error) return;
    error = std::move(failure);
    // The frame source (and the sound capture) end soon after, which closes
    // the queue.
    if (p.stop) p.stop->store(true);
  };

  while (std::optional<FrameMessage> message = p.receiver.recv()) {
    if (auto* frame = std::get_if<frame_message::Frame>(&*message)) {
      if (p.in_flight) p.in_flight->fetch_sub(1);
      if (!error) {
        if (auto* animation = std::get_if<std::unique_ptr<AnimationWriter>>(&p.writer)) {
          if (*animation) fail((*animation)->add_frame(frame->pixels, frame->index * 1000 / fps));
        } else {
          fail(std::get<VideoWriter>(p.writer).frame(frame->pixels, frame->index));
        }
      }
      if (p.buffers) p.buffers->give_back(std::move(frame->pixels));
    } else if (auto* audio = std::get_if<frame_message::Audio>(&*message)) {
      if (auto* video = std::get_if<VideoWriter>(&p.writer); video && !error) {
        fail(video->sound(audio->samples, audio->sample_frames));
      }
    } else if (auto* end = std::get_if<frame_message::End>(&*message)) {
      frame_count = end->frame_count;
    }
  }

  // Finished and closed in every case, also after an error: the partial file
  // stays usable.
  if (auto* animation = std::get_if<std::unique_ptr<AnimationWriter>>(&p.writer)) {
    if (*animation) fail((*animation)->finish(frame_count * 1000 / fps));
    animation->reset();
  } else {
    fail(std::get<VideoWriter>(p.writer).end());
  }

  // Always stored: the UI thread keeps the capture busy until it sees this.
  if (p.result) p.result->put(RecordingEnd{std::move(error), frame_count});
  if (p.wake) p.wake();
}

JoinableThread start_std_thread(std::function<void()> body) {
  auto thread = std::make_shared<std::thread>(std::move(body));
  return JoinableThread([thread] {
    if (thread->get_id() == std::this_thread::get_id()) {
      thread->detach();
      return;
    }
    if (thread->joinable()) thread->join();
  });
}

}  // namespace zm
