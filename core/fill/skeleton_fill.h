// Skeleton zigzag and Euler row fill: two ways for the zigzag underlay
// planner to stitch a branching shape in few runs.
//
// skeletonZigzag follows the shape's skeleton: zigzag rows in its wide
// parts, walks along the branches in its narrow parts, all branches visited
// in one route (eulerRoute) that ends near a target point. eulerRowFill
// stitches the rows as an Euler walk over a graph of rows and outline
// pieces, so that the rows of a whole component become one run.
//
//   std::vector<RouteStep> route = eulerRoute(nodes, edges, target);
//   Result<std::vector<Polyline>> runs = eulerRowFill(rings, {.angleDeg = 45});
#pragma once
#include <optional>
#include <vector>

#include "fill/construction_support.h"
#include "geometry/path.h"
#include "geometry/skeleton.h"

namespace tsr::fill {

inline constexpr double kSkeletonJunctionMm = 1.4;
inline constexpr double kSkeletonConnectorMm = 12;
inline constexpr double kSkeletonSamplingMm = 0.4;
inline constexpr double kSkeletonSampleGridMm = 3;
inline constexpr double kSkeletonArcBucketMm = 2;
inline constexpr double kSkeletonShortestWalkMm = 0.6;
inline constexpr double kSkeletonPlanningPxPerMm = 4;
inline constexpr double kSkeletonNarrowMm = 8;
inline constexpr std::size_t kEulerMaxRowSegments = 3000;
inline constexpr double kEulerOutlinePullMm = 0.5;
inline constexpr double kEulerNodeGridMm = 0.05;
inline constexpr double kEulerSmoothMinMm = 3;

struct GraphEdge {
  int u = 0;
  int v = 0;
  double length = 0;
};

struct RouteStep {
  int edge = 0;
  int from = 0;
  int to = 0;

  friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

// Per connected component an open route over every edge (some twice) that
// ends at the component's node nearest the target; components farthest
// from the target come first. Edges naming missing nodes are ignored.
std::vector<RouteStep> eulerRoute(const std::vector<geometry::Point>& nodes, const std::vector<GraphEdge>& edges,
                                  geometry::Point target);

struct EulerRowFillParams {
  double angleDeg = 0;
  double spacing = 0.4;
  double stitchLength = 3;
  RowOffset offset = standardRowOffset();
  double pullCompMm = 0;
  double pullCompPct = 0;
  // Append the outline run when the rows become a single run.
  bool outline = true;
};

// Rows walked as one Euler route per component, each run thinned; a single
// run gets the outline run when params.outline is set. Empty for more than
// kEulerMaxRowSegments row segments.
Result<std::vector<geometry::Polyline>> eulerRowFill(const std::vector<geometry::Polyline>& rings,
                                                     const EulerRowFillParams& params);

struct SkeletonZigzagParams {
  double angleDeg = 0;
  double spacing = 2;
  double stitchLength = 3;
  // Where the route should end (the cover's start).
  geometry::Point endNear{};
  // The rings' skeleton at kSkeletonPlanningPxPerMm when the caller holds
  // it (the underlay planner traces it anyway); traced here otherwise.
  geometry::SkeletonRef skeleton{};
};

// Zigzag rows grouped by skeleton branch in the wide parts, branch walks in
// the narrow parts, in one route; none for a skeleton of fewer than three
// branches or when nothing results.
std::optional<std::vector<geometry::Polyline>> skeletonZigzag(const std::vector<geometry::Polyline>& rings,
                                                              const std::vector<geometry::Polyline>& insetRings,
                                                              const SkeletonZigzagParams& params);

}  // namespace tsr::fill
