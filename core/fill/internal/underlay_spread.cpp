#include "fill/internal/underlay_spread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "fill/run_thinning.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/travel_chain.h"

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;
using geometry::SafeTravelRouter;

namespace {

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
  const std::vector<geometry::TangentPoint> tangents = pointTangents(copy, geometry::Closure::kOpen);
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
      stretchBy = 1 / std::max(1 / geometry::kMiterLimit, dot(normal, in));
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
  const Polyline straight = straightenUnderlayRun(moved, router, L);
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

}  // namespace

Polyline straightenUnderlayRun(const Polyline& run, const SafeTravelRouter& router, double L) {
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

}  // namespace tsr::fill::internal
