#pragma once
// A recording session: the frame source reads the screen on its thread, the
// encoder thread feeds every frame to the writer, and the UI thread keeps the
// RecordingSession until the encoder reports the end through the result slot
// and the wake-up callback. The threads, the clock and the wake-up come in
// as services, so native runs drive whole sessions with a fake screen.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "grab/frame_source.hpp"
#include "model/joinable_thread.hpp"
#include "model/recording.hpp"
#include "output/file_system.hpp"
#include "output/request.hpp"
#include "record/anim/output_file.hpp"
#include "record/request.hpp"
#include "record/writer.hpp"
#include "recording/frame_pool.hpp"
#include "recording/frame_queue.hpp"
#include "text/error_text.hpp"

namespace zm {

struct SessionServices {
  std::function<CodecCheck()> check_codec;
  // A thread for the encoder (2 MiB stacks in the program).
  ThreadStarter start_thread;
  // The frame source on a thread of its own, with its screen, clock and pointer.
  std::function<JoinableThread(FrameSourceParams params)> start_frame_source;
  // Tells the UI thread that the result slot is filled; any thread may call it.
  std::function<void()> wake;
  // The frame source's clock (100-ns ticks): the session's start time.
  std::function<std::uint64_t()> now_ticks;
  std::function<LocalStamp()> local_time;
  AppendLogLine append_log_line;
  // The sound capture's thread body (with a recording's `audio` on).
  std::function<void(AudioCaptureParams)> run_audio_capture;
  // Removes a file the recording reserved and never wrote (failures ignored).
  std::function<void(const std::string& path)> remove_file;
  // Opens the file of a GIF or WebP recording (a POSIX descriptor natively,
  // CreateFileW with the UTF-16 path in the program).
  OutputFileOpener open_output_file;
};

// Starts the writer for the request's format and then the frame source and
// encoder threads. A failed start leaves nothing running and returns the
// writer's error text. An animation's file is created new unless the request
// says the name is already reserved.
std::expected<RecordingSession, ErrorText> start_session(RecordingRequest request, const SessionServices& services);

// Where a new recording's file goes.
struct RecordingFile {
  std::string folder;
  FileNaming naming = FileNaming::Sequence1;
  std::string extension;  // "mp4", "gif", "webp"
  LocalStamp stamp;
};

// Takes the first free name in the folder by creating the file there
// exclusively (a file that appears under a name meanwhile is never touched:
// the next name is taken), then starts the session writing into it (an
// animation writer fills that very file). A start that fails removes the
// file it reserved. The failure: the folder or file
// that could not be made, or the session's error.
std::expected<RecordingSession, ErrorText> start_session_in_new_file(FileSystem& fs, const RecordingFile& file,
                                                                     RecordingRequest request,
                                                                     const SessionServices& services);

// The capture action while recording: raises the stop flag. The session ends
// by itself and reports through the result slot.
void stop_session(const RecordingSession& session);

// Quitting: raises the stop flag, waits for every thread in order (the file
// is complete afterwards) and hands back what the result slot held.
std::optional<RecordingEnd> finish_session_blocking(RecordingSession session);

// The encoder thread: takes every message until the queue closes, then
// finishes and closes the writer (always, even after an error), stores the
// end in the slot and calls `wake`. The first error wins and raises the stop
// flag. Every frame's buffer goes back to `buffers` once used or dropped.
struct EncoderParams {
  Receiver<FrameMessage> receiver;
  MediaWriter writer;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<std::uint64_t>> in_flight;
  SharedSlot<RecordingEnd> result;
  std::function<void()> wake;
  std::uint32_t fps = 30;
  std::shared_ptr<FrameBufferPool> buffers;  // optional
};
void run_encoder(EncoderParams params);

// A thread started with std::thread, waited for by its owner: native runs
// and tests (the program's threads come from the system module).
JoinableThread start_std_thread(std::function<void()> body);

}  // namespace zm
