// Hoops and marks the re-hooping panel proposes: the hoop that holds a set
// of bounds with room around it, one free hoop per group of the design
// (groups that overlap share a hoop while it still fits), and the point of
// the next registration mark on a grid seam, and the marks that line up
// free hoops.
//
//   HoopSize size = hoopSizeFor(selectionBox, {{100, 100}, {130, 180}});
//   std::vector<HoopCell> hoops = autoFreeHoops(objects, {{100, 100}, {130, 180}});
//   std::optional<Point> mark = gridRegistrationPoint(cells, markCentres, designBox);
#pragma once

#include <optional>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"
#include "plan/multi_hoop.h"

namespace tsr::plan {

struct HoopSize {
  double w = 0;
  double h = 0;
};

// The smallest hoop (by area) holding the bounds grown by `margin` on every
// side, else the largest hoop, else (no hoops) the grown size itself, at
// least 1 mm each way.
HoopSize hoopSizeFor(const geometry::Box& bounds, const std::vector<HoopSize>& hoops, double margin = 6);

// One free hoop per group of the visible, stitched, non-registration
// objects (an ungrouped object is a group of its own), centred on it; two
// groups whose boxes overlap share one while their union still fits the
// largest width and height among `hoops`. Free hoops have `col` = index.
std::vector<HoopCell> autoFreeHoops(const Json& objects, const std::vector<HoopSize>& hoops, double margin = 6);

// Where a registration mark goes on a grid seam: in the overlap of a cell
// and its right or lower neighbour, just outside the design and clear of
// the existing marks. None without neighbouring cells.
std::optional<geometry::Point> gridRegistrationPoint(const std::vector<HoopCell>& cells, const std::vector<geometry::Point>& existing,
                                                     const geometry::Box& design, double size = 6);

struct MarkPlacement {
  std::vector<geometry::Point> points;  // the new marks
  std::vector<int> unresolved;          // 1-based hoops still sharing fewer than two marks with earlier ones
  std::vector<int> tight;               // 1-based hoops whose shared marks lie closer than 40 mm
};

// Registration marks for free hoops in stitching order: each hoop after the
// first gets marks in its overlap with earlier hoops until it shares two,
// far apart, clear of the obstacles and, where possible, in later hoops too.
MarkPlacement placeRegistrationMarks(const std::vector<HoopCell>& cells, const std::vector<geometry::Box>& obstacles,
                                     const std::vector<geometry::Point>& existing, double size = 6);

}  // namespace tsr::plan
