// Alignment and equal-spacing snapping of the canvas's drags. The targets
// are the edge and centre lines of the objects that stay (and of the hoop)
// and the runs of units that already sit at equal gaps; a moved or scaled
// box snaps to the nearest of them within a tolerance, and the guides say
// what it snapped to, for the canvas to draw.
//
//   SnapTargets targets = snapTargets(items, HoopSize{100, 100});
//   MoveSnap move = snapMove(bounds, {3.2, 0.4}, targets, 6 / scale);
//   ScaleSnap scale = snapScale(bounds, ScaleHandle{1, 1}, 1.2, 1.2, targets, 0.5, Aspect::kKept);
//
// Boxes are in design millimetres; a tolerance is a distance in them too.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/arrangement.h"
#include "geometry/point.h"

namespace tsr::geometry {

// A line of a snap target or of a guide: axis kX is the vertical line at
// x = pos running from y = min to y = max; kY the horizontal one at y = pos.
struct GuideLine {
  Axis axis = Axis::kX;
  double pos = 0;
  double min = 0;
  double max = 0;
  // The gap an equal-spacing guide stands for, shown beside it.
  std::optional<double> spacingMm{};
};

// A guide drawn from a to b (the diagonal lock of a copy).
struct SegmentGuide {
  Point a{};
  Point b{};
};

struct Guides {
  std::vector<GuideLine> lines;
  std::vector<SegmentGuide> segments;
};

// Which line of a box across the run's axis its units agree on.
enum class CrossFeature { kMin, kCenter, kMax };

// Something that keeps its distance to its neighbours: a group or a single
// object, by key, with the union of its boxes.
struct SpacingUnit {
  std::string key;
  Box bounds{};
};

// A gap as the end of one unit and the start of the next, along the run's axis.
using Gap = std::pair<double, double>;

// Three or more units in a row (axis kX) or a column (kY) at equal gaps.
struct SpacingRun {
  Axis axis = Axis::kX;
  CrossFeature feature = CrossFeature::kMin;
  // The cross feature the units share.
  double anchor = 0;
  double gap = 0;
  Box first{};
  Box last{};
  std::array<Gap, 2> leading{};
  std::array<Gap, 2> trailing{};
};

struct SnapTargets {
  std::vector<GuideLine> xs;  // vertical lines
  std::vector<GuideLine> ys;  // horizontal lines
  std::vector<SpacingRun> spacing;
};

// One object that stays during the drag; `unit` is its spacing unit's key,
// or none when it takes no part in equal spacing.
struct SnapItem {
  Box box{};
  std::optional<std::string> unit{};
};

// Every item's three vertical and three horizontal lines, the hoop's edges
// and centre lines (the hoop centred on the origin), and the equal-spacing
// runs of the items' units (boxes of one key united).
SnapTargets snapTargets(const std::vector<SnapItem>& items, const std::optional<HoopSize>& hoop);

// The runs of equal gaps among the units, rows first, then columns; for
// each, by the units' shared top (left), centre and bottom (right).
std::vector<SpacingRun> equalSpacingRuns(const std::vector<SpacingUnit>& units);

// Whether two gaps count as equal: both not below −1e-8 and apart by at
// most max(0.01, min(0.05, 0.002 × the larger)).
bool gapsEqual(double u, double h);

struct MoveSnap {
  Point delta{};
  Guides guides;
};

// The move of `bounds` by `delta` with its edges and centre snapped to the
// nearest target line on each axis, or to an equal gap beside a run when
// that is nearer.
MoveSnap snapMove(const Box& bounds, Point delta, const SnapTargets& targets, double tolerance);

// The move of a copy: locked horizontally, vertically or diagonally when
// the drag is within the tolerance of that direction, else as snapMove.
MoveSnap snapCopyMove(const Box& bounds, Point delta, const SnapTargets& targets, double tolerance);

// The dragged handle of a selection frame: -1 the min side, 1 the max
// side, 0 a side handle's free axis.
struct ScaleHandle {
  int x = 0;
  int y = 0;
};

enum class Aspect {
  kFree,  // each axis snaps on its own
  kKept,  // a corner's nearer snap sets both factors
};

struct ScaleSnap {
  double sx = 1;
  double sy = 1;
  Guides guides;
};

// The scale about the handle opposite `handle` with the dragged edges
// snapped to target lines.
ScaleSnap snapScale(const Box& bounds, ScaleHandle handle, double sx, double sy, const SnapTargets& targets,
                    double tolerance, Aspect aspect);

struct ImageSnap {
  Point delta{};
  Guides guides;
};

// The background image's box (top-left x, y and size) snapped, on each
// axis, start to the hoop's start edge, centre to its centre, end to its
// end edge, whichever is nearest within the tolerance.
ImageSnap snapImageMove(double x, double y, double w, double h, HoopSize hoop, double tolerance);

namespace internal {
// The equal-spacing adjustment of the moved box on `axis` and its guides.
struct SpacingSnap {
  double adjust = 0;
  std::vector<GuideLine> guides;
};
std::optional<SpacingSnap> spacingSnap(const Box& moved, Axis axis, const std::vector<SpacingRun>& runs, double tolerance);
}  // namespace internal

}  // namespace tsr::geometry
