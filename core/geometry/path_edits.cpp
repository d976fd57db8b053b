/*
 * Edits whole paths: smooths them, removes their holes and joins open ends. Each edit works on
 * copies and returns a new path, leaving its input as it was. Smoothing replaces the anchors with
 * a curve fitted to samples of the flattened outline, while hole removal flattens only to decide
 * and then copies the original subpaths. Smoothing and joining return nullopt when they cannot
 * produce a result.
 */
#include "geometry/path_edits.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve_fit.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

constexpr double kFlatten = 0.1;
constexpr double kMinSmoothTolerance = 0.08;
constexpr double kMaxSmoothTolerance = 0.3;
// The fit's own corner angle.
constexpr double kSmoothCornerDeg = 42;
// A closed subpath with less area than this encloses nothing.
constexpr double kNoAreaMm2 = 1e-6;
// Two points closer than this are the same point.
constexpr double kSamePoint = 0.0000001;

void reverseSubpath(Subpath& subpath) {
  std::reverse(subpath.anchors.begin(), subpath.anchors.end());
  // Walked backwards, the handle that led out of an anchor now leads into it.
  for (Anchor& anchor : subpath.anchors) std::swap(anchor.hIn, anchor.hOut);
}

enum class End { kNone, kStart, kEnd };

// Gives kNone for a subpath or anchor that does not exist, a closed subpath, an inner anchor or
// fewer than two anchors. From two anchors on, the start and the end are different anchors.
End endOf(const Path& path, NodeRef ref) {
  if (ref.sub >= path.subpaths.size()) return End::kNone;
  const Subpath& subpath = path.subpaths[ref.sub];
  if (subpath.closed || subpath.anchors.size() < 2) return End::kNone;
  if (ref.idx == 0) return End::kStart;
  return ref.idx == subpath.anchors.size() - 1 ? End::kEnd : End::kNone;
}

// Anchors that close the subpath, not counting a last one lying on the first.
std::size_t closingAnchors(const Subpath& subpath) {
  const std::size_t n = subpath.anchors.size();
  const bool repeats = n > 1 && distance(subpath.anchors.front().p, subpath.anchors.back().p) <= kSamePoint;
  return repeats ? n - 1 : n;
}

// Needs at least one anchor.
Subpath closed(Subpath subpath) {
  Anchor& first = subpath.anchors.front();
  const Anchor last = subpath.anchors.back();
  if (distance(first.p, last.p) <= kSamePoint) {
    // The first anchor takes over the arriving handle of the one dropped, so the last curve keeps
    // its shape.
    first.hIn = last.hIn;
    first.smooth = false;
    subpath.anchors.pop_back();
  } else {
    // Clearing both facing handles makes the closing segment straight.
    first.hIn.reset();
    first.smooth = false;
    subpath.anchors.back().hOut.reset();
    subpath.anchors.back().smooth = false;
  }
  subpath.closed = true;
  return subpath;
}

// left's last anchor joined to right's first: merged on a common point,
// else by a straight segment.
Subpath joined(Subpath left, const Subpath& right) {
  Anchor& end = left.anchors.back();
  const Anchor& start = right.anchors.front();
  const bool merged = distance(end.p, start.p) <= kSamePoint;
  end.smooth = false;
  if (merged) {
    end.hOut = start.hOut;
  } else {
    end.hOut.reset();
  }
  const std::size_t at = left.anchors.size();
  // A merged start anchor is skipped, since end already carries its leaving handle: 3 and 4
  // anchors become 6 when merged, otherwise 7. The insert can reallocate, so end must not be used
  // after it.
  left.anchors.insert(left.anchors.end(), right.anchors.begin() + (merged ? 1 : 0), right.anchors.end());
  if (!merged) {
    left.anchors[at].hIn.reset();
    left.anchors[at].smooth = false;
  }
  left.closed = false;
  return left;
}

}  // namespace

std::optional<double> smoothStrength(const Path& path) {
  const Box box = pathBox(path, kFlatten);
  if (isEmptyBox(box)) return std::nullopt;
  const double diagonal = std::hypot(box.maxX - box.minX, box.maxY - box.minY);
  // One percent of the diagonal within fixed limits: 20 gives 0.2, 5 gives 0.05, raised to 0.08,
  // and 100 gives 1, cut to 0.3.
  return std::clamp(0.01 * diagonal, kMinSmoothTolerance, kMaxSmoothTolerance);
}

std::optional<Path> smoothPath(const Path& path, double strengthMm) {
  // Written as a negation so that NaN is refused too.
  if (!(strengthMm > 0) || !std::isfinite(strengthMm)) return std::nullopt;
  Path out;
  for (const Subpath& subpath : path.subpaths) {
    const Closure closure = subpath.closed ? Closure::kClosed : Closure::kOpen;
    const Polyline line = dedupePolyline(subpathPolyline(subpath, kFlatten), closure);
    if (line.size() < 2) continue;
    // Corner anchors stay sample points, so the fit finds them as corners.
    const Polyline samples = resampleWithCorners(line, cornerAnchors(subpath, kSmoothCornerDeg), 2 * strengthMm, closure);
    Subpath fitted = fitSmoothPath(samples, closure, strengthMm, kSmoothCornerDeg);
    fitted.closed = subpath.closed;
    if (fitted.anchors.size() >= 2) out.subpaths.push_back(std::move(fitted));
  }
  // If no subpath survives, the caller gets nullopt rather than an empty path.
  if (out.subpaths.empty()) return std::nullopt;
  return out;
}

std::optional<Path> smoothPath(const Path& path) {
  const std::optional<double> strength = smoothStrength(path);
  if (!strength) return std::nullopt;
  return smoothPath(path, *strength);
}

HolesRemoved removeHoles(const Path& path) {
  std::vector<Polyline> rings;
  // Keeps one ring per subpath, even an empty one, so that rings, hole flags and subpaths share an
  // index. pathPolylines would skip short ones and shift them.
  for (const Subpath& subpath : path.subpaths) rings.push_back(subpathPolyline(subpath, kFlatten));
  const std::vector<bool> holes = ringHoleFlags(rings);
  HolesRemoved out;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    // The sign of the area depends on the winding, so its size is compared. Open subpaths are not
    // dropped for a small area.
    const bool empty = path.subpaths[i].closed && std::abs(ringArea(rings[i])) < kNoAreaMm2;
    if (empty || holes[i]) {
      ++out.removed;
    } else {
      out.path.subpaths.push_back(path.subpaths[i]);
    }
  }
  return out;
}

// A null second means both ends lie in first. Joining the two ends of one subpath closes it, and
// other pairs become one open subpath stored in place of a's.
std::optional<JoinedEnds> joinPathEnds(const Path& first, NodeRef a, const Path* second, NodeRef b) {
  const Path& other = second ? *second : first;
  const End endA = endOf(first, a), endB = endOf(other, b);
  if (endA == End::kNone || endB == End::kNone) return std::nullopt;
  JoinedEnds out{first};
  std::vector<Subpath>& subpaths = out.path.subpaths;
  if (!second && a.sub == b.sub) {
    // An end cannot join itself, and fewer than three distinct closing anchors are refused.
    if (a.idx == b.idx || closingAnchors(first.subpaths[a.sub]) < 3) return std::nullopt;
    subpaths[a.sub] = closed(first.subpaths[a.sub]);
    return out;
  }
  Subpath head = first.subpaths[a.sub];
  Subpath tail = other.subpaths[b.sub];
  // The first subpath keeps its direction; the second is turned to meet it.
  if (endA == End::kEnd) {
    // joined continues from the start of its right part, so a tail chosen by its end is turned
    // round.
    if (endB == End::kEnd) reverseSubpath(tail);
    subpaths[a.sub] = joined(head, tail);
  } else {
    // Here the tail goes in front, so the chosen end of it has to come last.
    if (endB == End::kStart) reverseSubpath(tail);
    subpaths[a.sub] = joined(tail, head);
  }
  if (!second) {
    // Erasing shifts later subpaths down by one, so it follows the write to a.sub while both
    // indexes still hold.
    subpaths.erase(subpaths.begin() + static_cast<std::ptrdiff_t>(b.sub));
    return out;
  }
  // The other subpaths of second come along unchanged; the joined one is already in the result.
  for (std::size_t i = 0; i < second->subpaths.size(); ++i) {
    if (i != b.sub) subpaths.push_back(second->subpaths[i]);
  }
  return out;
}

}  // namespace tsr::geometry
