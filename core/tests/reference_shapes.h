// The four shapes the fills are measured on, each compiled as one fill
// object: an A4 sheet (long straight rows), a donut (rows broken by a hole),
// a five-pointed star with a hole in every arm (sharp inner corners) and 30
// small squares (islands to order). With them, what a test reads off the
// compiled stitches: counts, jumps and how far a sewn stitch leaves the
// shape.
//
//   for (const ReferenceShape& shape : referenceShapes()) {
//     const Json object = referenceFillObject(shape, referenceFillParams());
//     const SewnFill sewn = sewnFill(object, shape);
//   }
#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "fill/internal/test_rings.h"
#include "geometry/path.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "plan/compile.h"

namespace tsr::fill::testing {

struct ReferenceShape {
  std::string name;
  std::vector<geometry::Polyline> rings;  // outlines and holes, even-odd
};

// Points of radius 40 and inner corners at radius 17 round (100, 100), the
// first point turned 0.3 rad from straight up, so that rows meet the inner
// corners from every side; a 2.5 mm hole in each arm.
inline std::vector<geometry::Polyline> referenceStar() {
  constexpr double kTurn = 0.3;
  geometry::Polyline star;
  for (int i = 0; i < 10; ++i) {
    const double a = kTurn - std::numbers::pi / 2 + std::numbers::pi * i / 5;
    const double r = i % 2 == 0 ? 40 : 17;
    star.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
  }
  std::vector<geometry::Polyline> rings{star};
  for (int i = 0; i < 5; ++i) {
    const double a = kTurn - std::numbers::pi / 2 + 2 * std::numbers::pi * i / 5;
    rings.push_back(testing::disc({100 + 24 * std::cos(a), 100 + 24 * std::sin(a)}, 2.5, 48));
  }
  return rings;
}

// Six columns and five rows of 8 mm squares in 15 mm cells.
inline std::vector<geometry::Polyline> referenceSquares() {
  std::vector<geometry::Polyline> rings;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 6; ++column) {
      rings.push_back(testing::rect(15.0 * column, 15.0 * row, 15.0 * column + 8, 15.0 * row + 8));
    }
  }
  return rings;
}

inline std::vector<ReferenceShape> referenceShapes() {
  return {
      {"A4 sheet", {testing::rect(0, 0, 210, 297)}},
      {"donut", {testing::disc({60, 60}, 50, 360), testing::disc({60, 60}, 20, 180)}},
      {"star with five holes", referenceStar()},
      {"30 squares", referenceSquares()},
  };
}

// Rows at 0°, 0.4 mm apart, 4 mm stitches, no pull compensation, no
// underlay.
inline Json referenceFillParams() {
  return Json{{"mode", "fill"},    {"angleDeg", 0},      {"spacingMm", 0.4}, {"maxStitchLenMm", 4},
              {"pullCompMm", 0},   {"underlay", "none"}};
}

inline Json referenceFillObject(const ReferenceShape& shape, Json params, geometry::Point move = {0, 0}) {
  Json subpaths = Json::array();
  for (const geometry::Polyline& ring : shape.rings) {
    Json anchors = Json::array();
    for (geometry::Point p : ring) {
      anchors.push_back(Json{{"p", Json{{"x", p.x + move.x}, {"y", p.y + move.y}}},
                             {"hIn", nullptr},
                             {"hOut", nullptr},
                             {"smooth", false}});
    }
    subpaths.push_back(Json{{"closed", true}, {"anchors", std::move(anchors)}});
  }
  return Json{{"id", "fill"},      {"name", shape.name},  {"path", Json{{"subpaths", std::move(subpaths)}}},
              {"colorId", "c"},    {"params", std::move(params)}, {"visible", true}, {"locked", false}};
}

// The commands of one object compiled alone, read as sewing: the needle
// points, the jumps between them and the stitches sewn.
struct SewnFill {
  std::vector<plan::StitchCommand> commands;
  int stitches = 0;
  std::vector<double> jumps;  // every move without sewing, in mm
  double jumpLength = 0;
  // How far a sewn stitch (sampled every 0.02 mm) and a needle point lie
  // outside the shape at worst.
  double stitchOutside = 0;
  double pointOutside = 0;
};

inline SewnFill sewnFill(const Json& object, const ReferenceShape& shape, geometry::Point move = {0, 0}) {
  SewnFill out;
  Result<std::vector<plan::StitchCommand>> commands = plan::compileObjectStitches(object, {});
  if (commands.isError()) return out;
  out.commands = commands.releaseValue();
  std::vector<geometry::Polyline> rings = shape.rings;
  for (geometry::Polyline& ring : rings) {
    for (geometry::Point& p : ring) p = add(p, move);
  }
  const geometry::SegmentIndex index(rings);
  auto outside = [&index](geometry::Point p) { return index.contains(p) ? 0.0 : index.distance(p); };
  const plan::StitchCommand* previous = nullptr;
  for (const plan::StitchCommand& c : out.commands) {
    if (c.cmd != plan::StitchCmd::kStitch) {
      if (c.cmd == plan::StitchCmd::kJump && previous) {
        const double d = geometry::distance({previous->x, previous->y}, {c.x, c.y});
        out.jumps.push_back(d);
        out.jumpLength += d;
      }
      if (c.cmd == plan::StitchCmd::kJump) previous = &c;
      continue;
    }
    ++out.stitches;
    const geometry::Point b{c.x, c.y};
    out.pointOutside = std::max(out.pointOutside, outside(b));
    if (previous && previous->cmd == plan::StitchCmd::kStitch) {
      const geometry::Point a{previous->x, previous->y};
      const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / 0.02)));
      for (int i = 1; i < n; ++i) {
        out.stitchOutside = std::max(out.stitchOutside, outside(lerp(a, b, static_cast<double>(i) / n)));
      }
    }
    previous = &c;
  }
  return out;
}

}  // namespace tsr::fill::testing
