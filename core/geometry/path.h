// Path: the shape record of the design — subpaths of cubic Bézier anchors
// with absolute handles — and its flattening into polylines.
//
// Records are immutable values shared as PathRef. The overloads taking a
// PathRef memoise their result per record (per thread), so the many
// consumers of one shape flatten it once; those taking a const Path& always
// compute. Both give identical results.
//
//   PathRef path = std::make_shared<const Path>(polylinePath({{0, 0}, {10, 5}}));
//   PolylinesRef lines = pathPolylines(path, 0.1);    // cached, shared
//   std::vector<FlatPolyline> flat = flattenPath(*path, 0.05);
//   Box box = pathBox(path);                          // cached at 0.2, a copy
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/point.h"

namespace tsr::geometry {

inline constexpr double kDefaultFlattenTolerance = 0.1;
inline constexpr double kPathBoxTolerance = 0.2;
// Points closer than this are merged when a path is flattened.
inline constexpr double kDedupeEpsilon = 1e-6;

struct Anchor {
  Point p;
  // Control point of the segment arriving at p; none for a straight end.
  std::optional<Point> hIn{};
  // Control point of the segment leaving p; none for a straight start.
  std::optional<Point> hOut{};
  // Editing hint (the editor keeps the handles collinear); no effect on
  // geometry or keys.
  bool smooth = false;

  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct Subpath {
  // A closed subpath has a further segment from its last anchor to its first.
  bool closed = false;
  std::vector<Anchor> anchors{};

  friend bool operator==(const Subpath&, const Subpath&) = default;
};

struct Path {
  std::vector<Subpath> subpaths{};

  friend bool operator==(const Path&, const Path&) = default;
};

using PathRef = std::shared_ptr<const Path>;
using Polyline = std::vector<Point>;
using PolylinesRef = std::shared_ptr<const std::vector<Polyline>>;

struct FlatPolyline {
  Polyline points{};
  bool closed = false;

  friend bool operator==(const FlatPolyline&, const FlatPolyline&) = default;
};

// Whether a polyline is read as a ring, its last point joining its first.
enum class Closure {
  kOpen,    // the ends stay apart
  kClosed,  // the last point joins the first
};

// The polyline of one subpath: its first anchor, then the flattening of
// every segment. A closed subpath does not repeat its first point.
Polyline subpathPolyline(const Subpath& subpath, double tolerance = kDefaultFlattenTolerance);

// One polyline per subpath with at least two points, so the indexes need
// not match those of the subpaths. A null PathRef reads as an empty path.
std::vector<Polyline> pathPolylines(const Path& path, double tolerance = kDefaultFlattenTolerance);
PolylinesRef pathPolylines(const PathRef& path, double tolerance = kDefaultFlattenTolerance);

// Per subpath its polyline with near-duplicate points merged (see
// dedupePolyline); subpaths left with fewer than two points are skipped.
std::vector<FlatPolyline> flattenPath(const Path& path, double tolerance);

// Drops every point not farther than epsilon from the last kept one and,
// for a ring, a last point that close to the first.
Polyline dedupePolyline(const Polyline& points, Closure closure = Closure::kOpen,
                        double epsilon = kDedupeEpsilon);

// The box of pathPolylines at the tolerance; empty for an empty path.
Box pathBox(const Path& path, double tolerance = kPathBoxTolerance);
// Cached per record at kPathBoxTolerance, computed at any other tolerance;
// a null PathRef gives the empty box.
Box pathBox(const PathRef& path, double tolerance = kPathBoxTolerance);

// The box of every anchor and handle: it holds the curves without
// flattening them.
Box controlPointBox(const Path& path);

// The path with f applied to every anchor point and every present handle.
template <std::invocable<Point> F>
Path mapPath(const Path& path, F&& f) {
  Path mapped;
  mapped.subpaths.reserve(path.subpaths.size());
  for (const Subpath& subpath : path.subpaths) {
    Subpath& out = mapped.subpaths.emplace_back();
    out.closed = subpath.closed;
    out.anchors.reserve(subpath.anchors.size());
    for (const Anchor& anchor : subpath.anchors) {
      Anchor& a = out.anchors.emplace_back();
      a.p = f(anchor.p);
      if (anchor.hIn) a.hIn = f(*anchor.hIn);
      if (anchor.hOut) a.hOut = f(*anchor.hOut);
      a.smooth = anchor.smooth;
    }
  }
  return mapped;
}

Path translatePath(const Path& path, double dx, double dy);

// One open subpath of corner anchors; no subpath for fewer than two points.
Path polylinePath(const Polyline& points);

// One closed subpath of corner anchors per ring of at least three points.
Path ringsPath(const std::vector<Polyline>& rings);

}  // namespace tsr::geometry
