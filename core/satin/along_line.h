// Satin that follows a line: a column of constant width (or of a width
// profile) centred on a flattened subpath, fanned at corners, with round or
// profile caps at open ends, end bars for foam, and the tilted rope.
//
//   Run cover = satinAlongLine(line, Closure::kOpen, 3, 0.4, {.splitMm = 8, .caps = SatinCaps{true, true}});
//   Run rope = tiltedSatin(line, Closure::kOpen, 3, 0.4, 30);
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "satin/satin_types.h"

namespace tsr::satin {

struct SatinCaps {
  bool start = false;
  bool end = false;
};

// The width of a profiled line at a position 0..1 along it, in mm.
using WidthFunction = std::function<double(double)>;

// For each end, the profile's width change per unit position over its end
// interval, divided by the line length and by 2, negated at the start.
struct ProfileEndSlopes {
  double start = 0;
  double end = 0;
};

struct AlongLineOptions {
  // Anchor points of the subpath that count as corners at any turn.
  geometry::Polyline cornerAnchors{};
  // Longest stitch; 0 splits nothing (and sharp corners end in shortened tips).
  double splitMm = 0;
  bool foam = false;
  std::optional<SatinCaps> caps{};
  WidthFunction width{};
  std::optional<ProfileEndSlopes> slopes{};
};

// The cover run of one line (empty for fewer than 2 points, 3 when closed,
// or zero width).
Run satinAlongLine(const geometry::Polyline& points, geometry::Closure closure, double widthMm, double spacingMm,
                   const AlongLineOptions& options = {});

// The tilted rope construction; the tilt is clamped to -75..75 degrees.
Run tiltedSatin(const geometry::Polyline& points, geometry::Closure closure, double widthMm, double spacingMm,
                double tiltDeg, const WidthFunction& width = {});

// Which ends of a line get caps, from the cap setting ("none", "start",
// "end", "both", "auto"; empty reads as "none"). "auto" caps an end the
// free-end test answers free for (no test: every end).
SatinCaps satinCaps(std::string_view cap, const geometry::Polyline& line, geometry::Closure closure,
                    double startWidthMm, const FreeEndTest& freeEnd = {},
                    std::optional<double> endWidthMm = std::nullopt);

// The centre walk of a line: the line resampled evenly at 2 mm (a closed
// line includes its closing segment).
Run lineCentreWalk(const geometry::Polyline& points, geometry::Closure closure);

}  // namespace tsr::satin
