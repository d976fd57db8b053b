// Centre-line routes: the lines that running stitches with the centre-line
// route follow. Open subpaths are followed as drawn; a closed shape is
// reduced to its skeleton, and each connected piece of the skeleton is
// walked in one pass that sews as few of its branches twice as it can.
//
//   Result<std::vector<FlatPolyline>> routes = centerlineRoutes(path);
//   for (const FlatPolyline& route : routes.value()) stitchAlong(route);
#pragma once
#include <vector>

#include "common/result.h"
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kCenterlineFlattenTolerance = 0.05;
// A closed shape this small (box diagonal) is sewn round its outline.
inline constexpr double kCenterlineDotMm = 1.5;
inline constexpr double kCenterlinePruneMm = 0.8;
inline constexpr double kCenterlineNodeMergeMm = 0.35;
inline constexpr double kCenterlineJoinMm = 0.8;

// Each closed shape is skeletonised on its own raster; a path of more
// closed subpaths than this fails rather than running for hours.
inline constexpr std::size_t kMaxCenterlineRings = 10000;

// The open polylines and closed routes first, then the walks of the
// skeletons as open lines. Fails for more than kMaxCenterlineRings closed
// subpaths.
Result<std::vector<FlatPolyline>> centerlineRoutes(const Path& path);

// The Euler walk of each connected piece of a graph whose edges are the
// given open lines, their ends merged within mergeMm: while more than two
// nodes have odd degree, the closest pair has the path between them doubled.
std::vector<Polyline> eulerRoutes(const std::vector<Polyline>& lines, double mergeMm);

}  // namespace tsr::geometry
