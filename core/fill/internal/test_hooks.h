// Simple stand-ins for the row fill core, for the constructions' own tests:
// plain sampling and scanline versions of the hooks, enough to check what
// the constructions do with their answers.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/cache_registry.h"
#include "fill/construction_support.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::fill_testing {

// Distance to the nearest edge from either side, the closing edge included. Points inside get a
// positive value too, so callers test for inside first. Without rings it is infinite.
inline double ringsDistance(Point p, const std::vector<Polyline>& rings) {
  double best = INFINITY;
  for (const Polyline& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    }
  }
  return best;
}

inline bool sampledInside(Point a, Point b, const std::vector<Polyline>& rings, double tol) {
  // Splits ab into parts of at most 0.4 and tests the points between them: a length of 1 gives n =
  // 3 and samples at 1/3 and 2/3. The ends are not tested, so a stitch up to 0.4 long passes.
  const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / 0.4)));
  for (int i = 1; i < n; ++i) {
    const Point p = lerp(a, b, static_cast<double>(i) / n);
    if (!pointInRings(p, rings) && ringsDistance(p, rings) > std::max(tol, 0.05)) return false;
  }
  return true;
}

// The same test over a segment index, rebuilt only when the rings change:
// fast enough for benchmarks.
inline bool indexedInside(Point a, Point b, const std::vector<Polyline>& rings, double tol) {
  // A construction passes the same ring list to every query of one call;
  // a list at the same address with the same first points is taken as it.
  struct Remembered {
    const std::vector<Polyline>* last = nullptr;
    std::vector<Point> signature;
    std::unique_ptr<SegmentIndex> index;
  };
  static const NamedTable<Remembered> remembered("fill.testing.insideIndex");
  auto& [last, signature, index] = remembered.instance();
  std::vector<Point> now;
  for (const Polyline& ring : rings) {
    // The ring's size is stored as a point, followed by its first and last point. Changing only
    // vertices between those two in the same list doesn't rebuild the index.
    now.push_back({static_cast<double>(ring.size()), 0});
    if (!ring.empty()) now.push_back(ring.front()), now.push_back(ring.back());
  }
  if (!index || last != &rings || signature != now) {
    last = &rings;
    signature = now;
    index = std::make_unique<SegmentIndex>(rings);
  }
  const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / 0.4)));
  for (int i = 1; i < n; ++i) {
    const Point p = lerp(a, b, static_cast<double>(i) / n);
    if (!index->contains(p) && index->distance(p) > std::max(tol, 0.05)) return false;
  }
  return true;
}

inline std::vector<double> evenSplit(double x0, double x1, double L, double, int, double) {
  std::vector<double> out{x0};
  // The 1e-9 absorbs rounding: a ratio of 3.0000000001 gives 3 parts, not 4. From 0 to 10 with L =
  // 4 the result is about 0, 3.33, 6.67, 10.
  const int n = std::max(1, static_cast<int>(std::ceil((x1 - x0) / L - 1e-9)));
  for (int i = 1; i < n; ++i) out.push_back(x0 + (x1 - x0) * i / n);
  out.push_back(x1);
  return out;
}

inline std::vector<std::vector<RowSegmentSpan>> scanRows(const std::vector<Polyline>& rings,
                                                         double spacing) {
  double minY = INFINITY, maxY = -INFINITY;
  for (const Polyline& r : rings) {
    for (Point p : r) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  std::vector<std::vector<RowSegmentSpan>> rows;
  int k = 0;
  // Each y is computed from k rather than by adding up, so errors don't grow. With minY 0, maxY 1
  // and spacing 0.4 the rows lie at 0.2 and 0.6. No rings leave minY infinite and give no rows.
  for (double y = minY + spacing / 2; y < maxY - 1e-9 && k < 20000; y = minY + spacing / 2 + (++k) * spacing) {
    std::vector<double> xs;
    for (const Polyline& r : rings) {
      for (std::size_t i = 0; i < r.size(); ++i) {
        const Point a = r[i], b = r[(i + 1) % r.size()];
        // Half-open in y: a vertex exactly on the row counts once where the outline passes through
        // and zero or two times at a tip, so crossings stay paired. Level edges don't match, which
        // keeps the divisor below from being zero.
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
          xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
    }
    std::sort(xs.begin(), xs.end());
    std::vector<RowSegmentSpan> row;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      if (xs[i + 1] - xs[i] >= 0.05) row.push_back({k, y, xs[i], xs[i + 1]});
    }
    // Rows without a span are stored too, so the position in rows equals k, and simpleBlocks ends
    // its open blocks there.
    rows.push_back(std::move(row));
  }
  return rows;
}

inline std::vector<std::vector<RowSegmentSpan>> simpleBlocks(
    const std::vector<std::vector<RowSegmentSpan>>& rows) {
  std::vector<std::vector<RowSegmentSpan>> blocks;
  std::vector<int> open;  // blocks that got a segment in the previous row
  for (const std::vector<RowSegmentSpan>& row : rows) {
    std::vector<int> next;
    for (const RowSegmentSpan& seg : row) {
      int match = -1, count = 0;
      for (int b : open) {
        const RowSegmentSpan& last = blocks[b].back();
        if (seg.x0 < last.x1 && last.x0 < seg.x1) match = b, ++count;
      }
      int others = 0;
      if (count == 1) {
        const RowSegmentSpan& last = blocks[match].back();
        for (const RowSegmentSpan& o : row) others += o.x0 < last.x1 && last.x0 < o.x1;
      }
      // A span continues a block only when each overlaps no other. After a span 0 to 10, spans 0
      // to 4 and 6 to 10 both start new blocks, and so does a span that merges two.
      if (count == 1 && others == 1) {
        blocks[match].push_back(seg);
        next.push_back(match);
      } else {
        blocks.push_back({seg});
        next.push_back(static_cast<int>(blocks.size()) - 1);
      }
    }
    open = next;
  }
  return blocks;
}

inline bool properCross(Point a, Point b, Point c, Point d) {
  const double d1 = cross(subtract(b, a), subtract(c, a)), d2 = cross(subtract(b, a), subtract(d, a));
  const double d3 = cross(subtract(d, c), subtract(a, c)), d4 = cross(subtract(d, c), subtract(b, c));
  // Strict signs: touching at an end or lying along each other isn't a crossing.
  return d1 * d2 < 0 && d3 * d4 < 0;
}

inline bool crossesRun(const Polyline& run, Point a, Point b) {
  // Stops before the run's last segment, which a stitch starting at the run's end touches.
  for (std::size_t k = 1; k + 1 < run.size(); ++k) {
    if (properCross(a, b, run[k - 1], run[k])) return true;
  }
  return false;
}

inline double hash01(int a, int b) {
  // The + 1 keeps the pair 0, 0 from giving h = 0, which the later steps would leave at 0. Equal
  // pairs give equal numbers, from 0 up to but not including 1.
  std::uint32_t h = static_cast<std::uint32_t>(a + 1) * 2654435761u ^ static_cast<std::uint32_t>(b + 1) * 2246822507u;
  h ^= h >> 15;
  h *= 739982445u;
  h ^= h >> 12;
  h *= 695872825u;
  h ^= h >> 15;
  return h / 4294967296.0;
}

inline RowCoreHooks hooks() {
  RowCoreHooks h;
  h.rowBlocks = simpleBlocks;
  h.crossesRun = crossesRun;
  h.rowHash = hash01;
  // indexedInside takes the same arguments and can replace this where speed counts.
  h.segmentInside = sampledInside;
  h.splitRowStitches = evenSplit;
  h.rowSegments = [](const std::vector<Polyline>& rings,
                     double spacing) -> Result<std::vector<std::vector<RowSegmentSpan>>> {
    return scanRows(rings, spacing);
  };
  return h;
}

inline Polyline disc(Point c, double r, int n = 96) {
  Polyline out;
  for (int i = 0; i < n; ++i) {
    // Corners lie on the circle, so edges run slightly inside it: by about 0.005 at r = 10 and n =
    // 96.
    const double a = 2 * M_PI * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

inline Polyline rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The largest distance of a needle point outside the rings.
inline double worstOutside(const std::vector<Polyline>& runs, const std::vector<Polyline>& rings) {
  double worst = 0;
  for (const Polyline& run : runs) {
    for (Point p : run) {
      if (!pointInRings(p, rings)) worst = std::max(worst, ringsDistance(p, rings));
    }
  }
  return worst;
}

}  // namespace tsr::fill_testing
