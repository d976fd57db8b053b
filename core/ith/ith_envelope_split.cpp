/*
 * Translates between an envelope's stored split line and the two numbers a user edits, its
 * position across the outline and its angle. Reading and editing both start from envelopeInUse, so
 * they agree on which line is meant when the stored one is missing or too short. Positions are
 * projections onto the line's normal, scaled to the outline's extent in that direction. Edits
 * return a new record and leave the other fields of the envelope as they were.
 */
#include "ith/ith_envelope_split.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/js_math.h"
#include "ith/internal/rings.h"
#include "ith/ith_defaults.h"

namespace tsr::ith {

using geometry::Point;

namespace {

constexpr double kFlattenMm = 0.05;

Point pointOf(const Json& raw) { return {raw.value("x", 0.0), raw.value("y", 0.0)}; }
Json pointJson(Point p) { return Json{{"x", p.x}, {"y", p.y}}; }

struct Line {
  Point start, end;
  Point mid() const { return lerp(start, end, 0.5); }
  Point unit() const {
    const double length = distance(start, end);
    // A line without length counts as running along x, which avoids a division by zero.
    return length > 0 ? Point{(end.x - start.x) / length, (end.y - start.y) / length} : Point{1, 0};
  }
  Point normal() const {
    const Point u = unit();
    // For a line running towards +x this points to +y, so on a level line the percentage grows
    // with y.
    return {-u.y, u.x};
  }
};

Line lineOf(const Json& envelope) { return {pointOf(envelope.value("start", Json())), pointOf(envelope.value("end", Json()))}; }

// The outline's extent along a direction: the least and greatest projection.
std::pair<double, double> extentAlong(const geometry::Path& path, Point direction) {
  // An outline without points leaves lo above hi. Callers compare the two before using them.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const geometry::Polyline& line : geometry::pathPolylines(path, kFlattenMm)) {
    for (Point p : line) {
      const double t = dot(p, direction);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  }
  return {lo, hi};
}

Json withLine(Json envelope, const Line& line) {
  envelope["start"] = pointJson(line.start);
  envelope["end"] = pointJson(line.end);
  return envelope;
}

}  // namespace

Json envelopeInUse(const geometry::Path& path, const Json& envelope) {
  if (!envelope.is_object()) return defaultEnvelope(path);
  const Line line = lineOf(envelope);
  if (distance(line.start, line.end) >= kLeastSplitMm) return envelope;
  Json fresh = defaultEnvelope(path);
  // Only the line is replaced by the default; widths already chosen are carried over.
  for (const char* kept : {"overlapMm", "hemMm"}) {
    if (envelope.contains(kept)) fresh[kept] = envelope[kept];
  }
  return fresh;
}

SplitFields envelopeSplitFields(const geometry::Path& path, const Json& envelope) {
  const Line line = lineOf(envelopeInUse(path, envelope));
  const Point n = line.normal();
  const auto [lo, hi] = extentAlong(path, n);
  SplitFields out;
  // A line at y = 15 across an outline from 0 to 60 gives 25. Without any extent the field keeps
  // its default of 50.
  if (hi > lo) out.positionPct = std::clamp((dot(line.mid(), n) - lo) / (hi - lo) * 100, 0.0, 100.0);
  out.angleDeg = jsAtan2(line.end.y - line.start.y, line.end.x - line.start.x) * internal::kDegPerRad;
  return out;
}

Json withEnvelopeSplit(const geometry::Path& path, const Json& envelope, std::optional<double> positionPct,
                       std::optional<double> angleDeg) {
  const Json used = envelopeInUse(path, envelope);
  Line line = lineOf(used);
  // Turning comes first because it changes the normal, and the position below is measured along
  // the new one. Values that are not finite are ignored.
  if (angleDeg && std::isfinite(*angleDeg)) {
    const double half = distance(line.start, line.end) / 2;
    const double turn = *angleDeg / internal::kDegPerRad;
    const Point u{jsCos(turn) * half, jsSin(turn) * half};
    const Point mid = line.mid();
    line = {subtract(mid, u), add(mid, u)};
  }
  if (positionPct && std::isfinite(*positionPct)) {
    const Point n = line.normal();
    const auto [lo, hi] = extentAlong(path, n);
    if (hi >= lo) {
      const double target = lo + std::clamp(*positionPct, 0.0, 100.0) / 100 * (hi - lo);
      // Only the distance along the normal changes: for 25 % of 0 … 60 the target is 15, so a line
      // at 30 shifts by −15.
      const double shift = target - dot(line.mid(), n);
      const Point d{n.x * shift, n.y * shift};
      line = {add(line.start, d), add(line.end, d)};
    }
  }
  return withLine(used, line);
}

}  // namespace tsr::ith
