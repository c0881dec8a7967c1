// Whole recording sessions: the real session, encoder thread and frame
// source over a fake screen and clock, with the codec component faked at its
// boundary and, where the component is linked, the real one behind the fake.
#include "record/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "output/messages.hpp"
#include "output/naming.hpp"
#include "output/posix_file_system.hpp"
#include "record/tests/fake_codec.hpp"
#include "record/tests/probe.hpp"
#include "record/tests/session_harness.hpp"
#include "record/tests/temp_dir.hpp"

#if ZM_LINKED_CODEC
#include "record/codec_linked.hpp"
#endif

namespace zm {
namespace {

using Lines = std::vector<std::string>;

enum class Codec { Fake, Real };

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages instead of its raw bytes.
void PrintTo(Codec codec, std::ostream* os) { *os << (codec == Codec::Fake ? "fake component" : "real component"); }

// Names the instantiated tests, e.g. Fake/Session.X/FakeComponent; gtest accepts only letters,
// digits and underscores here, which is why these differ from the PrintTo texts.
std::string codec_name(const ::testing::TestParamInfo<Codec>& info) {
  return info.param == Codec::Fake ? "FakeComponent" : "RealComponent";
}

// In the fake mode SetUp maps this code to the text that the failure test expects as the
// recording's error.
constexpr std::int32_t kNoSpace = -28;  // FFmpeg's AVERROR(ENOSPC)

// Prefix match, so "video" counts every written frame, whatever index follows it.
std::size_t count_of(const Lines& calls, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

// Takes the last n calls, or all of them when there are fewer, so a short list compares unequal
// instead of reading before the start.
Lines tail(const Lines& calls, std::size_t n) {
  return Lines(calls.end() - static_cast<std::ptrdiff_t>(std::min(n, calls.size())), calls.end());
}

// Splits only on CR LF, so a bare LF stays inside its line and makes it visible. A trailing piece
// without CR LF is kept with a marker that the log test rejects. For example, "a\r\nb" gives {"a",
// "(no CR LF) b"}, and empty text gives no lines.
Lines lines_of(const std::string& text) {
  Lines lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t crlf = text.find("\r\n", from);
    if (crlf == std::string::npos) {
      lines.push_back("(no CR LF) " + text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, crlf - from));
    from = crlf + 2;
  }
  return lines;
}

// Each test gets a fresh harness and temporary folder, so call lists, thread counts and files
// never carry over between tests or parameters.
class Session : public ::testing::TestWithParam<Codec> {
 protected:
  void SetUp() override {
    // Real only exists when the component is linked, because its instantiation below is compiled
    // under the same condition.
    if (GetParam() == Codec::Real) {
#if ZM_LINKED_CODEC
      h.codec.real = linked_codec_api();
#endif
    } else {
      h.codec.error_texts[kNoSpace] = "No space left on device";
    }
  }
  bool real() const { return GetParam() == Codec::Real; }

  // No limit is set, so these sessions end only when stopped or when a call fails.
  RecordingRequest request(std::string path) {
    RecordingRequest r;
    r.output_path = std::move(path);
    r.format = recording_format::Mp4{};
    r.rect = Rect{0, 0, 64, 48};
    r.fps = 30;
    r.draw_pointer = false;
    return r;
  }
  // At 10 fps a one-second limit makes the frame source end by itself after 10 frames, which
  // several tests expect exactly.
  RecordingRequest limited(std::string path) {
    RecordingRequest r = request(std::move(path));
    r.fps = 10;
    r.limit_enabled = true;
    r.limit_seconds = 1;
    return r;
  }
  // Uses EXPECT because gtest's fatal assertions only work in functions returning void. On failure
  // it returns an empty session, so the test goes on and fails at its next check.
  RecordingSession start(RecordingRequest r) {
    auto session = start_session(std::move(r), h.services());
    EXPECT_TRUE(session) << (session ? "" : session.error().raw());
    return session ? std::move(*session) : RecordingSession{};
  }
  // The end the encoder stored, once it has said so.
  std::optional<RecordingEnd> reported(RecordingSession& session) {
    // Returns nullopt when no wake-up came within the harness's limit; the result is taken only
    // after the wake-up.
    if (!h.wait_for_wake()) return std::nullopt;
    return session.result->take();
  }

  test::SessionHarness h;
  test::TempDir dir;
};

// The first failing call ends the recording: its text is the error, the
// stop flag rises, the frame source ends with End, the file is still
// finished and closed, and a later failure (finishing) does not replace it.
TEST_P(Session, AWriterFailingAtFrameFiveStopsTheRecordingAndFinishesTheFile) {
  // The fifth video call fails, so four pictures reach the file (checked with the real component
  // below). The failing finish must not replace the first error.
  h.codec.video_fails_at = 5;
  h.codec.video_error = kNoSpace;  // a full disk
  h.codec.finish_result = ZCD_E_INTERNAL;
  const std::string path = dir.file("Z-001.mp4");
  RecordingSession session = start(request(path));

  const std::optional<RecordingEnd> end = reported(session);
  ASSERT_TRUE(end) << "the session never reported its end";
  EXPECT_EQ(end->error, ErrorText::finished("No space left on device"));
  EXPECT_GE(end->frames, 5u) << "End carries the frame source's count";
  EXPECT_TRUE(session.stop->load());
  const Lines calls = h.codec.calls();
  EXPECT_EQ(count_of(calls, "video"), 5u) << "nothing is written after the failure";
  EXPECT_EQ(tail(calls, 3), (Lines{"finish", "close", "set_log off"}));

  // Assigning an empty session drops the old one, which waits for its threads, so the running
  // count must already be zero on the next line.
  session = RecordingSession{};
  EXPECT_EQ(h.threads_running.load(), 0);
  if (real()) {
    EXPECT_EQ(test::decoded_frames(path), 4);
  }
}

TEST_P(Session, StoppedBeforeTheFirstFrameEndsWithZeroFrames) {
  // Must be set before start, since services() copies the flag. The frame source then blocks on
  // the promise, stop_session runs before any read, and set_value releases it to find the flag
  // already raised.
  h.gated = true;
  const std::string path = dir.file("Z-001.mp4");
  RecordingSession session = start(request(path));
  stop_session(session);
  h.gate.set_value();

  const std::optional<RecordingEnd> end = reported(session);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->frames, 0u);
  const Lines calls = h.codec.calls();
  EXPECT_EQ(count_of(calls, "video"), 0u);
  EXPECT_EQ(tail(calls, 3), (Lines{"finish", "close", "set_log off"}));
  // Only the real component treats a video without pictures as a failure; the fake path checks
  // just the calls.
  if (real()) {
    EXPECT_TRUE(end->error.has_value()) << "a video without pictures is a failure";
    EXPECT_FALSE(std::filesystem::exists(path)) << "and leaves no file";
  }
}

// Nobody raises the stop flag: the limit ends the frame source, which lets
// go of the queue, and the encoder reports on its own.
TEST_P(Session, ALimitEndsTheSessionWithoutHelp) {
  const std::string path = dir.file("Z-001.mp4");
  RecordingSession session = start(limited(path));

  const std::optional<RecordingEnd> end = reported(session);
  ASSERT_TRUE(end) << "the session never ended by itself";
  EXPECT_EQ(end->error, std::nullopt);
  EXPECT_EQ(end->frames, 10u);  // 1 s at 10 fps
  const Lines calls = h.codec.calls();
  // Only a lower bound on writes, while every index stays below the 10 counted. substr(6) skips
  // "video " to reach the index.
  EXPECT_GE(count_of(calls, "video"), 1u);
  for (const std::string& c : calls) {
    if (c.starts_with("video ")) {
      EXPECT_LT(std::stoi(c.substr(6)), 10) << c;
    }
  }
  session = RecordingSession{};
  EXPECT_EQ(h.threads_running.load(), 0);
  if (real()) {
    const std::optional<int> frames = test::decoded_frames(path);
    ASSERT_TRUE(frames);
    // Every picture handed to the component must decode, no more and no fewer.
    EXPECT_EQ(static_cast<std::size_t>(*frames), count_of(calls, "video"));
  }
}

// Dropping the session the UI thread took out of the state waits for the
// threads' last steps instead of leaving them, or ending the process.
TEST_P(Session, DroppingAFinishedSessionWaitsForItsThreads) {
  std::optional<RecordingSession> session = start(limited(dir.file("Z-001.mp4")));
  ASSERT_TRUE(reported(*session));
  // Both the encoder thread and the frame source are started through the harness's counted
  // wrapper, so two means nothing else was spawned.
  EXPECT_EQ(h.threads_started.load(), 2);
  session.reset();
  EXPECT_EQ(h.threads_running.load(), 0);
}

// Quitting holds on until the file is complete.
TEST_P(Session, FinishingForQuitWaitsForASlowFinish) {
  // The delay makes finishing slow enough that returning early would show up in finish_completed.
  h.codec.finish_delay = std::chrono::milliseconds(300);
  RecordingSession session = start(request(dir.file("Z-001.mp4")));
  // Recording for real before quitting (the limit only guards the run).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits until a frame was written, or the session already ended, before quitting; the deadline
  // only keeps a broken session from hanging.
  while (h.codec.video_calls() == 0 && h.wakes() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }

  // Consumes the session and must return only after the component finished and both threads ended.
  const std::optional<RecordingEnd> end = finish_session_blocking(std::move(session));
  EXPECT_TRUE(h.codec.finish_completed()) << "returned before the component had finished the file";
  ASSERT_TRUE(end) << "the result is taken, to be discarded";
  EXPECT_EQ(end->error, std::nullopt);
  EXPECT_EQ(h.threads_running.load(), 0);
  EXPECT_EQ(tail(h.codec.calls(), 3), (Lines{"finish", "close", "set_log off"}));
}

// A file that appears under the chosen name before the recording opens it
// (another program, another recording) is left as it is; the recording
// takes the next name.
class RacingFileSystem : public PosixFileSystem {
 public:
  // The first time a path is found absent, a foreign file is written there, yet absence is still
  // reported. The start therefore chose a name that is taken by the time the file is created. Only
  // one race happens, so the next name stays free.
  bool exists(const std::string& path) override {
    const bool there = PosixFileSystem::exists(path);
    if (!there && !raced_) {
      raced_ = true;
      test::write_file(path, "someone else's bytes");
    }
    return there;
  }

 private:
  bool raced_ = false;
};

TEST_P(Session, AFileAppearingAtTheChosenNameKeepsItsBytes) {
  RacingFileSystem fs;
  const RecordingFile file{dir.path(), FileNaming::Sequence1, "mp4", LocalStamp{}};
  // The path is empty because the start picks it from the naming; Sequence1 gives Z-001 first and
  // Z-002 after it.
  auto session = start_session_in_new_file(fs, file, limited(""), h.services());
  ASSERT_TRUE(session) << session.error().raw();
  ASSERT_TRUE(reported(*session));

  EXPECT_TRUE(test::read_file(dir.file("Z-001.mp4")) == "someone else's bytes") << "the other file was written over";
  const std::vector<test::OpenCall> opens = h.codec.opens();
  // A single open shows that the taken name was never handed to the component.
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].path, dir.file("Z-002.mp4"));
  if (real()) {
    EXPECT_GE(test::decoded_frames(dir.file("Z-002.mp4")).value_or(0), 1);
  }
}

TEST_P(Session, AnUncreatableLogFolderLeavesTheRecordingAlone) {
  // A regular file named "plain" makes plain/logs impossible to create, so the log cannot be
  // opened; the recording must still end cleanly with all 10 frames.
  test::write_file(dir.file("plain"), "a file where the log folder should be");
  RecordingRequest r = limited(dir.file("Z-001.mp4"));
  r.format = recording_format::Mp4{dir.file("plain/logs/ffmpeg.log")};
  RecordingSession session = start(std::move(r));

  const std::optional<RecordingEnd> end = reported(session);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->error, std::nullopt);
  EXPECT_EQ(end->frames, 10u);
  EXPECT_GE(count_of(h.codec.calls(), "video"), 1u);
  if (real()) {
    EXPECT_GE(test::decoded_frames(dir.file("Z-001.mp4")).value_or(0), 1);
  }
}

// The log of one recording: its opening line, the component's lines as they
// come, the frame source's line; every line ends with CR LF and none is
// empty. Nothing is added once the recording has ended.
TEST_P(Session, TheLogCollectsTheRecordingsLinesInOrder) {
  // The chunks cover an already CR LF line, a lone LF that must not become an empty line, and one
  // line split over two calls. Expected result: "[fake264] opening" and "[fake264] 64x48 at 10
  // fps".
  h.codec.log_on_open = {"[fake264] opening\r\n", "\n", "[fake264] 64x48 ", "at 10 fps\n"};
  h.codec.log_on_finish = {"[fake264] 10 frames\n"};
  const std::string path = dir.file("Z-001.mp4");
  const std::string log = dir.file("ffmpeg.log");
  RecordingRequest r = limited(path);
  r.format = recording_format::Mp4{log};
  RecordingSession session = start(std::move(r));
  ASSERT_TRUE(reported(session));
  session = RecordingSession{};

  const std::optional<std::string> text = test::read_file(log);
  ASSERT_TRUE(text);
  const Lines lines = lines_of(*text);
  ASSERT_GE(lines.size(), 3u) << *text;
  // The date and time come from the harness's fixed local_time, and 64x48 10fps from the limited
  // request.
  EXPECT_EQ(lines.front(), "==== 2024-06-11 09:30:15 " + path + " 64x48 10fps");
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.empty()) << *text;
    EXPECT_FALSE(line.starts_with("(no CR LF)")) << line;
  }
  const auto source_line = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.starts_with("==== ") && l.ends_with(" GDI"); });
  ASSERT_NE(source_line, lines.end()) << "no frame source line in\n" << *text;
  if (real()) {
    // Cuts "==== " (5 characters) and " GDI" (4) off the line, e.g. "==== fake264 GDI" gives
    // "fake264"; the real encoder's name must not be empty.
    EXPECT_FALSE(source_line->substr(5, source_line->size() - 9).empty()) << "the encoder's name";
  } else {
    EXPECT_EQ(lines, (Lines{"==== 2024-06-11 09:30:15 " + path + " 64x48 10fps", "[fake264] opening",
                            "[fake264] 64x48 at 10 fps", "==== fake264 GDI", "[fake264] 10 frames"}));
  }

  // The session was dropped above, so this late component line must not reach the file.
  h.codec.emit("after the end\n");
  EXPECT_EQ(test::read_file(log), text);
}

INSTANTIATE_TEST_SUITE_P(Fake, Session, ::testing::Values(Codec::Fake), codec_name);
#if ZM_LINKED_CODEC
INSTANTIATE_TEST_SUITE_P(Real, Session, ::testing::Values(Codec::Real), codec_name);
#endif

// Starts that fail leave nothing running: no thread, no wake-up, and no
// file where the recording had reserved one.
TEST(SessionStart, AFailedStartLeavesNoThreadAndNoFile) {
  struct Case {
    const char* name;
    RecordingFormat format;
    bool codec_missing;
    std::optional<std::string> open_error;
    std::optional<std::string> path;  // set: started on this path; else in a new file
    ErrorText error;
  };
  const ErrorText webp_failed = ErrorText::key(kWebpEncodeFailedKey);
  // The NUL-path string is built with length 12 so its embedded NUL survives: "/tmp/a" fills
  // positions 0 to 5, putting the NUL at 6, as the error text says.
  const Case cases[] = {
      {"the component is missing", recording_format::Mp4{}, true, {}, {},
       ErrorText::finished("\"ZelmoraCodec.dll\"")},
      {"no H.264 encoder", recording_format::Mp4{}, false, "H.264 encoder not found", {},
       ErrorText::finished("H.264 encoder not found")},
      {"a NUL in the path", recording_format::Mp4{}, false, {}, std::string("/tmp/a\0b.mp4", 12),
       ErrorText::finished("nul byte found in provided data at position: 6")},
      {"a WebP quality below the list", recording_format::WebP{59}, false, {}, {}, webp_failed},
      {"a WebP quality above the list", recording_format::WebP{101}, false, {}, {}, webp_failed},
  };
  for (const Case& c : cases) {
    test::SessionHarness h;
    test::TempDir dir;
    h.codec_missing = c.codec_missing;
    h.codec.open_error = c.open_error;
    RecordingRequest r;
    r.format = c.format;
    r.rect = Rect{0, 0, 64, 48};
    // Placeholder only; both branches below overwrite it.
    std::expected<RecordingSession, ErrorText> session = std::unexpected(ErrorText::finished(""));
    if (c.path) {
      r.output_path = *c.path;
      session = start_session(std::move(r), h.services());
    } else {
      PosixFileSystem fs;
      session = start_session_in_new_file(fs, RecordingFile{dir.path(), FileNaming::Sequence1, "mp4", {}},
                                          std::move(r), h.services());
    }
    ASSERT_FALSE(session) << c.name;
    EXPECT_EQ(session.error(), c.error) << c.name;
    EXPECT_EQ(h.threads_started.load(), 0) << c.name;
    EXPECT_EQ(h.wakes(), 0) << c.name;
    // Covers both kinds of start: no file on the given path, and no reserved file left by the
    // new-file start.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name << ": the reserved file stayed";
  }
}

TEST(SessionStart, AFolderThatCannotBeMadeIsTheError) {
  test::SessionHarness h;
  test::TempDir dir;
  test::write_file(dir.file("plain"), "x");
  PosixFileSystem fs;
  // "plain" is a regular file, so plain/videos cannot be made. The error must begin with that
  // folder and a newline, and the component is never opened.
  auto session = start_session_in_new_file(fs, RecordingFile{dir.file("plain/videos"), FileNaming::Sequence1, "mp4", {}},
                                           RecordingRequest{}, h.services());
  ASSERT_FALSE(session);
  EXPECT_TRUE(session.error().raw().starts_with(dir.file("plain/videos") + "\n")) << session.error().raw();
  EXPECT_EQ(h.codec.opens().size(), 0u);
}

// ---------------------------------------------------------------------------
// The encoder thread with an animation writer, run on the test's thread.

struct AddedFrame {
  std::uint64_t time_ms;
  // Each test frame is filled with its own index, so this byte identifies which frame reached the
  // writer.
  std::uint8_t first_byte;
  bool operator==(const AddedFrame&) const = default;
};

// What the writer saw; it outlives the writer, which the encoder drops.
struct AnimationSeen {
  std::vector<AddedFrame> frames;
  std::optional<std::uint64_t> finished_at;
};

class ScriptedAnimation final : public AnimationWriter {
 public:
  ScriptedAnimation(std::shared_ptr<AnimationSeen> seen, std::size_t fail_at, bool fail_finish)
      : seen_(std::move(seen)), fail_at_(fail_at), fail_finish_(fail_finish) {}

  std::optional<ErrorText> add_frame(std::span<const std::uint8_t> pixels, std::uint64_t time_ms) override {
    // Records the frame before deciding on failure, so the failing frame is seen too: fail_at 2
    // leaves two frames. With fail_at 0 no frame ever fails, since the size is at least 1 after
    // the push.
    seen_->frames.push_back({time_ms, pixels.empty() ? std::uint8_t{0} : pixels[0]});
    if (seen_->frames.size() == fail_at_) return ErrorText::finished("frame " + std::to_string(fail_at_) + " failed");
    return std::nullopt;
  }
  std::optional<ErrorText> finish(std::uint64_t end_ms) override {
    // Stored even when failing, so tests can check that finish was still called and with which end
    // time.
    seen_->finished_at = end_ms;
    if (fail_finish_) return ErrorText::finished("finish failed");
    return std::nullopt;
  }

 private:
  std::shared_ptr<AnimationSeen> seen_;
  std::size_t fail_at_;
  bool fail_finish_;
};

struct EncoderRun {
  AnimationSeen seen;
  std::optional<RecordingEnd> end;
  int wakes = 0;
  std::uint64_t in_flight = 0;
  std::size_t pooled = 0;
  bool stopped = false;
};

// Frames of the given indices (first byte = index), then End, through the
// queue to run_encoder on this thread.
EncoderRun run_animation(const std::vector<std::uint64_t>& indices, std::uint64_t end_count, std::uint32_t fps,
                         std::size_t fail_at = 0, bool fail_finish = false) {
  auto seen = std::make_shared<AnimationSeen>();
  // Everything is queued and the sender dropped before run_encoder starts, so the encoder on this
  // thread never waits. After End it finds a closed channel.
  auto [sender, receiver] = make_channel<FrameMessage>();
  for (const std::uint64_t i : indices) {
    sender.send(frame_message::Frame{i, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(i))});
  }
  sender.send(frame_message::End{end_count});
  { Sender<FrameMessage> gone = std::move(sender); }

  EncoderRun run;
  EncoderParams p;
  p.receiver = std::move(receiver);
  p.writer = std::unique_ptr<AnimationWriter>(std::make_unique<ScriptedAnimation>(seen, fail_at, fail_finish));
  p.stop = std::make_shared<std::atomic<bool>>(false);
  // Starts at the number of frames queued; the encoder counts it down for each frame it takes
  // over, so zero afterwards means none was missed.
  p.in_flight = std::make_shared<std::atomic<std::uint64_t>>(indices.size());
  p.result = make_slot<RecordingEnd>();
  p.wake = [&run] { ++run.wakes; };
  p.fps = fps;
  p.buffers = std::make_shared<FrameBufferPool>(16);
  // Copies of the shared pointers are kept before p is moved into run_encoder, to read the results
  // afterwards.
  const auto in_flight = p.in_flight;
  const auto result = p.result;
  const auto buffers = p.buffers;
  const auto stop = p.stop;
  run_encoder(std::move(p));
  run.seen = *seen;
  run.end = result->take();
  run.in_flight = in_flight->load();
  run.pooled = buffers->kept();
  run.stopped = stop->load();
  return run;
}

// 10 frames per second: 0, 100, 200 ms; a frame the source dropped leaves a
// gap (300 ms to 500 ms), never an extra frame; the end is the frame count.
TEST(RunEncoder, AnimationFramesAreStampedByTheirPlaceOnTheTimeLine) {
  // Each stamp is index × 1000 / fps: index 5 at 10 fps gives 500 ms. The end count 6 gives 600 ms
  // for finish.
  const EncoderRun run = run_animation({0, 1, 2, 5}, 6, 10);
  EXPECT_EQ(run.seen.frames, (std::vector<AddedFrame>{{0, 0}, {100, 1}, {200, 2}, {500, 5}}));
  EXPECT_EQ(run.seen.finished_at, 600u);
  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->error, std::nullopt);
  EXPECT_EQ(run.end->frames, 6u);
  EXPECT_EQ(run.wakes, 1);
  EXPECT_EQ(run.in_flight, 0u) << "every frame taken over counts down";
  EXPECT_EQ(run.pooled, 4u) << "every buffer goes back to the pool";
  EXPECT_FALSE(run.stopped);
}

TEST(RunEncoder, AfterAnErrorFramesAreDroppedButTheWriterStillFinishes) {
  struct Case {
    const char* name;
    bool fail_finish;
  };
  for (const Case c : {Case{"finishing works", false}, Case{"finishing fails too", true}}) {
    // At 20 fps a frame lasts 50 ms, so an end count of 4 finishes at 200 ms. Writes stop after
    // frame 2 fails, while the buffers of frames 2 and 3 still return to the pool.
    const EncoderRun run = run_animation({0, 1, 2, 3}, 4, 20, /*fail_at=*/2, c.fail_finish);
    EXPECT_EQ(run.seen.frames.size(), 2u) << c.name << ": nothing reaches the writer after its failure";
    EXPECT_EQ(run.seen.finished_at, 200u) << c.name;
    ASSERT_TRUE(run.end) << c.name;
    EXPECT_EQ(run.end->error, ErrorText::finished("frame 2 failed")) << c.name << ": the first error wins";
    EXPECT_TRUE(run.stopped) << c.name;
    EXPECT_EQ(run.pooled, 4u) << c.name << ": dropped frames' buffers go back too";
    EXPECT_EQ(run.in_flight, 0u) << c.name;
    EXPECT_EQ(run.wakes, 1) << c.name;
  }
}

TEST(RunEncoder, StoppedBeforeAnyFrameTheAnimationEndsAtZero) {
  // No frames and an end count of 0: finish is still called, at 0 ms.
  const EncoderRun run = run_animation({}, 0, 15);
  EXPECT_TRUE(run.seen.frames.empty());
  EXPECT_EQ(run.seen.finished_at, 0u);
  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->frames, 0u);
}

}  // namespace
}  // namespace zm
