#include "fill/fill_underlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "fill/constructions.h"
#include "fill/internal/inside_join.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/safe_travel.h"
#include "geometry/skeleton.h"
#include "geometry/travel_chain.h"

namespace tsr::fill {
namespace {

constexpr double kSpikeLegMm = 2;
constexpr double kSpikeTurnCos = 0.25;
constexpr double kSpikeSkipMm = 0.6;
constexpr double kStraightenDeviationMm = 0.3;

bool isZigzagKind(FillUnderlay kind) {
  return kind == FillUnderlay::kZigzag || kind == FillUnderlay::kGrid ||
         kind == FillUnderlay::kCenterZigzag;
}

double stitchOf(const FillParams& p) { return std::max(kMinStitchLenMm, p.maxStitchLenMm); }

RingsRef insetRings(const RingsRef& rings, const std::vector<bool>& holes, double d) {
  return std::make_shared<const Rings>(offsetRings(*rings, holes, -d));
}

Result<Runs> underlayRows(const RingsRef& inset, double angle, const FillParams& params) {
  Runs runs = TSR_TRY(rowFill(inset, angle, kUnderlayRowSpacingMm, stitchOf(params)));
  std::erase_if(runs, [](const Polyline& r) { return r.size() < 2; });
  return runs;
}

bool isClosedRun(const Polyline& run) {
  return run.size() > 2 && distance(run.front(), run.back()) <= 1e-6;
}

Runs centerWalkRuns(const RingsRef& rings, const std::vector<bool>& holes, const FillParams& params) {
  Runs out;
  SkeletonRef branches = rasterSkeleton(rings, {.pxPerMm = kCenterWalkPxPerMm});
  for (const SkeletonBranch& b : *branches) {
    Polyline walk = resamplePolyline(b.points, kCenterWalkStepMm,
                                     b.closed ? Closure::kClosed : Closure::kOpen);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  if (!out.empty()) return out;
  const double inset = std::max(2 * std::max(kMinSpacingMm, params.spacingMm), 0.5);
  const RingsRef inner = insetRings(rings, holes, inset);
  for (const Polyline& ring : *inner) {
    Polyline walk = resamplePolyline(ring, kCenterWalkStepMm, Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

Runs edgeRunRuns(const RingsRef& rings, const std::vector<bool>& holes) {
  Runs out;
  const RingsRef inner = insetRings(rings, holes, kUnderlayInsetMm);
  for (const Polyline& ring : *inner) {
    Polyline walk = resamplePolyline(ring, kEdgeRunStepMm, Closure::kClosed);
    if (walk.size() >= 2) out.push_back(std::move(walk));
  }
  return out;
}

// Consecutive underlay runs joined by inside travel, the travel stitched
// at most L apart.
Runs joinInside(const Runs& runs, const Rings& rings, const TravelRouter& router, double L,
                KeepOrder order = KeepOrder::kNo) {
  return connectRunsInside(runs, rings, L, internal::kInsideTravelLimitMm, router, order);
}

// Walks of the lines (ends merged, as few pieces as the lines allow),
// ordered to end at p.
Runs walksToEnd(const Runs& lines, Point p) { return orderToEnd(chainPolylines(lines), p); }

double candidateCost(const Runs& runs, Point target) {
  if (runs.empty()) return std::numeric_limits<double>::infinity();
  return static_cast<double>(runs.size()) * 10000 + distance(runs.back().back(), target);
}

// Whether every point strictly between run[from] and run[to] projects onto
// the chord between them (not beyond its ends) within the deviation.
bool hugsChord(const Polyline& run, std::size_t from, std::size_t to, double deviation) {
  const Point a = run[from], ab = subtract(run[to], a);
  const double len = length(ab);
  if (len < 1e-12) return false;
  const Point u = scale(ab, 1 / len);
  for (std::size_t k = from + 1; k < to; ++k) {
    const Point ak = subtract(run[k], a);
    const double along = dot(ak, u);
    if (along < 0 || along > len || std::abs(cross(u, ak)) > deviation) return false;
  }
  return true;
}

// From each kept point, on to the farthest later point within L whose
// chord is safe and passes within 0.3 mm of every point it skips.
Polyline straighten(const Polyline& run, const SafeTravelRouter& router, double L) {
  if (run.size() < 3) return run;
  Polyline out{run.front()};
  std::size_t at = 0;
  while (at + 1 < run.size()) {
    std::size_t next = at + 1;
    const std::size_t last = std::min(run.size() - 1, at + kMaxThinLookAhead);
    for (std::size_t j = at + 2; j <= last && distance(run[at], run[j]) <= L; ++j) {
      if (hugsChord(run, at, j, kStraightenDeviationMm) && router.safeSegment(run[at], run[j])) next = j;
    }
    out.push_back(run[next]);
    at = next;
  }
  return out;
}

// The spreader: where a stretch of the underlay runs on top of stitches
// already laid (a second pass over a row, travel back along a walk), the
// threads would stack into one thick ridge under the cover. Such a stretch
// is moved sideways a little, fading in and out, when that stays safe.
constexpr double kSpreadCellMm = 4;
constexpr double kSpreadMarginMm = 0.22;
constexpr double kSpreadParallelCos = 0.98;
constexpr double kSpreadTaperMm = 1.5;
constexpr double kSpreadShortestMm = 3;
constexpr double kSpreadCopyStepMm = 1;
constexpr double kSpreadGainMm = 0.5;
constexpr double kSpreadDoneMm = 0.1;
constexpr std::array<double, 4> kSpreadOffsetsMm = {0.55, -0.55, 1.1, -1.1};
// A segment overlaps when this much of it, or this share of its length if
// less, runs on laid stitches.
constexpr double kStackedMm = 0.7;
constexpr double kStackedShare = 0.6;
// Work bounds: stretches offered for spreading per underlay, and laid
// segments looked at per overlap query. A design hits either only when
// thousands of passes lie on one spot; the rest then stays as it is.
constexpr std::size_t kMaxSpreadStretches = 20000;
constexpr std::size_t kMaxOverlapCandidates = 4096;
constexpr long long kMaxSpreadCells = 256;
constexpr int kSpreadRevertRounds = 4;

// The segments laid so far, listed in the 4 mm cells their boxes cover
// (very long ones in a list of their own).
class LaidSegments {
 public:
  void add(Point a, Point b) {
    if (distance(a, b) < 1e-9) return;
    const int id = static_cast<int>(m_segments.size());
    m_segments.push_back({a, b});
    m_seen.push_back(0);
    const CellRange r = cellsOf(a, b, 0);
    if (!r.fits) {
      m_wide.push_back(id);
      return;
    }
    for (long long cx = r.x0; cx <= r.x1; ++cx) {
      for (long long cy = r.y0; cy <= r.y1; ++cy) m_grid[key(cx, cy)].push_back(id);
    }
  }

  // The length of ab that runs within the margin of laid segments parallel
  // to it.
  double overlap(Point a, Point b) const {
    const double len = distance(a, b);
    if (len < 1e-9 || m_segments.empty()) return 0;
    const Point u = scale(subtract(b, a), 1 / len);
    m_intervals.clear();
    ++m_stamp;
    std::size_t looked = 0;
    auto visit = [&](int id) {
      if (m_seen[id] == m_stamp || looked >= kMaxOverlapCandidates) return false;
      m_seen[id] = m_stamp;
      ++looked;
      const auto [lo, hi] = coveredSpan(a, u, len, m_segments[id]);
      if (hi > lo) m_intervals.push_back({lo, hi});
      return lo <= 0 && hi >= len;  // covered end to end: nothing more to learn
    };
    for (int id : m_wide) {
      if (visit(id)) return len;
    }
    const CellRange r = cellsOf(a, b, kSpreadMarginMm);
    if (!r.fits) {
      for (int id = 0; id < static_cast<int>(m_segments.size()); ++id) {
        if (visit(id)) return len;
      }
    } else {
      for (long long cx = r.x0; cx <= r.x1; ++cx) {
        for (long long cy = r.y0; cy <= r.y1; ++cy) {
          auto it = m_grid.find(key(cx, cy));
          if (it == m_grid.end()) continue;
          for (int id : it->second) {
            if (visit(id)) return len;
          }
        }
      }
    }
    return unionLength();
  }

 private:
  struct Segment {
    Point a;
    Point b;
  };
  struct CellRange {
    long long x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    bool fits = false;
  };

  static long long cellOf(double v) { return static_cast<long long>(std::floor(v / kSpreadCellMm)); }
  static long long key(long long cx, long long cy) {
    return static_cast<long long>((static_cast<unsigned long long>(cx) << 32) ^
                                  static_cast<unsigned long long>(cy & 0xffffffffLL));
  }
  static CellRange cellsOf(Point a, Point b, double grow) {
    const double minX = std::min(a.x, b.x) - grow, maxX = std::max(a.x, b.x) + grow;
    const double minY = std::min(a.y, b.y) - grow, maxY = std::max(a.y, b.y) + grow;
    if (!std::isfinite(minX + maxX + minY + maxY)) return {};
    const double cells = (std::floor(maxX / kSpreadCellMm) - std::floor(minX / kSpreadCellMm) + 1) *
                         (std::floor(maxY / kSpreadCellMm) - std::floor(minY / kSpreadCellMm) + 1);
    if (cells > static_cast<double>(kMaxSpreadCells)) return {};
    return {cellOf(minX), cellOf(maxX), cellOf(minY), cellOf(maxY), true};
  }

  // The stretch of ab (as distances from a along u) that lies within the
  // margin of s, when s is parallel to ab; the ends' round caps are left
  // out, they add at most the margin.
  static std::pair<double, double> coveredSpan(Point a, Point u, double len, const Segment& s) {
    const Point ps = subtract(s.a, a), qs = subtract(s.b, a);
    const double up = dot(ps, u), uq = dot(qs, u);
    const double ls = distance(s.a, s.b);
    if (ls < 1e-9 || std::abs(uq - up) < kSpreadParallelCos * ls) return {0, 0};
    const double hp = cross(u, ps), hq = cross(u, qs);
    // The side offset h runs linearly from hp at s.a to hq at s.b; lo and
    // hi bound the part of s (0 at s.a, 1 at s.b) where |h| is within the margin.
    double lo = 0, hi = 1;
    if (std::abs(hq - hp) < 1e-12) {
      if (std::abs(hp) > kSpreadMarginMm) return {0, 0};
    } else {
      lo = (kSpreadMarginMm - hp) / (hq - hp);
      hi = (-kSpreadMarginMm - hp) / (hq - hp);
    }
    if (lo > hi) std::swap(lo, hi);
    lo = std::max(lo, 0.0), hi = std::min(hi, 1.0);
    if (!(hi > lo)) return {0, 0};
    double x0 = up + (uq - up) * lo, x1 = up + (uq - up) * hi;
    if (x0 > x1) std::swap(x0, x1);
    return {std::max(0.0, x0), std::min(len, x1)};
  }

  double unionLength() const {
    std::sort(m_intervals.begin(), m_intervals.end());
    double total = 0, from = 0, to = -1;
    for (const auto& [lo, hi] : m_intervals) {
      if (lo > to) {
        if (to > from) total += to - from;
        from = lo, to = hi;
      } else {
        to = std::max(to, hi);
      }
    }
    if (to > from) total += to - from;
    return total;
  }

  std::vector<Segment> m_segments;
  std::unordered_map<long long, std::vector<int>> m_grid;
  std::vector<int> m_wide;
  mutable std::vector<unsigned> m_seen;
  mutable unsigned m_stamp = 0;
  mutable std::vector<std::pair<double, double>> m_intervals;
};

bool stacked(const LaidSegments& laid, Point a, Point b) {
  return laid.overlap(a, b) >= std::min(kStackedMm, kStackedShare * distance(a, b));
}

double overlapOf(const Polyline& line, const LaidSegments& laid) {
  double total = 0;
  for (std::size_t k = 1; k < line.size(); ++k) total += laid.overlap(line[k - 1], line[k]);
  return total;
}

// The stretch subdivided at 1 mm and moved sideways by d along the mitred
// normals, the shift fading in and out over 1.5 mm at the ends; points whose
// moved place or stitches are not safe stay. None when nothing moves or a
// moved stitch is still not safe.
std::optional<Polyline> offsetStretch(const Polyline& stretch, double d, const SafeTravelRouter& router,
                                      double L) {
  Polyline copy{stretch.front()};
  appendTravel(copy, stretch, kSpreadCopyStepMm);
  const double total = polylineLength(copy);
  const std::vector<TangentPoint> tangents = pointTangents(copy, Closure::kOpen);
  Polyline moved;
  std::vector<bool> shifted;
  double arc = 0;
  for (std::size_t k = 0; k < copy.size(); ++k) {
    if (k > 0) arc += distance(copy[k - 1], copy[k]);
    const double fade = std::min({1.0, arc / kSpreadTaperMm, (total - arc) / kSpreadTaperMm});
    const Point normal = perpendicular(tangents[k].tangent);
    // The mitre: a vertex moves farther where the line turns, so that the
    // segments on both sides keep the distance d.
    double stretchBy = 1;
    if (k > 0) {
      const Point in = normalize(perpendicular(subtract(copy[k], copy[k - 1])));
      stretchBy = 1 / std::max(1 / kMiterLimit, dot(normal, in));
    }
    const Point q = add(copy[k], scale(normal, d * fade * stretchBy));
    const bool move = fade > 1e-9 && router.safePoint(q);
    moved.push_back(move ? q : copy[k]);
    shifted.push_back(move);
  }
  // A moved point whose stitch to a neighbour is not safe goes back; that
  // may make its neighbours' stitches unsafe in turn, so a few rounds.
  auto unsafeStitch = [&](std::size_t k) {
    return (shifted[k - 1] || shifted[k]) && !router.safeSegment(moved[k - 1], moved[k]);
  };
  for (int round = 0; round < kSpreadRevertRounds; ++round) {
    bool reverted = false;
    for (std::size_t k = 1; k < moved.size(); ++k) {
      if (!unsafeStitch(k)) continue;
      for (std::size_t e : {k - 1, k}) {
        if (shifted[e]) moved[e] = copy[e], shifted[e] = false, reverted = true;
      }
    }
    if (!reverted) break;
  }
  for (std::size_t k = 1; k < moved.size(); ++k) {
    if (unsafeStitch(k)) return std::nullopt;
  }
  if (std::find(shifted.begin(), shifted.end(), true) == shifted.end()) return std::nullopt;
  const Polyline straight = straighten(moved, router, L);
  Polyline out{straight.front()};
  appendTravel(out, straight, L);
  return out;
}

// The stretch, or the first of its sideways offsets that lowers its
// overlap with the laid stitches by more than 0.5 mm (and so on from that
// one) until the overlap is below 0.1 mm.
Polyline spreadStretch(const Polyline& stretch, const LaidSegments& laid, const SafeTravelRouter& router,
                       double L) {
  Polyline best = stretch;
  double bestOverlap = overlapOf(stretch, laid);
  for (double d : kSpreadOffsetsMm) {
    if (bestOverlap < kSpreadDoneMm) break;
    std::optional<Polyline> candidate = offsetStretch(stretch, d, router, L);
    if (!candidate) continue;
    const double o = overlapOf(*candidate, laid);
    if (o < bestOverlap - kSpreadGainMm) best = std::move(*candidate), bestOverlap = o;
  }
  return best;
}

struct SpreadRuns {
  Runs runs;
  std::vector<bool> moved;  // per run, whether a stretch of it was spread
};

// Runs laid in order, each stretch of 3 mm or more that runs on stitches
// laid before it spread sideways; every stitched stretch is then laid.
SpreadRuns spreadStacked(const Runs& runs, const SafeTravelRouter& router, double L) {
  LaidSegments laid;
  std::size_t offered = 0;
  SpreadRuns out;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    Polyline result{run.front()};
    bool moved = false;
    std::size_t i = 0;
    while (i + 1 < run.size()) {
      if (!stacked(laid, run[i], run[i + 1])) {
        laid.add(run[i], run[i + 1]);
        result.push_back(run[i + 1]);
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j + 1 < run.size() && stacked(laid, run[j], run[j + 1])) ++j;
      const auto first = run.begin() + static_cast<std::ptrdiff_t>(i);
      Polyline stretch(first, run.begin() + static_cast<std::ptrdiff_t>(j) + 1);
      if (offered < kMaxSpreadStretches && polylineLength(stretch) >= kSpreadShortestMm) {
        ++offered;
        stretch = spreadStretch(stretch, laid, router, L);
        moved = moved || !std::equal(stretch.begin(), stretch.end(), first, first + (j - i + 1));
      }
      for (std::size_t k = 1; k < stretch.size(); ++k) laid.add(stretch[k - 1], stretch[k]);
      result.insert(result.end(), stretch.begin() + 1, stretch.end());
      i = j;
    }
    out.runs.push_back(std::move(result));
    out.moved.push_back(moved);
  }
  return out;
}

}  // namespace

Result<Runs> fillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                          const FillParams& params) {
  const double angle = fillAngle(params);
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return underlayRows(insetRings(rings, holes, kUnderlayInsetMm), angle + 90, params);
    case FillUnderlay::kGrid: {
      RingsRef inset = insetRings(rings, holes, kUnderlayInsetMm);
      Runs runs = TSR_TRY(underlayRows(inset, angle, params));
      Runs across = TSR_TRY(underlayRows(inset, angle + 90, params));
      runs.insert(runs.end(), across.begin(), across.end());
      return runs;
    }
    case FillUnderlay::kCenterWalk:
      return centerWalkRuns(rings, holes, params);
    case FillUnderlay::kEdgeRun:
      return edgeRunRuns(rings, holes);
    case FillUnderlay::kCenterZigzag: {
      Runs runs = centerWalkRuns(rings, holes, params);
      Runs rows = TSR_TRY(underlayRows(insetRings(rings, holes, kUnderlayInsetMm), angle + 90, params));
      runs.insert(runs.end(), rows.begin(), rows.end());
      return runs;
    }
    case FillUnderlay::kNone:
      break;
  }
  return Runs{};
}

Runs orderToEnd(const Runs& runs, Point p) {
  std::vector<bool> used(runs.size(), false);
  Runs reversedOrder;
  Point current = p;
  for (std::size_t step = 0; step < runs.size(); ++step) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t pick = runs.size();
    std::size_t vertex = 0;
    bool flip = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (used[i] || runs[i].empty()) continue;
      const Polyline& run = runs[i];
      if (isClosedRun(run)) {
        for (std::size_t v = 0; v + 1 < run.size(); ++v) {
          const double d = distance(run[v], current);
          if (d < best) best = d, pick = i, vertex = v, flip = false;
        }
      } else {
        // The run ends at the current point: its end is the one that counts,
        // and it is reversed when its start is nearer.
        const double de = distance(run.back(), current);
        if (de < best) best = de, pick = i, flip = false, vertex = 0;
        const double ds = distance(run.front(), current);
        if (ds < best) best = ds, pick = i, flip = true, vertex = 0;
      }
    }
    if (pick == runs.size()) break;
    used[pick] = true;
    Polyline run = runs[pick];
    if (isClosedRun(run)) {
      Polyline rotated(run.begin() + static_cast<std::ptrdiff_t>(vertex), run.end() - 1);
      rotated.insert(rotated.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(vertex));
      rotated.push_back(rotated.front());
      run = std::move(rotated);
    } else if (flip) {
      std::reverse(run.begin(), run.end());
    }
    current = run.front();
    reversedOrder.push_back(std::move(run));
  }
  std::reverse(reversedOrder.begin(), reversedOrder.end());
  return reversedOrder;
}

Polyline removeUnderlaySpikes(const Polyline& input, const SegmentIndex& index, double L) {
  Polyline run = input;
  // After a removal only the point before it has new neighbours, so the
  // scan steps back one point instead of starting over: the same result
  // as repeating whole passes until nothing changes, without the rescans.
  std::size_t l = 1;
  while (run.size() >= 3 && l + 1 < run.size()) {
    const Point a = run[l - 1], p = run[l], f = run[l + 1];
    const double al = distance(a, p), lf = distance(p, f);
    const double af = distance(a, f);
    const bool spike = al < kSpikeLegMm && lf < kSpikeLegMm && al > 1e-6 && lf > 1e-6 &&
                       dot(subtract(p, a), subtract(f, p)) / (al * lf) < kSpikeTurnCos && af <= L &&
                       segmentInside(a, f, index);
    if (!spike) {
      ++l;
      continue;
    }
    const auto at = run.begin() + static_cast<std::ptrdiff_t>(l);
    run.erase(at, at + (af >= kSpikeSkipMm || l + 2 >= run.size() ? 1 : 2));
    l = std::max<std::size_t>(1, l - 1);
  }
  return run;
}

Result<Runs> zigzagUnderlayPlan(const RingsRef& rings, const std::vector<bool>& holes,
                                const FillParams& params, Point target) {
  const double L = stitchOf(params);
  auto index = segmentIndexFor(rings);
  // Several islands: each is planned alone, then all are ordered together.
  std::vector<std::vector<Polyline>> polygons = groupRingsIntoPolygons(*rings, holes);
  if (polygons.size() > 1) {
    Runs all;
    for (const auto& polygon : polygons) {
      auto islandRings = std::make_shared<const Rings>(polygon);
      std::vector<bool> islandHoles(polygon.size(), false);
      for (std::size_t i = 1; i < polygon.size(); ++i) islandHoles[i] = true;
      Runs runs = TSR_TRY(zigzagUnderlayPlan(islandRings, islandHoles, params, target));
      all.insert(all.end(), runs.begin(), runs.end());
    }
    return joinInside(orderToEnd(all, target), *rings, insideRouter(*rings), L);
  }
  // Narrow shape: a walk along the centre line.
  SkeletonRef planning = rasterSkeleton(rings, {.pxPerMm = kPlanningPxPerMm});
  if (!planning->empty() && planning->size() <= 2) {
    bool narrow = true;
    for (const SkeletonBranch& b : *planning) {
      for (double w : b.widths) narrow = narrow && w < kNarrowWidthMm;
    }
    if (narrow) {
      Runs walks;
      for (const SkeletonBranch& b : *planning) {
        Polyline walk = resamplePolyline(b.points, L, b.closed ? Closure::kClosed : Closure::kOpen,
                                         StepRounding::kUp);
        if (walk.size() >= 2) walks.push_back(std::move(walk));
      }
      if (!walks.empty()) return walksToEnd(walks, target);
    }
  }
  RingsRef inset = insetRings(rings, holes, kUnderlayInsetMm);
  auto insetHoles = ringHoleFlags(*inset);
  // One router for every join below: its vertex visibility and skeleton
  // are built once.
  const TravelRouter travel = insideRouter(*rings);
  Runs best;
  double bestCost = std::numeric_limits<double>::infinity();
  auto offer = [&](Runs candidate) {
    const double cost = candidateCost(candidate, target);
    if (cost < bestCost) bestCost = cost, best = std::move(candidate);
  };
  auto goodEnough = [&] {
    return best.size() == 1 && distance(best.back().back(), target) <= kGoodEnoughEndMm;
  };
  // The skeleton zigzag follows shapes of three branches or more and gives
  // nothing for others; asking it anyway would trace the skeleton again.
  const bool branching = planning->size() >= kSkeletonMinBranches;
  const double base = fillAngle(params);
  for (double angle : {base + 90, base + 270}) {
    // The skeleton comes from the outline itself; its rows fill the inset.
    const ConstructionRequest skeleton{.kind = Construction::kSkeletonZigzag, .rings = rings,
                                       .holes = holes, .params = &params, .angleDeg = angle,
                                       .spacingMm = kUnderlayRowSpacingMm, .stitchLenMm = L,
                                       .endNear = target, .insetRings = inset};
    Result<Runs> guided = branching ? runConstruction(skeleton) : Runs{};
    if (!guided.isError() && !guided.value().empty()) {
      // The construction's route already ends near the target: joined in
      // its own order.
      Runs joined = joinInside(guided.value(), *rings, travel, L, KeepOrder::kYes);
      for (Polyline& run : joined) run = removeUnderlaySpikes(run, *index, L);
      offer(std::move(joined));
      if (goodEnough()) break;
      continue;
    }
    Runs rows = TSR_TRY(underlayRows(inset, angle, params));
    offer(joinInside(orderToEnd(rows, target), *rings, travel, L));
    if (best.size() > 2) {
      const ConstructionRequest euler{.kind = Construction::kEulerRowFill, .rings = inset,
                                      .holes = insetHoles, .params = &params, .angleDeg = angle,
                                      .spacingMm = kUnderlayRowSpacingMm, .stitchLenMm = L};
      Result<Runs> walked = runConstruction(euler);
      if (!walked.isError() && !walked.value().empty()) {
        offer(joinInside(orderToEnd(walked.value(), target), *rings, travel, L));
      }
    }
    if (goodEnough()) break;
  }
  return best;
}

Result<Runs> plannedFillUnderlay(const RingsRef& rings, const std::vector<bool>& holes,
                                 const FillParams& params, Point target) {
  switch (params.underlay) {
    case FillUnderlay::kZigzag:
      return zigzagUnderlayPlan(rings, holes, params, target);
    case FillUnderlay::kGrid: {
      Runs zigzag = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, target));
      const Point end = zigzag.empty() ? target : zigzag.front().front();
      Runs rows = TSR_TRY(underlayRows(insetRings(rings, holes, kUnderlayInsetMm), fillAngle(params), params));
      Runs out = joinInside(orderToEnd(rows, end), *rings, insideRouter(*rings), stitchOf(params));
      out.insert(out.end(), zigzag.begin(), zigzag.end());
      return out;
    }
    case FillUnderlay::kCenterZigzag: {
      Runs walk = walksToEnd(centerWalkRuns(rings, holes, params), target);
      const Point end = walk.empty() ? target : walk.front().front();
      Runs out = TSR_TRY(zigzagUnderlayPlan(rings, holes, params, end));
      out.insert(out.end(), walk.begin(), walk.end());
      return out;
    }
    case FillUnderlay::kCenterWalk:
      return walksToEnd(centerWalkRuns(rings, holes, params), target);
    case FillUnderlay::kEdgeRun:
      return walksToEnd(edgeRunRuns(rings, holes), target);
    case FillUnderlay::kNone:
      break;
  }
  return Runs{};
}

Runs underlayLeadIn(Point startNear, Runs runs, const SegmentIndex& index,
                    const internal::WalkRings* walk, double L) {
  if (runs.empty() || runs.front().empty()) return runs;
  const double d = index.distance(startNear);
  if (!(d <= kLeadInSearchMm)) return runs;
  std::optional<Point> start;
  if (index.contains(startNear)) {
    start = startNear;
  } else {
    // The outline point nearest startNear, found by stepping towards the
    // nearest edge point of the index's rings.
    Point nearest = startNear;
    double best = std::numeric_limits<double>::infinity();
    for (const RingEdge& e : index.edges()) {
      const Point ab = subtract(e.b, e.a);
      const double l2 = dot(ab, ab);
      const double t = l2 > 0 ? std::clamp(dot(subtract(startNear, e.a), ab) / l2, 0.0, 1.0) : 0;
      const Point p = lerp(e.a, e.b, t);
      if (distance(p, startNear) < best) best = distance(p, startNear), nearest = p;
    }
    for (double r : {0.3, 0.5, 0.8, 1.2}) {
      double bestD = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 24; ++k) {
        const double a = 2 * std::numbers::pi * k / 24;
        const Point q{nearest.x + r * std::cos(a), nearest.y + r * std::sin(a)};
        if (index.contains(q) && distance(q, startNear) < bestD) bestD = distance(q, startNear), start = q;
      }
      if (start) break;
    }
  }
  if (!start) return runs;
  const Point first = runs.front().front();
  if (distance(*start, startNear) + kLeadInGainMm > distance(first, startNear)) return runs;
  auto travel = internal::insideTravel(*start, first, index, std::max(0.5, L), kInsideToleranceMm, walk);
  if (!travel) return runs;
  Polyline lead{*start};
  lead.insert(lead.end(), travel->begin(), travel->end());
  runs.front().insert(runs.front().begin(), lead.begin(), lead.end());
  return runs;
}

Runs finishUnderlay(const Runs& runs, const RingsRef& rings, const RingsRef& fineRings,
                    const FillParams& params, const std::vector<Rings>& corridors) {
  const RingsRef outline = rings && !rings->empty() ? rings : fineRings;
  if (!outline || outline->empty()) return {};
  const RingsRef fine = fineRings && !fineRings->empty() ? fineRings : outline;
  const double L = stitchOf(params);
  const bool zigzagKind = isZigzagKind(params.underlay);
  auto index = segmentIndexFor(outline);
  const ChordInside inside = [&](Point a, Point b) { return segmentInside(a, b, *index); };
  // Spikes are removed only in branching shapes, where the rows and walks
  // of different branches meet.
  const bool spikes = zigzagKind && !runs.empty() &&
                      rasterSkeleton(outline, {.pxPerMm = kPlanningPxPerMm})->size() >= kSkeletonMinBranches;
  Runs thinned;
  for (const Polyline& run : runs) {
    if (run.size() < 2) continue;
    thinned.push_back(thinUnderlayRun(run, inside, L));
    if (spikes) thinned.back() = removeUnderlaySpikes(thinned.back(), *index, L);
  }
  // Needle points and travel a margin away from the outline the user drew
  // (or the regions travel may use), so no underlay stitch shows at the
  // border or crosses a hole.
  const std::shared_ptr<const SafeTravelRouter> router = safeRouterFor(*fine, corridors);
  Runs kept = router->keep(thinned, L);
  if (zigzagKind) {
    for (Polyline& run : kept) run = straighten(run, *router, L);
  }
  // A run the spreader left alone is kept already (its points safe, its
  // stitches safe and at most L long), so only spread runs are kept again.
  const SpreadRuns spread = spreadStacked(kept, *router, L);
  Runs out;
  for (std::size_t i = 0; i < spread.runs.size(); ++i) {
    if (!spread.moved[i]) {
      out.push_back(spread.runs[i]);
      continue;
    }
    for (Polyline& piece : router->keep({spread.runs[i]}, L)) out.push_back(std::move(piece));
  }
  std::erase_if(out, [](const Polyline& run) { return run.size() < 2; });
  return out;
}

}  // namespace tsr::fill
