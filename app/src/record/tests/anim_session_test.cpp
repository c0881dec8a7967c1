// Whole GIF and WebP recordings: the real session, frame source, encoder
// thread and writers over a scripted screen and clock, the files read back
// with Debian's PIL and webpmux.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "output/messages.hpp"
#include "output/naming.hpp"
#include "output/posix_file_system.hpp"
#include "record/anim/tests/tool_output.hpp"
#include "record/session.hpp"
#include "record/tests/session_harness.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kTicksPerMs = kTicksPerSecond / 1000;

// Virtual time that moves only when the frame source sleeps, and then only
// once the encoder has taken every frame sent: no frame is ever dropped for
// a slow encoder, so the frames that reach the writer are exactly the ones
// the script says. A slow read is the script's way to skip indices.
class PacedClock final : public FrameClock {
 public:
  PacedClock(std::shared_ptr<std::atomic<std::uint64_t>> in_flight, std::shared_ptr<std::atomic<bool>> stop)
      : in_flight_(std::move(in_flight)), stop_(std::move(stop)) {}

  std::uint64_t now_ticks() override { return t_; }
  void sleep_us(std::uint32_t us) override {
    // The limit only keeps a stuck encoder from holding the frame source
    // for ever; a raised stop flag ends the wait at once.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (in_flight_ && in_flight_->load() > 0 && !(stop_ && stop_->load()) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::yield();
    }
    t_ += std::uint64_t{us} * 10;
  }
  void advance_ms(std::uint64_t ms) { t_ += ms * kTicksPerMs; }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> in_flight_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::uint64_t t_ = 0;
};

// Every read paints the whole area a new colour (a few colours per frame,
// so each frame is a full changed rectangle with an exact palette). The read
// numbered `slow_read` takes `slow_ms`; `on_read` runs before each read.
class ScriptedScreen final : public ScreenReader {
 public:
  ScriptedScreen(PacedClock& clock, std::uint32_t slow_read, std::uint64_t slow_ms,
                 std::function<void(std::uint32_t)> on_read)
      : clock_(clock), slow_read_(slow_read), slow_ms_(slow_ms), on_read_(std::move(on_read)) {}

  bool open_duplication() override { return false; }
  void close_duplication() override {}
  bool acquire_frames() override { return false; }
  bool copy_from_duplication(const Rect&, std::span<std::uint8_t>) override { return false; }
  bool grab_gdi(const Rect& rect, std::span<std::uint8_t> dest) override {
    const std::uint32_t n = reads_++;
    if (on_read_) on_read_(n);
    const auto width = static_cast<std::size_t>(rect.width());
    for (std::size_t i = 0; i + 3 < dest.size(); i += 4) {
      const std::size_t x = (i / 4) % width;
      const std::size_t y = (i / 4) / width;
      // Up to 256 colours scattered like noise (no run for LZW to fold), none
      // shared with the frame before; the fourth byte is not alpha.
      std::uint32_t hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u ^ n * 83492791u);
      hash = (hash ^ (hash >> 13)) * 0x5bd1e995u;
      dest[i] = static_cast<std::uint8_t>(n * 37);
      dest[i + 1] = static_cast<std::uint8_t>((hash >> 8) & 0xF0);
      dest[i + 2] = static_cast<std::uint8_t>((hash >> 16) & 0xF0);
      dest[i + 3] = 0;
    }
    if (n == slow_read_) clock_.advance_ms(slow_ms_);
    return true;
  }

 private:
  PacedClock& clock_;
  std::uint32_t reads_ = 0;
  std::uint32_t slow_read_;
  std::uint64_t slow_ms_;
  std::function<void(std::uint32_t)> on_read_;
};

class NoPointer final : public PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t>, const Rect&) override {}
};

struct Script {
  std::uint32_t slow_read = ~0u;
  std::uint64_t slow_ms = 0;
  std::function<void(std::uint32_t)> on_read;
  std::shared_future<void> gate;  // when valid, the first read waits for it
};

// The harness's services with the scripted screen and the paced clock as
// the frame source's.
SessionServices scripted_services(test::SessionHarness& h, Script script) {
  SessionServices s = h.services();
  s.start_frame_source = [start_thread = s.start_thread, script](FrameSourceParams params) {
    auto owned = std::make_shared<FrameSourceParams>(std::move(params));
    return start_thread([owned, script] {
      if (script.gate.valid()) script.gate.wait();
      PacedClock clock(owned->in_flight, owned->stop);
      ScriptedScreen screen(clock, script.slow_read, script.slow_ms, script.on_read);
      NoPointer pointer;
      run_frame_source(std::move(*owned), clock, screen, pointer);
    });
  };
  return s;
}

RecordingRequest animation_request(std::string path, RecordingFormat format, std::uint32_t fps,
                                   std::uint32_t limit_seconds, Rect rect = Rect{0, 0, 32, 24}) {
  RecordingRequest r;
  r.output_path = std::move(path);
  r.format = std::move(format);
  r.rect = rect;
  r.fps = fps;
  r.limit_enabled = true;
  r.limit_seconds = limit_seconds;
  r.draw_pointer = false;
  return r;
}

std::optional<RecordingEnd> run_to_end(test::SessionHarness& h, std::expected<RecordingSession, ErrorText> session) {
  EXPECT_TRUE(session.has_value()) << (session ? "" : session.error().raw());
  if (!session) return std::nullopt;
  if (!h.wait_for_wake()) {
    // Ended here rather than waited for: the failure is the report.
    stop_session(*session);
    return std::nullopt;
  }
  std::optional<RecordingEnd> end = session->result->take();
  *session = RecordingSession{};  // waits for the threads
  return end;
}

// ---------------------------------------------------------------- reading back

std::optional<std::string> run_tool(const std::string& command) { return anim_test::tool_output(command + " 2>&1"); }

constexpr const char* kPython = "/usr/bin/python3";

bool have_pil() { return run_tool(std::string(kPython) + " -c 'import PIL.Image; print(\"ok\")'") == "ok\n"; }

// What PIL sees in an animation (GIF or WebP): its size, loop count and
// every frame's duration in milliseconds.
struct Decoded {
  std::string text;  // the script's output, for failure messages
  int width = 0, height = 0;
  int loop = -1;
  std::vector<int> durations;
};

Decoded decode(const std::string& path) {
  static constexpr const char* kScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print("size", im.size[0], im.size[1])
print("loop", im.info.get("loop", -1))
d = []
i = 0
while True:
    try:
        im.seek(i)
    except EOFError:
        break
    im.load()
    d.append(str(im.info.get("duration", -1)))
    i += 1
print("durations", " ".join(d))
)";
  Decoded out;
  out.text = run_tool(std::string(kPython) + " -c '" + kScript + "' '" + path + "'").value_or("");
  std::istringstream lines(out.text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "size") words >> out.width >> out.height;
    if (what == "loop") words >> out.loop;
    if (what == "durations") {
      for (int d = 0; words >> d;) out.durations.push_back(d);
    }
  }
  return out;
}

int sum(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

// ---------------------------------------------------------------- the tests

// A slow read skips indices 3 and 4: the frame before the gap lasts until
// the next one arrives, nothing fills the gap, and the end is the limit's.
// The GIF is made new at the path; the WebP fills the name the session took.
TEST(AnimationSession, DroppedFramesLengthenTheFrameBefore) {
  struct Case {
    const char* name;
    RecordingFormat format;
    bool in_new_file;
  };
  const Case cases[] = {
      {"GIF", recording_format::Gif{}, false},
      {"lossless WebP", recording_format::WebP{100}, true},
      {"lossy WebP", recording_format::WebP{70}, false},
  };
  if (!have_pil()) GTEST_SKIP() << kPython << " with PIL (python3-pil) is not installed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SessionHarness h;
    test::TempDir dir;
    const bool gif = std::holds_alternative<recording_format::Gif>(c.format);
    const std::string extension = gif ? "gif" : "webp";
    // Read 2 (index 2, at 200 ms) takes 300 ms: the next read is due at 500.
    Script script;
    script.slow_read = 2;
    script.slow_ms = 300;
    const SessionServices services = scripted_services(h, script);
    RecordingRequest request = animation_request(dir.file("rec." + extension), c.format, 10, 1);
    std::string path = request.output_path;
    std::optional<RecordingEnd> end;
    if (c.in_new_file) {
      PosixFileSystem fs;
      end = run_to_end(h, start_session_in_new_file(fs, RecordingFile{dir.path(), FileNaming::Sequence1, extension, {}},
                                                    std::move(request), services));
      const std::vector<std::string> names = fs.list_names(dir.path());
      ASSERT_EQ(names.size(), 1u);
      path = dir.file(names[0]);
    } else {
      end = run_to_end(h, start_session(std::move(request), services));
    }
    ASSERT_TRUE(end) << "the session never reported its end";
    EXPECT_EQ(end->error, std::nullopt) << end->error->raw();
    EXPECT_EQ(end->frames, 10u);

    const Decoded decoded = decode(path);
    EXPECT_EQ(decoded.width, 32) << decoded.text;
    EXPECT_EQ(decoded.height, 24) << decoded.text;
    EXPECT_EQ(decoded.loop, 0) << decoded.text;
    EXPECT_EQ(decoded.durations, (std::vector<int>{100, 100, 300, 100, 100, 100, 100, 100})) << decoded.text;
  }
}

// The 60-second limit of animations ends the recording by itself; the
// frames' delays, rounded to hundredths one by one, still add up to exactly
// the minute at every rate the preference offers.
TEST(AnimationSession, AMinuteIsAMinuteAtEveryRate) {
  if (!have_pil()) GTEST_SKIP() << kPython << " with PIL (python3-pil) is not installed";
  for (const std::uint32_t fps : {10u, 15u, 20u}) {
    SCOPED_TRACE(testing::Message() << fps << " fps");
    test::SessionHarness h;
    test::TempDir dir;
    const std::string path = dir.file("minute.gif");
    const auto end = run_to_end(h, start_session(animation_request(path, recording_format::Gif{}, fps, 60,
                                                                   Rect{0, 0, 8, 8}),
                                                 scripted_services(h, Script{})));
    ASSERT_TRUE(end) << "the session never reported its end";
    EXPECT_EQ(end->error, std::nullopt);
    EXPECT_EQ(end->frames, 60u * fps);
    const Decoded decoded = decode(path);
    EXPECT_EQ(decoded.durations.size(), 60u * fps) << decoded.text.substr(0, 200);
    EXPECT_EQ(sum(decoded.durations), 60000) << decoded.text.substr(0, 200);
    EXPECT_EQ(*std::min_element(decoded.durations.begin(), decoded.durations.end()), 1000 / int(fps) / 10 * 10);
  }
}

// An /dev/full stand-in for the save folder's disk: it opens like a file,
// and every write reports the system's "no space".
class FullDiskFile final : public OutputFile {
 public:
  FullDiskFile() : fd_(::open("/dev/full", O_WRONLY | O_CLOEXEC)) {}
  ~FullDiskFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool opened() const { return fd_ >= 0; }
  std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) override {
    if (::write(fd_, bytes.data(), bytes.size()) < 0) {
      return ErrorText::finished(std::system_category().message(errno));
    }
    return std::nullopt;
  }
  std::optional<ErrorText> close() override { return std::nullopt; }
  void discard() override {}

 private:
  int fd_;
};

// A failure while the GIF grows ends the recording with the system's text,
// and what reached the disk before stays a readable GIF.
TEST(AnimationSession, AGifThatCannotGrowEndsWithTheSystemsText) {
  const std::string no_such_file = std::system_category().message(ENOENT);
  const std::string no_space = std::system_category().message(ENOSPC);

  {
    SCOPED_TRACE("the save folder is removed");
    test::SessionHarness h;
    test::TempDir dir;
    const std::string folder = dir.file("shots");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/rec.gif";
    // A second name for the file outside the folder, to read what was
    // written before the folder went.
    const std::string kept = dir.file("kept.gif");
    Script script;
    script.on_read = [&](std::uint32_t n) {
      if (n == 0) std::filesystem::create_hard_link(path, kept);
      if (n == 6) std::filesystem::remove_all(folder);
    };
    // Noisy enough frames that every one goes to the disk at once.
    const auto end = run_to_end(h, start_session(animation_request(path, recording_format::Gif{}, 10, 30,
                                                                   Rect{0, 0, 160, 120}),
                                                 scripted_services(h, script)));
    ASSERT_TRUE(end) << "the session never reported its end";
    EXPECT_EQ(end->error, ErrorText::finished(no_such_file));
    EXPECT_LT(end->frames, 300u) << "the failure stopped the recording early";
    const std::string bytes = test::read_file(kept).value_or("");
    EXPECT_TRUE(bytes.starts_with("GIF89a"));
    EXPECT_GT(bytes.size(), 3u * 8192u) << "the frames before the removal stay";
    if (have_pil()) {
      const Decoded decoded = decode(kept);
      EXPECT_EQ(decoded.width, 160) << decoded.text;
      EXPECT_GE(decoded.durations.size(), 3u) << decoded.text;
    }
  }
  {
    SCOPED_TRACE("the disk is full");
    test::SessionHarness h;
    SessionServices services = scripted_services(h, Script{});
    services.open_output_file = [](const std::string&,
                                   OutputFileMode) -> std::expected<std::unique_ptr<OutputFile>, ErrorText> {
      auto file = std::make_unique<FullDiskFile>();
      if (!file->opened()) return std::unexpected(ErrorText::finished("/dev/full"));
      return file;
    };
    const auto end = run_to_end(h, start_session(animation_request("unused.gif", recording_format::Gif{}, 10, 30,
                                                                    Rect{0, 0, 160, 120}),
                                                 services));
    ASSERT_TRUE(end) << "the session never reported its end";
    EXPECT_EQ(end->error, ErrorText::finished(no_space));
    EXPECT_LT(end->frames, 300u) << "the failure stopped the recording early";
  }
}

// Starting never takes over a file that is not the recording's own: a
// direct start refuses a file at the path, a start in a new file takes the
// next free name. A WebP stopped before its first frame leaves no file.
TEST(AnimationSession, StartsNeverTakeAnotherFile) {
  for (const RecordingFormat& format : {RecordingFormat{recording_format::Gif{}},
                                        RecordingFormat{recording_format::WebP{90}}}) {
    test::SessionHarness h;
    test::TempDir dir;
    const std::string path = dir.file("taken");
    test::write_file(path, "theirs");
    auto session = start_session(animation_request(path, format, 10, 1), scripted_services(h, Script{}));
    ASSERT_FALSE(session.has_value());
    EXPECT_EQ(session.error(), ErrorText::finished(std::system_category().message(EEXIST)));
    EXPECT_EQ(test::read_file(path), "theirs");
    EXPECT_EQ(h.threads_started.load(), 0);
  }

  test::SessionHarness h;
  test::TempDir dir;
  PosixFileSystem fs;
  std::promise<void> gate;
  Script before_any_read;
  before_any_read.gate = gate.get_future().share();
  test::write_file(dir.file("Z-001.webp"), "theirs");
  auto session = start_session_in_new_file(fs, RecordingFile{dir.path(), FileNaming::Sequence1, "webp", {}},
                                           animation_request({}, recording_format::WebP{90}, 10, 1),
                                           scripted_services(h, before_any_read));
  ASSERT_TRUE(session.has_value()) << session.error().raw();
  EXPECT_TRUE(std::filesystem::exists(dir.file("Z-002.webp"))) << "the name is taken at the start";
  stop_session(*session);
  gate.set_value();
  const auto end = run_to_end(h, std::move(session));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->frames, 0u);
  EXPECT_EQ(end->error, ErrorText::key(kWebpEncodeFailedKey));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Z-002.webp"))) << "an empty WebP leaves no file";
  EXPECT_EQ(test::read_file(dir.file("Z-001.webp")), "theirs");
}

}  // namespace
}  // namespace zm
