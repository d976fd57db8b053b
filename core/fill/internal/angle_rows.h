// The rows of an angle-line fill: the row systems of every group of
// regions (the lines themselves and their parallels, rows turning between
// two lines or fanning out from their crossing), each row clipped to its
// group, to the rows other systems of the group painted first and, between
// two lines, to the clearance from the previous row.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "common/result.h"
#include "fill/angle_line_fill.h"
#include "fill/internal/angle_regions.h"
#include "geometry/segment_index.h"

namespace tsr::fill::internal {

enum class RowKind {
  kLine,          // a line's own row
  kInterpolated,  // a row turning from one line's direction to the next one's
  kFan,           // a row through the crossing of two lines
  kParallel,      // a parallel of a line, beyond it
};

// One row: the points p + t·dir, its index and processing key within its
// system, and its inside intervals of t once clipped.
struct AngleRow {
  geometry::Point p;
  geometry::Point dir;
  int index = 0;
  int procKey = 0;
  int system = 0;
  int pair = -1;
  RowKind kind = RowKind::kLine;
  geometry::Point pivot{};
  double fanMinR = 0;
  std::vector<std::pair<double, double>> intervals{};
};

// The shape the rows cover: its rings, the vertices of their hull (where
// extremes along a direction and distances from a point are reached), box,
// centre and size.
struct AngleShape {
  std::vector<geometry::Polyline> rings;
  std::vector<geometry::Point> points;
  geometry::Box box;
  geometry::Point centre;
  double size = 0;
};

// The shape of cleaned rings; none when their box is not finite.
std::optional<AngleShape> angleShape(std::vector<geometry::Polyline> rings);

geometry::Point lineDir(const AngleLine& line);

// How the rows of the groups are laid: their spacing, the split length of
// their needle points and how many fan rows reach the pivot.
struct AngleRowLayout {
  double spacing = 0;
  double split = 0;
  FanDensity fanDensity = FanDensity::kNormal;
};

// Every group's rows with their intervals, in processing order, grouped
// into systems; fails when they would need more than
// kMaxConstructionPoints needle points at the split length.
Result<std::vector<std::vector<AngleRow>>> groupRows(const AngleShape& shape, const std::vector<AngleLine>& lines,
                                                     const AngleRegions& regions, const geometry::SegmentIndex& index,
                                                     const AngleRowLayout& layout);

}  // namespace tsr::fill::internal
