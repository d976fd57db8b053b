// Where registration marks go between hoopings, and free hoops proposed
// from the design itself.
//
//   MarkPlacement marks = placeRegistrationMarks(cells, obstacles, existing);
//   std::optional<Point> one = gridRegistrationPoint(cells, existing, designBounds, 12);
//   std::vector<HoopCell> hoops = autoFreeHoops(objects, {{130, 180}, {200, 200}});
#pragma once

#include <optional>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"
#include "plan/multi_hoop.h"

namespace tsr::plan {

inline constexpr double kMarkSize = 6;
inline constexpr int kMarksPerSeam = 2;
inline constexpr double kTightMarksMm = 40;
inline constexpr double kFreeHoopMarginMm = 6;

struct MarkPlacement {
  std::vector<geometry::Point> points;  // the new marks' centres
  std::vector<int> unresolved;          // 1-based cells left with fewer than two shared marks
  std::vector<int> tight;               // 1-based cells whose shared marks lie under 40 mm apart
};

// Marks for free hoops in stitching order: every hooping after the first
// gets two marks it shares with earlier ones, placed clear of the obstacle
// boxes, as far apart as the overlaps allow and in as many later hoops as
// can be.
MarkPlacement placeRegistrationMarks(const std::vector<HoopCell>& cells, const std::vector<geometry::Box>& obstacles,
                                     const std::vector<geometry::Point>& existing, double size = kMarkSize,
                                     int perSeam = kMarksPerSeam);

// One mark for the grid: in an overlap strip just beside the design, clear
// of the marks already there; none without neighbouring cells or room.
std::optional<geometry::Point> gridRegistrationPoint(const std::vector<HoopCell>& cells, const std::vector<geometry::Point>& existing,
                                                     const geometry::Box& designBounds, double hoopOverlapMm, double size = kMarkSize);

struct HoopSize {
  double w = 0;
  double h = 0;
};

// The smallest hoop holding the bounds grown by the margin, else the
// largest hoop, else (no hoops) the grown size itself.
HoopSize hoopSizeFor(const geometry::Box& bounds, const std::vector<HoopSize>& hoops, double margin = kFreeHoopMarginMm);

// One free hoop per cluster of the stitched objects (groups kept together,
// overlapping clusters merged while they fit the largest hoop), centred on it.
std::vector<HoopCell> autoFreeHoops(const Json& objects, const std::vector<HoopSize>& hoops, double margin = kFreeHoopMarginMm);

}  // namespace tsr::plan
