// Canonical texts of paths and polylines, used as content keys of the
// engine's caches and as the identity of geometry in comparisons.
//
// A path key lists, per subpath, "c" (closed) or "o" (open) and its anchors
// as p>hIn>hOut with "*" for an absent handle, numbers in the shortest
// round-trip form and negative zero as "-0"; smooth flags are left out:
//
//   pathKey(polylinePath({{0, 0}, {1.5, -2}}));  // "o0,0>*>*;1.5,-2>*>*"
//   polylineKey({{{0, 0}, {1, 2}}, {{3, 4}}});    // "0,0;1,2|3,4"
#pragma once

#include <string>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

std::string pathKey(const Path& path);
// Cached per record; a null PathRef has the key of an empty path.
std::string pathKey(const PathRef& path);

// Points "x,y" joined by ";", polylines joined by "|". Numbers are written
// as JavaScript's String writes them, so -0 comes out as "0".
std::string polylineKey(const std::vector<Polyline>& polylines);
// Cached per list; a null list has the key of an empty one.
std::string polylineKey(const PolylinesRef& polylines);

}  // namespace tsr::geometry
