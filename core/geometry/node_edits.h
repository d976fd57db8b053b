// The anchor and handle edits of the node tool, and the index of anchors a
// dragged node snaps to. Every edit answers a new path (the argument is
// left as it was); an edit that cannot apply answers none where it says so.
//
//   Path moved = moveNodes(path, {{0, 2}}, {1.5, 0});
//   std::optional<Path> fewer = deleteNodes(path, {{0, 1}, {0, 2}});
//   std::optional<PathHit> hit = nearestOnPath(path, pointer);
//   if (hit) path = insertNode(path, hit->sub, hit->segment, hit->t);
//
//   NodeSnapIndex index(targets);                      // sorted once
//   const SnapTarget* to = index.nearest(pointer, 0.8);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/path_edits.h"

namespace tsr::geometry {

// Which handle of an anchor.
enum class HandleSide {
  kIn,   // the control point of the segment arriving at the anchor
  kOut,  // the control point of the segment leaving it
};

// What a handle drag does to the other handle of its anchor.
enum class HandleRule {
  kKeepLength,  // a smooth anchor's other handle turns opposite, its length kept
  kMirror,      // a smooth anchor's other handle becomes the exact mirror image (Shift)
  kCorner,      // the anchor becomes a corner and the other handle stays (Alt)
};

// Each referenced anchor (once, however often named) and its handles moved by
// the delta; references to anchors that are not there are passed over.
Path moveNodes(const Path& path, const std::vector<NodeRef>& refs, Point delta);

// The anchors removed, per subpath highest index first. A closed subpath keeps
// at least 3 anchors and an open one 2: a deletion that would go below drops
// the whole subpath while another one remains (else that subpath stays as it
// is). None when nothing was deleted or no subpath is left.
std::optional<Path> deleteNodes(const Path& path, const std::vector<NodeRef>& refs);

// The handle moved to the point, the other handle following the rule (only on
// a smooth anchor; on a corner only the dragged handle moves). None for a
// reference that is not there.
std::optional<Path> moveHandle(const Path& path, NodeRef ref, HandleSide side, Point point, HandleRule rule);

// A smooth anchor becomes a corner without handles; a corner becomes smooth
// with handles along the line from its previous to its next anchor (towards
// the only neighbour at an open end), each a third of the way to its neighbour.
std::optional<Path> toggleSmooth(const Path& path, NodeRef ref);

// An anchor inserted on segment `segment` (from anchor `segment` to the next)
// at parameter t: a corner on a straight segment, where the cubic of that
// straight line puts t (fraction 3t² − 2t³); on a curve, the curve split at t
// with the new anchor smooth. None for a segment that is not there.
std::optional<Path> insertNode(const Path& path, std::size_t sub, std::size_t segment, double t);

// An open subpath of at least 4 anchors, referenced at one of its ends, closed
// by dropping that end (its outer handle carried to the other end).
std::optional<Path> closeAtEnd(const Path& path, NodeRef ref);

// A closed subpath opened at the anchor: it starts there, and the segment that
// led into it is gone.
std::optional<Path> openAtNode(const Path& path, NodeRef ref);

struct PathHit {
  std::size_t sub = 0;
  std::size_t segment = 0;
  double t = 0;
  Point point{};
  double distance = 0;
};

// The nearest of `samples` + 1 evenly spaced parameters of every segment
// (the first one found on ties); none for a path without segments.
std::optional<PathHit> nearestOnPath(const Path& path, Point point, int samples = 32);

struct SnapTarget {
  std::string key;
  Point p{};
  bool smooth = false;
  // The place the target was given in: ties of x and of distance go to the earlier.
  std::size_t order = 0;
};

// Anchors to snap to, sorted by x, so a query scans only the x band of its radius.
class NodeSnapIndex {
 public:
  // Targets with a coordinate that is not finite are left out.
  explicit NodeSnapIndex(std::vector<SnapTarget> targets);

  // The target with the smallest distance not above the radius (the earlier
  // on ties); none for a radius that is not positive or not finite.
  const SnapTarget* nearest(Point point, double radius) const;

  const std::vector<SnapTarget>& targets() const { return m_targets; }

 private:
  std::vector<SnapTarget> m_targets;
};

}  // namespace tsr::geometry
