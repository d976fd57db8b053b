// The quilt network: the pattern clipped to the shape together with the
// outline, as a planar graph of sections between junctions, one network
// per island of the shape; and the chains that tell which sections make up
// one source line (a clipped pattern line or a boundary ring).
//
//   Result<QuiltGeometryRef> geometry = quiltNetwork(pathRef, params);
//   for (const QuiltNetwork& network : (*geometry)->networks) route(network);
//
// Failures: "quilt.error.shapeRequired" (an open or empty outline),
// "tooLarge" (too many points or cells), "disconnected" (an island whose
// lines and outline do not form one connected drawing).
#pragma once
#include <memory>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "line/redwork.h"
#include "model/stitch_modes.h"

namespace tsr::quilt {

inline constexpr double kQuiltFlattenMm = 0.01;
inline constexpr double kDiamondTurnDeg = 45;

struct RouteStep {
  int section = 0;
  bool reversed = false;
  bool travel = false;         // a repeated pass over a section already sewn
  bool entryBoundary = false;  // the first step of a batch: the plan may enter here
  friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

struct Chain {
  std::vector<RouteStep> steps;
  bool closed = false;
  bool boundary = false;  // made from an outline ring
};

struct QuiltNetwork {
  std::vector<line::RedworkSection> sections;
  int nodeCount = 0;
  double sourceLengthMm = 0;
  std::vector<Chain> chains;
};

struct QuiltGeometry {
  std::vector<QuiltNetwork> networks;
  std::vector<geometry::Polyline> rings;  // the shape's flattened rings
  double sourceLengthMm = 0;
};
using QuiltGeometryRef = std::shared_ptr<const QuiltGeometry>;

// The four or fewer parameter sets last used are kept per path record.
Result<QuiltGeometryRef> quiltNetwork(const geometry::PathRef& path, const model::QuiltParams& params);

// The chains of a network's sections read against its source lines.
std::vector<Chain> quiltChains(const std::vector<line::RedworkSection>& sections,
                               const std::vector<geometry::Polyline>& sources,
                               const std::vector<bool>& boundary);

// The start and end node of a step.
int stepStart(const line::RedworkSection& section, const RouteStep& step);
int stepEnd(const line::RedworkSection& section, const RouteStep& step);

}  // namespace tsr::quilt
