/*
 * Lays the straight rows of an angle-line fill, group by group, and trims them against the shape
 * and each other. groupRows drives it: laidRows makes untrimmed rows from a group's bounding lines
 * and sorts them, then each row in turn is clipped to the shape and group, cut back where another
 * system has painted, and painted itself. The order matters, since the first row to paint a pixel
 * keeps it. A row is a point and a direction, with intervals of t in mm along it. The paint map
 * and the point budget carry on from group to group.
 */
#include "fill/internal/angle_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "common/js_math.h"
#include "fill/construction_support.h"
#include "geometry/ring.h"

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// Andrew's monotone chain.
std::vector<Point> convexHull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  // Sorting has put equal points side by side, so unique removes all repeats. With fewer than
  // three left there is no area to wrap, and they are returned as they are.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  std::vector<Point> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(subtract(hull[k - 1], hull[k - 2]), subtract(points[i], hull[k - 2])) <= 0) --k;
    hull[k++] = points[i];
  }
  // The way back builds the other chain. Starting lower at k + 1 keeps it from popping the last
  // point of the first chain, and the <= 0 test drops points that lie on a straight edge.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(subtract(hull[k - 1], hull[k - 2]), subtract(points[i], hull[k - 2])) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second chain ends on the point the first began with, so the repeated last entry is cut
  // off.
  hull.resize(k - 1);
  return hull;
}

// The row with its anchor moved to the projection of the box centre.
AngleRow anchored(AngleRow row, const AngleShape& shape) {
  row.p = add(row.p, scale(row.dir, dot(subtract(shape.centre, row.p), row.dir)));
  return row;
}

// How far the shape reaches to either side of the line through p, negative against the normal.
// Hull points are enough, because the extreme distance from a line always falls on a hull corner.
std::pair<double, double> signedExtent(const AngleShape& shape, Point p, Point normal) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (Point q : shape.points) {
    const double d = dot(subtract(q, p), normal);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return {lo, hi};
}

// The line's own row and its parallels on both sides until the shape is covered.
void lineSystem(const AngleLine& line, int system, int keyBase, const AngleShape& shape,
                double s, std::vector<AngleRow>& rows) {
  const Point dir = lineDir(line);
  const Point normal = perpendicular(dir);
  // The line's own row has procKey 0 and sorts before its parallels. These take keyBase + 2k, with
  // base 10 for the group's first line and 11 for the others, so the lines take turns: 10, 11, 12,
  // 13 and so on, moving outwards.
  rows.push_back(anchored({line.start, dir, 0, 0, system, -1, RowKind::kLine}, shape));
  const auto [lo, hi] = signedExtent(shape, line.start, normal);
  for (double side : {-1.0, 1.0}) {
    const double extent = side > 0 ? hi : -lo;
    // With a spacing of 2 and an extent of 7, rows are laid at 2, 4 and 6. If the line lies wholly
    // beside the shape, the extent on the far side is negative and no rows are laid there.
    for (int k = 0; (k + 1) * s < extent && k < kAngleMaxRowsPerSystem; ++k) {
      const Point p = add(line.start, scale(normal, side * (k + 1) * s));
      rows.push_back(anchored({p, dir, static_cast<int>(side) * (k + 1), keyBase + 2 * k, system, -1,
                               RowKind::kParallel},
                              shape));
    }
  }
}

// Meets the two lines as endless lines, so the point may lie beyond their drawn ends. The limit is
// scaled by both lengths, which makes it a bound on the sine of the angle between them, whatever
// the lines' size.
std::optional<Point> intersection(const AngleLine& a, const AngleLine& b) {
  const Point da = subtract(a.end, a.start), db = subtract(b.end, b.start);
  const double den = cross(da, db);
  if (std::fabs(den) < 1e-12 * length(da) * length(db)) return std::nullopt;
  const double t = cross(subtract(b.start, a.start), db) / den;
  return add(a.start, scale(da, t));
}

// Zero inside the shape, otherwise the distance to the nearest ring edge; the modulo closes each
// ring from its last point to its first.
double nearestShapeDistance(const AngleShape& shape, Point p) {
  if (pointInRings(p, shape.rings)) return 0;
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& ring : shape.rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    }
  }
  return best;
}

// A row has no front or back, so directions are compared modulo π. fmod keeps the sign of its
// input, hence the correction: −0.5 becomes about 2.64.
double wrapPi(double a) {
  a = std::fmod(a, std::numbers::pi);
  return a < 0 ? a + std::numbers::pi : a;
}

// The fan of two lines crossing at pivot: its system and pair index,
// whether the pair is the group's first or last (whose fans reach beyond
// their lines), and how many rows reach the pivot.
struct FanPair {
  const AngleLine& a;
  const AngleLine& b;
  Point pivot;
  int system = 0;
  int pair = 0;
  bool first = false;
  bool last = false;
  FanDensity density = FanDensity::kNormal;
};

// Fan rows about the pivot from direction a0 to a1 (radians, a1 > a0).
void fanSystem(const FanPair& fan, double a0, double a1, double step, const AngleShape& shape, double s,
               std::vector<AngleRow>& rows) {
  const Point pivot = fan.pivot;
  const FanDensity density = fan.density;
  // Rounding up lets the last row reach a1 or pass it by less than a step. The limit is one lower
  // than the row maximum because k = 0 is a row too.
  const int count = std::min(kAngleMaxRowsPerSystem - 1, static_cast<int>(std::ceil((a1 - a0) / step)));
  const std::size_t first = rows.size();
  for (int k = 0; k <= count; ++k) {
    const double a = a0 + k * step;
    AngleRow row{pivot, {jsCos(a), jsSin(a)}, k, 0, fan.system, fan.pair, RowKind::kFan, pivot, 0};
    rows.push_back(anchored(row, shape));
  }
  if (density == FanDensity::kOff) return;
  // At radius r neighbouring rows lie r · step apart, so near the pivot they crowd. Each level
  // ends some of the pairs at a radius and thins the rest further in: for normal density the radii
  // are s / (2 · step), s / (4 · step) and so on. With 17 rows the pair starts are 0, 2 … 14; the
  // first level ends 4, 8 and 12, the second ends 6.
  const int m = density == FanDensity::kNormal ? 2 : 3;
  const double factor = density == FanDensity::kNormal ? 2 : 1.5;
  const double nearest = nearestShapeDistance(shape, pivot);
  std::vector<int> candidates;  // pair starts: even row indexes
  for (int k = 0; k + 1 <= count; k += 2) candidates.push_back(k);
  double kk = 1;
  for (int level = 0; level < kAngleFanMaxLevels; ++level) {
    const double radius = s / (factor * kk * step);
    // Once the radius no longer reaches past the shape's nearest point there is nothing left to
    // thin. The second test stops before too few pairs remain.
    if (radius <= nearest || static_cast<int>(candidates.size()) < 2 * m) break;
    std::vector<int> kept;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      // The outermost pairs are never shortened, so the edges of the fan run on to the pivot.
      const bool inner = c > 0 && c + 1 < candidates.size();
      if (inner && c % m == 0) {
        const int start = candidates[c];
        // Both rows of a pair get the same radius, so their ends stay level, while the hash varies
        // it between pairs so that the ends do not all lie on one circle.
        const double minR = radius + rowHash(start / 2, 7919) * kAngleFanJitterMm;
        for (int r : {start, start + 1}) {
          if (r <= count) rows[first + r].fanMinR = std::max(rows[first + r].fanMinR, minR);
        }
      } else {
        kept.push_back(candidates[c]);
      }
    }
    candidates = std::move(kept);
    kk *= factor;
  }
}

// Interpolated rows strictly between lines A and B, the step adapted so
// that neighbouring rows lie one spacing apart at the shape's extremes.
void interpolatedSystem(const AngleLine& A, const AngleLine& B, int system, int pair,
                        const AngleShape& shape, double s, std::vector<AngleRow>& rows) {
  // w runs from 0 on A to 1 on B, and start is blended with start, end with end. The way the lines
  // are drawn therefore matters: for (0, 0)–(10, 0) and (10, 5)–(0, 5) both ends meet in (5, 2.5)
  // at w = 0.5.
  auto rowAt = [&](double w) {
    const Point a = lerp(A.start, B.start, w), b = lerp(A.end, B.end, w);
    return std::pair{a, normalize(subtract(b, a))};
  };
  // The largest gap between the rows at w and w + dw, measured where the shape's extremes project
  // onto the first row. For rows that turn, the gap differs from end to end, and taking the larger
  // one keeps the wide end from opening beyond the spacing.
  auto offsetTo = [&](double w, double dw) {
    const auto [p, dir] = rowAt(w);
    const auto [q, next] = rowAt(std::min(1.0, w + dw));
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (Point v : shape.points) {
      const double t = dot(subtract(v, p), dir);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    const Point normal = perpendicular(next);
    const double o1 = std::fabs(dot(subtract(add(p, scale(dir, lo)), q), normal));
    const double o2 = std::fabs(dot(subtract(add(p, scale(dir, hi)), q), normal));
    return std::max(o1, o2);
  };
  double w = 0, dw = 0.05;
  for (int index = 1; index < kAngleMaxRowsPerSystem; ++index) {
    for (int round = 0; round < 5; ++round) {
      const double offset = offsetTo(w, dw);
      if (!(offset > 0)) break;
      dw = std::clamp(dw * s / offset, 1e-4, 1.0);
    }
    w += dw;
    // The row at w = 1 is line B itself, which lineSystem already lays. The tolerance catches a
    // sum such as 0.2 five times that rounds to just below 1.
    if (w >= 1 - 1e-9) break;
    const auto [p, dir] = rowAt(w);
    // Ends that blend into one point leave no direction to lay a row along; the index still moves
    // on.
    if (dir.x == 0 && dir.y == 0) continue;
    rows.push_back(anchored({p, dir, index, 0, system, pair, RowKind::kInterpolated}, shape));
  }
}


// The fan of one pair: directions from A's to B's (the way that holds the
// shape), a single pair widened to every direction the shape lies in.
void fanForPair(const FanPair& fan, const AngleShape& shape, double s, std::vector<AngleRow>& rows) {
  const AngleLine& A = fan.a;
  const AngleLine& B = fan.b;
  const Point pivot = fan.pivot;
  const bool first = fan.first, last = fan.last;
  const bool single = first && last;
  double far = 0;
  for (Point q : shape.points) far = std::max(far, distance(q, pivot));
  if (!(far > 0)) return;
  const double phiA = jsAtan2(lineDir(A).y, lineDir(A).x);
  const double d = wrapPi(jsAtan2(lineDir(B).y, lineDir(B).x) - phiA);
  const double cr = wrapPi(jsAtan2(shape.centre.y - pivot.y, shape.centre.x - pivot.x) - phiA);
  // The two lines split the half turn into the sectors 0..d and d..π, measured from A. The one
  // holding the box centre is filled: with B at 60° and the centre at 100°, that is 60° to 180°.
  double lo = 0, hi = d;
  if (cr > d) lo = d, hi = std::numbers::pi;
  double step = s / far;
  // s / far puts rows one spacing apart at the farthest point. Rounding to a whole number of steps
  // makes rows fall on both lines: for s = 2, far = 30 and a sector of 1.047, 15.7 steps become 16
  // and the step 0.0654.
  if (hi - lo > 0) step = (hi - lo) / std::max(1.0, std::round((hi - lo) / step));
  if (single) {
    std::vector<double> rel;
    for (Point q : shape.points) {
      if (distance(q, pivot) > 1e-9) rel.push_back(wrapPi(jsAtan2(q.y - pivot.y, q.x - pivot.x) - phiA));
    }
    std::sort(rel.begin(), rel.end());
    if (!rel.empty()) {
      // Looks for the widest empty gap between the directions of the hull points, including the
      // one across the end of the half turn; the fan covers the rest. Directions of 10°, 20° and
      // 170° have their widest gap from 20° to 170°, so the range is 170° to 200°.
      double gap = rel.front() + std::numbers::pi - rel.back();
      double start = rel.front(), end = rel.back();
      for (std::size_t k = 1; k < rel.size(); ++k) {
        if (rel[k] - rel[k - 1] > gap) gap = rel[k] - rel[k - 1], start = rel[k], end = rel[k - 1] + std::numbers::pi;
      }
      // Both ends move by whole steps from the old lo, so the rows still fall on the two lines,
      // with at least one step to spare at either end.
      const double n0 = std::floor((start - lo) / step) - 1;
      lo = lo + n0 * step;
      hi = lo + (std::ceil((end - lo) / step) + 1) * step;
    }
  }
  if (!single && (first || last)) {
    // The outer pairs reach beyond their lines until every shape point on
    // their side is covered, one step beyond.
    double below = 0, above = 0;
    for (Point q : shape.points) {
      if (distance(q, pivot) <= 1e-9) continue;
      const double rel = wrapPi(jsAtan2(q.y - pivot.y, q.x - pivot.x) - phiA);
      if (rel >= lo && rel <= hi) continue;
      // A direction outside the sector is counted on the nearer side. For a sector of 0° to 60°
      // and a point at 170°, down is 10° and up is 110°, so it widens the lower side.
      const double down = wrapPi(lo - rel), up = wrapPi(rel - hi);
      if (down <= up) below = std::max(below, down);
      else above = std::max(above, up);
    }
    if (first && below > 0) lo -= (std::ceil(below / step) + 1) * step;
    if (last && above > 0) hi += (std::ceil(above / step) + 1) * step;
  }
  if (hi - lo > std::numbers::pi - step / 2) hi = lo + std::numbers::pi - step / 2;
  fanSystem(fan, phiA + lo, phiA + hi, step, shape, s, rows);
}

// The row's inside intervals (parameters along dir), even-odd.
std::vector<std::pair<double, double>> rowIntervals(const AngleRow& row, const AngleShape& shape,
                                                    const geometry::SegmentIndex& index,
                                                    const std::vector<AngleLine>& lines, const AngleRegions& regions,
                                                    int group) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (Point q : shape.points) {
    const double t = dot(subtract(q, row.p), row.dir);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  // One millimetre more at both ends puts a and b outside the shape, so each stretch inside it has
  // a cut at either end.
  lo -= 1;
  hi += 1;
  const Point a = add(row.p, scale(row.dir, lo)), b = add(row.p, scale(row.dir, hi));
  std::vector<double> cuts;
  for (double u : index.segmentCuts(a, b)) cuts.push_back(lo + u * (hi - lo));
  if (row.kind != RowKind::kFan) {
    // A piece is judged by its midpoint alone, so it must not span two regions; cutting where the
    // row crosses a drawn line ensures that. A line parallel to the row has no crossing and is
    // passed over, and u outside 0..1 means the crossing lies beyond the drawn ends.
    for (const AngleLine& line : lines) {
      const Point e = subtract(line.end, line.start);
      const double den = cross(row.dir, e);
      if (std::fabs(den) < 1e-12) continue;
      const Point w = subtract(line.start, row.p);
      const double t = cross(w, e) / den;
      const double u = cross(w, row.dir) / den;
      if (u >= 0 && u <= 1 && t > lo && t < hi) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
  } else {
    // Fan rows pass through the pivot, which lies on the burnt-in lines:
    // each side of it is judged by its own midpoint.
    const double tp = dot(subtract(row.pivot, row.p), row.dir);
    // Only here is the list sorted again, so a fan row whose pivot is out of range relies on
    // segmentCuts answering in ascending order.
    if (tp > lo && tp < hi) {
      cuts.push_back(tp);
      std::sort(cuts.begin(), cuts.end());
    }
  }
  std::vector<std::pair<double, double>> out;
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    const double t0 = cuts[k - 1], t1 = cuts[k];
    // Cuts that coincide, as at a ring corner, would give empty pieces.
    if (t1 - t0 < 1e-9) continue;
    const Point mid = add(row.p, scale(row.dir, (t0 + t1) / 2));
    if (!index.contains(mid) || regions.groupAt(mid) != group) continue;
    out.push_back({t0, t1});
  }
  std::erase_if(out, [](const auto& iv) { return iv.second - iv.first < kAngleShortestIntervalMm; });
  return out;
}

// Stretches of [t0, t1] where keep(t) holds, sampled every `step`.
std::vector<std::pair<double, double>> keptStretches(double t0, double t1, double step,
                                                     const std::function<bool(double)>& keep) {
  std::vector<std::pair<double, double>> out;
  // Both ends are sampled, and the step is shrunk to divide the length evenly. Over [0, 2] with a
  // step of 0.5 and a failure at 1 alone, the answer is [0, 0.5] and [1.5, 2]. A single passing
  // sample can give a stretch of no length, so callers filter by length.
  const int n = std::max(1, static_cast<int>(std::ceil((t1 - t0) / step)));
  bool open = false;
  double from = t0;
  for (int k = 0; k <= n; ++k) {
    const double t = t0 + (t1 - t0) * k / n;
    if (keep(t)) {
      if (!open) from = t, open = true;
    } else if (open) {
      out.push_back({from, t0 + (t1 - t0) * (k - 1) / n});
      open = false;
    }
  }
  if (open) out.push_back({from, t1});
  return out;
}

// Remembers which system of which group first covered each pixel, so that later systems can keep
// off it. owner needs one entry per raster pixel, and the raster is held by reference, so it must
// outlive this object.
struct Ownership {
  const geometry::Raster& raster;
  // Per pixel the painter, 1-based into `painters` (group, system); 0 free.
  std::vector<std::uint32_t> owner;
  int brush = 1;
  std::vector<std::pair<int, int>> painters{};
  std::unordered_map<std::int64_t, std::uint32_t> painterIds{};

  std::size_t pixel(Point p, bool& inside) const {
    const int i = static_cast<int>(std::lround((p.x - raster.cx0) * raster.pxPerMm));
    const int j = static_cast<int>(std::lround((p.y - raster.cy0) * raster.pxPerMm));
    inside = i >= 0 && j >= 0 && i < raster.w && j < raster.h;
    return inside ? static_cast<std::size_t>(j) * raster.w + i : 0;
  }
  bool freeFor(Point p, int group, int system) const {
    bool inside = false;
    const std::size_t at = pixel(p, inside);
    // Beyond the raster nothing is ever painted, so such points count as free. Paint of another
    // group, or of the row's own system, does not block either.
    if (!inside || owner[at] == 0) return true;
    const auto [g, s] = painters[owner[at] - 1];
    return g != group || s == system;
  }
  void paint(Point a, Point b, int group, int system) {
    // Group in the upper 32 bits and system in the lower make a unique key, so a painter that
    // returns gets its earlier number.
    const std::int64_t key = (static_cast<std::int64_t>(group) << 32) | static_cast<std::uint32_t>(system);
    auto [it, added] = painterIds.emplace(key, static_cast<std::uint32_t>(painters.size() + 1));
    if (added) painters.push_back({group, system});
    const std::uint32_t id = it->second;
    const double s = raster.pxPerMm;
    const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) * s)));
    for (int k = 0; k <= n; ++k) {
      const Point p = lerp(a, b, static_cast<double>(k) / n);
      const int ci = static_cast<int>(std::lround((p.x - raster.cx0) * s));
      const int cj = static_cast<int>(std::lround((p.y - raster.cy0) * s));
      for (int dj = -brush; dj <= brush; ++dj) {
        for (int di = -brush; di <= brush; ++di) {
          const int i = ci + di, j = cj + dj;
          if (i < 0 || j < 0 || i >= raster.w || j >= raster.h) continue;
          std::uint32_t& cell = owner[static_cast<std::size_t>(j) * raster.w + i];
          // An owned pixel is never taken over, which gives the earlier row precedence.
          if (cell == 0) cell = id;
        }
      }
    }
  }
};

double distanceToRow(Point q, const AngleRow& row) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [t0, t1] : row.intervals) {
    best = std::min(best, pointSegmentDistance(q, add(row.p, scale(row.dir, t0)), add(row.p, scale(row.dir, t1))));
  }
  return best;
}

std::vector<std::pair<double, double>> clearOfPrevious(const AngleRow& row, const AngleRow* previous,
                                                       double s) {
  // With no intervals in the previous row there is nothing to keep clear of.
  if (!previous || previous->intervals.empty()) return row.intervals;
  std::vector<std::pair<double, double>> stretches;
  for (const auto& [t0, t1] : row.intervals) {
    const std::size_t first = stretches.size();
    for (auto piece : keptStretches(t0, t1, 0.6, [&](double t) {
           return distanceToRow(add(row.p, scale(row.dir, t)), *previous) >= kAngleClearance * s;
         })) {
      // Rejoins stretches split by a short dip below the clearance. The check against first keeps
      // this within one interval, so a real gap in the shape is not bridged.
      if (stretches.size() > first && piece.first - stretches.back().second < 1.2) {
        stretches.back().second = piece.second;
      } else {
        stretches.push_back(piece);
      }
    }
  }
  std::erase_if(stretches, [](const auto& iv) { return iv.second - iv.first < kAngleRowBreakMm; });
  return stretches;
}

// Neighbouring main rows of a system are cut where the other row's
// intervals end well inside them, so serpentine blocks do not bridge gaps.
void cutAtNeighbourEnds(std::vector<AngleRow>& rows) {
  std::unordered_map<int, std::vector<AngleRow*>> bySystem;
  for (AngleRow& row : rows) {
    if (row.procKey == 0 && row.kind != RowKind::kFan) bySystem[row.system].push_back(&row);
  }
  for (auto& [system, list] : bySystem) {
    std::stable_sort(list.begin(), list.end(), [](const AngleRow* a, const AngleRow* b) { return a->index < b->index; });
    std::vector<std::vector<std::pair<double, double>>> original;
    // Cuts are taken from the rows as they were. Reading the lists being changed would pass the
    // new cut of one row on to the next, and so through the whole system.
    for (const AngleRow* row : list) original.push_back(row->intervals);
    for (std::size_t k = 0; k < list.size(); ++k) {
      std::vector<double> cuts;
      for (std::size_t n : {k - 1, k + 1}) {
        if (n >= list.size()) continue;  // k − 1 wraps for k = 0
        for (const auto& [t0, t1] : original[n]) {
          for (double t : {t0, t1}) {
            const Point end = add(list[n]->p, scale(list[n]->dir, t));
            cuts.push_back(dot(subtract(end, list[k]->p), list[k]->dir));
          }
        }
      }
      std::sort(cuts.begin(), cuts.end());
      std::vector<std::pair<double, double>> pieces;
      for (auto [t0, t1] : list[k]->intervals) {
        double from = t0;
        for (double c : cuts) {
          // A cut is made only if both sides stay longer than the limit. Were it 3 mm, cuts at 2,
          // 20 and 49 in an interval of 0 to 50 would leave just the one at 20. The pieces touch,
          // so no length is lost.
          if (c - from > kAngleRowBreakMm && t1 - c > kAngleRowBreakMm) {
            pieces.push_back({from, c});
            from = c;
          }
        }
        pieces.push_back({from, t1});
      }
      list[k]->intervals = std::move(pieces);
    }
  }
}

// The row systems of one group, in processing order: each bounding line
// with its parallels, and between consecutive bounding lines a fan or
// turning rows.
std::vector<AngleRow> laidRows(const std::vector<int>& bounding, const AngleShape& shape,
                               const std::vector<AngleLine>& lines, double s, FanDensity density) {
  std::vector<AngleRow> rows;
  const int lineCount = static_cast<int>(lines.size());
  for (std::size_t k = 0; k < bounding.size(); ++k) {
    lineSystem(lines[bounding[k]], bounding[k], k == 0 ? 10 : 11, shape, s, rows);
  }
  for (std::size_t k = 0; k + 1 < bounding.size(); ++k) {
    const AngleLine& A = lines[bounding[k]];
    const AngleLine& B = lines[bounding[k + 1]];
    // Line systems use the line's own index, so pair systems start after the last line and the two
    // cannot clash.
    const int system = lineCount + static_cast<int>(k);
    const std::optional<Point> pivot = intersection(A, B);
    // Lines that are almost parallel meet far away, where a fan would hardly turn within the
    // shape; beyond the reach, rows blended from one line to the other are laid instead.
    if (pivot && nearestShapeDistance(shape, *pivot) < kAngleFanReach * std::max(1.0, shape.size)) {
      fanForPair({.a = A, .b = B, .pivot = *pivot, .system = system, .pair = static_cast<int>(k), .first = k == 0,
                  .last = k + 2 == bounding.size(), .density = density},
                 shape, s, rows);
    } else {
      interpolatedSystem(A, B, system, static_cast<int>(k), shape, s, rows);
    }
  }
  // Puts the lines' own rows first (key 0, pair −1), then the fans and turning rows pair by pair,
  // then the parallels from near to far. This decides who gets contested ground, and the rising
  // index lets a turning row be compared with the one before it.
  std::stable_sort(rows.begin(), rows.end(), [](const AngleRow& a, const AngleRow& b) {
    if (a.procKey != b.procKey) return a.procKey < b.procKey;
    if (a.pair != b.pair) return a.pair < b.pair;
    return a.index < b.index;
  });
  return rows;
}

// The row's intervals without the part within its fan radius of the pivot.
std::vector<std::pair<double, double>> outsideFanRadius(const AngleRow& row) {
  const double tp = dot(subtract(row.pivot, row.p), row.dir);
  std::vector<std::pair<double, double>> cut;
  for (auto [t0, t1] : row.intervals) {
    // An interval across the pivot yields two parts: with the pivot at 0 and a radius of 5,
    // −20..30 becomes −20..−5 and 5..30. One that lies wholly within the radius yields none.
    if (t0 < tp - row.fanMinR) cut.push_back({t0, std::min(t1, tp - row.fanMinR)});
    if (t1 > tp + row.fanMinR) cut.push_back({std::max(t0, tp + row.fanMinR), t1});
  }
  return cut;
}

// The row's intervals where no other system of the group painted first.
std::vector<std::pair<double, double>> freeOfOthers(const AngleRow& row, const Ownership& ownership, int group) {
  std::vector<std::pair<double, double>> free;
  for (auto [t0, t1] : row.intervals) {
    // Sampling every half pixel keeps a painted pixel from being stepped over along the row.
    for (auto piece : keptStretches(t0, t1, 0.5 / kAngleRasterPxPerMm, [&](double t) {
           return ownership.freeFor(add(row.p, scale(row.dir, t)), group, row.system);
         })) {
      if (piece.second - piece.first >= kAngleShortestIntervalMm) free.push_back(piece);
    }
  }
  return free;
}

}  // namespace

std::optional<AngleShape> angleShape(std::vector<Polyline> rings) {
  AngleShape shape;
  shape.rings = std::move(rings);
  std::vector<Point> all;
  for (const Polyline& ring : shape.rings) {
    for (Point p : ring) {
      extendBox(shape.box, p);
      all.push_back(p);
    }
  }
  shape.points = convexHull(std::move(all));
  // A single infinite or NaN bound makes the sum non-finite, so one test covers all four.
  if (!std::isfinite(shape.box.minX + shape.box.maxX + shape.box.minY + shape.box.maxY)) return std::nullopt;
  shape.centre = {(shape.box.minX + shape.box.maxX) / 2, (shape.box.minY + shape.box.maxY) / 2};
  shape.size = std::max(shape.box.maxX - shape.box.minX, shape.box.maxY - shape.box.minY);
  return shape;
}

Point lineDir(const AngleLine& line) { return normalize(subtract(line.end, line.start)); }

Result<std::vector<std::vector<AngleRow>>> groupRows(const AngleShape& shape, const std::vector<AngleLine>& lines,
                                                     const AngleRegions& regions, const geometry::SegmentIndex& index,
                                                     const AngleRowLayout& layout) {
  const double s = layout.spacing, split = layout.split;
  // The brush reaches about 0.6 of the spacing to each side, so the paint of neighbouring rows
  // overlaps and leaves no free strip between them. At 6 pixels per mm and a spacing of 1 mm, 3.6
  // rounds to 4 pixels.
  Ownership ownership{regions.raster, std::vector<std::uint32_t>(regions.label.size(), 0),
                      std::max(1, static_cast<int>(std::lround(0.6 * s * kAngleRasterPxPerMm)))};
  std::vector<std::vector<AngleRow>> groups;
  std::size_t budget = 0;
  for (int group = 0; group < static_cast<int>(regions.groupLines.size()); ++group) {
    std::vector<AngleRow> rows = laidRows(regions.groupLines[group], shape, lines, s, layout.fanDensity);
    std::unordered_map<int, const AngleRow*> previousMain;
    std::vector<AngleRow> done;
    // previousMain keeps pointers into done, so the vector must not reallocate while the rows are
    // added; at most rows.size() are.
    done.reserve(rows.size());
    for (AngleRow& row : rows) {
      row.intervals = rowIntervals(row, shape, index, lines, regions, group);
      if (row.kind == RowKind::kFan && row.fanMinR > 0) row.intervals = outsideFanRadius(row);
      // Must come before this row paints, and after the clipping above, which replaces the
      // intervals.
      if (row.kind != RowKind::kLine) row.intervals = freeOfOthers(row, ownership, group);
      if (row.kind == RowKind::kInterpolated) {
        const auto found = previousMain.find(row.system);
        row.intervals = clearOfPrevious(row, found == previousMain.end() ? nullptr : found->second, s);
      }
      for (auto [t0, t1] : row.intervals) {
        ownership.paint(add(row.p, scale(row.dir, t0)), add(row.p, scale(row.dir, t1)), group, row.system);
        // Counts two end points and one for each full split length: 10 mm with a split of 3 makes
        // 5. The sum runs over all groups, and passing the limit gives up the whole layout.
        budget += 2 + static_cast<std::size_t>((t1 - t0) / split);
      }
      if (budget > kMaxConstructionPoints) {
        return fillLimitError("angle-line fill needs more needle points than allowed");
      }
      done.push_back(std::move(row));
      // row has been moved from, so done.back() is read instead.
      if (done.back().procKey == 0 && done.back().kind == RowKind::kInterpolated) {
        previousMain[done.back().system] = &done.back();
      }
    }
    // Waits until the group's rows are final, since each row needs the ends of the one after it as
    // well.
    cutAtNeighbourEnds(done);
    groups.push_back(std::move(done));
  }
  return groups;
}

}  // namespace tsr::fill::internal
