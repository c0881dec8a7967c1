#pragma once
// What the UI thread keeps of a running recording: the threads that work on
// it, the flags and counters it shares with them, and the slot its end is
// reported in. The recording module fills it; the state only holds it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/joinable_thread.hpp"
#include "model/result_slot.hpp"
#include "text/error_text.hpp"

namespace zm {

// How a recording ended: the first error, if there was one, and the frame
// count the frame source reported last.
struct RecordingEnd {
  std::optional<ErrorText> error;
  std::uint64_t frames = 0;
};

struct RecordingSession {
  // Sound capture (when there is one), frame source, encoder: waited for in
  // this order, which is the order in which they let go of the queue.
  std::vector<JoinableThread> threads;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<std::uint64_t>> current_frame;
  SharedSlot<RecordingEnd> result;
  std::uint32_t fps = 30;

  RecordingSession() = default;
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;
  RecordingSession(RecordingSession&& other) noexcept = default;
  RecordingSession& operator=(RecordingSession&& other) noexcept {
    if (this != &other) {
      end();
      threads = std::move(other.threads);
      other.threads.clear();
      stop = std::move(other.stop);
      current_frame = std::move(other.current_frame);
      result = std::move(other.result);
      fps = other.fps;
    }
    return *this;
  }
  // Normally dropped once its end has been reported, when every thread has
  // done its work and waiting costs nothing. Dropped while still running, it
  // asks the threads to stop and waits for the file to be finished rather
  // than leave them working on a session nobody holds.
  ~RecordingSession() { end(); }

 private:
  void end() noexcept {
    if (stop) stop->store(true);
    for (JoinableThread& thread : threads) thread.join();
    threads.clear();
  }
};

}  // namespace zm
