/*
 * Traces the lines on which a grid of values equals a level. Each cell compares its corners with
 * the level and yields up to two segments between points interpolated on its edges; segments whose
 * rounded ends agree are then linked into closed or open chains. For many levels, cells can first
 * be sorted into per-level lists, and one list passed per call. Those lists fit only grids of the
 * same width, since a cell is stored as row times width plus column.
 */
#include "fill/internal/marching_squares.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// Takes two corner values with the level already subtracted and returns how far from the first
// corner the line crosses: 3 and -1 give 0.75. cellSegments also calls this for edges that aren't
// crossed; the early return and the clamp keep those results finite and in range.
double crossingAt(double p, double q) {
  if (std::fabs(p - q) <= 1e-12) return 0.5;
  return std::clamp(p / (p - q), 0.0, 1.0);
}

struct Segment {
  Point a;
  Point b;
};

// End points equal after rounding to 1e-5 pixel share a key.
std::int64_t endKey(Point p) {
  const std::int64_t x = static_cast<std::int64_t>(std::llround(p.x * 1e5));
  const std::int64_t y = static_cast<std::int64_t>(std::llround(p.y * 1e5));
  // Two different rounded points get different keys as long as y is from 0 to below 4000000007,
  // some 40000 pixels, and the sum fits 64 bits.
  return x * 4000000007LL + y;
}

void cellSegments(const std::vector<double>& values, int w, int i, int j, double v,
                  std::vector<Segment>& out) {
  const double a = values[static_cast<std::size_t>(j) * w + i] - v;
  const double b = values[static_cast<std::size_t>(j) * w + i + 1] - v;
  const double c = values[static_cast<std::size_t>(j + 1) * w + i + 1] - v;
  const double d = values[static_cast<std::size_t>(j + 1) * w + i] - v;
  // One bit for each corner above the level; a corner exactly at the level counts as below. With
  // no corner or all four above, nothing crosses the cell.
  const int index = (a > 0 ? 8 : 0) | (b > 0 ? 4 : 0) | (c > 0 ? 2 : 0) | (d > 0 ? 1 : 0);
  if (index == 0 || index == 15) return;
  const double x = i, y = j;
  // Both cells on an edge interpolate it in the same direction, left to right or top to bottom, so
  // their points match and linkSegments can join them.
  const Point top{x + crossingAt(a, b), y};
  const Point right{x + 1, y + crossingAt(b, c)};
  const Point bottom{x + crossingAt(d, c), y + 1};
  const Point left{x, y + crossingAt(a, d)};
  // Decides the two cases with opposite corners above. Corners 5, -1, 1, -1 have the mean 1, so a
  // and c count as connected and the segments cut off b and d.
  const bool meanAbove = (a + b + c + d) / 4 > 0;
  switch (index) {
    case 8: case 7: out.push_back({top, left}); break;
    case 4: case 11: out.push_back({top, right}); break;
    case 2: case 13: out.push_back({right, bottom}); break;
    case 1: case 14: out.push_back({bottom, left}); break;
    case 12: case 3: out.push_back({left, right}); break;
    case 6: case 9: out.push_back({top, bottom}); break;
    case 5:
      if (meanAbove) {
        out.push_back({left, top});
        out.push_back({right, bottom});
      } else {
        out.push_back({top, right});
        out.push_back({bottom, left});
      }
      break;
    case 10:
      if (meanAbove) {
        out.push_back({top, right});
        out.push_back({bottom, left});
      } else {
        out.push_back({left, top});
        out.push_back({right, bottom});
      }
      break;
    default: break;
  }
}

std::vector<IsoChain> linkSegments(const std::vector<Segment>& segments) {
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> byEnd;
  byEnd.reserve(segments.size() * 2);
  for (std::uint32_t k = 0; k < segments.size(); ++k) {
    // Segments carry no direction, so each is filed under both its ends.
    byEnd[endKey(segments[k].a)].push_back(k);
    byEnd[endKey(segments[k].b)].push_back(k);
  }
  std::vector<bool> taken(segments.size(), false);
  // From the point with key `current`, the far end of an untaken segment
  // there, or none.
  auto step = [&](std::int64_t current) -> std::optional<Point> {
    for (std::uint32_t next : byEnd[current]) {
      if (taken[next]) continue;
      taken[next] = true;
      const Segment& s = segments[next];
      return endKey(s.a) == current ? s.b : s.a;
    }
    return std::nullopt;
  };
  std::vector<IsoChain> chains;
  for (std::uint32_t start = 0; start < segments.size(); ++start) {
    if (taken[start]) continue;
    taken[start] = true;
    IsoChain chain{{segments[start].a, segments[start].b}, false};
    const std::int64_t startKey = endKey(segments[start].a);
    // Every step takes one segment, so each walk ends after at most all of them.
    for (;;) {
      const std::optional<Point> far = step(endKey(chain.points.back()));
      if (!far) break;
      if (endKey(*far) == startKey) {
        chain.closed = true;
        break;
      }
      chain.points.push_back(*far);
    }
    // The first segment may lie in the middle of an open line: starting from C-D, the walk ahead
    // adds E, and this one finds B, then A, reversed to put A first.
    if (!chain.closed) {
      Polyline before;
      for (Point at = chain.points.front();;) {
        const std::optional<Point> far = step(endKey(at));
        if (!far) break;
        before.push_back(*far);
        at = *far;
      }
      if (!before.empty()) {
        std::reverse(before.begin(), before.end());
        before.insert(before.end(), chain.points.begin(), chain.points.end());
        chain.points = std::move(before);
      }
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

std::vector<Segment> levelSegments(const std::vector<double>& values, int w, int h, double v,
                                   const std::vector<std::uint32_t>* cells) {
  std::vector<Segment> segments;
  if (cells) {
    for (std::uint32_t cell : *cells) {
      cellSegments(values, w, static_cast<int>(cell % w), static_cast<int>(cell / w), v, segments);
    }
  } else {
    for (int j = 0; j + 1 < h; ++j) {
      for (int i = 0; i + 1 < w; ++i) cellSegments(values, w, i, j, v, segments);
    }
  }
  return segments;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> bucketCellsByLevel(const std::vector<double>& values, int w,
                                                           int h, double first, double step,
                                                           int count, CellWindow window) {
  std::vector<std::vector<std::uint32_t>> buckets(static_cast<std::size_t>(std::max(0, count)));
  if (count <= 0 || !(step > 0)) return buckets;
  const int i1 = window.i1 < 0 ? w - 2 : std::min(window.i1, w - 2);
  const int j1 = window.j1 < 0 ? h - 2 : std::min(window.j1, h - 2);
  for (int j = std::max(0, window.j0); j <= j1; ++j) {
    for (int i = std::max(0, window.i0); i <= i1; ++i) {
      const std::size_t p = static_cast<std::size_t>(j) * w + i;
      const double v0 = values[p], v1 = values[p + 1], v2 = values[p + w], v3 = values[p + w + 1];
      const double lo = std::min({v0, v1, v2, v3}), hi = std::max({v0, v1, v2, v3});
      // A flat cell has all corners on the same side of any level and yields no segment.
      if (lo == hi) continue;
      // Corners from 2.2 to 3.4 with first 0 and step 1 give 1 to 5, though only level 3 crosses.
      // The margin covers rounding in the division, and cellSegments drops the extra levels.
      const double kLo = std::floor((lo - first) / step) - 1;
      const double kHi = std::ceil((hi - first) / step) + 1;
      if (kHi < 0 || kLo >= count) continue;
      // Clamped while still a double, so that a level index far out of range is not cast to an int
      // that can't hold it.
      const int from = static_cast<int>(std::max(0.0, kLo));
      const int to = static_cast<int>(std::min<double>(count - 1, kHi));
      for (int k = from; k <= to; ++k) buckets[k].push_back(static_cast<std::uint32_t>(j * w + i));
    }
  }
  return buckets;
}

std::vector<Polyline> isoRings(const std::vector<double>& values, int w, int h, double v,
                               const std::vector<std::uint32_t>* cells) {
  std::vector<Polyline> rings;
  for (IsoChain& chain : linkSegments(levelSegments(values, w, h, v, cells))) {
    // A line that runs off the grid or the listed cells stays open and is dropped here; isoChains
    // returns it.
    if (chain.closed && chain.points.size() >= 3) rings.push_back(std::move(chain.points));
  }
  return rings;
}

std::vector<IsoChain> isoChains(const std::vector<double>& values, int w, int h, double v,
                                const std::vector<std::uint32_t>* cells) {
  std::vector<IsoChain> chains = linkSegments(levelSegments(values, w, h, v, cells));
  std::erase_if(chains, [](const IsoChain& c) { return c.points.size() < 2; });
  return chains;
}

}  // namespace tsr::fill::internal
