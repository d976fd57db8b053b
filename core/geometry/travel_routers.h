// Travel routers: paths between two points that stay inside a shape, so
// the needle can travel under later stitches instead of jumping and
// trimming. Straight when the connector stays inside; else around corners
// through the shape's simplified vertices, along its skeleton, or through
// regions that later colours cover.
//
// A router answers the points from a to b (both included), or none when it
// finds no inside path. Routers hold their indexes and memo tables and are
// cheap to copy (they share them).
//
//   TravelRouter route = insideRouter(rings);
//   if (std::optional<Polyline> path = route({1, 1}, {30, 2})) travelAlong(*path);
#pragma once
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/path.h"
#include "geometry/segment_index.h"

namespace tsr::geometry {

using TravelRouter = std::function<std::optional<Polyline>(Point a, Point b)>;
// A polygon: its rings, outer first.
using RingPolygon = std::vector<Polyline>;

inline constexpr double kInsideSampleMm = 0.4;
inline constexpr double kInsideToleranceMm = 0.05;
// A connector needing more interior samples than this (400 m) is never
// taken as inside: no design is that large, and testing it would hang.
inline constexpr long long kMaxInsideSamples = 1000000;

// Whether the connector ab stays inside the even-odd rings of the index:
// every sample 0.4 mm apart (the ends excluded) lies inside or has an axis
// neighbour at max(tolerance, 0.05) inside, also a diagonal one when the
// tolerance is above 0.05. Samples are tested coarse to fine, so a
// connector that leaves shows it early. False for ends that are not finite
// and for connectors of more than kMaxInsideSamples samples. The fills'
// connector test is this one.
bool segmentInsideIndex(Point a, Point b, const SegmentIndex& index, double tolerance = kInsideToleranceMm);

inline constexpr double kVisibilitySimplifyMm = 0.4;
inline constexpr std::size_t kMaxVisibilityVertices = 160;
inline constexpr double kSkeletonNodeMm = 0.2;
inline constexpr double kSkeletonCellMm = 2;
inline constexpr double kSkeletonBridgeMm = 6;
inline constexpr double kSkeletonAttachMm = 20;
inline constexpr double kHugNearMm = 0.7;
inline constexpr double kHugLengthMm = 15;
inline constexpr double kCoverSnapMm = 14;
inline constexpr double kCoverSimplifyMm = 0.5;
inline constexpr double kWideShapeMm = 12;

// 4 × net area / total perimeter: about the width of a strip; +∞ when the
// net area or the perimeter is not above 1.
double shapeWidth(const std::vector<Polyline>& rings);

// Whether the path runs within 0.7 mm of the ring for 15 mm or more.
bool hugsOutline(const Polyline& path, const Polyline& ring);

// Straight when inside, else the shortest path through the vertices of the
// rings simplified at 0.4 mm; for more than 160 vertices straight only.
TravelRouter visibilityRouter(const std::vector<Polyline>& rings);
// Along the skeleton of the rings at pxPerMm; a router that always answers
// none when there is no skeleton.
TravelRouter skeletonRouter(const std::vector<Polyline>& rings, double pxPerMm = 8);
// Straight, else the shorter of the vertex and the skeleton path.
TravelRouter insideRouter(const std::vector<Polyline>& rings);
// Prefers skeleton paths and, in wide shapes, paths that keep off the
// outline (where travel would show beside the border stitches); cover
// polygons offer paths under regions that later stitches cover.
TravelRouter innerTravelRouter(const std::vector<Polyline>& rings,
                               const std::vector<RingPolygon>& coverPolygons = {});
// Paths that stay inside the union of the polygons.
TravelRouter coverRouter(const std::vector<RingPolygon>& polygons);

// The length of a point list.
double routeLength(const Polyline& points);

}  // namespace tsr::geometry
