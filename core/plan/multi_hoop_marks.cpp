/*
 * Finds places for registration marks in the overlaps of hoop cells, and lays out free hoops
 * around the objects of a design. placeRegistrationMarks walks the cells in order and ties each
 * one to the cells before it: sharedPoints counts the marks already usable, candidatesFor samples
 * the overlaps, and bestPair or bestSingle picks from the samples. gridRegistrationPoint instead
 * looks for one free spot beside the design, using the col and row of the cells. autoFreeHoops
 * clusters object boxes and sizes a hoop for each cluster through hoopSizeFor. Cell order matters
 * for the marks, because an earlier choice counts for later cells.
 */
#include "plan/multi_hoop_marks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "geometry/path.h"
#include "model/object_queries.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;

namespace {

constexpr double kBoundsFlattenMm = 0.1;
constexpr double kGridAside = 5;
constexpr double kGridNudge = 10;
constexpr int kGridNudges = 40;
// bestPair compares every pair, so this cap holds its work to at most 240 * 239 / 2 = 28680 pairs
// per pass.
constexpr std::size_t kMaxCandidates = 240;
// Clearance beyond this earns nothing more. The cap also turns the infinite distance found without
// obstacles into a finite score.
constexpr double kObstacleScoreCap = 10;

Box cellBox(const HoopCell& c) { return {c.x, c.y, c.x + c.w, c.y + c.h}; }
bool inBox(const Box& b, Point p) { return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY; }
// Boxes that do not meet give an inverted result, which callers must test with isEmpty before
// using it.
Box intersection(const Box& a, const Box& b) {
  return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY)};
}
// Insetting by more than half the width inverts the box: a strip 4 wide inset by 3 becomes -2 wide
// and counts as empty, so a mark of size 6 is not tried there.
Box inset(const Box& b, double d) { return {b.minX + d, b.minY + d, b.maxX - d, b.maxY - d}; }
bool isEmpty(const Box& b) { return !(b.minX <= b.maxX && b.minY <= b.maxY); }
Box unite(const Box& a, const Box& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// Zero inside the box or on its edge. For a box 0..10 on both axes the point (13, 14) is 3 and 4
// away, which gives 5.
double boxDistance(const Box& b, Point p) {
  const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
  const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
  return std::hypot(dx, dy);
}

double obstacleDistance(const std::vector<Box>& obstacles, Point p) {
  double out = std::numeric_limits<double>::infinity();
  for (const Box& b : obstacles) out = std::min(out, boxDistance(b, p));
  return out;
}

// Per axis round(length / 2) + 1 points from end to end, 2 to 40 of them;
// one in the middle of an axis without length.
std::vector<double> stations(double from, double to) {
  const double length = to - from;
  if (length < 1e-9) return {(from + to) / 2};
  // A length of 10 gives 6 points 2 mm apart, while 100 is held to 40 points with wider gaps. The
  // minimum of 2 keeps the division by n - 1 below from dividing by zero.
  const int n = std::clamp(static_cast<int>(std::lround(length / 2)) + 1, 2, 40);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(from + length * i / (n - 1));
  return out;
}

bool markInside(const Box& cell, Point p, double half) {
  return p.x - half >= cell.minX && p.x + half <= cell.maxX && p.y - half >= cell.minY && p.y + half <= cell.maxY;
}

// A possible mark: `later` counts the following cells that also contain the point, and `clearance`
// is the capped distance to the nearest obstacle.
struct Scored {
  Point point;
  int later = 0;
  double clearance = 0;
};

// Two marks apart: D when every candidate lies within 40 mm, else at least
// 40 mm and 70 % of the widest spread.
double spreadThreshold(double widest) { return widest <= kTightMarksMm ? widest : std::max(kTightMarksMm, 0.7 * widest); }

std::vector<Point> sharedPoints(const std::vector<HoopCell>& cells, std::size_t k, const std::vector<Point>& marks) {
  std::vector<Point> out;
  const Box here = cellBox(cells[k]);
  for (Point p : marks) {
    if (!inBox(here, p)) continue;
    // Looks at earlier cells alone, and the break counts a mark once even if several of them
    // contain it.
    for (std::size_t j = 0; j < k; ++j) {
      if (inBox(cellBox(cells[j]), p)) {
        out.push_back(p);
        break;
      }
    }
  }
  return out;
}

std::vector<Scored> candidatesFor(const std::vector<HoopCell>& cells, std::size_t k, const std::vector<Box>& obstacles, double half) {
  std::vector<Scored> out;
  const Box here = cellBox(cells[k]);
  for (std::size_t j = 0; j < k; ++j) {
    const Box there = cellBox(cells[j]);
    const Box overlap = intersection(here, there);
    if (isEmpty(overlap)) continue;
    const Box grid = inset(overlap, half);
    if (isEmpty(grid)) continue;
    for (double y : stations(grid.minY, grid.maxY)) {
      for (double x : stations(grid.minX, grid.maxX)) {
        const Point p{x, y};
        // The grid is already inset by half a mark, so this drops just those points that rounding
        // has pushed over an edge.
        if (!markInside(here, p, half) || !markInside(there, p, half)) continue;
        const double clearance = obstacleDistance(obstacles, p);
        // An obstacle closer to the centre than half a mark could be hit by one of its arms.
        if (clearance < half) continue;
        int later = 0;
        for (std::size_t m = k + 1; m < cells.size(); ++m) later += inBox(cellBox(cells[m]), p) ? 1 : 0;
        out.push_back({p, later, std::min(clearance, kObstacleScoreCap)});
      }
    }
  }
  if (out.size() > kMaxCandidates) {
    // Rounds the step up so the cap holds: 500 candidates give a step of 3 and leave 167. Taking
    // every third one keeps samples from all the overlaps' range, where cutting off the end would
    // lose the last ones.
    const std::size_t every = (out.size() + kMaxCandidates - 1) / kMaxCandidates;
    std::vector<Scored> thinned;
    for (std::size_t i = 0; i < out.size(); i += every) thinned.push_back(out[i]);
    out = std::move(thinned);
  }
  return out;
}

std::vector<Point> bestPair(const std::vector<Scored>& candidates) {
  double widest = 0;
  for (std::size_t a = 0; a < candidates.size(); ++a)
    for (std::size_t b = a + 1; b < candidates.size(); ++b) widest = std::max(widest, distance(candidates[a].point, candidates[b].point));
  // A widest spread of 30 demands 30, 50 demands 40 and 100 demands 70. The threshold never
  // exceeds the widest spread, so two candidates are enough for some pair to pass.
  const double threshold = spreadThreshold(widest);
  double best = -std::numeric_limits<double>::infinity();
  std::vector<Point> out;
  for (std::size_t a = 0; a < candidates.size(); ++a) {
    for (std::size_t b = a + 1; b < candidates.size(); ++b) {
      const double d = distance(candidates[a].point, candidates[b].point);
      if (d < threshold) continue;
      // The weights rank the goals: one more later cell outweighs any spread below 10000 mm, and
      // spread outweighs clearance, whose sum of at most 20 is worth 0.2 mm. On equal scores the
      // first pair found stays.
      const double score = (candidates[a].later + candidates[b].later) * 1e6 + d * 100 + candidates[a].clearance + candidates[b].clearance;
      if (score > best) best = score, out = {candidates[a].point, candidates[b].point};
    }
  }
  return out;
}

std::vector<Point> bestSingle(const std::vector<Scored>& candidates, const std::vector<Point>& shared) {
  // Distance to the nearest mark already shared, so a new mark is not judged far away while it
  // sits close to one of several.
  const auto apart = [&](Point p) {
    double d = std::numeric_limits<double>::infinity();
    for (Point s : shared) d = std::min(d, distance(p, s));
    return d;
  };
  double widest = 0;
  for (const Scored& c : candidates) widest = std::max(widest, apart(c.point));
  const double threshold = spreadThreshold(widest);
  double best = -std::numeric_limits<double>::infinity();
  std::vector<Point> out;
  for (const Scored& c : candidates) {
    const double d = apart(c.point);
    if (d < threshold) continue;
    const double score = c.later * 1e6 + d * 100 + c.clearance;
    if (score > best) best = score, out = {c.point};
  }
  return out;
}

double widestApart(const std::vector<Point>& points) {
  double out = 0;
  for (std::size_t a = 0; a < points.size(); ++a)
    for (std::size_t b = a + 1; b < points.size(); ++b) out = std::max(out, distance(points[a], points[b]));
  return out;
}

// A spot for a grid mark, the move to try next if it is taken, and the overlap strip that the
// mark's centre must stay in.
struct GridCandidate {
  Point point;
  Point step;
  Box strip;
};

// The box must not be inverted, since std::clamp needs ordered bounds. The callers skip empty
// strips first.
Point clampInto(const Box& b, Point p) { return {std::clamp(p.x, b.minX, b.maxX), std::clamp(p.y, b.minY, b.maxY)}; }

bool isFree(Point p, const std::vector<Point>& existing, double half) {
  return std::none_of(existing.begin(), existing.end(), [&](Point e) { return distance(p, e) <= half; });
}

bool isCounted(const Json& o) {
  return model::objectVisible(o) && model::objectMode(o) != "none" && !model::objectFlag(o, "registration");
}

}  // namespace

MarkPlacement placeRegistrationMarks(const std::vector<HoopCell>& cells, const std::vector<Box>& obstacles,
                                     const std::vector<Point>& existing, double size, int perSeam) {
  MarkPlacement out;
  const double half = size / 2;
  // Marks placed for one cell join this list, so they can already serve the cells after it and
  // fewer new ones are needed.
  std::vector<Point> marks = existing;
  // Starts at 1 because the first cell has no earlier hoop to line up with.
  for (std::size_t k = 1; k < cells.size(); ++k) {
    const std::vector<Point> shared = sharedPoints(cells, k, marks);
    // The cast comes before the subtraction, so more shared marks than asked for give a negative
    // number and not an unsigned wrap.
    const int needed = perSeam - static_cast<int>(shared.size());
    if (needed > 0) {
      const std::vector<Scored> candidates = candidatesFor(cells, k, obstacles, half);
      // One pass adds at most two marks. A pair is placed as a whole or not at all, so a single
      // candidate does not help when two are needed.
      const std::vector<Point> chosen = needed >= 2 ? bestPair(candidates) : bestSingle(candidates, shared);
      for (Point p : chosen) {
        marks.push_back(p);
        out.points.push_back(p);
      }
    }
    // Counted again with the new marks, since both reports describe the final state. Cells are
    // reported from 1, so index 1 appears as 2, and one cell can be in both lists.
    const std::vector<Point> now = sharedPoints(cells, k, marks);
    const int number = static_cast<int>(k) + 1;
    if (static_cast<int>(now.size()) < perSeam) out.unresolved.push_back(number);
    if (now.size() >= 2 && widestApart(now) < kTightMarksMm) out.tight.push_back(number);
  }
  return out;
}

std::optional<Point> gridRegistrationPoint(const std::vector<HoopCell>& cells, const std::vector<Point>& existing,
                                           const Box& designBounds, double /*hoopOverlapMm*/, double size) {
  const double half = size / 2;
  std::vector<GridCandidate> candidates;
  const auto neighbour = [&](const HoopCell& c, int dCol, int dRow) -> const HoopCell* {
    for (const HoopCell& o : cells)
      if (o.col == c.col + dCol && o.row == c.row + dRow) return &o;
    return nullptr;
  };
  // The order of the candidates is the order of preference: seams between columns come before
  // seams between rows, and the side past the design's maximum before the one past its minimum.
  for (const HoopCell& cell : cells) {
    if (const HoopCell* right = neighbour(cell, 1, 0)) {
      const Box strip = inset(intersection(cellBox(cell), cellBox(*right)), half);
      if (isEmpty(strip)) continue;
      const double x = (strip.minX + strip.maxX) / 2;
      // Aims 5 beyond the design but stays in the strip, so the point moves back towards the
      // design when the hoops end sooner. The step leads the other way, across the design.
      candidates.push_back({clampInto(strip, {x, designBounds.maxY + kGridAside}), {0, -kGridNudge}, strip});
      candidates.push_back({clampInto(strip, {x, designBounds.minY - kGridAside}), {0, kGridNudge}, strip});
    }
  }
  for (const HoopCell& cell : cells) {
    if (const HoopCell* below = neighbour(cell, 0, 1)) {
      const Box strip = inset(intersection(cellBox(cell), cellBox(*below)), half);
      if (isEmpty(strip)) continue;
      const double y = (strip.minY + strip.maxY) / 2;
      candidates.push_back({clampInto(strip, {designBounds.maxX + kGridAside, y}), {-kGridNudge, 0}, strip});
      candidates.push_back({clampInto(strip, {designBounds.minX - kGridAside, y}), {kGridNudge, 0}, strip});
    }
  }
  if (candidates.empty()) return std::nullopt;
  for (const GridCandidate& c : candidates)
    if (isFree(c.point, existing, half)) return c.point;
  // When all starting spots are taken, just the first candidate is moved, by 10 at a time. Once it
  // is clamped at the end of its strip it stops moving, and the search ends without a point.
  GridCandidate first = candidates.front();
  for (int i = 0; i < kGridNudges; ++i) {
    first.point = clampInto(first.strip, {first.point.x + first.step.x, first.point.y + first.step.y});
    if (isFree(first.point, existing, half)) return first.point;
  }
  return std::nullopt;
}

HoopSize hoopSizeFor(const Box& bounds, const std::vector<HoopSize>& hoops, double margin) {
  const double w = bounds.maxX - bounds.minX + 2 * margin;
  const double h = bounds.maxY - bounds.minY + 2 * margin;
  const HoopSize* best = nullptr;
  const HoopSize* largest = nullptr;
  for (const HoopSize& hoop : hoops) {
    // Picks the smallest area that holds the box with its margins, comparing width with width and
    // height with height, so a hoop is not tried turned. On equal areas the first in the list
    // wins.
    if (hoop.w >= w && hoop.h >= h && (!best || hoop.w * hoop.h < best->w * best->h)) best = &hoop;
    if (!largest || hoop.w * hoop.h > largest->w * largest->h) largest = &hoop;
  }
  if (best) return *best;
  // No hoop is large enough, so the result can be smaller than the box and callers cannot rely on
  // a fit.
  if (largest) return *largest;
  // Without any hoops the size follows the box: 100 by 80 with margin 5 gives 110 by 90, and at
  // least 1 each way.
  return {std::max(1.0, w), std::max(1.0, h)};
}

std::vector<HoopCell> autoFreeHoops(const Json& objects, const std::vector<HoopSize>& hoops, double margin) {
  std::vector<Box> clusters;
  std::map<std::string, std::size_t> groupCluster;
  if (objects.is_array()) {
    for (const Json& o : objects) {
      if (!isCounted(o)) continue;
      const Box b = geometry::pathBox(model::objectPath(o), kBoundsFlattenMm);
      if (isEmpty(b)) continue;
      const Json* group = o.is_object() && o.contains("groupId") && o["groupId"].is_string() ? &o["groupId"] : nullptr;
      // Members of a group grow one shared cluster even when they lie far apart. The stored
      // indices hold because clusters are just appended in this loop; the merging below erases
      // entries, so groupCluster must not be used after it.
      if (group && groupCluster.contains(group->get<std::string>())) {
        Box& known = clusters[groupCluster[group->get<std::string>()]];
        known = unite(known, b);
        continue;
      }
      if (group) groupCluster[group->get<std::string>()] = clusters.size();
      clusters.push_back(b);
    }
  }
  double maxW = 0, maxH = 0;
  for (const HoopSize& hoop : hoops) maxW = std::max(maxW, hoop.w), maxH = std::max(maxH, hoop.h);
  // Each merge restarts the scan, because the larger box may now overlap clusters that were passed
  // over before. Every merge removes one cluster, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t a = 0; a < clusters.size() && !merged; ++a) {
      for (std::size_t b = a + 1; b < clusters.size() && !merged; ++b) {
        if (isEmpty(intersection(clusters[a], clusters[b]))) continue;
        const Box both = unite(clusters[a], clusters[b]);
        if (both.maxX - both.minX > maxW || both.maxY - both.minY > maxH) continue;
        clusters[a] = both;
        // b is above a, so erasing it leaves the merged box at index a in place.
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(b));
        merged = true;
      }
    }
  }
  std::vector<HoopCell> out;
  for (const Box& cluster : clusters) {
    const HoopSize size = hoopSizeFor(cluster, hoops, margin);
    const double cx = (cluster.minX + cluster.maxX) / 2, cy = (cluster.minY + cluster.maxY) / 2;
    // Centres the hoop on the cluster. The running number as col gives each cell its own col and
    // row pair, as manualHoopCells does.
    out.push_back(HoopCell{.x = cx - size.w / 2, .y = cy - size.h / 2, .w = size.w, .h = size.h,
                           .col = static_cast<int>(out.size()), .row = 0, .rot = std::nullopt});
  }
  return out;
}

}  // namespace tsr::plan
