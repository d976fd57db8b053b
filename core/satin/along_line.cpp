/*
 * Builds the zigzag stitch run of a satin column that follows a line. The line is prepared and
 * divided into stations, and successive stations get their stitch points on alternating sides; a
 * line with corners goes through the fanned construction instead of the plain one. Only an open
 * line then gets foam bars or caps. The cap flags can be worked out beforehand from a setting, and
 * the centre walk is a separate, plain resampling of the line.
 */
#include "satin/along_line.h"

#include <cmath>

#include "geometry/polyline.h"
#include "satin/internal/fanned_corners.h"
#include "satin/internal/line_ends.h"
#include "satin/internal/line_stations.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using internal::EndFrame;
using internal::PreparedLine;
using internal::Station;

namespace {

// Miter limits in half widths. Corner stitches may reach farther when they are split afterwards:
// at 3 mm width the limits are 6 × 1.5 = 9 mm and 2.5 × 1.5 = 3.75 mm.
constexpr double kSplitMiterRatio = 6;
constexpr double kPlainMiterRatio = 2.5;
constexpr double kCentreWalkMm = 2;

Run plainZigzag(const std::vector<Station>& stations, double widthMm, const WidthFunction& width) {
  Run run;
  run.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Station& s = stations[i];
    const double h = internal::halfWidthAt(width, widthMm, s.position);
    // Even stations lie on side −1 and odd ones on side 1. withCaps derives the sides of its caps
    // from this parity, so the two must change together.
    run.push_back(geometry::add(s.p, geometry::scale(geometry::perpendicular(s.tangent), i % 2 == 0 ? -h : h)));
  }
  return run;
}

// The outward direction is reversed at the start but the side vector is not, so side 1 means the
// same side of the line at both ends.
EndFrame startFrame(const Station& s) {
  return {s.p, geometry::scale(s.tangent, -1), geometry::perpendicular(s.tangent)};
}
EndFrame endFrame(const Station& s) { return {s.p, s.tangent, geometry::perpendicular(s.tangent)}; }

// The cap of each end asked for, stitched into the run: the start's from
// its tip into the column, the end's from the column out to its tip.
Run withCaps(Run run, const std::vector<Station>& stations, double widthMm, double spacingMm,
             const AlongLineOptions& options) {
  // The caller must have checked that caps is set and that there are stations.
  const SatinCaps caps = *options.caps;
  const Station& first = stations.front();
  const Station& last = stations.back();
  // The column's first stitch lies on side −1; its last on the side of its parity.
  const int lastSide = (stations.size() - 1) % 2 == 0 ? -1 : 1;
  auto cap = [&](const EndFrame& frame, double position, double slope, int baseSide) {
    const double h = internal::halfWidthAt(options.width, widthMm, position);
    if (options.width) return internal::profileCap(frame, h, slope, spacingMm, baseSide);
    return internal::roundCap(frame, h, spacingMm, baseSide);
  };
  const ProfileEndSlopes slopes = options.slopes.value_or(ProfileEndSlopes{});
  if (caps.start) {
    // Base side 1 is opposite the column's first stitch, so the zigzag goes on alternating across
    // the join. At the end, 26 stations finish on side 1 and the cap takes −1.
    Polyline start = cap(startFrame(first), 0, slopes.start, 1);
    start.insert(start.end(), run.begin(), run.end());
    run = std::move(start);
  }
  if (caps.end) {
    const Polyline end = cap(endFrame(last), 1, slopes.end, -lastSide);
    // Caps are built from the tip inwards, so the end's is added in reverse to finish at the tip.
    run.insert(run.end(), end.rbegin(), end.rend());
  }
  return run;
}

}  // namespace

Run satinAlongLine(const Polyline& points, Closure closure, double widthMm, double spacingMm,
                   const AlongLineOptions& options) {
  const std::optional<PreparedLine> line = internal::prepareLine(points, closure, widthMm);
  if (!line) return {};
  const double h = widthMm / 2;
  const std::vector<Station> stations = internal::lineStations(*line, h, spacingMm, options.width);
  if (stations.empty()) return {};
  const std::vector<internal::LineCorner> corners = internal::lineCorners(*line, h, options.cornerAnchors);
  // An infinite split length counts as no split, and one that is not a number already fails the
  // first comparison.
  const bool split = options.splitMm > 0 && std::isfinite(options.splitMm);
  Run run;
  if (corners.empty()) {
    run = plainZigzag(stations, widthMm, options.width);
  } else {
    run = internal::fannedStitches(*line, stations, corners,
                                   {.widthMm = widthMm,
                                    .spacingMm = spacingMm,
                                    .miterRatio = split ? kSplitMiterRatio : kPlainMiterRatio,
                                    .width = options.width});
    // Only runs with corners are split. A straight 12 mm wide column keeps its full stitches even
    // at a split of 8.
    if (split) run = internal::splitAcross(run, options.splitMm);
  }
  if (line->closed()) return run;
  // Foam is tested before caps, so with both set the bars are stitched and the caps are left out.
  if (options.foam) return internal::withFoamBars(run, stations.front().p, stations.back().p);
  if (options.caps) return withCaps(std::move(run), stations, widthMm, spacingMm, options);
  return run;
}

SatinCaps satinCaps(std::string_view cap, const Polyline& line, Closure closure, double startWidthMm,
                    const FreeEndTest& freeEnd, std::optional<double> endWidthMm) {
  if (closure == Closure::kClosed || line.size() < 2) return {};
  if (cap == "both") return {true, true};
  if (cap == "start") return {true, false};
  if (cap == "end") return {false, true};
  if (cap != "auto") return {};
  if (!freeEnd) return {true, true};
  // The test takes half widths: widths of 3 and 4 mm ask with 1.5 and 2. Without an end width, the
  // start's serves both ends.
  return {freeEnd(line.front(), startWidthMm / 2), freeEnd(line.back(), endWidthMm.value_or(startWidthMm) / 2)};
}

Run lineCentreWalk(const Polyline& points, Closure closure) {
  return geometry::resamplePolyline(geometry::dedupePolyline(points, closure), kCentreWalkMm, closure);
}

}  // namespace tsr::satin
