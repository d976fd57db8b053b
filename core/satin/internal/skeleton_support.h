// What the skeleton line steps share: directions along a line, cutting a
// line back, the cross width of a stroke measured by rays, and an index of
// line points for nearness questions.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/segment_index.h"
#include "satin/internal/line_walk.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin::internal {

enum class End {
  kStart,
  kEnd,
};

// The outward direction at a line end, over the last reach mm of the line.
geometry::Point endDirection(const SkeletonLine& line, End end, double reach = 1.5);
// The unit direction through point k, from its neighbours.
geometry::Point directionAt(const SkeletonLine& line, std::size_t k);
// The point and width at an arc length along an open line; with the walk
// of its points made once where a caller asks many times.
geometry::Point pointAlong(const SkeletonLine& line, double arc, double* width = nullptr);
geometry::Point pointAlong(const SkeletonLine& line, const LineWalk& walk, double arc, double* width = nullptr);
// The line without its first (or last) amount mm, the new end interpolated.
SkeletonLine cutBack(const SkeletonLine& line, End end, double amount);
// The stretch of points [from, to], as an open line.
SkeletonLine stretch(const SkeletonLine& line, std::size_t from, std::size_t to);
SkeletonLine reversed(SkeletonLine line);
// Per point the arc length from the first point.
std::vector<double> arcLengths(const SkeletonLine& line);

// The distances to the outline from p both ways along ±normal, each within
// reach.
struct CrossRays {
  std::optional<double> plus{};
  std::optional<double> minus{};
};
CrossRays crossRays(const geometry::SegmentIndex& outline, geometry::Point p, geometry::Point normal, double reach);
// How far the rays measuring a stroke of width w reach each way.
double crossReach(double w);
// The stroke's width across p measured by rays of 1.5 w + 0.8 mm each way:
// up to 1.7 w + 0.5 where p sits in its middle, else never above w; w
// itself where a ray finds no outline.
double measuredWidth(const geometry::SegmentIndex& outline, geometry::Point p, geometry::Point direction, double w);
// The free distance ahead of p along a unit direction, up to reach.
double freeRay(const geometry::SegmentIndex& outline, geometry::Point p, geometry::Point direction, double reach);

// The points of a set of lines in cells, for questions of what lies near a
// point.
class LinePoints {
 public:
  LinePoints(const SkeletonLines& lines, double cellMm);
  // Calls visit(line, point) for every point within radius of p.
  void near(geometry::Point p, double radius,
            const std::function<void(std::size_t line, std::size_t point)>& visit) const;

 private:
  struct Entry {
    long long cx, cy;
    std::size_t line, point;
  };
  const SkeletonLines* m_lines;
  double m_cell;
  std::vector<Entry> m_entries;  // sorted by cell
  long long m_minCx = 0, m_maxCx = -1;
};

// Ends closer than this are one point when lines are chained.
inline constexpr double kSameEndMm = 0.05;

// Which line end is linked to which: (line, end) both ways.
using EndLinks = std::map<std::pair<std::size_t, int>, std::pair<std::size_t, int>>;
void linkEnds(EndLinks& links, std::size_t a, End aEnd, std::size_t b, End bEnd);

// Chains linked lines into one, starting from lines with a free end (the
// rest are loops of links and close on themselves). A gap between linked
// ends is bridged by points at most 0.3 mm apart.
SkeletonLines chainLinked(const SkeletonLines& lines, const EndLinks& links);

std::shared_ptr<const geometry::SegmentIndex> outlineIndex(const std::vector<geometry::Polyline>& rings);

}  // namespace tsr::satin::internal
