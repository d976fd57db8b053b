/*
 * Flattens Bézier subpaths into polylines, measures their boxes and builds straight-edged paths
 * from points. The work is done by the functions taking a plain Path. Those taking a PathRef look
 * in a cache first and fall back on the same code, so both give equal results. A box request at
 * the default tolerance goes through two caches, first the box and then the polylines it is made
 * from.
 */
#include "geometry/path.h"

#include <algorithm>
#include <utility>

#include "common/cache_registry.h"
#include "geometry/cubic.h"

namespace tsr::geometry {
namespace {

// The number of tolerances whose polylines are kept per path; more than a
// few at once means a caller sweeps tolerances, which caching would not help.
constexpr std::size_t kTolerancesPerPath = 8;

// Within this distance the last point of a closed subpath is its first
// again (the subpath repeated its first anchor).
constexpr double kClosingEpsilon = 1e-9;

// One cached flattening. A path's slots stay in the order they were added, so the front one is the
// oldest.
struct TolerancePolylines {
  double tolerance;
  PolylinesRef polylines;
};

using PolylinesByTolerance = std::vector<TolerancePolylines>;

IdentityCache<Path, PolylinesByTolerance>& polylinesCache() {
  static const NamedIdentityCache<Path, PolylinesByTolerance> cache(
      "geometry.flatten", [](const PolylinesByTolerance& slots) {
        std::size_t weight = cacheWeight(slots);
        // The slots hold pointers, so the weight of the polylines behind them is added here.
        for (const TolerancePolylines& slot : slots) weight += cacheWeight(slot.polylines);
        return weight;
      });
  return cache.instance();
}

// The tolerance is not part of the key, so only boxes made at kPathBoxTolerance may be stored
// here.
IdentityCache<Path, Box>& boxCache() {
  static const NamedIdentityCache<Path, Box> cache("geometry.pathBox");
  return cache.instance();
}

// Looks at the two handles facing this segment. The anchors' other handles shape the neighbouring
// segments.
bool isStraight(const Anchor& start, const Anchor& end) { return !start.hOut && !end.hIn; }

// Expects the start point to be in out already, put there by the caller or the previous segment.
void appendSegment(const Anchor& start, const Anchor& end, double tolerance, Polyline& out) {
  if (isStraight(start, end)) {
    out.push_back(end.p);
    return;
  }
  // A missing handle coincides with its anchor.
  subdivideCubic(start.p, start.hOut.value_or(start.p), end.hIn.value_or(end.p), end.p, tolerance,
                 out);
}

// Without any points the box stays as constructed, which is the empty box.
Box polylinesBox(const std::vector<Polyline>& polylines) {
  Box box;
  for (const Polyline& polyline : polylines) {
    for (Point p : polyline) extendBox(box, p);
  }
  return box;
}

Subpath cornerSubpath(const Polyline& points, bool closed) {
  Subpath subpath;
  subpath.closed = closed;
  subpath.anchors.reserve(points.size());
  for (Point p : points) subpath.anchors.push_back(Anchor{.p = p});
  return subpath;
}

}  // namespace

Polyline subpathPolyline(const Subpath& subpath, double tolerance) {
  const std::vector<Anchor>& anchors = subpath.anchors;
  Polyline out;
  if (anchors.empty()) return out;
  out.push_back(anchors.front().p);
  const std::size_t n = anchors.size();
  // The early return for no anchors keeps n - 1 from wrapping around. Three anchors give two
  // segments when open and three when closed, the last running from anchor 2 back to anchor 0
  // through the modulo.
  const std::size_t segments = subpath.closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    appendSegment(anchors[i], anchors[(i + 1) % n], tolerance, out);
  }
  // The closing segment ends on the first point and so has just added it again. The size check
  // keeps the sole point of a one-point result.
  if (subpath.closed && out.size() > 1 && distance(out.back(), out.front()) <= kClosingEpsilon) {
    out.pop_back();
  }
  return out;
}

std::vector<Polyline> pathPolylines(const Path& path, double tolerance) {
  std::vector<Polyline> polylines;
  polylines.reserve(path.subpaths.size());
  for (const Subpath& subpath : path.subpaths) {
    Polyline polyline = subpathPolyline(subpath, tolerance);
    if (polyline.size() >= 2) polylines.push_back(std::move(polyline));
  }
  return polylines;
}

PolylinesRef pathPolylines(const PathRef& path, double tolerance) {
  // Callers can dereference the result without a null check, even for a null path.
  if (!path) return std::make_shared<const std::vector<Polyline>>();
  PolylinesByTolerance& slots = polylinesCache().emplace(path);
  for (const TolerancePolylines& slot : slots) {
    // Tolerances must match exactly: a finer flattening is not reused for a coarser request.
    if (slot.tolerance == tolerance) return slot.polylines;
  }
  // Dereferencing picks the overload that computes. It does not touch the cache, so the slots
  // reference stays valid across the call.
  auto polylines = std::make_shared<const std::vector<Polyline>>(pathPolylines(*path, tolerance));
  // Drops the slot added first, even if it was used recently. Callers still holding its polylines
  // keep them alive through the shared pointer.
  if (slots.size() == kTolerancesPerPath) slots.erase(slots.begin());
  slots.push_back({tolerance, polylines});
  return polylines;
}

std::vector<FlatPolyline> flattenPath(const Path& path, double tolerance) {
  std::vector<FlatPolyline> flat;
  flat.reserve(path.subpaths.size());
  for (const Subpath& subpath : path.subpaths) {
    const Closure closure = subpath.closed ? Closure::kClosed : Closure::kOpen;
    Polyline points = dedupePolyline(subpathPolyline(subpath, tolerance), closure);
    if (points.size() >= 2) flat.push_back({std::move(points), subpath.closed});
  }
  return flat;
}

Polyline dedupePolyline(const Polyline& points, Closure closure, double epsilon) {
  Polyline kept;
  kept.reserve(points.size());
  for (Point p : points) {
    // Compares with the last kept point, not the previous input point, so many tiny steps still
    // add up. With epsilon 1 and x = 0, 0.6, 1.2, the point at 0.6 goes and 1.2 stays.
    if (kept.empty() || distance(p, kept.back()) > epsilon) kept.push_back(p);
  }
  if (closure == Closure::kClosed && kept.size() > 1 &&
      distance(kept.back(), kept.front()) <= epsilon) {
    kept.pop_back();
  }
  return kept;
}

Box pathBox(const Path& path, double tolerance) {
  return polylinesBox(pathPolylines(path, tolerance));
}

// A cubic stays within the hull of its control points, so the box can be too large but not too
// small. From (0, 0) to (10, 0) with both handles at y = 4, the box reaches 4 while the curve
// peaks at 3.
Box controlPointBox(const Path& path) {
  Box box;
  for (const Subpath& subpath : path.subpaths) {
    for (const Anchor& anchor : subpath.anchors) {
      extendBox(box, anchor.p);
      if (anchor.hIn) extendBox(box, *anchor.hIn);
      if (anchor.hOut) extendBox(box, *anchor.hOut);
    }
  }
  return box;
}

Box pathBox(const PathRef& path, double tolerance) {
  if (!path) return Box{};
  // Other tolerances skip the box cache but still reuse cached polylines.
  if (tolerance != kPathBoxTolerance) return polylinesBox(*pathPolylines(path, tolerance));
  if (const Box* cached = boxCache().find(path)) return *cached;
  const Box box = polylinesBox(*pathPolylines(path, tolerance));
  boxCache().emplace(path) = box;
  return box;
}

Path translatePath(const Path& path, double dx, double dy) {
  // Handles are absolute points, so they have to move along with their anchors.
  return mapPath(path, [dx, dy](Point p) { return Point{p.x + dx, p.y + dy}; });
}

Path polylinePath(const Polyline& points) {
  Path path;
  if (points.size() >= 2) path.subpaths.push_back(cornerSubpath(points, false));
  return path;
}

Path ringsPath(const std::vector<Polyline>& rings) {
  Path path;
  for (const Polyline& ring : rings) {
    // Skipped rings leave no gap, so subpath indexes can differ from ring indexes.
    if (ring.size() >= 3) path.subpaths.push_back(cornerSubpath(ring, true));
  }
  return path;
}

}  // namespace tsr::geometry
