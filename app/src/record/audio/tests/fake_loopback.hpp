#pragma once
// A loopback device for native runs: every wake of its event brings a
// scripted amount of queued silence and a few packets; failures are scripted
// by call number. Without script left it behaves as an idle device whose
// event times out.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "record/audio/capture_loop.hpp"

namespace zm::test {

struct FakePacket {
  std::vector<std::uint8_t> bytes;  // empty with `null_data`
  std::uint32_t frames = 0;
  std::uint32_t flags = 0;
  std::uint64_t time = 0;
  bool null_data = false;
};

struct FakeWake {
  std::optional<std::uint32_t> queued;  // nothing: GetCurrentPadding fails
  std::vector<FakePacket> packets;
  bool next_size_fails = false;  // after the packets
  bool release_fails = false;    // on the first packet's release
  std::chrono::milliseconds after{0};  // how long the event takes to come
};

class FakeLoopback : public LoopbackDevice {
 public:
  FakeLoopback(AudioFormat format, std::uint32_t buffer, std::deque<FakeWake> wakes)
      : format_(format), buffer_(buffer), wakes_(std::move(wakes)) {}

  AudioFormat format() const override { return format_; }
  bool wait(std::chrono::milliseconds limit) override {
    std::lock_guard lock(mutex_);
    if (wakes_.empty()) {
      idle_waits_++;
      std::this_thread::sleep_for(limit);
      return false;
    }
    current_ = std::move(wakes_.front());
    wakes_.pop_front();
    if (current_.after.count() > 0) std::this_thread::sleep_for(current_.after);
    return true;
  }
  std::uint32_t buffer_frames() const override { return buffer_; }
  std::optional<std::uint32_t> queued_frames() override { return current_.queued; }
  bool play_silence(std::uint32_t frames) override {
    std::lock_guard lock(mutex_);
    silence_played_.push_back(frames);
    return true;
  }
  std::optional<std::uint32_t> next_packet_size() override {
    if (!current_.packets.empty()) return current_.packets.front().frames;
    if (current_.next_size_fails) return std::nullopt;
    return 0u;
  }
  std::optional<CapturedBuffer> get_buffer() override {
    if (current_.packets.empty()) return std::nullopt;
    const FakePacket& p = current_.packets.front();
    return CapturedBuffer{p.null_data ? nullptr : p.bytes.data(), p.frames, p.flags, p.time};
  }
  bool release_buffer(std::uint32_t) override {
    current_.packets.erase(current_.packets.begin());
    std::lock_guard lock(mutex_);
    releases_++;
    if (current_.release_fails) return false;
    return true;
  }

  std::vector<std::uint32_t> silence_played() const {
    std::lock_guard lock(mutex_);
    return silence_played_;
  }
  int releases() const {
    std::lock_guard lock(mutex_);
    return releases_;
  }
  int idle_waits() const {
    std::lock_guard lock(mutex_);
    return idle_waits_;
  }

 private:
  AudioFormat format_;
  std::uint32_t buffer_;
  mutable std::mutex mutex_;
  std::deque<FakeWake> wakes_;
  FakeWake current_;
  std::vector<std::uint32_t> silence_played_;
  int releases_ = 0;
  int idle_waits_ = 0;
};

}  // namespace zm::test
