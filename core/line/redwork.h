// Redwork: a line drawing stitched as continuous running lines. Every line
// is travelled twice, once in each direction, so each connected part of the
// drawing becomes one run that starts and ends on the same point; separate
// parts are joined by jumps.
//
// The drawing becomes a planar graph (curves and lines cut at every crossing
// and anchor, retraced stretches removed, optional connectors over small
// gaps between line ends), split into sections between branch points; one
// doubled Euler route per connected part visits every section both ways.
//
//   std::shared_ptr<const RedworkGraph> graph = redworkGraph(pathRef, 0.5);
//   std::vector<Polyline> runs = redworkRoute(pathRef, 2.5, 0.5, maxDeviation(4));
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "geometry/path.h"

namespace tsr::line {

inline constexpr double kRedworkMaxGapMm = 1;

struct RedworkSection {
  int id = 0;
  int from = 0;  // node indexes; a closed section has from == to
  int to = 0;
  geometry::Polyline points;
  bool connector = false;
  geometry::Polyline corners;  // corner points on the section
};

struct RedworkStep {
  int section = 0;
  bool reversed = false;
};

struct RedworkComponent {
  geometry::Point start;
  std::vector<RedworkStep> steps;
  geometry::Polyline points;
};

struct RedworkGraph {
  std::vector<RedworkSection> sections;
  std::vector<RedworkComponent> components;
  std::vector<geometry::Polyline> routes;      // the components' points
  std::vector<geometry::Polyline> connectors;  // points of the connector sections
  geometry::Polyline starts;                   // component start points
  int jumpCount = 0;                 // components − 1, at least 0
  double sourceLengthMm = 0;         // all non-connector sections
  double routeLengthMm = 0;          // twice all sections
};

// The gap is clamped to 0…1 mm (0 when not finite). The PathRef form is
// memoised per path record for its last eight gap values.
RedworkGraph redworkGraph(const geometry::Path& path, double gap = 0);
std::shared_ptr<const RedworkGraph> redworkGraph(const geometry::PathRef& path, double gap = 0);

// One run per connected part of the drawing, each of at least two points.
std::vector<geometry::Polyline> redworkRoute(const RedworkGraph& graph, double stitchLen,
                                             double maxDev = std::numeric_limits<double>::infinity());
std::vector<geometry::Polyline> redworkRoute(const geometry::PathRef& path, double stitchLen, double gap = 0,
                                             double maxDev = std::numeric_limits<double>::infinity());

}  // namespace tsr::line
