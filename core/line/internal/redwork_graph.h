// The planar graph of a redwork drawing: nodes merged within 1e-7 mm, one
// edge per node pair, and connectors that bridge small gaps between loose
// line ends.
#pragma once

#include <vector>

#include "line/internal/redwork_pieces.h"

namespace tsr::line::internal {

struct GraphEdge {
  int a = 0;
  int b = 0;
  bool connector = false;
};

struct RedworkGraphData {
  geometry::Polyline nodes;
  std::vector<GraphEdge> edges;
  std::vector<std::vector<int>> adjacent;  // per node its edge indexes
  std::vector<int> starts;                 // nodes at the subpaths' first anchors
  std::vector<int> corners;                // node indexes
};

// The graph of cut pieces; starts and corner anchors are looked up at the nodes.
RedworkGraphData buildGraph(const std::vector<Piece>& pieces, const geometry::Polyline& starts,
                            const geometry::Polyline& cornerAnchors);

// The graph with loose ends joined by connectors of at most gap (already
// clamped to 0…1); the same graph when no connector is added.
RedworkGraphData withGapConnectors(RedworkGraphData graph, double gap, const geometry::Polyline& starts,
                                   const geometry::Polyline& cornerAnchors);

}  // namespace tsr::line::internal
