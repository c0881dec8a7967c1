#include "output/print.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zm {
namespace {

// A 300-dpi printer with an A4 page's printable area.
constexpr PrinterMetrics kA4At300{300, 300, 2329, 3208};

TEST(PrintLayout, KeepsTheScreenSizeAndShrinksOnlyToFit) {
  struct Case {
    const char* name;
    std::uint32_t width, height, dpi;
    PrinterMetrics printer;
    PrintSize size;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"96 dpi screen, 937.5 rounds up", 300, 200, 96, kA4At300, {938, 625}},
      {"144 dpi screen", 300, 200, 144, kA4At300, {625, 417}},
      {"too wide: shrunk to the width", 1280, 800, 96, kA4At300, {2329, 1456}},
      {"too tall: shrunk to the height", 800, 1280, 96, kA4At300, {2005, 3208}},
      {"dpi 0 counts as 96", 300, 200, 0, kA4At300, {938, 625}},
      {"dpi 72 counts as 96", 300, 200, 72, kA4At300, {938, 625}},
      {"dpi 96", 300, 200, 96, kA4At300, {938, 625}},
      {"dpi 97 is taken as it is", 97, 97, 97, {97, 97, 1000, 1000}, {97, 97}},
      {"same resolution: never enlarged", 100, 50, 96, {96, 96, 5000, 5000}, {100, 50}},
      {"a low-resolution printer makes it smaller", 300, 200, 96, {48, 48, 5000, 5000}, {150, 100}},
      {"different x and y resolutions", 96, 96, 96, {300, 600, 5000, 5000}, {300, 600}},
      {"empty picture", 0, 200, 96, kA4At300, {0, 0}},
      {"printer without a resolution", 300, 200, 96, {0, 300, 2329, 3208}, {0, 0}},
      {"the widest page there is", 4000000000u, 1, 96, {kMax, kMax, kMax, kMax}, {kMax, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print_layout(c.width, c.height, c.dpi, c.printer), c.size) << c.name;
  }
}

TEST(PrintFailureCode, Win32CodesBecomeHresultsAndNoCodeIsAGenericFailure) {
  EXPECT_EQ(print_failure_code(5), 0x80070005u);
  EXPECT_EQ(print_failure_code(0x709), 0x80070709u);
  EXPECT_EQ(print_failure_code(0), 0x80004005u);
  EXPECT_EQ(print_failure_code(0x80070006u), 0x80070006u);
}

enum class Step { None, StartDoc, StartPage, Stretch, EndPage, EndDoc };

// A printer that fails one step with a code of its own, and logs every call
// (its deletion too, which happens when the job drops it). Calls after the
// failure overwrite the thread's last error, as GDI's do.
class FakePrinter : public PrintDevice {
 public:
  FakePrinter(std::vector<std::string>& log, Step failing, int failure_result, std::uint32_t failure_code)
      : log_(log), failing_(failing), failure_result_(failure_result), failure_code_(failure_code) {}
  ~FakePrinter() override { log_.push_back("delete_dc"); }

  PrinterMetrics metrics() override { return kA4At300; }
  int start_doc(std::string_view name) override { return step(Step::StartDoc, "start_doc " + std::string(name)); }
  int start_page() override { return step(Step::StartPage, "start_page"); }
  int stretch(const Image& image, PrintSize size) override {
    return step(Step::Stretch, "stretch " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                   " to " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  int end_page() override { return step(Step::EndPage, "end_page"); }
  int end_doc() override {
    error_ = 6;  // what a real EndDoc leaves after a broken job
    return step(Step::EndDoc, "end_doc");
  }
  int abort_doc() override {
    log_.push_back("abort_doc");
    error_ = 6;
    return 1;
  }
  std::uint32_t last_error() override { return error_; }
  std::string error_text(std::uint32_t hresult) override {
    char text[32];
    std::snprintf(text, sizeof text, "text of 0x%08X", hresult);
    return text;
  }

 private:
  int step(Step which, std::string call) {
    log_.push_back(std::move(call));
    if (which != failing_) return 1;
    error_ = failure_code_;
    return failure_result_;
  }

  std::vector<std::string>& log_;
  Step failing_;
  int failure_result_;
  std::uint32_t failure_code_;
  std::uint32_t error_ = 0;
};

Image picture(std::uint32_t width, std::uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(std::size_t{width} * height * 4, 0x80);
  return image;
}

TEST(PrintJob, EachFailingStepAbandonsTheDocumentAndReportsItsOwnError) {
  struct Case {
    const char* name;
    Step failing;
    int result;  // what the failing call returns
    std::uint32_t code;
    std::vector<std::string> calls;
    std::optional<std::string> error;
  };
  const std::string start = "start_doc Zelmora";
  const std::string stretch = "stretch 300x200 to 938x625";
  const Case cases[] = {
      {"success", Step::None, 0, 0,
       {start, "start_page", stretch, "end_page", "end_doc", "delete_dc"}, std::nullopt},
      {"StartDoc fails: nothing to end or abort", Step::StartDoc, -1, 5, {start, "delete_dc"}, "text of 0x80070005"},
      {"StartDoc returns 0", Step::StartDoc, 0, 1804, {start, "delete_dc"}, "text of 0x8007070C"},
      {"StartPage fails", Step::StartPage, 0, 8, {start, "start_page", "abort_doc", "delete_dc"},
       "text of 0x80070008"},
      {"StretchDIBits copies no line", Step::Stretch, 0, 87,
       {start, "start_page", stretch, "abort_doc", "delete_dc"}, "text of 0x80070057"},
      {"StretchDIBits answers GDI_ERROR", Step::Stretch, -1, 87,
       {start, "start_page", stretch, "abort_doc", "delete_dc"}, "text of 0x80070057"},
      {"EndPage fails", Step::EndPage, -1, 112,
       {start, "start_page", stretch, "end_page", "abort_doc", "delete_dc"}, "text of 0x80070070"},
      {"EndDoc fails: the job is removed", Step::EndDoc, 0, 1223,
       {start, "start_page", stretch, "end_page", "end_doc", "abort_doc", "delete_dc"}, "text of 0x800704C7"},
      {"a failure without a code", Step::StartPage, 0, 0, {start, "start_page", "abort_doc", "delete_dc"},
       "text of 0x80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    const auto printed =
        print_job(std::make_unique<FakePrinter>(log, c.failing, c.result, c.code), picture(300, 200), 96);
    EXPECT_EQ(log, c.calls);
    ASSERT_EQ(printed.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(printed.error().kind(), ErrorText::Kind::Finished);
      EXPECT_EQ(printed.error().raw(), *c.error);
    }
  }
}

TEST(PrintJob, TheScreensDpiSetsThePrintedSize) {
  struct Case {
    std::uint32_t dpi;
    const char* stretch;
  };
  for (const Case c : {Case{96, "stretch 300x200 to 938x625"}, Case{144, "stretch 300x200 to 625x417"},
                       Case{0, "stretch 300x200 to 938x625"}}) {
    std::vector<std::string> log;
    ASSERT_TRUE(print_job(std::make_unique<FakePrinter>(log, Step::None, 0, 0), picture(300, 200), c.dpi));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], c.stretch) << "dpi " << c.dpi;
  }
}

}  // namespace
}  // namespace zm
