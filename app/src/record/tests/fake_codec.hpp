/*
 * Each static entry point in the table from api() finds the fake through current(), notes the call
 * under the mutex, applies whatever the script sets for it and only then forwards to real, or
 * answers with fixed values when real is unset. calls_ and opens_ share the mutex; the counters
 * and the stored log callback are atomics that the accessors read without it. Each entry point
 * dereferences current() unchecked, so the table must be used only while some fake is alive.
 */
#pragma once
// The codec component at its boundary, for native tests: every call is
// noted in order, failures and delays are scripted, and a real component can
// stand behind it (the fake then only notes, injects and forwards). The
// component's functions carry no context, so one fake serves the process at a
// time: the one constructed last.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "record/codec_api.hpp"

namespace zm::test {

// One zcd_open call's arguments. A null path is kept as an empty string, and for the two buffers
// only their sizes are kept.
struct OpenCall {
  std::string path;
  std::int32_t width = 0, height = 0, fps = 0, sample_rate = -1, channels = -1, sample_format = -1, bit_rate = 0;
  std::int32_t error_size = 0, name_size = 0;
};

class FakeCodec {
 public:
  // A fake built while another is alive takes every later call; the older one stays valid but
  // hears nothing more.
  FakeCodec() { current() = this; }
  // The pointer is cleared only if it is still ours, so destroying an older fake leaves a newer
  // one in place.
  ~FakeCodec() {
    if (current() == this) current() = nullptr;
  }
  FakeCodec(const FakeCodec&) = delete;
  FakeCodec& operator=(const FakeCodec&) = delete;

  // ---- the script
  std::optional<CodecApi> real;             // forwarded to when set
  std::optional<std::string> open_error;    // zcd_open fails with this text
  std::string encoder_name = "fake264";
  // The count runs over every video call since construction; after the failing call, later calls
  // go on as before.
  std::size_t video_fails_at = 0;           // the n-th zcd_video call fails (1-based; 0: never)
  std::int32_t video_error = ZCD_E_INTERNAL;
  // Applied after the real finish has run, so a real component is still finished and only its
  // answer is replaced.
  std::optional<std::int32_t> finish_result;  // overrides what zcd_finish answers
  std::chrono::milliseconds finish_delay{0};
  std::map<std::int32_t, std::string> error_texts;  // zcd_strerror, before the real one
  std::vector<std::string> log_on_open;     // handed to the log callback while opening
  std::vector<std::string> log_on_finish;   // ... and while finishing

  // All the pointers are static functions, so the table refers to no instance: a call reaches
  // whichever fake is current at the moment of the call.
  CodecApi api() const {
    CodecApi a;
    a.check = [] { return std::int32_t{1}; };
    a.set_log = &set_log;
    a.open = &open;
    a.video = &video;
    a.audio = &audio;
    a.finish = &finish;
    a.close = &close;
    a.strerror = &strerror;
    return a;
  }

  // ---- what happened
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<OpenCall> opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  std::size_t video_calls() const { return video_calls_.load(); }
  bool finish_completed() const { return finish_completed_.load(); }
  // Hands text to the log callback the component holds now, as its own
  // threads would.
  void emit(const char* text) {
    // The callback is loaded once and called with a null context, as the component would call it;
    // with no callback set, the text is dropped.
    const zcd_log_fn callback = log_.load();
    if (callback) callback(nullptr, text);
  }

 private:
  // A single pointer shared by every instance, which is why the last fake constructed serves the
  // process.
  static FakeCodec*& current() {
    static FakeCodec* instance = nullptr;
    return instance;
  }
  static FakeCodec& self() { return *current(); }
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // The address of a static char: it is not null and is the same for every open. The fake never
  // reads through it.
  static zcd_handle* fake_handle() {
    static char handle;
    return reinterpret_cast<zcd_handle*>(&handle);
  }

  static void set_log(zcd_log_fn callback) {
    FakeCodec& f = self();
    f.note(callback ? "set_log on" : "set_log off");
    // Stored even when a real component stands behind, so emit() reaches the callback in both
    // cases.
    f.log_.store(callback);
    if (f.real) f.real->set_log(callback);
  }
  static zcd_handle* open(const char* path, std::int32_t width, std::int32_t height, std::int32_t fps,
                          std::int32_t sample_rate, std::int32_t channels, std::int32_t sample_format,
                          std::int32_t bit_rate, char* error, std::int32_t error_size, char* name,
                          std::int32_t name_size) {
    FakeCodec& f = self();
    f.note("open");
    {
      std::lock_guard lock(f.mutex_);
      f.opens_.push_back(OpenCall{path ? path : "", width, height, fps, sample_rate, channels, sample_format,
                                  bit_rate, error_size, name_size});
    }
    // The log lines go out before the failure check, so a scripted failing open still logs them.
    for (const std::string& text : f.log_on_open) f.emit(text.c_str());
    // The scripted error wins: real is not asked, and the name buffer is left unwritten.
    if (f.open_error) {
      std::snprintf(error, static_cast<std::size_t>(error_size), "%s", f.open_error->c_str());
      return nullptr;
    }
    if (f.real) {
      return f.real->open(path, width, height, fps, sample_rate, channels, sample_format, bit_rate, error,
                          error_size, name, name_size);
    }
    std::snprintf(name, static_cast<std::size_t>(name_size), "%s", f.encoder_name.c_str());
    return fake_handle();
  }
  static std::int32_t video(zcd_handle* handle, const std::uint8_t* pixels, std::int32_t stride,
                            std::uint64_t index) {
    FakeCodec& f = self();
    // Counted before the failure check: with video_fails_at 2, the second call returns video_error
    // without reaching real, and it still counts.
    const std::size_t n = ++f.video_calls_;
    f.note("video " + std::to_string(index));
    if (f.video_fails_at != 0 && n == f.video_fails_at) return f.video_error;
    if (f.real) return f.real->video(handle, pixels, stride, index);
    return 0;
  }
  static std::int32_t audio(zcd_handle* handle, const std::uint8_t* samples, std::uint32_t frames) {
    FakeCodec& f = self();
    f.note("audio " + std::to_string(frames));
    if (f.real) return f.real->audio(handle, samples, frames);
    return 0;
  }
  static std::int32_t finish(zcd_handle* handle) {
    FakeCodec& f = self();
    f.note("finish");
    for (const std::string& text : f.log_on_finish) f.emit(text.c_str());
    // The delay comes after the log lines and before the real finish, so a caller sees the log
    // text while finish is still blocked.
    if (f.finish_delay.count() > 0) std::this_thread::sleep_for(f.finish_delay);
    std::int32_t result = f.real ? f.real->finish(handle) : 0;
    if (f.finish_result) result = *f.finish_result;
    // Set only after the delay and any override, so a test can tell whether finish ran to its end.
    f.finish_completed_.store(true);
    return result;
  }
  static void close(zcd_handle* handle) {
    FakeCodec& f = self();
    f.note("close");
    if (f.real) f.real->close(handle);
  }
  static std::int32_t strerror(std::int32_t code, char* buffer, std::int32_t size) {
    FakeCodec& f = self();
    if (auto it = f.error_texts.find(code); it != f.error_texts.end()) {
      std::snprintf(buffer, static_cast<std::size_t>(size), "%s", it->second.c_str());
      return 0;
    }
    if (f.real) return f.real->strerror(code, buffer, size);
    // Neither a scripted text nor real: code -3 gives "code -3".
    std::snprintf(buffer, static_cast<std::size_t>(size), "code %d", static_cast<int>(code));
    return 0;
  }

  // Guards calls_ and opens_. The counters, the flag and the callback are atomics so that calls
  // from other threads need no lock.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<OpenCall> opens_;
  std::atomic<std::size_t> video_calls_{0};
  std::atomic<bool> finish_completed_{false};
  std::atomic<zcd_log_fn> log_{nullptr};
};

}  // namespace zm::test
