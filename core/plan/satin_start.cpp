// Where a contour satin starts: its path restarted, split or reversed so
// that the satin begins near the pen and ends where the next object
// begins, which saves a trim at either end.
#include <algorithm>
#include <limits>
#include <numbers>
#include <numeric>

#include "common/js_math.h"
#include "geometry/cubic.h"
#include "geometry/ring.h"
#include "plan/satin_items.h"
#include "satin/satin_style.h"

namespace tsr::plan {

using geometry::Anchor;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using satin::Runs;

namespace {

constexpr double kSharpStartDeg = 30;
// Measured along the ring, so that a tiny flattened piece next to the start does not decide the
// angle of the turn.
constexpr double kSharpStartReachMm = 1;
constexpr double kSharpStartFlattenMm = 0.1;
// Each segment is searched at 65 parameters for the point nearest the pen;
// a parameter this near either end starts the path at that anchor.
constexpr int kSplitSamples = 64;
// With steps of 1/64, the samples 0 and 1 (0.016) go to the segment's first anchor and 63 (0.984)
// and 64 to its second; sample 2 (0.031) already splits.
constexpr double kSplitAtAnchor = 0.02;
// Anchors tried as new starts of a closed path.
constexpr std::size_t kRestartAnchors = 3;

// Counts the hints missed, 0 to 2, between the first and the last run that has points. A distance
// equal to the trim distance still meets the hint.
int missedHints(const Runs& runs, const satin::SatinHints& hints) {
  const auto first = std::find_if(runs.begin(), runs.end(), [](const Polyline& r) { return !r.empty(); });
  if (first == runs.end()) return 0;
  const auto last = std::find_if(runs.rbegin(), runs.rend(), [](const Polyline& r) { return !r.empty(); });
  const double trimMm = hints.trimMm.value_or(satin::kDefaultTrimMm);
  int missed = 0;
  if (hints.startNear && distance(*hints.startNear, first->front()) > trimMm) ++missed;
  if (hints.endNear && distance(last->back(), *hints.endNear) > trimMm) ++missed;
  return missed;
}

// Adds both distances because a closed path comes back to where it starts, so one anchor has to
// serve the start and the end.
double hintDistances(Point p, const satin::SatinHints& hints) {
  double sum = 0;
  if (hints.startNear) sum += distance(p, *hints.startNear);
  if (hints.endNear) sum += distance(p, *hints.endNear);
  return sum;
}

// The order matters, as satinStartVariants stops at the first variant that meets the hints. A
// closed path gives at most five: three restarts at the anchors nearest the hints, then a split
// near the end hint and one near the start hint. Anchor 0 is left out, since the drawn path starts
// there already.
std::vector<Path> variantsOf(const Path& path, const satin::SatinHints& hints) {
  const geometry::Subpath& subpath = path.subpaths.front();
  if (!subpath.closed) return {reversedFirstSubpath(path)};
  const std::size_t n = subpath.anchors.size();
  std::vector<std::size_t> anchors(n > 0 ? n - 1 : 0);
  std::iota(anchors.begin(), anchors.end(), 1);
  std::stable_sort(anchors.begin(), anchors.end(), [&](std::size_t a, std::size_t b) {
    return hintDistances(subpath.anchors[a].p, hints) < hintDistances(subpath.anchors[b].p, hints);
  });
  anchors.resize(std::min(anchors.size(), kRestartAnchors));
  std::vector<Path> out;
  for (std::size_t k : anchors) out.push_back(restartedAt(path, k));
  if (hints.endNear) out.push_back(splitNearest(path, *hints.endNear));
  if (hints.startNear) out.push_back(splitNearest(path, *hints.startNear));
  return out;
}

// A segment with a single handle counts as a curve; the missing handle then falls on its own
// anchor.
bool straight(const Anchor& a, const Anchor& b) { return !a.hOut && !b.hIn; }

Point segmentPoint(const Anchor& a, const Anchor& b, double t) {
  if (straight(a, b)) return geometry::lerp(a.p, b.p, t);
  return geometry::cubicPoint(a.p, a.hOut.value_or(a.p), b.hIn.value_or(b.p), b.p, t);
}

}  // namespace

// Rotates whole anchors, handles included, so the outline keeps its shape and direction. An open
// path or an index past the end comes back unchanged.
Path restartedAt(const Path& path, std::size_t anchor) {
  Path out = path;
  if (out.subpaths.empty() || !out.subpaths.front().closed) return out;
  std::vector<Anchor>& anchors = out.subpaths.front().anchors;
  if (anchor < anchors.size()) std::rotate(anchors.begin(), anchors.begin() + static_cast<std::ptrdiff_t>(anchor), anchors.end());
  return out;
}

Path reversedFirstSubpath(const Path& path) {
  Path out = path;
  if (out.subpaths.empty()) return out;
  std::vector<Anchor>& anchors = out.subpaths.front().anchors;
  std::reverse(anchors.begin(), anchors.end());
  // Walked backwards, the handle that led out of an anchor leads into it; without the swap the
  // curves would change shape.
  for (Anchor& a : anchors) std::swap(a.hIn, a.hOut);
  return out;
}

// Samples every segment, the closing one included, and keeps the first of equally near samples.
// The new start is therefore the nearest sample, not the exact nearest point.
Path splitNearest(const Path& path, Point p) {
  if (path.subpaths.empty() || !path.subpaths.front().closed || path.subpaths.front().anchors.size() < 2) return path;
  const std::vector<Anchor>& anchors = path.subpaths.front().anchors;
  const std::size_t n = anchors.size();
  std::size_t segment = 0;
  int sample = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    const Anchor& a = anchors[i];
    const Anchor& b = anchors[(i + 1) % n];
    for (int k = 0; k <= kSplitSamples; ++k) {
      const double t = static_cast<double>(k) / kSplitSamples;
      const double d = distance(segmentPoint(a, b, t), p);
      if (d < best) best = d, segment = i, sample = k;
    }
  }
  const double t = static_cast<double>(sample) / kSplitSamples;
  if (t < kSplitAtAnchor) return restartedAt(path, segment);
  // The end of the closing segment is anchor 0, hence the modulo.
  if (t > 1 - kSplitAtAnchor) return restartedAt(path, (segment + 1) % n);
  Path out = path;
  std::vector<Anchor>& edited = out.subpaths.front().anchors;
  // These references point into the vector and must not be used after the insert below, which may
  // move its elements.
  Anchor& a = edited[segment];
  Anchor& b = edited[(segment + 1) % n];
  Anchor middle{.p = segmentPoint(a, b, t)};
  if (!straight(a, b)) {
    const auto halves = geometry::splitCubic(a.p, a.hOut.value_or(a.p), b.hIn.value_or(b.p), b.p, t);
    middle.p = halves[0][3];
    // Both outer handles are replaced by those of the half curves; with the old ones the two
    // halves would bulge away from the drawn curve.
    a.hOut = halves[0][1];
    middle.hIn = halves[0][2];
    middle.hOut = halves[1][1];
    middle.smooth = true;
    b.hIn = halves[1][2];
  }
  // On the closing segment this inserts at the end of the vector, between the last anchor and the
  // first.
  edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(segment + 1), middle);
  return restartedAt(out, segment + 1);
}

// An open path, a ring of fewer than three points, or one with no point 1 mm from the start along
// the ring has no sharp start.
bool sharpStartCorner(const Path& path) {
  if (path.subpaths.empty() || !path.subpaths.front().closed) return false;
  const Polyline ring = geometry::subpathPolyline(path.subpaths.front(), kSharpStartFlattenMm);
  if (ring.size() < 3) return false;
  const Point start = ring.front();
  std::optional<Point> before, after;
  double walked = 0;
  // Walks back from the start, over the closing edge first, to the first ring point at least 1 mm
  // away.
  for (std::size_t k = ring.size() - 1; k > 0 && !before; --k) {
    walked += distance(ring[(k + 1) % ring.size()], ring[k]);
    if (walked >= kSharpStartReachMm) before = ring[k];
  }
  walked = 0;
  for (std::size_t k = 1; k < ring.size() && !after; ++k) {
    walked += distance(ring[k - 1], ring[k]);
    if (walked >= kSharpStartReachMm) after = ring[k];
  }
  if (!before || !after) return false;
  const Point in = subtract(start, *before), out = subtract(*after, start);
  const double turnDeg = std::abs(jsAtan2(cross(in, out), dot(in, out))) * 180 / std::numbers::pi;
  const double area = geometry::ringArea(ring);
  // The area's sign gives the ring's direction; a turn of the opposite sign bends into the shape,
  // whichever way it is drawn.
  return turnDeg > kSharpStartDeg && cross(in, out) * area < 0;
}

Result<Runs> satinStartVariants(const PathRef& path, const model::SatinParams& params,
                                const satin::SatinPathOptions& options) {
  Runs runs = TSR_TRY(satin::satinPath(path, params, options));
  if (!path || !options.hints || !(options.hints->startNear || options.hints->endNear)) return runs;
  const satin::SatinHints& hints = *options.hints;
  int missed = missedHints(runs, hints);
  // The variants change the first subpath alone, so a path of several subpaths keeps its drawn
  // start.
  if (missed == 0 || params.profile.pathRole == "centerline" || path->subpaths.size() != 1) return runs;
  if (satin::resolveSatinStyle(path, params.style) != satin::ResolvedSatinStyle::kContour) return runs;
  if (sharpStartCorner(*path)) return runs;
  for (Path& variant : variantsOf(*path, hints)) {
    Runs tried = TSR_TRY(satin::satinPath(std::make_shared<const Path>(std::move(variant)), params, options));
    const int triedMissed = missedHints(tried, hints);
    // Strictly fewer, so a tie keeps the earlier plan and the drawn path comes before them all. If
    // the drawn path misses 2, a variant missing 1 replaces it, a second one missing 1 does not,
    // and one missing 0 ends the search.
    if (triedMissed < missed) {
      runs = std::move(tried);
      missed = triedMissed;
    }
    if (missed == 0) break;
  }
  return runs;
}

}  // namespace tsr::plan
