// Edits of a path's subpaths and anchors that the editor's shape commands
// make: smoothing, dropping holes, and joining two open ends into one line
// or closing a line on itself.
//
//   std::optional<Path> smooth = smoothPath(path);  // as strong as its size asks
//   std::optional<Path> calmer = smoothPath(path, 0.3);
//   HolesRemoved kept = removeHoles(path);          // kept.removed == 0: nothing to do
//   std::optional<JoinedEnds> joined = joinPathEnds(a, {0, 3}, b, {1, 0});
#pragma once

#include <optional>

#include "geometry/path.h"

namespace tsr::geometry {

// How strongly a path of this size is smoothed: the fit tolerance, 1 % of
// its bounds' diagonal clamped to 0.08 … 0.3 mm, so a small motif keeps its
// detail and a large outline loses its wobble; none for an empty path.
std::optional<double> smoothStrength(const Path& path);

// The path resampled and fitted again with smooth curves within the
// strength (the fit tolerance in mm, above 0); corners sharper than the
// fit's corner angle stay. None when no subpath is left.
std::optional<Path> smoothPath(const Path& path, double strengthMm);
// At the strength of the path's own size.
std::optional<Path> smoothPath(const Path& path);

struct HolesRemoved {
  Path path;
  int removed = 0;
};

// Closed subpaths of (near) zero area, and subpaths lying inside an odd
// number of the others, left out.
HolesRemoved removeHoles(const Path& path);

// An end of an open subpath: its index and the index of its first or last anchor.
struct NodeRef {
  std::size_t sub = 0;
  std::size_t idx = 0;
};

struct JoinedEnds {
  // The first path with its subpath joined or closed, and (for two paths)
  // the second path's other subpaths after its own.
  Path path;
};

// Two ends joined: of one subpath, that subpath closed (merged where both
// ends lie on one point, else by a straight segment); of two subpaths (of
// one path when `second` is null), the second turned so that it continues
// the first's end, both made one open subpath in the first's place (merged
// at a common point, else joined straight). None when a reference is no end
// of an open subpath of at least 2 anchors, or names the end of a subpath
// too short to close (fewer than 3 anchors not counting a last one on its
// first).
std::optional<JoinedEnds> joinPathEnds(const Path& first, NodeRef a, const Path* second, NodeRef b);

}  // namespace tsr::geometry
