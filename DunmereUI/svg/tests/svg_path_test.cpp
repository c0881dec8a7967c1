// Path data: every command in both forms, implicit repetition, compact
// numbers and flags, where bad data ends a path, and arcs as cubics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "svg_test_text.hpp"

namespace dunmere::svg {
namespace {

using testing::DocumentPtr;
using testing::parse;
using testing::path_text;

DocumentPtr parse_path(const std::string& data) { return parse("<svg><path d=\"" + data + "\"/></svg>"); }

// The geometry of `data`, or "" when nothing is drawn.
std::string geometry(const std::string& data) {
  auto document = parse_path(data);
  if (!document || document->shape_count == 0) return "";
  return path_text(*document, document->shapes[0]);
}

struct PathCase {
  const char* data;
  const char* expected;
};

TEST(SvgPath, CommandsInBothForms) {
  const PathCase cases[] = {
      {"M1 2L3 4", "M 1 2 L 3 4"},
      {"m1 2l3 4", "M 1 2 L 4 6"},
      {"M0 0H5V5h-5v-5z", "M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z"},
      {"M0 0C1 1 2 2 3 3", "M 0 0 C 1 1 2 2 3 3"},
      {"m1 1c1 1 2 2 3 3", "M 1 1 C 2 2 3 3 4 4"},
      // S reflects the previous cubic's second control; without one it
      // starts at the current point.
      {"M0 0C1 1 2 2 3 3S5 5 6 6", "M 0 0 C 1 1 2 2 3 3 C 4 4 5 5 6 6"},
      {"M0 0c1 1 2 2 3 3s2 2 3 3", "M 0 0 C 1 1 2 2 3 3 C 4 4 5 5 6 6"},
      {"M0 0S1 1 2 2", "M 0 0 C 0 0 1 1 2 2"},
      {"M0 0Q1 1 2 2S3 3 4 4", "M 0 0 Q 1 1 2 2 C 2 2 3 3 4 4"},
      {"M0 0Q1 1 2 0T4 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0"},
      {"M0 0q1 1 2 0t2 0t2 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0 Q 5 1 6 0"},
      {"M0 0T2 0", "M 0 0 Q 0 0 2 0"},
      {"M0 0C1 1 2 2 3 3T4 4", "M 0 0 C 1 1 2 2 3 3 Q 3 3 4 4"},
      // Implicit repetition; pairs after a move are lines.
      {"M1 2 3 4 5 6", "M 1 2 L 3 4 L 5 6"},
      {"m1 1 2 2 1 1", "M 1 1 L 3 3 L 4 4"},
      {"M0 0L1 1 2 2h1 1v1", "M 0 0 L 1 1 L 2 2 L 3 2 L 4 2 L 4 3"},
      // Separators: commas, no space at all, signs and dots.
      {"M1,2,3,4", "M 1 2 L 3 4"},
      {"M-.5.5L.5-.5", "M -0.5 0.5 L 0.5 -0.5"},
      {"M1e1 2E-1l+1-1", "M 10 0.2 L 11 -0.8"},
      {"M1.5.5.5", "M 1.5 0.5"},
      {"  M 1 2 \n\t L 3 4  ", "M 1 2 L 3 4"},
      // After a close the figure starts again where it began.
      {"M0 0L1 1ZL2 2", "M 0 0 L 1 1 Z M 0 0 L 2 2"},
      {"M1 1L2 2zm1 1l1 0", "M 1 1 L 2 2 Z M 2 2 L 3 2"},
      {"M0 0zz", "M 0 0 Z"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(geometry(c.data), c.expected);
  }
}

TEST(SvgPath, BadDataEndsThePathBeforeIt) {
  const PathCase cases[] = {
      {"M0 0 L", "M 0 0"},
      {"M0 0 L 1", "M 0 0"},
      {"M0 0 L1 1 X 5 5", "M 0 0 L 1 1"},
      {"M0 0 L1 1 Z 5 5", "M 0 0 L 1 1 Z"},
      {"M0 0 L1 1 L2", "M 0 0 L 1 1"},
      // Numbers that are not finite end the path too.
      {"M0 0 L1e99999 1 L2 2", "M 0 0"},
      {"M0 0 L1 1 L nan 2", "M 0 0 L 1 1"},
      {"M0 0 L1 1 Lnan", "M 0 0 L 1 1"},
      {"M1 1 L-1e99999 0", "M 1 1"},
      {"M0 0 1e99999 0", "M 0 0"},
      {"M0 0 L 1 1e40", "M 0 0"},
      {"M0 0 L 1 inf", "M 0 0"},
      {"M0 0 C1 1 2 2 1e99999 3", "M 0 0"},
      {"M0 0 A1 1 0 0 1 1e99999 1", "M 0 0"},
      // So do finite numbers whose sum is not.
      {"M3e38 0l3e38 0", "M 3e+38 0"},
      {"M0 0L1 1c3e38 0 3e38 0 3e38 0s3e38 0 3e38 0", "M 0 0 L 1 1 C 3e+38 1 3e+38 1 3e+38 1"},
      // A path must start with a move.
      {"L1 1 M2 2", ""},
      {"1 1", ""},
      {"Z", ""},
      // Arc flags are 0 or 1 only.
      {"M0 0 A1 1 0 2 0 1 1", "M 0 0"},
      {"M0 0 A1 1 0 0", "M 0 0"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(geometry(c.data), c.expected);
  }
}

// ------------------------------------------------------------ arcs

TEST(SvgArc, CompactFlagsReadAsSingleCharacters) {
  const PathCase cases[] = {
      {"M2 0a2 2 0 00-2 2", "M2 0a2 2 0 0 0 -2 2"},
      {"M2 0a2 2 0 01-2 2", "M2 0a2 2 0 0 1 -2 2"},
      {"M2 0a2 2 0 1,1-2 2", "M2 0a2 2 0 1 1 -2 2"},
      {"M2 0a2 2 0 1 0-2 2", "M2 0a2 2 0 1 0 -2 2"},
      {"M2 0a2 2 0 0110 0", "M2 0a2 2 0 1 1 10 0"},
      {"M0 0a1 1 0 011 1 1 1 0 011 1", "M0 0a1 1 0 0 1 1 1 a1 1 0 0 1 1 1"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.data);
    const std::string compact = geometry(c.data);
    EXPECT_NE(compact.find(" C "), std::string::npos) << compact;
    EXPECT_EQ(compact, geometry(c.expected));
  }
  // The last point lands exactly where the arc was sent.
  auto document = parse_path("M2 0a2 2 0 00-2 2");
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 1u);
  const auto points = document->points_of(document->shapes[0]);
  EXPECT_EQ(points.back().x, 0.0f);
  EXPECT_EQ(points.back().y, 2.0f);
}

struct ArcCase {
  const char* data;  // one move, then one arc
  double cx, cy;     // the centre the arc must run around
  double rx, ry;     // its radii along the rotated axes
  double rotation;   // degrees
  std::size_t cubics;
  double mid_x, mid_y;  // the end of the first cubic
};

// Distance of (x, y) from the ellipse, as a fraction of its radius (0 on it).
double off_ellipse(const ArcCase& c, double x, double y) {
  const double angle = c.rotation * 3.14159265358979323846 / 180.0;
  const double dx = x - c.cx, dy = y - c.cy;
  const double u = std::cos(angle) * dx + std::sin(angle) * dy;
  const double v = -std::sin(angle) * dx + std::cos(angle) * dy;
  return std::fabs(std::sqrt((u * u) / (c.rx * c.rx) + (v * v) / (c.ry * c.ry)) - 1.0);
}

TEST(SvgArc, ArcsBecomeCubicsOnTheirEllipse) {
  const ArcCase cases[] = {
      // Half a circle clockwise on screen: two quarter cubics over the top.
      {"M0 0A5 5 0 0 1 10 0", 5, 0, 5, 5, 0, 2, 5, -5},
      {"M0 0A5 5 0 0 0 10 0", 5, 0, 5, 5, 0, 2, 5, 5},
      // Radii too small to reach the end grow until they just do.
      {"M0 0A1 1 0 0 1 10 0", 5, 0, 5, 5, 0, 2, 5, -5},
      {"M0 0A1 2 0 0 1 10 0", 5, 0, 5, 10, 0, 2, 5, -10},
      // Negative radii count as their size.
      {"M0 0A-5 -5 0 0 1 10 0", 5, 0, 5, 5, 0, 2, 5, -5},
      // The short and the long way round a circle of radius 10.
      {"M0 0A10 10 0 0 1 10 0", 5, 8.660254, 10, 10, 0, 1, 10, 0},
      {"M0 0A10 10 0 1 1 10 0", 5, -8.660254, 10, 10, 0, 4, -4.659258, -11.248444},
      // A rotated ellipse: its 10-long axis runs down from the start.
      {"M0 0A10 5 90 0 1 0 20", 0, 10, 10, 5, 90, 2, 5, 10},
      {"m10 10a5 5 0 0 1 10 0", 15, 10, 5, 5, 0, 2, 15, 5},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.data);
    auto document = parse_path(c.data);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->shape_count, 1u);
    const SvgShape& shape = document->shapes[0];
    const auto verbs = document->verbs_of(shape);
    const auto points = document->points_of(shape);
    ASSERT_EQ(verbs.size(), 1 + c.cubics);
    for (std::size_t i = 1; i < verbs.size(); ++i) EXPECT_EQ(verbs[i], PathVerb::Cubic);
    // Every end point on the ellipse, and each cubic's middle close to it.
    double from_x = points[0].x, from_y = points[0].y;
    for (std::size_t i = 0; i < c.cubics; ++i) {
      const PathPoint* p = &points[1 + 3 * i];
      EXPECT_LT(off_ellipse(c, p[2].x, p[2].y), 1e-4) << "end of cubic " << i;
      const double mx = 0.125 * from_x + 0.375 * p[0].x + 0.375 * p[1].x + 0.125 * p[2].x;
      const double my = 0.125 * from_y + 0.375 * p[0].y + 0.375 * p[1].y + 0.125 * p[2].y;
      EXPECT_LT(off_ellipse(c, mx, my), 2e-3) << "middle of cubic " << i;
      from_x = p[2].x;
      from_y = p[2].y;
    }
    EXPECT_NEAR(points[3].x, c.mid_x, 1e-4);
    EXPECT_NEAR(points[3].y, c.mid_y, 1e-4);
  }
}

TEST(SvgArc, DegenerateArcs) {
  const PathCase cases[] = {
      // A zero radius draws a straight line.
      {"M0 0A0 5 0 0 1 10 0", "M 0 0 L 10 0"},
      {"M0 0a5 0 0 0 1 10 0", "M 0 0 L 10 0"},
      // An arc to its own start draws nothing.
      {"M1 1A5 5 0 0 1 1 1L2 2", "M 1 1 L 2 2"},
      // Huge radii still end where they were sent.
      {"M0 0A1e30 1e30 0 0 1 10 0", "M 0 0 C 3.3333 0 6.6667 0 10 0"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(geometry(c.data), c.expected);
  }
}

}  // namespace
}  // namespace dunmere::svg
