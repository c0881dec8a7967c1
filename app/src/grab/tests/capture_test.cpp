/*
 * Tests the fallback logic of capture_rect without touching the screen. Failure codes are sorted
 * into permanent and passing ones, a DuplicationSupport record keeps only a permanent verdict, and
 * a scripted FakeCaptureReader shows the order in which duplication and GDI are asked. Each
 * capture makes up to two rounds of duplication then GDI, and once support is ruled out only the
 * GDI attempts remain.
 */
#include "grab/capture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "grab/duplication.hpp"

namespace zm {
namespace {

// System answers by number, as the Win32 side hands them over.
constexpr std::uint32_t kNotImplemented = 0x80004001;     // E_NOTIMPL (Wine)
constexpr std::uint32_t kNoInterface = 0x80004002;        // E_NOINTERFACE
constexpr std::uint32_t kUnspecified = 0x80004005;        // E_FAIL
constexpr std::uint32_t kAccessDenied = 0x80070005;       // E_ACCESSDENIED
constexpr std::uint32_t kOutOfMemory = 0x8007000E;        // E_OUTOFMEMORY
constexpr std::uint32_t kDxgiUnsupported = 0x887A0004;    // DXGI_ERROR_UNSUPPORTED
constexpr std::uint32_t kDxgiDeviceRemoved = 0x887A0005;  // DXGI_ERROR_DEVICE_REMOVED
constexpr std::uint32_t kDxgiNotAvailable = 0x887A0022;   // DXGI_ERROR_NOT_CURRENTLY_AVAILABLE
constexpr std::uint32_t kDxgiModeChange = 0x887A0025;     // DXGI_ERROR_MODE_CHANGE_IN_PROGRESS
constexpr std::uint32_t kDxgiAccessLost = 0x887A0026;     // DXGI_ERROR_ACCESS_LOST
constexpr std::uint32_t kDxgiWaitTimeout = 0x887A0027;    // DXGI_ERROR_WAIT_TIMEOUT
constexpr std::uint32_t kDxgiSessionGone = 0x887A0028;    // DXGI_ERROR_SESSION_DISCONNECTED
constexpr std::uint32_t kDxgiAccessDenied = 0x887A002B;   // DXGI_ERROR_ACCESS_DENIED

// Only the three "no support" codes are permanent; zero, meaning no call failed, counts as
// passing.
TEST(DuplicationFailure, OnlyMissingSupportIsPermanent) {
  struct Case {
    const char* what;
    std::uint32_t hresult;
    bool permanent;
  };
  const Case cases[] = {
      {"not implemented (Wine)", kNotImplemented, true},
      {"unsupported adapter or session", kDxgiUnsupported, true},
      {"DXGI without duplication", kNoInterface, true},
      {"access lost", kDxgiAccessLost, false},
      {"secure desktop", kAccessDenied, false},
      {"secure desktop (DXGI)", kDxgiAccessDenied, false},
      {"too many duplications", kDxgiNotAvailable, false},
      {"mode change", kDxgiModeChange, false},
      {"session disconnected", kDxgiSessionGone, false},
      {"driver update", kDxgiDeviceRemoved, false},
      {"no first image in time", kDxgiWaitTimeout, false},
      {"out of memory", kOutOfMemory, false},
      {"unspecified", kUnspecified, false},
      {"no call failed", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(duplication_never_works(c.hresult), c.permanent) << c.what;
    // Both the free function and the member are checked, so they cannot disagree.
    EXPECT_EQ(DuplicationFailure{c.hresult}.permanent(), c.permanent) << c.what;
  }
}

// A fresh record is worth trying; passing failures never change that, and a permanent one sticks.
TEST(DuplicationSupport, RemembersOnlyAPermanentFailure) {
  DuplicationSupport support;
  EXPECT_TRUE(support.worth_trying());
  for (std::uint32_t transient : {kDxgiAccessLost, kAccessDenied, kDxgiNotAvailable, kDxgiWaitTimeout, 0u}) {
    support.note_failure(DuplicationFailure{transient});
  }
  EXPECT_TRUE(support.worth_trying());
  support.note_failure(DuplicationFailure{kNotImplemented});
  EXPECT_FALSE(support.worth_trying());
  support.note_failure(DuplicationFailure{kDxgiAccessLost});
  EXPECT_FALSE(support.worth_trying()) << "nothing brings it back";

  // The same address from two calls shows a single record shared by the whole process.
  EXPECT_EQ(&process_duplication_support(), &process_duplication_support()) << "one record for the whole process";
}

// ---------------------------------------------------------------------------
// The order of attempts, with a scripted reader.

enum class Dup { Picture, Transient, Permanent };

// Records every call as one letter: d duplication, g GDI. A picture from
// duplication is filled with 1, one from GDI with 2.
class FakeCaptureReader : public CaptureReader {
 public:
  // The fill byte tells afterwards which reader produced a picture.
  static constexpr std::uint8_t kFromDuplication = 1;
  static constexpr std::uint8_t kFromGdi = 2;

  std::deque<Dup> duplications;
  std::deque<bool> gdis;
  std::string calls;
  std::vector<Rect> rects;
  std::vector<bool> pointers;

  std::expected<Image, DuplicationFailure> read_by_duplication(const Rect& rect, bool draw_pointer) override {
    note('d', rect, draw_pointer);
    if (duplications.empty()) {
      ADD_FAILURE() << "duplication asked more often than scripted";
      // A passing failure lets the capture go on, so an unscripted extra call shows up in `calls`
      // as well as in the failure.
      return std::unexpected(DuplicationFailure{kDxgiAccessLost});
    }
    const Dup outcome = duplications.front();
    duplications.pop_front();
    if (outcome == Dup::Transient) return std::unexpected(DuplicationFailure{kDxgiAccessLost});
    if (outcome == Dup::Permanent) return std::unexpected(DuplicationFailure{kNotImplemented});
    return picture(rect, kFromDuplication);
  }

  std::optional<Image> read_by_gdi(const Rect& rect, bool draw_pointer) override {
    note('g', rect, draw_pointer);
    if (gdis.empty()) {
      ADD_FAILURE() << "GDI asked more often than scripted";
      return std::nullopt;
    }
    const bool ok = gdis.front();
    gdis.pop_front();
    if (!ok) return std::nullopt;
    return picture(rect, kFromGdi);
  }

 private:
  // Every call is logged with its rect and pointer wish, checked by the tests afterwards.
  void note(char what, const Rect& rect, bool draw_pointer) {
    calls += what;
    rects.push_back(rect);
    pointers.push_back(draw_pointer);
  }
  static Image picture(const Rect& rect, std::uint8_t fill) {
    Image image;
    image.width = static_cast<std::uint32_t>(rect.width());
    image.height = static_cast<std::uint32_t>(rect.height());
    image.pixels.assign(image.stride() * image.height, fill);
    return image;
  }
};

TEST(CaptureRect, DuplicationThenGdiTwiceRememberingWhatCannotWork) {
  struct Case {
    const char* what;
    std::deque<Dup> duplications;
    std::deque<bool> gdis;
    std::string calls;    // of successive captures sharing one record, separated by |
    std::string results;  // per capture: D from duplication, G from GDI, x no picture
    bool still_worth_trying;
  };
  // Read "nothing works for now" as: the first capture runs d, g, d, g, all failing (x); the
  // second runs d, which fails, then g, which succeeds (G). In "nothing works for good" the
  // permanent failure drops duplication, so each capture tries GDI only twice.
  const Case cases[] = {
      {"duplication works", {Dup::Picture}, {}, "d", "D", true},
      {"passing failure: GDI now, duplication again next time",
       {Dup::Transient, Dup::Picture}, {true}, "dg|d", "GD", true},
      {"no support: GDI now and from then on", {Dup::Permanent}, {true, true}, "dg|g", "GG", false},
      {"passing failure and GDI fails: both once more", {Dup::Transient, Dup::Picture}, {false}, "dgd", "D", true},
      {"no support and GDI fails: only GDI once more", {Dup::Permanent}, {false, true}, "dgg", "G", false},
      {"nothing works for now", {Dup::Transient, Dup::Transient, Dup::Transient}, {false, false, true},
       "dgdg|dg", "xG", true},
      {"nothing works for good", {Dup::Permanent}, {false, false, false, false}, "dgg|gg", "xx", false},
      {"the second round finds no support", {Dup::Transient, Dup::Permanent}, {false, true, true}, "dgdg|g", "GG",
       false},
  };
  // 40 x 25 pixels with a negative left edge; capture_rect must pass it through unclamped.
  const Rect rect{-30, 20, 10, 45};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCaptureReader reader;
    reader.duplications = c.duplications;
    reader.gdis = c.gdis;
    // A fresh record per case keeps one case's permanent verdict out of the next.
    DuplicationSupport support;
    std::string calls;
    std::string results;
    for (std::size_t k = 0; k < c.results.size(); ++k) {
      if (k > 0) calls += '|';
      // Cleared per capture so `calls` gets one group per capture, joined by '|'.
      reader.calls.clear();
      const auto capture = capture_rect(rect, false, reader, support);
      calls += reader.calls;
      if (!capture) {
        EXPECT_EQ(capture.error(), ErrorText::key(kCannotReadScreen));
        results += 'x';
        continue;
      }
      EXPECT_EQ(capture->rect, rect);
      ASSERT_EQ(capture->image.width, 40u);
      ASSERT_EQ(capture->image.height, 25u);
      // The first byte is enough, since each fake picture is filled with one value.
      const std::uint8_t from = capture->image.pixels.front();
      results += from == FakeCaptureReader::kFromDuplication ? 'D' : from == FakeCaptureReader::kFromGdi ? 'G' : '?';
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(support.worth_trying(), c.still_worth_trying);
    // Scripts must be used up, so a capture that stops early is caught too.
    EXPECT_TRUE(reader.duplications.empty() && reader.gdis.empty()) << "every scripted answer was asked for";
    EXPECT_EQ(reader.rects, std::vector<Rect>(reader.rects.size(), rect));
  }
}

TEST(CaptureRect, PointerWishReachesBothReaders) {
  for (const bool draw_pointer : {false, true}) {
    FakeCaptureReader reader;
    // A passing duplication failure makes both readers run, giving two recorded pointer wishes.
    reader.duplications = {Dup::Transient};
    reader.gdis = {true};
    DuplicationSupport support;
    ASSERT_TRUE(capture_rect({0, 0, 2, 2}, draw_pointer, reader, support).has_value());
    EXPECT_EQ(reader.pointers, (std::vector<bool>{draw_pointer, draw_pointer}));
  }
}

}  // namespace
}  // namespace zm
