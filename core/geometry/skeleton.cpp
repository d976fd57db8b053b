/*
 * Turns closed rings into centre-line branches with a width at each point. computeRasterSkeleton
 * runs the steps in a fixed order: rasterizeRings fills a pixel mask, distanceTransform measures
 * it, and only then does thinning reduce the mask to lines, which are traced, pruned, converted to
 * millimetres and lengthened at their free ends. A pixel is passed around as one number, row * w +
 * column, which indexes mask and distance field alike. rasterSkeleton puts two caches in front of
 * this, one by ring list record and one by content, and its callers share the immutable results.
 */
#include "geometry/skeleton.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "common/cache_registry.h"
#include "common/js_number.h"
#include "common/js_round.h"
#include "common/lru_cache.h"
#include "geometry/path_key.h"
#include "geometry/skeleton_trace.h"

namespace tsr::geometry {
namespace {

// Larger than any direct pixel path across a raster of at most 2048 by 2048, so the first real
// distance replaces it.
constexpr double kInsideStart = 1e9;
// Lies between a diagonal step of about 1.41 pixels and 2: ends on touching pixels count as
// meeting, ends two pixels apart do not.
constexpr double kFreeEndPixels = 1.6;
constexpr std::size_t kLruWeightPerPoint = 40;

// Hands out pointers into the caller's list, which must stay unchanged while they are in use.
std::vector<const Polyline*> usableRings(const std::vector<Polyline>& rings) {
  std::vector<const Polyline*> out;
  for (const Polyline& ring : rings) {
    if (ring.size() >= 3) out.push_back(&ring);
  }
  return out;
}

bool isFiniteBox(const Box& box) {
  return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
         std::isfinite(box.maxY);
}

// Even-odd scan conversion: per pixel row the crossings of the row's line
// with the ring edges (half-open, so a vertex on the line counts once),
// filled between pairs.
void scanConvert(const std::vector<const Polyline*>& rings, Raster& raster) {
  const double s = raster.pxPerMm;
  std::vector<std::vector<double>> crossings(raster.h);
  for (const Polyline* ring : rings) {
    const std::size_t n = ring->size();
    for (std::size_t k = 0; k < n; ++k) {
      const Point a = (*ring)[k];
      const Point b = (*ring)[(k + 1) % n];
      if (a.y == b.y) continue;
      const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
      // One spare row at either end keeps rounding from losing a row; the exact test inside the
      // loop throws out the surplus.
      const int j0 = std::max(0, static_cast<int>(std::floor((low - raster.cy0) * s)) - 1);
      const int j1 = std::min(raster.h - 1, static_cast<int>(std::ceil((high - raster.cy0) * s)) + 1);
      for (int j = j0; j <= j1; ++j) {
        const double y = raster.cy0 + j / s;
        // An edge counts only if exactly one of its ends has a y above the row's. For the row y =
        // 1, edges 0 to 1 and 1 to 2 give one crossing together, a peak 0 to 1 to 0 gives none,
        // and a dip 2 to 1 to 2 gives two at the same x, so a closed ring adds an even number.
        if ((a.y <= y) == (b.y <= y)) continue;
        crossings[j].push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
  }
  for (int j = 0; j < raster.h; ++j) {
    std::vector<double>& xs = crossings[j];
    // The rings share one list per row, and sorting it is what makes holes work: an outer ring at
    // 0 and 10 with a hole at 4 and 6 pairs up as 0 to 4 and 6 to 10.
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Both limits round up and the second is exclusive: crossings at pixel 2.3 and 5.0 fill
      // pixels 3 and 4. Spans that touch therefore neither overlap nor leave a gap.
      const int from = std::max(0, static_cast<int>(std::ceil((xs[k] - raster.cx0) * s)));
      const int to = std::min(raster.w, static_cast<int>(std::ceil((xs[k + 1] - raster.cx0) * s)));
      for (int i = from; i < to; ++i) raster.mask[j * raster.w + i] = 1;
    }
  }
}

// Passes over the raster downwards and then upwards, adding 1 for a straight step and the root of
// 2 for a diagonal one. The result is never below the true distance but can exceed it: three
// columns and one row away gives 2 + 1.41 = 3.41 instead of 3.16.
DistanceField distanceTransform(const Raster& raster) {
  const int w = raster.w, h = raster.h;
  DistanceField field{std::vector<double>(raster.mask.size()), w, h, raster.cx0, raster.cy0,
                      raster.pxPerMm};
  std::vector<double>& d = field.dt;
  for (std::size_t p = 0; p < d.size(); ++p) d[p] = raster.mask[p] ? kInsideStart : 0;
  const double diagonal = std::sqrt(2.0);
  // Scan conversion leaves at least two outside pixels round the shape, so
  // the passes can skip the first and last column and need no bounds tests.
  bool borderClear = true;
  for (int j = 0; j < h && borderClear; ++j) {
    borderClear = !raster.mask[j * w] && !raster.mask[j * w + w - 1];
  }
  if (borderClear && w >= 3) {
    // Each row in two sweeps: first the three neighbours in the row done
    // before, which do not depend on each other and so vectorise, then the
    // neighbour along the row. Distances are never negative, so an outside
    // pixel's 0 stays the minimum without a test, and min is exact, so the
    // order of the terms leaves every distance as one sweep gives it.
    for (int j = 1; j < h; ++j) {
      double* row = &d[j * w];
      const double* up = row - w;
      for (int i = 1; i < w - 1; ++i) {
        row[i] = std::min(std::min(row[i], up[i] + 1), std::min(up[i - 1] + diagonal, up[i + 1] + diagonal));
      }
      // Has to run left to right, since row[i - 1] must be final for this pass before row[i] uses
      // it.
      for (int i = 1; i < w - 1; ++i) row[i] = std::min(row[i], row[i - 1] + 1);
    }
    for (int j = h - 2; j >= 0; --j) {
      double* row = &d[j * w];
      const double* down = row + w;
      for (int i = 1; i < w - 1; ++i) {
        row[i] = std::min(std::min(row[i], down[i] + 1), std::min(down[i + 1] + diagonal, down[i - 1] + diagonal));
      }
      for (int i = w - 2; i >= 1; --i) row[i] = std::min(row[i], row[i + 1] + 1);
    }
    return field;
  }
  // Serves masks that touch a side column. Neighbours beyond the raster are ignored, not read as
  // outside pixels.
  auto relax = [&](int p, int i, int j, double step) {
    if (i < 0 || i >= w || j < 0 || j >= h) return;
    d[p] = std::min(d[p], d[j * w + i] + step);
  };
  for (int j = 1; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int p = j * w + i;
      if (d[p] == 0) continue;
      relax(p, i, j - 1, 1);
      relax(p, i - 1, j, 1);
      relax(p, i - 1, j - 1, diagonal);
      relax(p, i + 1, j - 1, diagonal);
    }
  }
  for (int j = h - 2; j >= 0; --j) {
    for (int i = w - 1; i >= 0; --i) {
      const int p = j * w + i;
      if (d[p] == 0) continue;
      relax(p, i, j + 1, 1);
      relax(p, i + 1, j, 1);
      relax(p, i + 1, j + 1, diagonal);
      relax(p, i - 1, j + 1, diagonal);
    }
  }
  return field;
}

}  // namespace

std::optional<Raster> rasterizeRings(const std::vector<Polyline>& rings, double pxPerMm) {
  const std::vector<const Polyline*> usable = usableRings(rings);
  if (usable.empty() || !(pxPerMm > 0)) return std::nullopt;
  Box box;
  for (const Polyline* ring : usable) {
    for (Point p : *ring) extendBox(box, p);
  }
  if (!isFiniteBox(box)) return std::nullopt;
  const double bw = box.maxX - box.minX, bh = box.maxY - box.minY;
  // The cap sets in when the longer side would exceed 2043 pixels: 1000 mm at 4 pixels per mm gets
  // 2.043 instead. The 1e-6 keeps a box without extent from dividing by zero.
  const double s = std::min(pxPerMm, kSkeletonMaxSpan / std::max({bw, bh, 1e-6}));
  if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
  Raster raster;
  raster.pxPerMm = s;
  // The box starts 1.5 pixels in, so pixels 0 and 1 of a row stay outside. A side of 10 mm at 4
  // pixels per mm gives 40 + 5 = 45 pixels, of which only 2 to 41 can be inside.
  raster.cx0 = box.minX - 1.5 / s;
  raster.cy0 = box.minY - 1.5 / s;
  raster.w = static_cast<int>(std::ceil(bw * s)) + 5;
  raster.h = static_cast<int>(std::ceil(bh * s)) + 5;
  raster.mask.assign(static_cast<std::size_t>(raster.w) * raster.h, 0);
  scanConvert(usable, raster);
  return raster;
}

std::optional<DistanceField> ringDistanceField(const std::vector<Polyline>& rings, double pxPerMm) {
  std::optional<Raster> raster = rasterizeRings(rings, pxPerMm);
  if (!raster) return std::nullopt;
  return distanceTransform(*raster);
}

namespace {

double widthAt(const DistanceField& field, int pixel) {
  return std::max(kSkeletonMinWidthMm, 2 * field.dt[pixel] / field.pxPerMm);
}

// Measures to the endless line through a and b, not to the segment between them. When the two
// coincide there is no line, and the distance to that point is used.
double lineDistance(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double len = length(ab);
  if (len == 0) return distance(p, a);
  return std::fabs(cross(ab, subtract(p, a))) / len;
}

// Ramer–Douglas–Peucker over [from, to] of points, marking kept indexes.
void simplifyRange(const Polyline& points, std::size_t from, std::size_t to, double tolerance,
                   std::vector<bool>& keep) {
  std::vector<std::pair<std::size_t, std::size_t>> stack{{from, to}};
  keep[from] = keep[to] = true;
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    double worst = -1;
    std::size_t at = a;
    for (std::size_t k = a + 1; k < b; ++k) {
      const double gap = lineDistance(points[k], points[a], points[b]);
      if (gap > worst) {
        worst = gap;
        at = k;
      }
    }
    if (at == a || !(worst > tolerance)) continue;
    keep[at] = true;
    stack.push_back({a, at});
    stack.push_back({at, b});
  }
}

SkeletonBranch simplified(const SkeletonBranch& branch) {
  const std::size_t n = branch.points.size();
  // The extra slot serves closed branches, where a copy of the first point at index n closes the
  // loop; that copy is not output.
  std::vector<bool> keep(n + 1, false);
  if (branch.closed) {
    // Split at the point farthest from the first, so that neither half
    // starts and ends on the same point.
    std::size_t far = 0;
    for (std::size_t k = 1; k < n; ++k) {
      if (distance(branch.points[k], branch.points[0]) > distance(branch.points[far], branch.points[0])) far = k;
    }
    Polyline loop = branch.points;
    loop.push_back(branch.points.front());
    simplifyRange(loop, 0, far, kSkeletonSimplifyMm, keep);
    simplifyRange(loop, far, n, kSkeletonSimplifyMm, keep);
    keep[n] = false;
  } else {
    simplifyRange(branch.points, 0, n - 1, kSkeletonSimplifyMm, keep);
  }
  SkeletonBranch out{{}, {}, branch.closed};
  for (std::size_t k = 0; k < n; ++k) {
    if (!keep[k]) continue;
    out.points.push_back(branch.points[k]);
    out.widths.push_back(branch.widths[k]);
  }
  return out;
}

std::optional<SkeletonBranch> outputBranch(const internal::PixelBranch& pixels, const DistanceField& field) {
  if (pixels.pixels.size() < (pixels.closed ? 3u : 2u)) return std::nullopt;
  SkeletonBranch branch{{}, {}, pixels.closed};
  for (int p : pixels.pixels) {
    branch.points.push_back({field.cx0 + (p % field.w) / field.pxPerMm,
                             field.cy0 + (p / field.w) / field.pxPerMm});
    branch.widths.push_back(widthAt(field, p));
  }
  SkeletonBranch out = simplified(branch);
  const Closure closure = out.closed ? Closure::kClosed : Closure::kOpen;
  // Simplifying can flatten a small loop to its first and farthest point, which no longer makes a
  // loop.
  if (out.points.size() < (out.closed ? 3u : 2u)) return std::nullopt;
  double len = 0;
  for (std::size_t k = 1; k < out.points.size(); ++k) len += distance(out.points[k - 1], out.points[k]);
  if (closure == Closure::kClosed) len += distance(out.points.back(), out.points.front());
  // Length is judged before extendFreeEnds runs, so growth at the ends cannot save a branch that
  // is too short.
  if (len < kSkeletonMinBranchMm) return std::nullopt;
  return out;
}

// Grows a free end outwards along its last segment, pixel by pixel, while
// the new point stays inside the region: thinning eats about half the width
// back from every end, which the stitches would otherwise leave unsewn.
void extendEnd(SkeletonBranch& branch, bool atStart, const DistanceField& field) {
  const std::size_t n = branch.points.size();
  const Point end = atStart ? branch.points[0] : branch.points[n - 1];
  const Point before = atStart ? branch.points[1] : branch.points[n - 2];
  const Point direction = normalize(subtract(end, before));
  if (direction.x == 0 && direction.y == 0) return;
  const double pixel = 1 / field.pxPerMm;
  const double width = atStart ? branch.widths.front() : branch.widths.back();
  // Limits the growth to half the local width plus 2 mm: a width of 2 mm at 4 pixels per mm allows
  // (1 + 2) / 0.25 = 12 steps.
  const int steps = static_cast<int>(std::ceil((width / 2 + 2) / pixel));
  Polyline added;
  std::vector<double> widths;
  for (int k = 1; k <= steps; ++k) {
    const Point q = add(end, scale(direction, k * pixel));
    const double i = jsRound((q.x - field.cx0) * field.pxPerMm);
    const double j = jsRound((q.y - field.cy0) * field.pxPerMm);
    // The range is tested on the doubles, so that only values that fit are cast to an index; the
    // negated form also stops on NaN.
    if (!(i >= 0 && j >= 0 && i < field.w && j < field.h)) break;
    const int p = static_cast<int>(j) * field.w + static_cast<int>(i);
    if (!(field.dt[p] > 0)) break;
    added.push_back(q);
    widths.push_back(widthAt(field, p));
  }
  if (atStart) {
    branch.points.insert(branch.points.begin(), added.rbegin(), added.rend());
    branch.widths.insert(branch.widths.begin(), widths.rbegin(), widths.rend());
  } else {
    branch.points.insert(branch.points.end(), added.begin(), added.end());
    branch.widths.insert(branch.widths.end(), widths.begin(), widths.end());
  }
}

void extendFreeEnds(std::vector<SkeletonBranch>& branches, const DistanceField& field) {
  const double near = kFreeEndPixels / field.pxPerMm;
  // Ends hashed into cells of the search radius, so that a skeleton of
  // thousands of branches does not compare every end with every other.
  std::unordered_map<long long, std::vector<Point>> cells;
  auto cellOf = [&](double v) { return static_cast<long long>(std::floor(v / near)); };
  auto keyOf = [](long long i, long long j) { return i * 4000000007LL + j; };
  for (const SkeletonBranch& b : branches) {
    if (b.closed) continue;
    for (Point end : {b.points.front(), b.points.back()}) {
      cells[keyOf(cellOf(end.x), cellOf(end.y))].push_back(end);
    }
  }
  auto isFree = [&](Point end) {
    int within = 0;
    const long long ci = cellOf(end.x), cj = cellOf(end.y);
    // A cell is as wide as the search radius, so whatever is within reach lies in the end's own
    // cell or the eight round it.
    for (long long i = ci - 1; i <= ci + 1; ++i) {
      for (long long j = cj - 1; j <= cj + 1; ++j) {
        auto found = cells.find(keyOf(i, j));
        if (found == cells.end()) continue;
        for (Point other : found->second) within += distance(other, end) <= near;
      }
    }
    return within <= 1;  // itself only
  };
  // The verdicts come from the ends as they stood before any growth. If the two ends of one open
  // branch lie within the radius, they count as each other's neighbour and neither is extended.
  std::vector<std::pair<bool, bool>> free;
  for (const SkeletonBranch& b : branches) {
    free.push_back(b.closed ? std::pair{false, false}
                            : std::pair{isFree(b.points.front()), isFree(b.points.back())});
  }
  for (std::size_t k = 0; k < branches.size(); ++k) {
    if (free[k].first) extendEnd(branches[k], true, field);
    if (free[k].second) extendEnd(branches[k], false, field);
  }
}

std::string cacheKeyPrefix(const SkeletonOptions& options) {
  // Both options change the result, so both belong in the key. An option added to SkeletonOptions
  // must be added here too, or the caches would return skeletons made with another setting.
  return formatNumber(options.pxPerMm) + "|" + formatNumber(options.pruneMinMm);
}

std::size_t pointCount(const std::vector<SkeletonBranch>& branches) {
  std::size_t count = 0;
  for (const SkeletonBranch& b : branches) count += b.points.size();
  return count;
}

}  // namespace

std::vector<SkeletonBranch> computeRasterSkeleton(const std::vector<Polyline>& rings,
                                                  const SkeletonOptions& options) {
  std::optional<Raster> raster = rasterizeRings(rings, options.pxPerMm);
  if (!raster) return {};
  if (std::find(raster->mask.begin(), raster->mask.end(), 1) == raster->mask.end()) return {};
  // Must come before thin, which reduces the same mask to lines: widths can only be measured on
  // the full region.
  const DistanceField field = distanceTransform(*raster);
  internal::thin(raster->mask, raster->w, raster->h);
  std::vector<internal::PixelBranch> traced = internal::traceBranches(raster->mask, raster->w, raster->h);
  traced = internal::pruneBranches(std::move(traced), field, options.pruneMinMm);
  std::vector<SkeletonBranch> branches;
  for (const internal::PixelBranch& pixels : traced) {
    if (auto branch = outputBranch(pixels, field)) branches.push_back(std::move(*branch));
  }
  // Waits until the branches are converted, because whether an end is free depends on the ends of
  // the others that were kept.
  extendFreeEnds(branches, field);
  return branches;
}

SkeletonRef rasterSkeleton(const PolylinesRef& rings, const SkeletonOptions& options) {
  static const SkeletonRef kEmpty = std::make_shared<const std::vector<SkeletonBranch>>();
  if (!rings || usableRings(*rings).empty()) return kEmpty;
  using ByPrefix = std::unordered_map<std::string, SkeletonRef>;
  static const NamedIdentityCache<std::vector<Polyline>, ByPrefix> byRecord("geometry.skeleton.record");
  static const NamedLruCache<SkeletonRef> byContent("geometry.skeleton.content", kLruDefaultMaxEntries,
                                                    kLruDefaultMaxWeight);
  const std::string prefix = cacheKeyPrefix(options);
  std::unordered_map<std::string, SkeletonRef>& perRecord = byRecord.emplace(rings);
  if (auto found = perRecord.find(prefix); found != perRecord.end()) return found->second;
  // The content key is built only after the record lookup has missed. A hit is copied into the
  // record's map, so a later call with the same list and options can return from the first lookup.
  const std::string key = prefix + "|" + polylineKey(rings);
  if (std::optional<SkeletonRef> hit = byContent.get(key)) {
    perRecord[prefix] = *hit;
    return *hit;
  }
  SkeletonRef result =
      std::make_shared<const std::vector<SkeletonBranch>>(computeRasterSkeleton(*rings, options));
  byContent.set(key, result, pointCount(*result) * kLruWeightPerPoint);
  byRecord.emplace(rings)[prefix] = result;
  return result;
}

}  // namespace tsr::geometry
