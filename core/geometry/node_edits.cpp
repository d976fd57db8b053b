/*
 * Path edits work on a copy of the const input, so a caller can keep the old path beside the new
 * one. References are checked before any indexing, and the ones that miss are skipped or turn the
 * whole edit into none. Handles are absolute points, and a missing handle stands for its own
 * anchor, so a straight segment is a cubic too. That shared reading lets the subpath, segment and
 * t of a nearest-point hit go straight into an insertion. The snap index filters and sorts its
 * targets once, and its queries rely on that order.
 */
#include "geometry/node_edits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "geometry/cubic.h"

namespace tsr::geometry {
namespace {

// Below this a handle has no direction the other one could turn against.
constexpr double kShortHandle = 1e-9;

// The subpath index is tested first because the second test indexes with it. A true result also
// means the subpath has at least one anchor, which closeAtEnd needs for size() - 1.
bool holds(const Path& path, NodeRef ref) {
  return ref.sub < path.subpaths.size() && ref.idx < path.subpaths[ref.sub].anchors.size();
}

// Segment i runs from anchor i to anchor i + 1, wrapping on a closed subpath: three anchors give 3
// segments closed and 2 open. The early return also keeps n - 1 from wrapping around for an empty
// subpath.
std::size_t segmentCount(const Subpath& s) {
  const std::size_t n = s.anchors.size();
  if (n < 2) return 0;
  return s.closed ? n : n - 1;
}

std::optional<Point> shifted(const std::optional<Point>& p, Point delta) {
  return p ? std::optional<Point>(add(*p, delta)) : std::nullopt;
}

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Path moveNodes(const Path& path, const std::vector<NodeRef>& refs, Point delta) {
  Path out = path;
  std::set<std::pair<std::size_t, std::size_t>> done;
  for (const NodeRef& ref : refs) {
    // insert() reports false for a pair already seen, so a repeated reference cannot add the delta
    // twice.
    if (!holds(path, ref) || !done.insert({ref.sub, ref.idx}).second) continue;
    Anchor& a = out.subpaths[ref.sub].anchors[ref.idx];
    a.p = add(a.p, delta);
    // Handles are stored as absolute points, so they must take the same delta or the curve would
    // change shape. A missing one stays missing.
    a.hIn = shifted(a.hIn, delta);
    a.hOut = shifted(a.hOut, delta);
  }
  return out;
}

std::optional<Path> deleteNodes(const Path& path, const std::vector<NodeRef>& refs) {
  // The inner set removes duplicates and sorts, so the size subtraction below counts real anchors
  // and cannot go under zero.
  std::map<std::size_t, std::set<std::size_t>> bySub;
  for (const NodeRef& ref : refs) {
    if (holds(path, ref)) bySub[ref.sub].insert(ref.idx);
  }
  std::vector<bool> dropped(path.subpaths.size(), false);
  std::size_t left = path.subpaths.size();
  bool deleted = false;
  Path out = path;
  for (const auto& [sub, indices] : bySub) {
    Subpath& s = out.subpaths[sub];
    const std::size_t keep = s.closed ? 3 : 2;
    if (s.anchors.size() - indices.size() < keep) {
      // Too few would be left for a line or a ring: the subpath goes whole,
      // unless it is the last one the path has.
      if (left > 1) {
        // Only a mark is set here, since erasing the subpath now would shift the indices that
        // bySub still uses. If both of two triangles lose an anchor, the first is dropped, left
        // falls to 1, and the second stays whole.
        dropped[sub] = true;
        --left;
        deleted = true;
      }
      continue;
    }
    // Going from the highest index down leaves the lower, still pending indices valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
      s.anchors.erase(s.anchors.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    deleted = true;
  }
  if (!deleted) return std::nullopt;
  Path kept;
  for (std::size_t i = 0; i < out.subpaths.size(); ++i) {
    if (!dropped[i]) kept.subpaths.push_back(std::move(out.subpaths[i]));
  }
  if (kept.subpaths.empty()) return std::nullopt;
  return kept;
}

std::optional<Path> moveHandle(const Path& path, NodeRef ref, HandleSide side, Point point, HandleRule rule) {
  if (!holds(path, ref)) return std::nullopt;
  Path out = path;
  Anchor& a = out.subpaths[ref.sub].anchors[ref.idx];
  // Both are references into the copy, so assigning to them edits the result directly.
  std::optional<Point>& moved = side == HandleSide::kIn ? a.hIn : a.hOut;
  std::optional<Point>& other = side == HandleSide::kIn ? a.hOut : a.hIn;
  moved = point;
  if (rule == HandleRule::kCorner) {
    a.smooth = false;
    return out;
  }
  if (!a.smooth) return out;
  if (rule == HandleRule::kMirror) {
    // Twice the anchor minus the point: anchor (10, 0) and point (10, 3) give (10, -3). This
    // creates the other handle if there was none, while the length-keeping rule only turns an
    // existing one.
    other = subtract(scale(a.p, 2), point);
    return out;
  }
  const Point away = subtract(a.p, point);
  const double reach = length(away);
  // Dividing by reach gives a unit direction, hence the lower limit on it. With anchor (10, 0),
  // point (10, 3) and an old length of 2, away is (0, -3) and the handle lands on (10, -2).
  if (other && reach >= kShortHandle) other = add(a.p, scale(away, distance(a.p, *other) / reach));
  return out;
}

std::optional<Path> toggleSmooth(const Path& path, NodeRef ref) {
  if (!holds(path, ref)) return std::nullopt;
  Path out = path;
  Subpath& s = out.subpaths[ref.sub];
  Anchor& a = s.anchors[ref.idx];
  if (a.smooth) {
    a = Anchor{a.p};
    return out;
  }
  a.smooth = true;
  const std::size_t n = s.anchors.size();
  // n > 1 keeps a lone anchor of a closed subpath from being its own neighbour.
  const bool hasPrev = s.closed ? n > 1 : ref.idx > 0;
  const bool hasNext = s.closed ? n > 1 : ref.idx + 1 < n;
  // Adding n before subtracting 1 keeps the unsigned index from wrapping at anchor 0.
  const std::optional<Point> prev = hasPrev ? std::optional<Point>(s.anchors[(ref.idx + n - 1) % n].p) : std::nullopt;
  const std::optional<Point> next = hasNext ? std::optional<Point>(s.anchors[(ref.idx + 1) % n].p) : std::nullopt;
  Point direction{0, 0};
  if (prev && next) direction = normalize(subtract(*next, *prev));
  else if (next) direction = normalize(subtract(*next, a.p));
  else if (prev) direction = normalize(subtract(a.p, *prev));
  // Without a direction, as for a lone anchor, only the smooth flag changes.
  if (direction.x == 0 && direction.y == 0) return out;
  // Both handles use the one direction, with opposite signs, so they lie on a line through the
  // anchor even when their lengths differ.
  if (prev) a.hIn = subtract(a.p, scale(direction, distance(a.p, *prev) / 3));
  if (next) a.hOut = add(a.p, scale(direction, distance(a.p, *next) / 3));
  return out;
}

std::optional<Path> insertNode(const Path& path, std::size_t sub, std::size_t segment, double t) {
  if (sub >= path.subpaths.size() || segment >= segmentCount(path.subpaths[sub]) || !std::isfinite(t)) return std::nullopt;
  Path out = path;
  Subpath& s = out.subpaths[sub];
  const std::size_t to = (segment + 1) % s.anchors.size();
  // These references point into the vector, so both handles must be written before the insert
  // below, which may move the elements.
  Anchor& a = s.anchors[segment];
  Anchor& b = s.anchors[to];
  Anchor inserted;
  if (!a.hOut && !b.hIn) {
    // With both control points on their anchors the cubic runs slowly near its ends: t = 0.25
    // gives 0.15625 of the way, not a quarter.
    inserted.p = lerp(a.p, b.p, 3 * t * t - 2 * t * t * t);
  } else {
    // left[3] is the split point, and left[2] and right[1] become its two handles. The outer
    // handles shrink to left[1] and right[2], so the two halves together trace the old curve.
    const auto [left, right] = splitCubic(a.p, a.hOut.value_or(a.p), b.hIn.value_or(b.p), b.p, t);
    a.hOut = left[1];
    b.hIn = right[2];
    inserted = Anchor{left[3], left[2], right[1], true};
  }
  s.anchors.insert(s.anchors.begin() + static_cast<std::ptrdiff_t>(segment + 1), inserted);
  return out;
}

std::optional<Path> closeAtEnd(const Path& path, NodeRef ref) {
  if (!holds(path, ref)) return std::nullopt;
  Path out = path;
  Subpath& s = out.subpaths[ref.sub];
  const std::size_t last = s.anchors.size() - 1;
  // Dropping one of four anchors leaves three, the least deleteNodes keeps in a ring.
  if (s.closed || s.anchors.size() < 4 || (ref.idx != 0 && ref.idx != last)) return std::nullopt;
  // The dropped end's curve into the path becomes the closing segment's.
  if (ref.idx == last) {
    s.anchors.front().hIn = s.anchors.back().hIn;
    s.anchors.pop_back();
  } else {
    // The closing segment leaves the last anchor, so it takes over the outgoing handle of the
    // first one before that is erased.
    s.anchors.back().hOut = s.anchors.front().hOut;
    s.anchors.erase(s.anchors.begin());
  }
  s.closed = true;
  return out;
}

std::optional<Path> openAtNode(const Path& path, NodeRef ref) {
  if (!holds(path, ref) || !path.subpaths[ref.sub].closed) return std::nullopt;
  Path out = path;
  Subpath& s = out.subpaths[ref.sub];
  // For idx 2 of four anchors the order 0 1 2 3 becomes 2 3 0 1. The segment that led into the
  // anchor now lies between back and front, so the two handles cleared below are the ones that
  // shaped it.
  std::rotate(s.anchors.begin(), s.anchors.begin() + static_cast<std::ptrdiff_t>(ref.idx), s.anchors.end());
  s.closed = false;
  s.anchors.front().hIn.reset();
  s.anchors.back().hOut.reset();
  return out;
}

std::optional<PathHit> nearestOnPath(const Path& path, Point point, int samples) {
  std::optional<PathHit> best;
  // At least one step avoids a division by zero and still samples both ends of a segment.
  const int steps = std::max(1, samples);
  for (std::size_t sub = 0; sub < path.subpaths.size(); ++sub) {
    const Subpath& s = path.subpaths[sub];
    for (std::size_t seg = 0; seg < segmentCount(s); ++seg) {
      const Anchor& a = s.anchors[seg];
      const Anchor& b = s.anchors[(seg + 1) % s.anchors.size()];
      const Point p1 = a.hOut.value_or(a.p);
      const Point p2 = b.hIn.value_or(b.p);
      for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const Point on = cubicPoint(a.p, p1, p2, b.p, t);
        const double d = distance(on, point);
        if (!best || d < best->distance) best = PathHit{sub, seg, t, on, d};
      }
    }
  }
  return best;
}

NodeSnapIndex::NodeSnapIndex(std::vector<SnapTarget> targets) {
  for (SnapTarget& target : targets) {
    // A NaN coordinate would break the ordering that both the sort and the binary search depend
    // on.
    if (isFinite(target.p)) m_targets.push_back(std::move(target));
  }
  std::stable_sort(m_targets.begin(), m_targets.end(), [](const SnapTarget& l, const SnapTarget& r) {
    return l.p.x < r.p.x || (l.p.x == r.p.x && l.order < r.order);
  });
}

const SnapTarget* NodeSnapIndex::nearest(Point point, double radius) const {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0) || !std::isfinite(radius) || !isFinite(point)) return nullptr;
  // Starts at the first target with x no less than point.x - radius. The loop ends once x passes
  // point.x + radius, because later targets lie even further right.
  auto it = std::lower_bound(m_targets.begin(), m_targets.end(), point.x - radius,
                             [](const SnapTarget& t, double x) { return t.p.x < x; });
  const SnapTarget* best = nullptr;
  double bestDistance = 0;
  for (; it != m_targets.end() && it->p.x <= point.x + radius; ++it) {
    const double d = distance(it->p, point);
    if (d > radius) continue;
    // Targets are met in order of x, not in the order given, so equal distances need the explicit
    // comparison.
    if (!best || d < bestDistance || (d == bestDistance && it->order < best->order)) {
      // The result points into m_targets, so it must not outlive the index.
      best = &*it;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace tsr::geometry
