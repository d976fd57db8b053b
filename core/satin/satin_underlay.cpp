/*
 * Turns rungs or centre points into runs of needle points, switching to the centre line wherever
 * the usable width falls under the narrow limit. Rungs go straight to the column planner when a
 * context is given; otherwise wide ones zigzag and narrow stretches become simplified, subdivided
 * midpoints. The centre run weighs a plain subdivided line against a chain searched inside the
 * rings, then repeats its stitches as asked. The centre walk describes its points as rungs of zero
 * length, so the same narrow test decides whether there is room.
 */
#include "satin/satin_underlay.h"

#include <algorithm>
#include <cmath>

#include "common/js_round.h"
#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "satin/column_planner.h"
#include "satin/internal/shape_query.h"
#include "satin/internal/stitch_chain.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using internal::ShapeQuery;

namespace {

constexpr double kNarrowSimplifyMm = 0.03;
constexpr double kNarrowStitchMm = 2;
// Forty halvings leave about 1e-12 of the way between the rungs, finer than the nine decimals kept
// afterwards.
constexpr int kWidthBisections = 40;
constexpr double kCenterSimplifyMm = 0.025;
constexpr double kCenterStitchMm = 1.1;
constexpr double kCenterSampleMm = 0.15;
constexpr double kCenterDeviationMm = 0.025;
constexpr double kCenterOnOutlineMm = 0.000001;
constexpr double kCenterShortMm = 0.2;
// Beyond this many samples (3 m of centre line) the base line is taken as it
// is: the chain search would cost more than it could gain.
constexpr std::size_t kMaxCenterSamples = 20000;
constexpr double kWalkStepMm = 2;

// A NaN width compares false with the limit, so such a rung counts as wide.
double rungWidth(const Rung& rung) { return rung.widthMm ? *rung.widthMm : geometry::distance(rung.a, rung.b); }
bool isNarrow(const Rung& rung) { return rungWidth(rung) < kNarrowLimitMm; }
Point midpoint(const Rung& rung) { return geometry::lerp(rung.a, rung.b, 0.5); }

// Nine decimals of a millimetre: the bisected point then does not depend on
// the last bits of the interpolation.
double roundNano(double v) { return jsRound(v * 1e9) / 1e9; }

// The centre of the rung, between a wide and a narrow one, where the column
// is exactly as wide as the narrow limit.
Point narrowLimitPoint(const Rung& wide, const Rung& narrow) {
  auto at = [&](double t) {
    Rung r{geometry::lerp(wide.a, narrow.a, t), geometry::lerp(wide.b, narrow.b, t)};
    // The declared width is interpolated only when both rungs have one; otherwise the interpolated
    // side points give it.
    if (wide.widthMm && narrow.widthMm) r.widthMm = *wide.widthMm + (*narrow.widthMm - *wide.widthMm) * t;
    return r;
  };
  // lo stays on the wide side and hi on the narrow one, so the arguments must not be swapped.
  // Widths 3 and 0.5 meet the limit at t = 0.8.
  double lo = 0;
  double hi = 1;
  for (int step = 0; step < kWidthBisections; ++step) {
    const double mid = (lo + hi) / 2;
    (rungWidth(at(mid)) >= kNarrowLimitMm ? lo : hi) = mid;
  }
  const Point p = midpoint(at((lo + hi) / 2));
  return {roundNano(p.x), roundNano(p.y)};
}

Polyline narrowCentreLine(Polyline centres, Closure closure) {
  if (closure == Closure::kClosed && centres.size() > 1) centres.push_back(centres.front());
  return internal::subdivided(geometry::simplifyPolyline(centres, kNarrowSimplifyMm), kNarrowStitchMm);
}

Polyline midpoints(const std::vector<Rung>& rungs, std::size_t from, std::size_t to) {
  Polyline out;
  for (std::size_t i = from; i < to; ++i) out.push_back(midpoint(rungs[i]));
  return out;
}

// Cheapest at u = 0.8, where it is 1. Below 0.25 the steep term takes over: u = 0 costs 3.564.
double centreStitchCost(double u) {
  return 1 + 0.1 * (u - 0.8) * (u - 0.8) + 10 * std::max(0.0, 0.25 - u);
}

std::size_t shortStitches(const Polyline& line) {
  std::size_t count = 0;
  for (std::size_t i = 1; i < line.size(); ++i) count += geometry::distance(line[i - 1], line[i]) < kCenterShortMm;
  return count;
}

// Gives nothing when there are too many samples or the search finds no chain; the caller then
// keeps its base line.
std::optional<Polyline> insideCentreLine(const Polyline& points, const std::vector<Polyline>& rings) {
  const Polyline samples = internal::subdivided(points, kCenterSampleMm);
  if (samples.size() > kMaxCenterSamples) return std::nullopt;
  const ShapeQuery shape(rings);
  auto endOk = [&](Point p) { return shape.inside(p) || shape.distance(p) <= kCenterOnOutlineMm; };
  const internal::ChainRules rules{
      .maxArcMm = kCenterStitchMm,
      .maxDeviationMm = kCenterDeviationMm,
      .allowed =
          [&](std::size_t i, std::size_t j) {
            return endOk(samples[i]) && endOk(samples[j]) &&
                   shape.chordInside(samples[i], samples[j], kCenterOnOutlineMm);
          },
      .cost = centreStitchCost,
  };
  return internal::cheapestChain(samples, rules);
}

// For points 0, 1, 2, 3 the stem gives 0, 1, 2, 1, 2, 3, 2, 3.
Polyline withRepeats(const Polyline& line, CenterRunKind kind) {
  if (kind == CenterRunKind::kSingle || line.size() < 2) return line;
  if (kind == CenterRunKind::kTriple) return geometry::beanStitch(line);
  Polyline out{line[0], line[1]};
  for (std::size_t k = 2; k < line.size(); ++k) {
    out.push_back(line[k]);
    out.push_back(line[k - 1]);
    out.push_back(line[k]);
  }
  return out;
}

}  // namespace

Run narrowColumnRun(const std::vector<Rung>& rungs, Closure closure, StitchLayer layer, PlannerContext* context) {
  if (context) return columnRungStitches(rungs, *context, closure, layer);
  const std::size_t n = rungs.size();
  if (n < 2) return {};
  if (std::all_of(rungs.begin(), rungs.end(), isNarrow)) {
    if (layer == StitchLayer::kUnderlay) return {};
    return narrowCentreLine(midpoints(rungs, 0, n), closure);
  }
  Run run;
  for (std::size_t i = 0; i < n;) {
    if (!isNarrow(rungs[i])) {
      // The side follows the rung's index, not the points laid so far, so a narrow stretch does
      // not shift the alternation after it.
      run.push_back(i % 2 == 0 ? rungs[i].a : rungs[i].b);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && isNarrow(rungs[end])) ++end;
    if (i > 0) run.push_back(narrowLimitPoint(rungs[i - 1], rungs[i]));
    const Polyline centre = narrowCentreLine(midpoints(rungs, i, end), Closure::kOpen);
    run.insert(run.end(), centre.begin(), centre.end());
    if (end < n) run.push_back(narrowLimitPoint(rungs[end], rungs[end - 1]));
    i = end;
  }
  // At least one rung is wide here and has added its point, so front and back exist.
  if (closure == Closure::kClosed && !(run.back() == run.front())) run.push_back(run.front());
  return run;
}

Run columnCenterRun(const Polyline& points, const std::vector<Polyline>& rings, CenterRunKind kind) {
  const Polyline line = geometry::dedupePolyline(points);
  if (line.size() < 2) return withRepeats(line, kind);
  Polyline base = internal::subdivided(geometry::simplifyPolyline(line, kCenterSimplifyMm), kCenterStitchMm);
  std::optional<Polyline> inside = insideCentreLine(line, rings);
  // The searched line wins ties, but not if it brings more stitches under 0.2 mm than the base
  // line has.
  if (inside && shortStitches(*inside) <= shortStitches(base)) base = std::move(*inside);
  return withRepeats(base, kind);
}

Run centreWalkUnderlay(const Polyline& points, Closure closure, const std::vector<Polyline>& rings) {
  const ShapeQuery shape(rings);
  std::vector<Rung> rungs;
  rungs.reserve(points.size());
  // Both sides are the point itself, so every midpoint stays on the line. Points outside get width
  // 0 and count as narrow; 0.5 mm from the outline is just enough room.
  for (Point p : points) rungs.push_back({p, p, shape.inside(p) ? 2 * shape.distance(p) : 0.0});
  const Run run = narrowColumnRun(rungs, closure, StitchLayer::kUnderlay);
  if (run.empty()) return {};
  return geometry::resamplePolyline(run, kWalkStepMm);
}

}  // namespace tsr::satin
