/*
 * Cleans a line and spreads stitch stations along it, closer together where it bends. prepareLine
 * must come first: it gives walk and arcs of equal size, with at least two points, on which the
 * lookups by arc length rely. lineStations resamples the line finely, gives each fine step a
 * measure from its length, turn and width, and divides the total evenly. The results go back to
 * arc lengths, from which pointAtArc finds the stations.
 */
#include "satin/internal/line_stations.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/js_round.h"
#include "geometry/polyline.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kSpikeTurnDeg = 160;
constexpr double kSpikeSideMm = 1;
constexpr double kResampleMm = 0.1;
constexpr double kTurnAllowanceRad = 0.3;
constexpr double kStationGapMm = 0.1;
// Stations exactly the gap apart (at the spacing floor) must not fall to
// the last bit of their arithmetic.
constexpr double kStationGapSlackMm = 1e-9;

bool allFinite(const Polyline& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

double turnBetween(Point a, Point b, Point c) {
  const Point d1 = geometry::subtract(b, a);
  const Point d2 = geometry::subtract(c, b);
  const double l1 = geometry::length(d1);
  const double l2 = geometry::length(d2);
  if (l1 == 0 || l2 == 0) return 0;
  // The clamp keeps rounding from pushing the cosine out of the range of acos, which would give
  // NaN.
  return jsAcos(std::clamp(geometry::dot(d1, d2) / (l1 * l2), -1.0, 1.0));
}

// The line resampled finely; a line that would need more samples than the
// bound is resampled more coarsely.
Polyline fineSamples(const PreparedLine& line) {
  const double step = std::max(kResampleMm, line.length / kMaxLineSamples);
  return geometry::resamplePolyline(line.points, step, line.closure);
}

// Per fine step: its length, and its share of the stations.
struct Steps {
  std::vector<double> lengths{};
  // In stations when counted step by step, otherwise in millimetres. lineStations uses just their
  // ratio to total, so either unit will do.
  std::vector<double> measures{};
  double total = 0;
  double count = 1;
};

Steps stepMeasures(const Polyline& samples, bool closed, double halfWidthMm, double spacing,
                   const WidthFunction& width) {
  Steps steps;
  const std::size_t n = samples.size();
  double sampleLength = 0;
  for (std::size_t k = 1; k < n; ++k) sampleLength += geometry::distance(samples[k - 1], samples[k]);
  // An open line with a width function counts stations step by step, with
  // the width there; the others count length and divide once.
  const bool perStep = width && !closed;
  double walked = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const double len = geometry::distance(samples[k - 1], samples[k]);
    double turn = 0;
    // The turn is the one at the start of the step; on a closed line the first step takes the turn
    // over the seam.
    if (k >= 2) turn = turnBetween(samples[k - 2], samples[k - 1], samples[k]);
    else if (closed && n >= 3) turn = turnBetween(samples[n - 2], samples[0], samples[1]);
    const double h = perStep ? width(sampleLength > 0 ? (walked + len / 2) / sampleLength : 0) / 2 : halfWidthMm;
    // A bend adds about the extra length of the outer edge: 0.1 mm turning by 0.2 rad at a half
    // width of 1.5 weighs 0.4 mm. The limit on the turn holds a sharp corner to 0.45 mm extra at
    // that width.
    const double weight = len + h * std::min(turn, kTurnAllowanceRad);
    steps.lengths.push_back(len);
    steps.measures.push_back(perStep ? weight / spacing : weight);
    steps.total += steps.measures.back();
    walked += len;
  }
  const double stations = perStep ? steps.total : steps.total / spacing;
  steps.count = std::min(std::max(1.0, jsRound(stations)), static_cast<double>(kMaxStations));
  return steps;
}

}  // namespace

std::optional<PreparedLine> prepareLine(const Polyline& points, Closure closure, double widthMm) {
  // The negated comparison refuses a NaN width along with zero and negative ones.
  if (!(widthMm > 0) || !std::isfinite(widthMm) || !allFinite(points)) return std::nullopt;
  PreparedLine line;
  line.closure = closure;
  line.points = geometry::removeSpikes(geometry::dedupePolyline(points, closure), closure, kSpikeTurnDeg, kSpikeSideMm);
  if (line.points.size() < (line.closed() ? 3u : 2u)) return std::nullopt;
  line.walk = line.points;
  // Repeating the first point gives the closing segment its own entry in arcs.
  if (line.closed()) line.walk.push_back(line.points.front());
  line.arcs.push_back(0);
  for (std::size_t i = 1; i < line.walk.size(); ++i) {
    line.arcs.push_back(line.arcs.back() + geometry::distance(line.walk[i - 1], line.walk[i]));
  }
  line.length = line.arcs.back();
  if (!(line.length > 0) || !std::isfinite(line.length)) return std::nullopt;
  return line;
}

std::size_t segmentAtArc(const PreparedLine& line, double arc) {
  // An arc exactly on a vertex belongs to the segment leaving it, except at the line's end: with
  // arcs 0, 3 and 7, arc 3 gives segment 1 and so does 7.
  const auto after = std::upper_bound(line.arcs.begin(), line.arcs.end(), arc);
  const std::size_t k = after == line.arcs.begin() ? 0 : static_cast<std::size_t>(after - line.arcs.begin()) - 1;
  return std::min(k, line.walk.size() - 2);
}

Point pointAtArc(const PreparedLine& line, double arc) {
  const std::size_t k = segmentAtArc(line, arc);
  const double len = line.arcs[k + 1] - line.arcs[k];
  const double t = len > 0 ? std::clamp((arc - line.arcs[k]) / len, 0.0, 1.0) : 0;
  // Vertices are returned as they stand, free of interpolation rounding.
  if (t == 0) return line.walk[k];
  if (t == 1) return line.walk[k + 1];
  return geometry::lerp(line.walk[k], line.walk[k + 1], t);
}

double halfWidthAt(const WidthFunction& width, double widthMm, double position) {
  return (width ? width(position) : widthMm) / 2;
}

std::vector<Station> lineStations(const PreparedLine& line, double halfWidthMm, double spacingMm,
                                  const WidthFunction& width) {
  const Polyline samples = fineSamples(line);
  if (samples.size() < 2) return {};
  const double spacing = std::max(kSpacingFloorMm, spacingMm);
  const Steps steps = stepMeasures(samples, line.closed(), halfWidthMm, spacing, width);
  const double count = steps.count;
  double sampleLength = 0;
  for (double len : steps.lengths) sampleLength += len;
  // Stations are placed on the line itself; the fine samples only measure.
  const double toLine = sampleLength > 0 ? line.length / sampleLength : 0;
  std::vector<double> arcs;
  std::size_t k = 0;
  double measured = 0;
  double walked = 0;
  for (double i = 0; i <= count; ++i) {
    const double target = i == count ? steps.total : steps.total * i / count;
    // The targets rise, so k never goes back and one pass over the steps serves all stations. The
    // bound keeps k on the last step when rounding leaves the sum short of the target.
    while (k + 1 < steps.measures.size() && measured + steps.measures[k] < target) {
      measured += steps.measures[k];
      walked += steps.lengths[k];
      ++k;
    }
    const double share = steps.measures[k] > 0 ? std::clamp((target - measured) / steps.measures[k], 0.0, 1.0) : 0;
    // Chords between samples can cut corners, so the walked length is scaled to the line's own;
    // the last station takes that length exactly.
    arcs.push_back(i == count ? line.length : std::min(line.length, (walked + share * steps.lengths[k]) * toLine));
  }
  Polyline points;
  std::vector<double> kept;
  for (std::size_t s = 0; s < arcs.size(); ++s) {
    const Point p = pointAtArc(line, arcs[s]);
    const bool last = s + 1 == arcs.size();
    // Distance is measured from the last station kept, not the last one tried. The line's end
    // stays even when it is nearer than the gap.
    if (!points.empty() && !last && geometry::distance(points.back(), p) < kStationGapMm - kStationGapSlackMm) continue;
    points.push_back(p);
    kept.push_back(arcs[s]);
  }
  // Taken after the thinning, so that the tangents match the kept points one for one.
  const std::vector<geometry::TangentPoint> tangents = geometry::pointTangents(points, line.closure);
  std::vector<Station> stations;
  stations.reserve(points.size());
  for (std::size_t s = 0; s < points.size(); ++s) {
    stations.push_back({points[s], tangents[s].tangent, kept[s], kept[s] / line.length});
  }
  return stations;
}

}  // namespace tsr::satin::internal
