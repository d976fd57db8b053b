#include "geometry/region_stroke.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/cubic.h"
#include "geometry/curve_fit.h"
#include "geometry/joined_symmetry.h"

namespace tsr::geometry {
namespace {

// Points closer than this are one point, as the registry takes them.
constexpr double kSamePoint = 1e-7;
// Two boundary segments are one straight run while they turn by less than
// this, relative to their lengths.
constexpr double kCollinear = 1e-7;

Result<void> checkRegion(const SymmetryAxis& axis, int k) {
  TSR_TRY(checkSymmetryAxis(axis));
  if (k < 0 || k >= 2 * static_cast<int>(axis.count)) {
    return Error{.message = "symmetry.joined.invalidRegion", .stage = "symmetry"};
  }
  return {};
}

void keepPoint(Polyline& out, Point p) {
  if (out.empty() || distance(out.back(), p) >= kSamePoint) out.push_back(p);
}

// Where the segment a→b crosses the sector's boundary lines inside the sector, in stroke order.
std::vector<Point> boundaryCrossings(const SymmetryAxis& axis, int k, Point a, Point b) {
  const std::vector<double> sa = sectorSides(axis, k, a), sb = sectorSides(axis, k, b);
  std::vector<std::pair<double, Point>> found;
  for (std::size_t s = 0; s < sa.size(); ++s) {
    if ((sa[s] < 0) == (sb[s] < 0) || sa[s] == sb[s]) continue;
    const double t = sa[s] / (sa[s] - sb[s]);
    const Point crossing = lerp(a, b, t);
    if (inSector(axis, k, crossing)) found.push_back({t, crossing});
  }
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Point> out;
  for (const auto& [t, p] : found) out.push_back(p);
  return out;
}

bool onBoundary(const SymmetryAxis& axis, int k, const Anchor& from, const Anchor& to) {
  if (!onSameBoundary(axis, k, from.p, to.p)) return false;
  const Point c1 = from.hOut.value_or(from.p), c2 = to.hIn.value_or(to.p);
  return onSameBoundary(axis, k, from.p, c1) && onSameBoundary(axis, k, to.p, c2) &&
         onSameBoundary(axis, k, c1, c2);
}

Anchor corner(Point p) { return Anchor{.p = p}; }

// The same direction as the run so far: no reversal, collinear within kCollinear.
bool continuesRun(Point runFrom, Point runTo, Point next) {
  const Point d = subtract(runTo, runFrom), e = subtract(next, runTo);
  return dot(d, e) > 0 && std::abs(cross(d, e)) <= kCollinear * length(d) * length(e);
}

struct Run {
  std::size_t first;  // index of the run's first point
  std::size_t last;   // index of its last point (may wrap past the end on a closed stroke)
  bool boundary;
};

// Segment i runs from point i to point i + 1 (wrapping on a closed stroke).
std::vector<Run> cutIntoRuns(const Polyline& pts, bool closed, const SymmetryAxis& axis, int k) {
  const std::size_t n = pts.size();
  const std::size_t segments = closed ? n : n - 1;
  auto at = [&](std::size_t i) { return pts[i % n]; };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < segments; ++i) {
    const bool boundary = onSameBoundary(axis, k, at(i), at(i + 1));
    if (!runs.empty() && runs.back().boundary == boundary &&
        (!boundary || continuesRun(at(runs.back().first), at(runs.back().last), at(i + 1)))) {
      runs.back().last = i + 1;
      continue;
    }
    runs.push_back({i, i + 1, boundary});
  }
  return runs;
}

std::vector<Anchor> runAnchors(const Polyline& pts, const Run& run, const FreehandFit& fit) {
  const std::size_t n = pts.size();
  Polyline points;
  for (std::size_t i = run.first; i <= run.last; ++i) points.push_back(pts[i % n]);
  if (run.boundary) return {corner(points.front()), corner(points.back())};
  Subpath fitted = fitSmoothPath(points, Closure::kOpen, fit.tolerance, fit.cornerDeg);
  if (fitted.anchors.size() < 2) {
    std::vector<Anchor> straight;
    for (Point p : points) straight.push_back(corner(p));
    return straight;
  }
  // The runs meet exactly where the stroke's points are.
  fitted.anchors.front().p = points.front();
  fitted.anchors.back().p = points.back();
  return std::move(fitted.anchors);
}

// The runs one after the other, each joined to the one before at a corner.
Subpath joinRuns(const Polyline& pts, bool closed, const std::vector<Run>& runs, const FreehandFit& fit) {
  Subpath out{.closed = closed};
  for (const Run& run : runs) {
    std::vector<Anchor> anchors = runAnchors(pts, run, fit);
    if (out.anchors.empty()) {
      out.anchors = std::move(anchors);
      continue;
    }
    Anchor& shared = out.anchors.back();
    shared.hOut = anchors.front().hOut;
    shared.smooth = false;
    out.anchors.insert(out.anchors.end(), anchors.begin() + 1, anchors.end());
  }
  if (closed && out.anchors.size() > 1) {
    out.anchors.front().hIn = out.anchors.back().hIn;
    out.anchors.front().smooth = false;
    out.anchors.pop_back();
  }
  return out;
}

// A closed stroke starts at its first segment along the boundary; false when it has none.
bool startOnBoundary(Polyline& pts, const SymmetryAxis& axis, int k) {
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!onSameBoundary(axis, k, pts[i], pts[(i + 1) % n])) continue;
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(i), pts.end());
    return true;
  }
  return false;
}

std::optional<Path> clipped(const Path& path, const SymmetryAxis& axis, int k) {
  Result<Path> clip = clipToSector(path, axis, k);
  if (clip.isError() || clip.value().subpaths.empty()) return std::nullopt;
  return std::move(clip.value());
}

// A two-anchor shape gets a third anchor in the middle of its curve (the
// segment with handles; on a closed shape the closing one when only it has).
void splitCurveAtMiddle(Subpath& s) {
  std::vector<Anchor>& a = s.anchors;
  const bool closing = s.closed && !a[0].hOut && !a[1].hIn && (a[1].hOut || a[0].hIn);
  Anchor& from = closing ? a[1] : a[0];
  Anchor& to = closing ? a[0] : a[1];
  const auto halves = splitCubic(from.p, from.hOut.value_or(from.p), to.hIn.value_or(to.p), to.p, 0.5);
  const Anchor middle{.p = halves[0][3], .hIn = halves[0][2], .hOut = halves[1][1], .smooth = true};
  from.hOut = halves[0][1];
  to.hIn = halves[1][2];
  a.insert(closing ? a.end() : a.begin() + 1, middle);
}

// An open line whose ends were outside: the stretches it was folded onto the
// boundary with at both ends go, and the line is closed along the boundary,
// through the centre when its ends lie on different rays.
std::optional<Path> closeThroughRegion(Subpath line, const SymmetryAxis& axis, int k) {
  std::vector<Anchor>& a = line.anchors;
  while (a.size() > 2 && onBoundary(axis, k, a[0], a[1])) a.erase(a.begin());
  while (a.size() > 2 && onBoundary(axis, k, a[a.size() - 2], a.back())) a.pop_back();
  if (a.size() < 2 || (a.size() == 2 && onBoundary(axis, k, a[0], a[1]))) return std::nullopt;
  a.front().hIn.reset();
  a.front().smooth = false;
  a.back().hOut.reset();
  a.back().smooth = false;
  if (!onSameBoundary(axis, k, a.back().p, a.front().p)) a.push_back(corner(axis.center));
  line.closed = true;
  if (a.size() == 2) splitCurveAtMiddle(line);
  return Path{{std::move(line)}};
}

bool endsOutside(const SymmetryAxis& axis, int k, Point first, Point last) {
  return !inSector(axis, k, first) && !inSector(axis, k, last);
}

}  // namespace

Polyline clampStrokeToRegion(const Polyline& points, const SymmetryAxis& axis, int k, double minDist) {
  Polyline out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const Point a = points[i - 1], b = points[i];
      const std::vector<Point> crossings = boundaryCrossings(axis, k, a, b);
      for (Point p : crossings) keepPoint(out, p);
      if (crossings.empty() && axis.count > 1 && !inSector(axis, k, a) && !inSector(axis, k, b) &&
          !onSameBoundary(axis, k, clampToSector(axis, k, a), clampToSector(axis, k, b))) {
        keepPoint(out, axis.center);
      }
    }
    keepPoint(out, clampToSector(axis, k, points[i], minDist));
  }
  return out;
}

Result<std::optional<Path>> strokeToRegionShape(const Polyline& stroke, const SymmetryAxis& axis, int k,
                                                const RegionStrokeOptions& options) {
  TSR_TRY(checkRegion(axis, k));
  const Polyline inside = clampStrokeToRegion(stroke, axis, k, options.snapMm);
  if (inside.size() < 2) return std::optional<Path>();
  std::optional<SmoothedStroke> smoothed = smoothFreehandPoints(inside, options.freehand);
  if (!smoothed) return std::optional<Path>();
  // The averaged points stay inside (the sector is convex) but leave the
  // rays a little where the stroke turns off them: those near a ray go back.
  Polyline pts;
  for (Point p : smoothed->points) keepPoint(pts, clampToSector(axis, k, p, options.snapMm));
  if (smoothed->closed && pts.size() > 1 && distance(pts.front(), pts.back()) < kSamePoint) pts.pop_back();
  if (pts.size() < 2) return std::optional<Path>();
  const double smoothing = options.freehand.smoothing;
  const FreehandFit fit = freehandFit(smoothing);
  if (smoothed->closed && !startOnBoundary(pts, axis, k)) {
    std::optional<Subpath> ring = fitSmoothedStroke({pts, true, smoothed->smoothSeam}, smoothing);
    if (!ring) return std::optional<Path>();
    return clipped(Path{{std::move(*ring)}}, axis, k);
  }
  Subpath shape = joinRuns(pts, smoothed->closed, cutIntoRuns(pts, smoothed->closed, axis, k), fit);
  // A stretch along the line and one curve back is an area, not too few anchors.
  if (shape.closed && shape.anchors.size() == 2) splitCurveAtMiddle(shape);
  if (shape.anchors.size() < (shape.closed ? 3u : 2u)) return std::optional<Path>();
  std::optional<Path> out = clipped(Path{{std::move(shape)}}, axis, k);
  if (!out || smoothed->closed || options.openEnds != OpenEnds::kCloseThroughRegion ||
      !endsOutside(axis, k, stroke.front(), stroke.back()) || out->subpaths.size() != 1) {
    return out;
  }
  return closeThroughRegion(std::move(out->subpaths.front()), axis, k);
}

Result<std::optional<Path>> closeLineThroughRegion(const Path& path, const SymmetryAxis& axis, int k) {
  TSR_TRY(checkRegion(axis, k));
  const bool line = path.subpaths.size() == 1 && !path.subpaths[0].closed && path.subpaths[0].anchors.size() >= 2;
  std::optional<Path> out = clipped(path, axis, k);
  if (!line || !out || out->subpaths.size() != 1 || out->subpaths[0].closed ||
      !endsOutside(axis, k, path.subpaths[0].anchors.front().p, path.subpaths[0].anchors.back().p)) {
    return out;
  }
  return closeThroughRegion(std::move(out->subpaths.front()), axis, k);
}

}  // namespace tsr::geometry
