// The records every satin construction shares: runs of needle points, the
// rungs of a column, the column planner's context and the driver's hints.
//
//   PlannerContext context{rings, 0.4, {}};
//   Run run = columnRungStitches(rungs, context);  // records its rungs in context.columns
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/path.h"
#include "geometry/point.h"
#include "geometry/segment_index.h"

namespace tsr::satin {

// A needle point on every point of the list, in order.
using Run = geometry::Polyline;
using Runs = std::vector<Run>;

// A rung as the constructions hand it on: its two side points and, when
// measured, its usable width (else the distance from a to b). Rungs of the
// ribbon alignment carry their alignment weight.
struct Rung {
  geometry::Point a{};
  geometry::Point b{};
  std::optional<double> widthMm{};
  double innerMix = 0;
};

// A rung after the column planner measured it: side points, centre,
// usable width in mm and the ribbon alignment weight (0..1).
struct ColumnRung {
  geometry::Point a{};
  geometry::Point b{};
  geometry::Point c{};
  double w = 0;
  double innerMix = 0;
};
using Column = std::vector<ColumnRung>;

// Handed down while the column planner runs: the shape's rings, the cover
// spacing, and the rung list of every column stitched so far (the column
// underlay follows them).
struct PlannerContext {
  std::vector<geometry::Polyline> rings{};
  double spacing = 0;
  std::vector<Column> columns{};
  // The rings' index, made by the first cross section measured against
  // them (thousands follow per column); the rings stay as they are once
  // it exists.
  mutable std::shared_ptr<const geometry::SegmentIndex> index{};
};

// When a caller passes one, the driver appends its raw runs here instead
// of assembling them.
struct SatinCollector {
  Runs underlay{};
  Runs cover{};
};

// Where the plan wants the object to begin and end. A satin with a locked
// start gets lockStart instead.
struct SatinHints {
  std::optional<geometry::Point> startNear{};
  std::optional<geometry::Point> endNear{};
  std::optional<double> trimMm{};  // 8 mm when absent
  bool lockStart = false;
};
inline constexpr double kDefaultTrimMm = 8;

// Whether a line end at this point, with this half width, lies free (no
// other object's line passes near it): the "auto" cap asks it.
using FreeEndTest = std::function<bool(geometry::Point point, double halfWidthMm)>;

// How a stretch narrower than 1 mm is stitched along its centre.
enum class CenterRunKind {
  kSingle,  // each stitch once
  kTriple,  // every stitch forward, back, forward
  kStem,    // the first stitch once, every later one forward, back, forward
};

// Whether a construction lays the cover or the underlay beneath it.
enum class StitchLayer {
  kCover,
  kUnderlay,
};

// Whether rail and rung satin stitch as a measured column (through the
// narrow-column stitching) or as bare penetrations.
enum class AsColumn {
  kNo,
  kYes,
};

// The narrow limit: a rung narrower than this is stitched along its centre.
inline constexpr double kNarrowLimitMm = 1;

}  // namespace tsr::satin
