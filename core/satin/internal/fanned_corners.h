// Satin round the corners of a line: near a corner the stitches turn
// towards its bisector and lengthen so the column keeps its width through
// the turn (within a miter limit); long stitches are cut on a staggered
// lattice.
//
//   std::vector<LineCorner> corners = lineCorners(line, 1.5, anchors);
//   Run run = fannedStitches(line, stations, corners, {.widthMm = 3, .spacingMm = 0.4, .miterRatio = 6});
#pragma once

#include <cstddef>
#include <vector>

#include "satin/internal/line_stations.h"

namespace tsr::satin::internal {

struct LineCorner {
  std::size_t vertex = 0;
  double arc = 0;
  double turn = 0;  // radians, the deflection from the incoming to the outgoing direction
  int sign = 1;     // +1 when the line turns from +x towards +y
  double before = 0;  // how far its fanning reaches back along the line
  double after = 0;   // and on along it
};

// The vertices turning by 45 to 160 degrees, and those within 0.05 mm of a
// corner anchor turning at all (but not past 160 degrees); none for a line
// without width.
std::vector<LineCorner> lineCorners(const PreparedLine& line, double halfWidthMm, const geometry::Polyline& anchors);

struct FanOptions {
  double widthMm = 0;
  double spacingMm = 0;
  // The longest half stitch in half widths: 6 where long stitches are split
  // afterwards, 2.5 where they are not (sharp corners end in shortened tips).
  double miterRatio = 2.5;
  WidthFunction width{};
};

// One stitch end per station, on alternating sides.
Run fannedStitches(const PreparedLine& line, const std::vector<Station>& stations,
                   const std::vector<LineCorner>& corners, const FanOptions& options);

// Every stitch longer than splitMm cut into pieces of at most that length.
Run splitAcross(const Run& run, double splitMm);

}  // namespace tsr::satin::internal
