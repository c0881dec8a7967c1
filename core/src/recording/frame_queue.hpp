#pragma once
// The queue between a recording's producers (frame source, sound capture) and
// its encoder thread: unbounded, several senders, one receiver. The receiver
// learns that the queue is closed once every sender is gone; a sender learns
// that the receiver is gone from a failed send.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zm {

namespace frame_message {
struct Frame {
  std::uint64_t index = 0;            // position on the time line: index / fps seconds
  std::vector<std::uint8_t> pixels;   // width * height * 4, Image layout
};
struct Audio {
  std::uint64_t sample_frames = 0;
  std::vector<std::uint8_t> samples;  // interleaved, in the format agreed with the codec
};
struct End {
  std::uint64_t frame_count = 0;
};
}  // namespace frame_message

using FrameMessage = std::variant<frame_message::Frame, frame_message::Audio, frame_message::End>;

template <typename T>
class Sender;
template <typename T>
class Receiver;

// Creates a connected pair. Implemented in frame_queue_impl.hpp (header-only
// template); see there for the exact semantics.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel();

}  // namespace zm

#include "recording/frame_queue_impl.hpp"
