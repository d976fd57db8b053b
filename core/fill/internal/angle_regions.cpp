/*
 * Cuts a rasterised shape along the fill's lines and sorts the remaining areas by the lines that
 * border them. The lines are first erased from a copy of the mask, then a flood fill numbers the
 * connected areas, and short probes sent out from both sides of each line record which areas it
 * touches. Areas with the same set of lines share a group. Labels index groupOf, and its entries
 * index groupLines, so the three belong together.
 */
#include "fill/internal/angle_regions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "geometry/segment_index.h"

namespace tsr::fill::internal {

using geometry::Point;

int AngleRegions::groupAt(Point p) const {
  // Pixel centres sit at cx0 + i / pxPerMm, so rounding finds the nearest one. A point on an
  // erased line or in an ignored region answers −1, like one outside.
  const int i = static_cast<int>(std::lround((p.x - raster.cx0) * raster.pxPerMm));
  const int j = static_cast<int>(std::lround((p.y - raster.cy0) * raster.pxPerMm));
  if (i < 0 || j < 0 || i >= raster.w || j >= raster.h) return -1;
  const int region = label[static_cast<std::size_t>(j) * raster.w + i];
  return region < 0 ? -1 : groupOf[region];
}

// Narrows the range [t0, t1] one side at a time: entering a side raises t0, leaving it lowers t1.
// From (-10, 5) to (10, 5) with a box of 0..5 by 0..10, t0 becomes 10/20 = 0.5 and t1 15/20 =
// 0.75, which gives (0, 5) to (5, 5).
std::optional<std::pair<Point, Point>> clipToBox(Point a, Point b, const geometry::Box& box) {
  double t0 = 0, t1 = 1;
  const Point d = subtract(b, a);
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  if (!(t0 <= t1)) return std::nullopt;
  return std::pair{lerp(a, b, t0), lerp(a, b, t1)};
}

std::optional<AngleRegions> angleRegions(const std::vector<geometry::Polyline>& rings,
                                         const std::vector<AngleLine>& lines) {
  std::optional<geometry::Raster> raster = rasterizeRings(rings, kAngleRasterPxPerMm);
  if (!raster) return std::nullopt;
  AngleRegions out;
  out.raster = std::move(*raster);
  geometry::Raster& r = out.raster;
  const double s = r.pxPerMm;
  const geometry::Box box{r.cx0, r.cy0, r.cx0 + (r.w - 1) / s, r.cy0 + (r.h - 1) / s};
  std::vector<std::uint8_t> open = r.mask;
  auto pixelOf = [&](Point p) {
    return std::pair{static_cast<int>(std::lround((p.x - r.cx0) * s)),
                     static_cast<int>(std::lround((p.y - r.cy0) * s))};
  };
  std::vector<std::optional<std::pair<Point, Point>>> clipped;
  for (const AngleLine& line : lines) {
    clipped.push_back(clipToBox(line.start, line.end, box));
    if (!clipped.back()) continue;
    const auto [a, b] = *clipped.back();
    const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) * s * 2)));
    for (int k = 0; k <= n; ++k) {
      const auto [i, j] = pixelOf(lerp(a, b, static_cast<double>(k) / n));
      // Half-pixel samples with a 3 by 3 brush leave no gap that the four-neighbour fill below
      // could slip through.
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          if (i + di >= 0 && j + dj >= 0 && i + di < r.w && j + dj < r.h) open[(j + dj) * r.w + i + di] = 0;
        }
      }
    }
  }
  out.label.assign(open.size(), -1);
  std::vector<int> sizes;
  std::vector<Point> centroids;
  std::vector<int> stack;
  for (int start = 0; start < r.w * r.h; ++start) {
    if (!open[start] || out.label[start] >= 0) continue;
    const int id = static_cast<int>(sizes.size());
    sizes.push_back(0);
    Point sum{0, 0};
    stack.assign(1, start);
    out.label[start] = id;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      ++sizes[id];
      sum = add(sum, {r.cx0 + (p % r.w) / s, r.cy0 + (p / r.w) / s});
      const int i = p % r.w, j = p / r.w;
      const int next[4] = {i > 0 ? p - 1 : -1, i + 1 < r.w ? p + 1 : -1, j > 0 ? p - r.w : -1,
                           j + 1 < r.h ? p + r.w : -1};
      for (int q : next) {
        if (q < 0 || !open[q] || out.label[q] >= 0) continue;
        // Labelled when pushed, not when popped, so no pixel enters the stack twice.
        out.label[q] = id;
        stack.push_back(q);
      }
    }
    centroids.push_back(scale(sum, 1.0 / sizes[id]));
  }
  std::vector<std::set<int>> bounding(sizes.size());
  const int reach = static_cast<int>(std::floor(kAngleProbeReachMm * s / kAngleProbeStepPx));
  for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
    if (!clipped[l]) continue;
    const auto [a, b] = *clipped[l];
    const Point normal = perpendicular(normalize(subtract(b, a)));
    const int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) * s)));
    for (int k = 0; k <= n; ++k) {
      const Point at = lerp(a, b, static_cast<double>(k) / n);
      for (double side : {-1.0, 1.0}) {
        for (int step = 1; step <= reach; ++step) {
          const auto [i, j] = pixelOf(add(at, scale(normal, side * step * kAngleProbeStepPx / s)));
          // The probe starts inside the raster and runs straight, so once outside it cannot come
          // back.
          if (i < 0 || j < 0 || i >= r.w || j >= r.h) break;
          const int region = out.label[static_cast<std::size_t>(j) * r.w + i];
          if (region >= 0) {
            // The first region met ends the probe; the line does not count as bounding what lies
            // behind it.
            bounding[region].insert(l);
            break;
          }
        }
      }
    }
  }
  std::map<std::vector<int>, int> groups;
  out.groupOf.assign(sizes.size(), -1);
  for (std::size_t region = 0; region < sizes.size(); ++region) {
    if (sizes[region] < kAngleSmallestRegionPx) continue;
    std::vector<int> key(bounding[region].begin(), bounding[region].end());
    // A region that no probe reached takes the line nearest to its centroid, so it still gets a
    // group.
    if (key.empty()) {
      double best = std::numeric_limits<double>::infinity();
      int nearest = 0;
      for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
        const double d = pointSegmentDistance(centroids[region], lines[l].start, lines[l].end);
        if (d < best) best = d, nearest = l;
      }
      key = {nearest};
    }
    auto [it, added] = groups.emplace(key, static_cast<int>(out.groupLines.size()));
    if (added) out.groupLines.push_back(key);
    out.groupOf[region] = it->second;
  }
  return out;
}

}  // namespace tsr::fill::internal
