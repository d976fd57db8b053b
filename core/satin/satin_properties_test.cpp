// Properties the whole satin of every letter and band of the satin fixture
// keeps, whichever construction the driver chose: needle points on the
// shape, no stitch above the longest satin stitch or under the spacing
// floor, and no band across a column left bare.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "satin/internal/measured_line.h"
#include "satin/internal/ring_queries.h"
#include "satin/satin_assembly.h"
#include "satin/satin_driver.h"
#include "satin/satin_style.h"
#include "tests/satin_letters.h"

namespace tsr::satin {
namespace {

using geometry::Point;
using geometry::Polyline;
using internal::MeasuredLine;

// Rungs are measured against the outline and their ends moved in by a hair;
// rails lie on it. Satin along a closed outline is a line of its own width,
// its corners mitred up to six half widths.
constexpr double kOutsideAllowanceMm = 0.1;
constexpr double kMiterReach = 6;
constexpr double kGridMm = 0.1;
// A bare patch this near the outline touches it.
constexpr double kTouchMm = 0.15;
constexpr double kAcrossFactor = 2;
constexpr double kAcrossExtraMm = 1;

// Bare bands a shape is known to keep. At the X's crossing each pair of
// arms continues itself straighter than either arm continues the short
// stretch of skeleton through the crossing, so the columns turn back at
// the crossing and its middle stays bare. Any further band is a fault.
int knownBareBands(const std::string& shape) { return shape == "X" ? 1 : 0; }

// The distance from any point to the nearest stitch, through an index of
// the runs traced out and back as rings.
std::shared_ptr<const geometry::SegmentIndex> stitchIndex(const Runs& runs) {
  std::vector<Polyline> traced;
  for (const Polyline& run : runs) {
    Polyline ring = run;
    if (run.size() > 2) ring.insert(ring.end(), run.rbegin() + 1, run.rend() - 1);
    traced.push_back(std::move(ring));
  }
  return internal::ringIndex(traced);
}

struct Grid {
  geometry::Box box;
  int nx = 0;
  int ny = 0;
  Point at(int k) const { return {box.minX + (k % nx) * kGridMm, box.minY + (k / nx) * kGridMm}; }
};

Grid gridOver(const std::vector<Polyline>& rings) {
  Grid grid;
  for (const Polyline& ring : rings) {
    for (Point p : ring) geometry::extendBox(grid.box, p);
  }
  grid.nx = static_cast<int>((grid.box.maxX - grid.box.minX) / kGridMm) + 1;
  grid.ny = static_cast<int>((grid.box.maxY - grid.box.minY) / kGridMm) + 1;
  return grid;
}

struct Touch {
  std::size_t ring = 0;
  double arc = 0;
  Point p{};
};

// Whether a bare patch touches the outline at two places far apart along
// it but near each other across the shape: the two sides of a column (or
// a hole and its outline). A pocket at an edge or a corner touches the
// outline along one stretch, where the way round is about as short as the
// way across.
bool spansTheColumn(const std::vector<Touch>& touches, const std::vector<MeasuredLine>& lines) {
  for (std::size_t i = 0; i < touches.size(); ++i) {
    for (std::size_t j = i + 1; j < touches.size(); ++j) {
      const Touch& a = touches[i];
      const Touch& b = touches[j];
      if (a.ring != b.ring) return true;
      const double along = std::abs(a.arc - b.arc);
      const double round = std::min(along, lines[a.ring].length() - along);
      if (round > kAcrossFactor * geometry::distance(a.p, b.p) + kAcrossExtraMm) return true;
    }
  }
  return false;
}

// Patches of the shape farther than half the spacing from every stitch
// that reach across from one stretch of outline to another.
int bareBands(const std::vector<Polyline>& rings, const Runs& cover, double spacing) {
  const auto shape = internal::ringIndex(rings);
  const auto stitches = stitchIndex(cover);
  std::vector<MeasuredLine> lines;
  for (const Polyline& ring : rings) lines.emplace_back(ring, geometry::Closure::kClosed);
  const Grid grid = gridOver(rings);
  const int cells = grid.nx * grid.ny;
  std::vector<char> bare(cells, 0);
  for (int k = 0; k < cells; ++k) {
    const Point p = grid.at(k);
    bare[k] = shape->contains(p) && stitches->distance(p) > spacing / 2;
  }
  int bands = 0;
  std::vector<char> seen(cells, 0);
  for (int start = 0; start < cells; ++start) {
    if (!bare[start] || seen[start]) continue;
    std::vector<int> stack{start};
    seen[start] = 1;
    std::vector<Touch> touches;
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      const Point p = grid.at(k);
      if (shape->distance(p) <= kTouchMm) {
        Touch nearest{0, 0, p};
        double best = 1e18;
        for (std::size_t r = 0; r < lines.size(); ++r) {
          const internal::LinePosition at = lines[r].nearest(p);
          if (at.distance < best) nearest = {r, at.t * lines[r].length(), p}, best = at.distance;
        }
        touches.push_back(nearest);
      }
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          const int i = k % grid.nx + di;
          const int j = k / grid.nx + dj;
          const int n = j * grid.nx + i;
          if (i < 0 || j < 0 || i >= grid.nx || j >= grid.ny || !bare[n] || seen[n]) continue;
          seen[n] = 1;
          stack.push_back(n);
        }
      }
    }
    if (spansTheColumn(touches, lines)) ++bands;
  }
  return bands;
}

struct Variant {
  std::string name;
  std::optional<model::SatinStyle> style;
  model::SatinUnderlay underlay;
  double spacingMm;
  double maxStitchMm;
};

model::SatinParams paramsOf(const Variant& v) {
  model::SatinParams params;
  params.profile.widthMm = 2.5;
  params.spacingMm = v.spacingMm;
  params.underlay = v.underlay;
  params.style = v.style;
  return params;
}

TEST(SatinProperties, EveryLetterAndBandKeepsToTheShapeAndTheStitchLimits) {
  const std::vector<Variant> variants = {
      {"auto, centre zigzag underlay", std::nullopt, model::SatinUnderlay::kCenterZigzag, 0.4, 8},
      {"centerline, zigzag underlay, longest 4", model::SatinStyle::kCenterline, model::SatinUnderlay::kZigzag, 0.4, 4},
      {"auto, dense, no underlay", std::nullopt, model::SatinUnderlay::kNone, 0.25, 8},
  };
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    const std::vector<Polyline> rings = geometry::pathPolylines(*shape.path, 0.05);
    const auto outline = internal::ringIndex(rings);
    for (const Variant& v : variants) {
      SCOPED_TRACE(shape.name + ", " + v.name);
      const model::SatinParams params = paramsOf(v);
      const bool contour = resolveSatinStyle(shape.path, v.style) == ResolvedSatinStyle::kContour;
      const double allowance = contour ? kMiterReach * params.profile.widthMm / 2 : kOutsideAllowanceMm;
      Result<Runs> runs = satinPath(shape.path, params, {.maxStitchMm = v.maxStitchMm});
      ASSERT_FALSE(runs.isError()) << runs.error().message;
      ASSERT_FALSE(runs.value().empty());
      double worstOutside = 0;
      double longest = 0;
      double shortest = 1e18;
      for (const Polyline& run : runs.value()) {
        for (Point p : run) worstOutside = std::max(worstOutside, internal::outsideBy(*outline, p));
        for (std::size_t i = 1; i < run.size(); ++i) {
          const double d = geometry::distance(run[i - 1], run[i]);
          longest = std::max(longest, d);
          shortest = std::min(shortest, d);
        }
      }
      EXPECT_LE(worstOutside, allowance);
      EXPECT_LE(longest, v.maxStitchMm + 1e-9);
      EXPECT_GE(shortest, kShortestSatinStitchMm);
      if (contour) continue;
      SatinCollector raw;
      ASSERT_FALSE(satinPath(shape.path, params, {.maxStitchMm = v.maxStitchMm, .collector = &raw}).isError());
      EXPECT_LE(bareBands(rings, raw.cover, v.spacingMm), knownBareBands(shape.name));
    }
  }
}

TEST(SatinProperties, ABareBandAcrossAColumnIsFound) {
  const geometry::PathRef band = tsr::testing::satinShape("straight band 3");
  const std::vector<Polyline> rings = geometry::pathPolylines(*band, 0.05);
  model::SatinParams params = paramsOf({"", model::SatinStyle::kCenterline, model::SatinUnderlay::kNone, 0.4, 8});
  SatinCollector raw;
  ASSERT_FALSE(satinPath(band, params, {.collector = &raw}).isError());
  ASSERT_EQ(bareBands(rings, raw.cover, 0.4), 0);
  // Stitches left out over 1 mm of the column's length.
  const geometry::Box box = geometry::pathBox(*band, 0.05);
  const double middle = (box.minX + box.maxX) / 2;
  Runs gapped;
  for (const Polyline& run : raw.cover) {
    Polyline piece;
    for (Point p : run) {
      if (std::abs(p.x - middle) < 0.5) {
        if (piece.size() > 1) gapped.push_back(piece);
        piece.clear();
      } else {
        piece.push_back(p);
      }
    }
    if (piece.size() > 1) gapped.push_back(piece);
  }
  EXPECT_EQ(bareBands(rings, gapped, 0.4), 1);
}

}  // namespace
}  // namespace tsr::satin
