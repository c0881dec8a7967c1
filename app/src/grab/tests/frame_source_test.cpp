#include "grab/frame_source.hpp"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zm {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// ---------------------------------------------------------------------------
// Counter conversion and the schedule arithmetic. Expected values are exact
// (computed with arbitrary-precision integers), so rounding and overflow show.

TEST(TicksFromCounter, ExactAtTheEdgesOfEveryFrequency) {
  struct Case {
    std::uint64_t counter;
    std::uint64_t frequency;
    std::uint64_t ticks;
  };
  const Case cases[] = {
      {0, 10'000'000, 0},
      // 10 MHz: a plain counter * 10^7 overflows after about 21 days of uptime.
      {25'920'001'234'567, 10'000'000, 25'920'001'234'567},
      {9'223'372'036'854'775'808u, 10'000'000, 9'223'372'036'854'775'808u},
      {kU64Max, 10'000'000, kU64Max},
      // The classic 3.579545 MHz counter.
      {123'456'789'012'345'678, 3'579'545, 344'895'200'402'134'008},
      // 3 GHz (counter tied to the processor clock).
      {9'223'372'036'854'775'808u, 3'000'000'000, 30'744'573'456'182'586},
      {kU64Max, 3'000'000'000, 61'489'146'912'365'172},
      // 1 THz and beyond: the remainder times 10^7 no longer fits 64 bits.
      {kU64Max, 1'000'000'000'000, 184'467'440'737'095},
      {9'223'372'036'854'788'153u, 1'000'000'000'000, 92'233'720'368'547},
      {kU64Max, 2'000'000'000'000, 92'233'720'368'547},
      {1'999'999'999'999, 2'000'000'000'000, 9'999'999},
      {kU64Max, 9'223'372'036'854'775'809u, 19'999'999},
      {kU64Max - 1, kU64Max, 9'999'999},
      // A frequency below 2 is taken as 1.
      {7, 2, 35'000'000},
      {100'000'000'000, 1, 1'000'000'000'000'000'000},
      {100'000'000'000, 0, 1'000'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticks_from_counter(c.counter, c.frequency), c.ticks) << c.counter << " at " << c.frequency << " Hz";
  }
}

TEST(TicksFromCounter, SaturatesInsteadOfWrapping) {
  EXPECT_EQ(ticks_from_counter(kU64Max, 1), kU64Max);
  EXPECT_EQ(ticks_from_counter(kU64Max, 0), kU64Max);
  EXPECT_EQ(ticks_from_counter(kU64Max / 5'000'000, 1), kU64Max);
}

TEST(FrameSchedule, DueTimesAndElapsedFrames) {
  EXPECT_EQ(frame_due_time(1000, 0, 30), 1000u);
  EXPECT_EQ(frame_due_time(1000, 1, 30), 1000u + 333'333);
  EXPECT_EQ(frame_due_time(1000, 3, 30), 1000u + 1'000'000);
  // index * 10^7 passes 64 bits here while the due time itself fits.
  EXPECT_EQ(frame_due_time(5, 10'000'000'000'000, 30), 3'333'333'333'333'333'338u);
  EXPECT_EQ(frame_due_time(5, kU64Max, 1), kU64Max);

  EXPECT_EQ(frames_elapsed(1000, 1000 + 333'333, 30), 0u);
  EXPECT_EQ(frames_elapsed(1000, 1000 + 333'334, 30), 1u);
  EXPECT_EQ(frames_elapsed(5, 3'333'333'333'333'333'338u, 30), 9'999'999'999'999u);
  EXPECT_EQ(frames_elapsed(0, 10'000'000'000'000'000, 4'000'000'000u), 4'000'000'000'000'000'000u);
  EXPECT_EQ(frames_elapsed(0, kU64Max, 4'000'000'000u), kU64Max);
  // A clock reading before the session's start must not wrap around.
  EXPECT_EQ(frames_elapsed(1'000'000, 999'999, 30), 0u);
}

// ---------------------------------------------------------------------------
// Fakes for the frame source. Time moves only when the source sleeps or a test
// moves it, so every run is instant and repeatable.

class FakeClock : public FrameClock {
 public:
  std::uint64_t t = 0;
  std::uint32_t longest_sleep = 0;
  std::uint32_t shortest_sleep = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t slept_us = 0;
  int begun = 0;
  int ended = 0;
  std::function<void()> on_sleep;  // what other threads would do meanwhile

  std::uint64_t now_ticks() override { return t; }
  void sleep_us(std::uint32_t us) override {
    longest_sleep = std::max(longest_sleep, us);
    shortest_sleep = std::min(shortest_sleep, us);
    slept_us += us;
    t += std::uint64_t{us} * 10;
    if (on_sleep) on_sleep();
  }
  void begin_precise_timing() override { ++begun; }
  void end_precise_timing() override {
    EXPECT_EQ(begun, 1) << "timing ended without having begun";
    ++ended;
  }
};

// Scripted outcomes, taken in order; once a script runs out its default applies.
struct Script {
  std::deque<bool> outcomes;
  bool otherwise;
  bool next() {
    if (outcomes.empty()) return otherwise;
    const bool v = outcomes.front();
    outcomes.pop_front();
    return v;
  }
};

// Records every call as one letter: o open, c close, a acquire, d copy from
// duplication, g GDI. Each successful read fills the whole buffer with its own
// byte value (1, 2, 3, ...), so a frame shows which read it came from.
class FakeScreen : public ScreenReader {
 public:
  Script opens{{}, false};
  Script acquires{{}, true};
  Script copies{{}, true};
  Script gdis{{}, true};
  std::string calls;
  std::vector<Rect> read_rects;
  std::vector<std::uint64_t> read_times;
  std::uint8_t pattern = 0;
  const FakeClock* clock = nullptr;
  std::function<void(std::size_t read_number)> on_read;  // after each read attempt, 0-based
  // What a failed read leaves in the buffer; nothing: the buffer as it was.
  std::optional<std::uint8_t> failed_copy_leaves;
  std::optional<std::uint8_t> failed_gdi_leaves;

  bool open_duplication() override {
    calls += 'o';
    return opens.next();
  }
  void close_duplication() override { calls += 'c'; }
  bool acquire_frames() override {
    calls += 'a';
    return acquires.next();
  }
  bool copy_from_duplication(const Rect& rect, std::span<std::uint8_t> dest) override {
    calls += 'd';
    return read(copies, failed_copy_leaves, rect, dest);
  }
  bool grab_gdi(const Rect& rect, std::span<std::uint8_t> dest) override {
    calls += 'g';
    return read(gdis, failed_gdi_leaves, rect, dest);
  }

 private:
  bool read(Script& script, std::optional<std::uint8_t> failure_leaves, const Rect& rect,
            std::span<std::uint8_t> dest) {
    const bool ok = script.next();
    read_rects.push_back(rect);
    read_times.push_back(clock ? clock->t : 0);
    EXPECT_EQ(dest.size(), static_cast<std::size_t>(rect.width() * rect.height() * 4));
    if (ok) std::fill(dest.begin(), dest.end(), ++pattern);
    if (!ok && failure_leaves) std::fill(dest.begin(), dest.end(), *failure_leaves);
    if (on_read) on_read(read_rects.size() - 1);
    return ok;
  }
};

// Marks the last pixel so a frame shows whether the pointer was drawn into it.
class FakePointer : public PointerOverlay {
 public:
  static constexpr std::uint8_t kMark = 0xCC;
  std::vector<Rect> rects;
  void overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect) override {
    rects.push_back(rect);
    if (pixels.size() >= 4) std::fill(pixels.end() - 4, pixels.end(), kMark);
  }
};

class RecordingLog : public LogWriter {
 public:
  std::vector<std::string> lines;
  void write_line(std::string_view line) override { lines.emplace_back(line); }
};

class ScriptedPosition : public PositionSource {
 public:
  std::vector<std::optional<Rect>> script;  // the last entry repeats
  std::optional<Rect> position() override {
    if (script.empty()) return std::nullopt;
    return script[std::min(calls++, script.size() - 1)];
  }
  std::size_t calls = 0;
};

// A frame source's parameters as a session fills them in (no pointer, no
// limit), with the receiving end and the shared flags kept for the test.
struct SourceUnderTest {
  FrameSourceParams params;
  Receiver<FrameMessage> receiver;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<std::uint64_t>> in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
};

SourceUnderTest make_source(std::uint64_t start_time, const Rect& rect, std::uint32_t fps) {
  SourceUnderTest s;
  auto [sender, receiver] = make_channel<FrameMessage>();
  s.receiver = std::move(receiver);
  s.params.sender = std::move(sender);
  s.params.stop = s.stop;
  s.params.current_frame = s.current_frame;
  s.params.in_flight = s.in_flight;
  s.params.start_time = start_time;
  s.params.rect = rect;
  s.params.fps = fps;
  s.params.draw_pointer = false;
  return s;
}

void set_limit(FrameSourceParams& params, std::uint32_t fps, std::uint32_t seconds) {
  params.fps = fps;
  params.limit_enabled = true;
  params.limit_seconds = seconds;
}

// Runs a source to its end on the fake clock with an encoder that keeps up
// (it takes everything while the source sleeps); the frames it was sent.
std::vector<frame_message::Frame> run_to_end(SourceUnderTest& source, FakeClock& clock, ScreenReader& screen,
                                             PointerOverlay& pointer) {
  std::vector<frame_message::Frame> frames;
  const auto drain = [&] {
    while (auto message = source.receiver.try_recv()) {
      if (auto* frame = std::get_if<frame_message::Frame>(&*message)) {
        source.in_flight->fetch_sub(1);
        frames.push_back(std::move(*frame));
      }
    }
  };
  clock.on_sleep = drain;
  run_frame_source(std::move(source.params), clock, screen, pointer);
  drain();
  return frames;
}

class FrameSourceTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kStart = 5'000'000'000;  // the session's start time, far from 0
  static constexpr Rect kRect{100, 50, 104, 52};          // 4 x 2 pixels

  FrameSourceTest() {
    clock_.t = kStart;
    screen_.clock = &clock_;
    // By default the encoder keeps up: it takes everything while the source sleeps.
    clock_.on_sleep = [this] { drain(); };
  }

  // What the encoder thread does with the queue.
  void drain() {
    while (auto message = receiver_.try_recv()) {
      if (auto* frame = std::get_if<frame_message::Frame>(&*message)) {
        EXPECT_FALSE(end_.has_value()) << "frame " << frame->index << " after End";
        in_flight_->fetch_sub(1);
        frames_.push_back(std::move(*frame));
      } else if (auto* end = std::get_if<frame_message::End>(&*message)) {
        EXPECT_FALSE(end_.has_value()) << "End twice";
        end_ = end->frame_count;
      } else {
        ADD_FAILURE() << "the frame source sent an Audio message";
      }
    }
  }

  void limit(std::uint32_t fps, std::uint32_t seconds) { set_limit(params_, fps, seconds); }

  void run() {
    run_frame_source(std::move(params_), clock_, screen_, pointer_);
    drain();
    EXPECT_TRUE(stop_->load()) << "the source must raise the stop flag when it ends";
    EXPECT_EQ(clock_.begun, 1);
    EXPECT_EQ(clock_.ended, 1);
    EXPECT_LE(clock_.longest_sleep, kMaxSleepMicroseconds);
    if (clock_.slept_us > 0) {
      EXPECT_GE(clock_.shortest_sleep, 1u) << "a zero sleep spins";
    }
  }

  std::vector<std::uint64_t> indices() const {
    std::vector<std::uint64_t> out;
    for (const auto& f : frames_) out.push_back(f.index);
    return out;
  }

  static std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {  // [from, to)
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = from; i < to; ++i) out.push_back(i);
    return out;
  }

  static std::vector<std::uint8_t> filled(std::uint8_t value) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(kRect.width() * kRect.height() * 4), value);
  }

  FakeClock clock_;
  FakeScreen screen_;
  FakePointer pointer_;
  SourceUnderTest source_ = make_source(kStart, kRect, 30);
  FrameSourceParams& params_ = source_.params;
  Receiver<FrameMessage>& receiver_ = source_.receiver;
  const std::shared_ptr<std::atomic<bool>>& stop_ = source_.stop;
  const std::shared_ptr<std::atomic<std::uint64_t>>& current_ = source_.current_frame;
  const std::shared_ptr<std::atomic<std::uint64_t>>& in_flight_ = source_.in_flight;
  std::vector<frame_message::Frame> frames_;
  std::optional<std::uint64_t> end_;
};

TEST_F(FrameSourceTest, ThirtyMinuteLimitAtThirtyFps) {
  limit(30, 30 * 60);
  run();
  ASSERT_EQ(frames_.size(), 54'000u);
  for (std::size_t k = 0; k < frames_.size(); ++k) ASSERT_EQ(frames_[k].index, k);
  EXPECT_EQ(end_, 54'000u);
  EXPECT_EQ(current_->load(), 54'000u);
  // The source ends when index 54 000 falls due, 30 minutes after the start.
  EXPECT_GE(clock_.t - kStart, frame_due_time(0, 54'000, 30));
  EXPECT_LT(clock_.t - kStart, frame_due_time(0, 54'001, 30));
  EXPECT_TRUE(receiver_.closed());
}

TEST_F(FrameSourceTest, LimitIsComparedIn64Bits) {
  // 100 000 fps x 50 000 s = 5 * 10^9 frames, more than 32 bits hold.
  limit(100'000, 50'000);
  screen_.on_read = [this](std::size_t n) {
    if (n == 0) clock_.t = frame_due_time(kStart, 4'999'999'998, 100'000);
  };
  run();
  EXPECT_EQ(indices(), (std::vector<std::uint64_t>{0, 4'999'999'998, 4'999'999'999}));
  EXPECT_EQ(end_, 5'000'000'000u);
}

TEST_F(FrameSourceTest, StalledEncoderGetsThreeFramesThenOnlyWhatItTakes) {
  limit(30, 1);
  bool encoder_running = false;
  clock_.on_sleep = [&] {
    if (encoder_running) drain();
  };
  // The encoder wakes up while frame 10 is being read.
  screen_.on_read = [&](std::size_t n) {
    EXPECT_LE(in_flight_->load(), kMaxFramesInFlight);
    if (n == 10) {
      encoder_running = true;
      drain();
    }
  };
  run();
  std::vector<std::uint64_t> expected{0, 1, 2};
  for (std::uint64_t i = 10; i < 30; ++i) expected.push_back(i);
  EXPECT_EQ(indices(), expected);
  EXPECT_EQ(end_, 30u);
  EXPECT_EQ(screen_.read_rects.size(), 30u) << "dropped frames are still read on time";
}

TEST_F(FrameSourceTest, ReturnedBuffersAreFilledAgainWithTheNewFrame) {
  limit(30, 1);
  auto pool = std::make_shared<FrameBufferPool>();
  params_.buffers = pool;
  std::set<const std::uint8_t*> storage;
  clock_.on_sleep = [&] {
    drain();
    // The encoder is done with each frame at once and hands its buffer back.
    for (auto& f : frames_) {
      if (f.pixels.empty()) continue;
      ASSERT_EQ(f.pixels, filled(static_cast<std::uint8_t>(f.index + 1))) << "frame " << f.index;
      storage.insert(f.pixels.data());
      pool->give_back(std::move(f.pixels));
      f.pixels.clear();
    }
  };
  run();
  EXPECT_EQ(frames_.size(), 30u);
  EXPECT_EQ(storage.size(), 1u) << "one buffer went round and round";
  EXPECT_LE(pool->kept(), 3u);
}

TEST(FrameBufferPool, KeepsAtMostItsLimitAndNeverEmptyBuffers) {
  FrameBufferPool pool(2);
  EXPECT_TRUE(pool.take().empty());
  for (int k = 0; k < 4; ++k) pool.give_back(std::vector<std::uint8_t>(16, 7));
  pool.give_back({});
  EXPECT_EQ(pool.kept(), 2u);
  EXPECT_EQ(pool.take().capacity() >= 16, true);
  EXPECT_EQ(pool.kept(), 1u);
}

TEST_F(FrameSourceTest, PositionSourceMovesTheAreaButKeepsItsSize) {
  limit(5, 1);
  params_.draw_pointer = true;
  auto position = std::make_shared<ScriptedPosition>();
  position->script = {std::nullopt, std::nullopt, Rect{-700, -20, 0, 0}, std::nullopt, Rect{30, 40, 9999, 9999}};
  params_.position = position;
  run();
  const Rect moved{-700, -20, -696, -18};
  const std::vector<Rect> expected{kRect, kRect, moved, moved, {30, 40, 34, 42}};
  EXPECT_EQ(screen_.read_rects, expected);
  EXPECT_EQ(pointer_.rects, expected) << "the pointer is placed relative to the moved area";
  for (const auto& f : frames_) EXPECT_EQ(f.pixels.size(), filled(0).size());
}

TEST_F(FrameSourceTest, CatchUpSkipsLateIndicesAndNeverRepeatsOne) {
  limit(30, 2);
  // Reading frame 3 takes 200 ms, frame 20 a whole second.
  screen_.on_read = [this](std::size_t n) {
    if (n == 3) clock_.t += 2'000'000;
    if (n == 20) clock_.t += 10'000'000;
  };
  run();
  const auto got = indices();
  ASSERT_EQ(got.size(), screen_.read_times.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(got[k - 1], got[k]) << "indices only go forward";
    }
    // Each frame carries the index that is current at the moment it was read.
    EXPECT_LE(frame_due_time(kStart, got[k], 30), screen_.read_times[k]) << got[k];
    EXPECT_GT(frame_due_time(kStart, got[k] + 1, 30), screen_.read_times[k]) << got[k];
  }
  EXPECT_EQ(std::vector<std::uint64_t>(got.begin(), got.begin() + 5), (std::vector<std::uint64_t>{0, 1, 2, 3, 9}));
  EXPECT_EQ(end_, 60u);
}

TEST_F(FrameSourceTest, StartTimeAheadOfTheClockWaitsForIt) {
  limit(30, 1);
  clock_.t = kStart - 25'000'000;  // 2.5 s before the start
  run();
  EXPECT_EQ(indices(), range(0, 30));
  EXPECT_GE(screen_.read_times.front(), kStart);
}

TEST_F(FrameSourceTest, SleepsInStepsOfAtMostTenMilliseconds) {
  limit(1, 3);
  run();
  EXPECT_EQ(indices(), range(0, 3));
  EXPECT_EQ(clock_.longest_sleep, kMaxSleepMicroseconds);
  EXPECT_GE(clock_.slept_us, 2'000'000u);
}

TEST_F(FrameSourceTest, GdiFailureLeavesGapsBeforeTheFirstFrameAndRepeatsAfterIt) {
  limit(6, 1);
  params_.draw_pointer = true;
  screen_.gdis.outcomes = {false, false, true, false, false, true};
  run();
  EXPECT_EQ(indices(), (std::vector<std::uint64_t>{2, 3, 4, 5}));
  EXPECT_EQ(end_, 6u);
  EXPECT_EQ(current_->load(), 6u);
  ASSERT_EQ(frames_.size(), 4u);
  auto first = filled(1);
  std::fill(first.end() - 4, first.end(), FakePointer::kMark);
  EXPECT_EQ(frames_[0].pixels, first);
  EXPECT_EQ(frames_[1].pixels, first) << "a failed read repeats the previous frame unchanged";
  EXPECT_EQ(frames_[2].pixels, first);
  EXPECT_EQ(frames_[3].pixels[0], 2);
  EXPECT_EQ(pointer_.rects.size(), 2u) << "the pointer is drawn only into freshly read frames";
}

// A reader may fail after writing part of the buffer it was handed. When the
// other reader fails too, the frame repeated is still the last one read
// whole, pointer and all.
TEST_F(FrameSourceTest, FailedReadsNeverDamageTheRepeatedFrame) {
  constexpr std::uint8_t kGarbage = 0xBD;
  struct Case {
    const char* what;
    std::deque<bool> opens;
    std::deque<bool> copies;
    std::deque<bool> gdis;
    std::string calls;
  };
  // Three frames; the second read fails in every way the case allows.
  const Case cases[] = {
      {"duplication copy writes and fails, GDI fails", {true}, {true, false}, {false}, "o" "ad" "adg" "ad" "c"},
      {"GDI alone writes and fails", {false}, {}, {true, false}, "o" "g" "g" "g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeScreen screen;
    screen.opens.outcomes = c.opens;
    screen.copies.outcomes = c.copies;
    screen.gdis.outcomes = c.gdis;
    screen.failed_copy_leaves = kGarbage;
    screen.failed_gdi_leaves = kGarbage;
    FakeClock clock;
    clock.t = kStart;
    FakePointer pointer;
    SourceUnderTest source = make_source(kStart, kRect, 3);
    set_limit(source.params, 3, 1);
    source.params.draw_pointer = true;

    const std::vector<frame_message::Frame> frames = run_to_end(source, clock, screen, pointer);

    EXPECT_EQ(screen.calls, c.calls);
    ASSERT_EQ(frames.size(), 3u);
    auto first = filled(1);
    std::fill(first.end() - 4, first.end(), FakePointer::kMark);
    EXPECT_EQ(frames[0].pixels, first);
    EXPECT_EQ(frames[1].pixels, first) << "the repeated frame is the last good one";
    auto third = filled(2);
    std::fill(third.end() - 4, third.end(), FakePointer::kMark);
    EXPECT_EQ(frames[2].pixels, third);
    EXPECT_EQ(pointer.rects.size(), 2u);
  }
}

TEST_F(FrameSourceTest, DuplicationIsReopenedOnceThenGdiForGood) {
  struct Case {
    const char* what;
    std::deque<bool> opens;
    std::deque<bool> acquires;
    std::deque<bool> copies;
    std::string calls;
  };
  // Five frames; letters: o open, c close, a acquire, d copy, g GDI. A set
  // still open at the end is closed.
  const Case cases[] = {
      {"never open", {false}, {}, {}, "o" "g" "g" "g" "g" "g"},
      {"healthy", {true}, {}, {}, "o" "ad" "ad" "ad" "ad" "ad" "c"},
      {"lost once, reopened", {true, true}, {true, false}, {}, "o" "ad" "acoad" "ad" "ad" "ad" "c"},
      {"lost twice: GDI for good", {true, true}, {true, false, true, false}, {}, "o" "ad" "acoad" "acg" "g" "g"},
      {"lost again right after reopening", {true, true}, {false, false}, {}, "o" "acoacg" "g" "g" "g" "g"},
      {"reopening fails: GDI for good", {true, false}, {true, false}, {}, "o" "ad" "acog" "g" "g" "g"},
      {"copy fails: GDI for that frame only", {true}, {}, {true, false}, "o" "ad" "adg" "ad" "ad" "ad" "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeScreen screen;
    screen.opens.outcomes = c.opens;
    screen.acquires.outcomes = c.acquires;
    screen.copies.outcomes = c.copies;
    FakeClock clock;
    clock.t = kStart;
    SourceUnderTest source = make_source(kStart, kRect, 5);
    set_limit(source.params, 5, 1);
    run_to_end(source, clock, screen, pointer_);
    EXPECT_EQ(screen.calls, c.calls);
    EXPECT_EQ(screen.pattern, 5) << "every frame was read";
  }
}

TEST_F(FrameSourceTest, StopFlagSetFromOutsideEndsWithEnd) {
  screen_.on_read = [this](std::size_t n) {
    if (n == 4) stop_->store(true);
  };
  run();
  EXPECT_EQ(indices(), range(0, 5));
  EXPECT_EQ(end_, 5u);
  EXPECT_EQ(current_->load(), 5u);
  EXPECT_TRUE(receiver_.closed()) << "the source lets go of its sender when it ends";
}

TEST_F(FrameSourceTest, StopFlagAlreadySetSendsOnlyEnd) {
  auto log = std::make_shared<RecordingLog>();
  params_.log = log;
  params_.label = "gif";
  stop_->store(true);
  run();
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(end_, 0u);
  EXPECT_EQ(screen_.calls, "o");
  EXPECT_EQ(log->lines, std::vector<std::string>{"==== gif GDI"});
}

TEST_F(FrameSourceTest, ReceiverGoneEndsTheLoop) {
  screen_.on_read = [this](std::size_t n) {
    if (n == 2) receiver_ = Receiver<FrameMessage>();
  };
  run();
  EXPECT_EQ(indices(), range(0, 2));
  EXPECT_EQ(screen_.read_rects.size(), 3u) << "nothing is read once a send has failed";
}

TEST_F(FrameSourceTest, LogLineNamesLabelAndReader) {
  struct Case {
    std::string label;
    bool duplication;
    std::string line;
  };
  const Case cases[] = {
      {"gif", false, "==== gif GDI"},
      {"webp", true, "==== webp DXGI"},
      {"libx264 + aac", true, "==== libx264 + aac DXGI"},
  };
  for (const Case& c : cases) {
    FakeScreen screen;
    screen.opens.outcomes = {c.duplication};
    FakeClock clock;
    auto log = std::make_shared<RecordingLog>();
    SourceUnderTest source = make_source(kStart, kRect, 30);
    source.params.log = log;
    source.params.label = c.label;
    source.stop->store(true);
    run_frame_source(std::move(source.params), clock, screen, pointer_);
    EXPECT_EQ(log->lines, std::vector<std::string>{c.line});
  }
}

TEST_F(FrameSourceTest, PointerOnlyWhenWanted) {
  limit(3, 1);
  run();
  EXPECT_TRUE(pointer_.rects.empty());
  for (const auto& f : frames_) EXPECT_NE(f.pixels.back(), FakePointer::kMark);
}

// The real clock and real threads, the way a session runs it: the encoder
// takes frames on its own thread and asks for the end.
TEST(FrameSourceThreads, EncoderStopsTheSourceAndSeesTheQueueClose) {
  SteadyFrameClock clock;
  FakeScreen screen;
  FakePointer pointer;
  SourceUnderTest s = make_source(clock.now_ticks(), {0, 0, 16, 16}, 1000);
  s.params.draw_pointer = true;
  const auto stop = s.stop;
  const auto in_flight = s.in_flight;
  std::thread source(
      [&, params = std::move(s.params)]() mutable { run_frame_source(std::move(params), clock, screen, pointer); });

  std::vector<std::uint64_t> got;
  std::optional<std::uint64_t> end;
  while (auto message = s.receiver.recv()) {
    if (auto* frame = std::get_if<frame_message::Frame>(&*message)) {
      in_flight->fetch_sub(1);
      got.push_back(frame->index);
      if (got.size() == 20) stop->store(true);
    } else if (auto* e = std::get_if<frame_message::End>(&*message)) {
      end = e->frame_count;
    }
  }
  source.join();
  ASSERT_GE(got.size(), 20u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
  ASSERT_TRUE(end.has_value());
  EXPECT_GT(*end, got.back());
  EXPECT_TRUE(stop->load());
}

}  // namespace
}  // namespace zm
