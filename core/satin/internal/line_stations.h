// What the along-line constructions share: the prepared line (spikes
// removed, arc lengths known), its stations (points spaced by the cover
// spacing, closer where the line bends) with their tangents, and the line's
// own directions that the fanned corners turn.
//
//   std::optional<PreparedLine> line = prepareLine(points, Closure::kOpen, 3);
//   std::vector<Station> stations = lineStations(*line, 1.5, 0.4, {});
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "satin/along_line.h"

namespace tsr::satin::internal {

// Bounds of the open loops of the line constructions: stations of one line
// (200 m at the finest spacing) and samples of the fine resampling.
inline constexpr std::size_t kMaxStations = 2000000;
inline constexpr double kMaxLineSamples = 2000000;
// The shortest split length: the satin's spacing floor.
inline constexpr double kMinSplitMm = 0.1;
inline constexpr double kSpacingFloorMm = 0.1;

struct PreparedLine {
  geometry::Polyline points{};  // without a repeated first point when closed
  geometry::Closure closure = geometry::Closure::kOpen;
  // The vertices walked in order; a closed line's first point again at the end.
  geometry::Polyline walk{};
  std::vector<double> arcs{};  // per walk vertex, from the start
  double length = 0;
  bool closed() const { return closure == geometry::Closure::kClosed; }
};

struct Station {
  geometry::Point p{};
  geometry::Point tangent{};
  double arc = 0;       // along the prepared line
  double position = 0;  // arc over the line's length, 0..1
};

// Spikes removed; nothing for fewer than 2 points (3 closed), a width that
// is not a positive number, a point that is not finite or a line of no
// finite length.
std::optional<PreparedLine> prepareLine(const geometry::Polyline& points, geometry::Closure closure, double widthMm);

// Evenly spaced in length plus half width × min(turn, 0.3 rad) per 0.1 mm
// step; the last station ends the line (a closed line's last one is its
// first again).
std::vector<Station> lineStations(const PreparedLine& line, double halfWidthMm, double spacingMm,
                                  const WidthFunction& width);

// The point at an arc length along the line.
geometry::Point pointAtArc(const PreparedLine& line, double arc);
// The walk segment holding an arc length: the one leaving a vertex that
// lies exactly on it.
std::size_t segmentAtArc(const PreparedLine& line, double arc);

double halfWidthAt(const WidthFunction& width, double widthMm, double position);

}  // namespace tsr::satin::internal
