// The planner's rung stitcher: every rung measured again as a true cross
// section of the shape, its angle searched and smoothed, resampled finely,
// thinned to the spacing and stitched without crowding.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/js_math.h"
#include "common/js_round.h"
#include "satin/column_planner.h"
#include "satin/internal/column_stitching.h"
#include "satin/internal/ring_queries.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Point;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
// A rung shorter than this has no usable direction of its own, so its angle is taken from its
// neighbours.
constexpr double kPointRungMm = 1e-7;
constexpr double kShortestColumnMm = 0.01;
constexpr int kAngleTries = 9;  // each way, 10 degrees apart
constexpr double kSmoothSigmaMm = 0.8;
// Three sigmas, where the Gaussian weight has dropped to about 0.011. The limit in rungs below
// bounds the work where rungs lie densely: at most 101 are visited for each.
constexpr double kSmoothReachMm = 2.4;
constexpr int kSmoothRungs = 50;
constexpr double kResampleMm = 0.06;
// Reached at 1200 mm of column; beyond that the step grows instead of the count, so 2400 mm is
// sampled every 0.12 mm.
constexpr double kMaxSamples = 20000;
constexpr double kSectionSeparation = 0.015;
constexpr double kSectionInsetMm = 0.015;

// The cross section without its usable width, which costs a distance query
// and is wanted only of the sections that are kept.
std::optional<ColumnRung> measureSection(Point point, double angleRad, double largestOffsetMm,
                                         const PlannerContext& context) {
  const geometry::SegmentIndex& index = internal::contextIndex(context);
  // A unit vector, so the crossings are signed distances in mm from the point.
  const Point direction{jsCos(angleRad), jsSin(angleRad)};
  // Thousands of sections a column: the crossings' buffer is kept.
  thread_local std::vector<double> cuts;
  internal::lineCrossings(index, point, direction, cuts);
  std::sort(cuts.begin(), cuts.end());
  // A line through a corner can cross both edges that meet there, so crossings within a millionth
  // of a mm are merged in place. What lies past the kept ones is stale, and the loop below stops
  // before it.
  std::size_t kept = 0;
  for (double s : cuts) {
    if (kept == 0 || s - cuts[kept - 1] > 1e-6) cuts[kept++] = s;
  }
  double best = std::numeric_limits<double>::infinity();
  std::optional<std::pair<double, double>> chosen;
  for (std::size_t i = 0; i + 1 < kept; ++i) {
    const double lo = cuts[i];
    const double hi = cuts[i + 1];
    if (hi - lo < kSectionSeparation) continue;
    const double mid = (lo + hi) / 2;
    // Zero when the point lies within the interval, else the distance to its nearer end. The
    // factor of 20 makes this outweigh being off centre, which in turn outweighs length. With
    // crossings at -2.1, -0.1, 0.3 and 2.3, the left interval costs about 2.2 and the right one
    // 6.3.
    const double away = lo <= 0 && hi >= 0 ? 0 : std::min(std::abs(lo), std::abs(hi));
    if (away > largestOffsetMm) continue;
    const double cost = 20 * away + 0.15 * std::abs(mid) + 0.03 * (hi - lo);
    if (!(cost < best)) continue;
    // The gap between two strokes can be the cheapest interval, in the example above at about
    // 0.03, so the middle must be in the material. This has to come before the best cost is
    // updated, or the gap would shut out the real sections.
    if (!index.contains(geometry::add(point, geometry::scale(direction, mid)))) continue;
    best = cost;
    chosen = {lo, hi};
  }
  if (!chosen) return std::nullopt;
  // Pulls both ends in from the outline so that rounding does not put them outside. The share of 8
  // % takes over below about 0.19 mm: a section of 0.1 mm gives up 0.008 at each end.
  const double inset = std::min(kSectionInsetMm, 0.08 * (chosen->second - chosen->first));
  ColumnRung section;
  section.a = geometry::add(point, geometry::scale(direction, chosen->first + inset));
  section.b = geometry::add(point, geometry::scale(direction, chosen->second - inset));
  section.c = geometry::lerp(section.a, section.b, 0.5);
  return section;
}

void measureWidth(ColumnRung& section, const PlannerContext& context) {
  // A slanted section is longer than the stroke is wide. At 60 degrees off square in a 3 mm band
  // it measures about 6 mm, but its centre is 1.5 mm from the outline, which gives 3.
  section.w = std::min(geometry::distance(section.a, section.b), 2 * internal::contextIndex(context).distance(section.c));
}

// One input rung reduced to its centre, direction and length. The arc adds up the distances
// between centres and so does not decrease, which the resampling relies on.
struct Measured {
  Point mid;
  double arc = 0;
  double angle = 0;     // searched, unwrapped
  double smoothed = 0;  // after the Gaussian
  double length = 0;
  double innerMix = 0;
};

bool isPointRung(const Rung& rung) { return geometry::distance(rung.a, rung.b) < kPointRungMm; }

// Turns each angle by half turns so neighbours differ by at most 90
// degrees: a rung at θ and at θ + π is the same line.
void unwrapHalfTurns(std::vector<Measured>& rungs) {
  for (std::size_t i = 1; i < rungs.size(); ++i) {
    double& angle = rungs[i].angle;
    const double previous = rungs[i - 1].angle;
    // Works forward, so each angle is compared with a neighbour already turned. After 10 degrees,
    // 170 becomes -10; averaging the raw pair would give 90, square to both.
    angle -= kPi * jsRound((angle - previous) / kPi);
  }
}

double initialAngle(const std::vector<Rung>& rungs, const std::vector<Measured>& measured, std::size_t i) {
  const Rung& rung = rungs[i];
  if (!isPointRung(rung)) return jsAtan2(rung.b.y - rung.a.y, rung.b.x - rung.a.x);
  // A point rung is laid square to the line between its neighbours' centres, one-sided at the
  // ends. All centres must therefore be filled in before the first call.
  const Point before = measured[i == 0 ? 0 : i - 1].mid;
  const Point after = measured[std::min(i + 1, measured.size() - 1)].mid;
  return jsAtan2(after.y - before.y, after.x - before.x) + kPi / 2;
}

double sectionLength(const ColumnRung& section) { return geometry::distance(section.a, section.b); }

// The angle within ±90 degrees of the rung's own whose cross section is
// short, centred on the rung and turns little from the rung and from the
// previous one.
double searchAngle(const Measured& rung, double previous, const PlannerContext& context) {
  const double reach = std::max(0.4, rung.length);
  // How far beside the rung's centre a section may lie: 1.2 mm for a rung of 4 mm.
  const double offset = std::max(0.12, 0.3 * reach);
  double best = std::numeric_limits<double>::infinity();
  double chosen = rung.angle;
  for (int k = -kAngleTries; k <= kAngleTries; ++k) {
    const double angle = rung.angle + k * 10 * kDegree;
    const std::optional<ColumnRung> section = measureSection(rung.mid, angle, offset, context);
    if (!section) continue;
    const double turn = jsSin(angle - rung.angle);
    const double bend = jsSin(angle - previous);
    // All terms are in mm, so turning has to pay for itself in length: a 4 mm rung turned by 90
    // degrees is charged 0.48 for leaving its own angle. The squared sines give the same charge
    // for an angle and its half turn. If no angle yields a section, the rung's own stays.
    const double cost = sectionLength(*section) + 0.6 * geometry::distance(section->c, rung.mid) +
                        0.12 * reach * turn * turn + 0.22 * reach * bend * bend;
    if (cost < best) {
      best = cost;
      chosen = angle;
    }
  }
  return chosen;
}

void smoothAngles(std::vector<Measured>& rungs) {
  const std::size_t n = rungs.size();
  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0;
    double weights = 0;
    const std::size_t from = i > kSmoothRungs ? i - kSmoothRungs : 0;
    const std::size_t to = std::min(n - 1, i + kSmoothRungs);
    for (std::size_t j = from; j <= to; ++j) {
      // Weights go by arc and not by index, so unevenly spaced rungs are smoothed over the same
      // length. The rung itself weighs 1, which keeps the divisor above zero. Results go to a
      // separate field, so later rungs still read unsmoothed angles.
      const double d = rungs[j].arc - rungs[i].arc;
      if (std::abs(d) > kSmoothReachMm) continue;
      const double weight = jsExp(-d * d / (2 * kSmoothSigmaMm * kSmoothSigmaMm));
      sum += weight * rungs[j].angle;
      weights += weight;
    }
    rungs[i].smoothed = sum / weights;
  }
}

// The rungs' midpoints along their arc, with their own angles searched
// against the outline, unwrapped and smoothed.
std::vector<Measured> measureRungs(const std::vector<Rung>& rungs, const PlannerContext& context) {
  std::vector<Measured> measured(rungs.size());
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    measured[i].mid = geometry::lerp(rungs[i].a, rungs[i].b, 0.5);
    measured[i].length = geometry::distance(rungs[i].a, rungs[i].b);
    measured[i].innerMix = rungs[i].innerMix;
    if (i > 0) measured[i].arc = measured[i - 1].arc + geometry::distance(measured[i - 1].mid, measured[i].mid);
  }
  for (std::size_t i = 0; i < rungs.size(); ++i) measured[i].angle = initialAngle(rungs, measured, i);
  unwrapHalfTurns(measured);
  for (std::size_t i = 0; i < measured.size(); ++i) {
    // Runs in order because each search is drawn towards the result of the one before. The first
    // rung has no predecessor and is compared with itself.
    measured[i].angle = searchAngle(measured[i], i > 0 ? measured[i - 1].angle : measured[i].angle, context);
  }
  // The search can turn neighbours up to 90 degrees in opposite directions, so they are brought
  // together again before they are averaged.
  unwrapHalfTurns(measured);
  smoothAngles(measured);
  return measured;
}

// Moves the ends about the centre and leaves the width as measured, so a shortened rung still
// tells how wide the shape is there.
ColumnRung shrunk(const ColumnRung& section, double length) {
  const Point half = geometry::scale(geometry::normalize(geometry::subtract(section.b, section.a)), length / 2);
  ColumnRung out = section;
  out.a = geometry::subtract(section.c, half);
  out.b = geometry::add(section.c, half);
  return out;
}

ColumnRung collapsed(const ColumnRung& section) {
  ColumnRung out = section;
  out.a = section.c;
  out.b = section.c;
  return out;
}

// The cross section at one resampled station: at the smoothed angle, half
// way to the searched one, or at it, whichever is clearly the shortest.
std::optional<ColumnRung> stationSection(Point mid, double smoothed, double raw, double z, const PlannerContext& context) {
  const double offset = std::max(0.15, 0.35 * z);
  std::optional<ColumnRung> choice;
  const double angles[] = {smoothed, (smoothed + raw) / 2, raw};
  for (std::size_t k = 0; k < 3; ++k) {
    // Where the smoothing left the angle as it was, the three are one
    // section, which cannot be shorter than itself.
    if (std::find(angles, angles + k, angles[k]) != angles + k) continue;
    const std::optional<ColumnRung> section = measureSection(mid, angles[k], offset, context);
    if (!section) continue;
    // The smoothed angle comes first and yields only to a section under 65 % of its length. If it
    // gives 5 mm, one of 4 mm does not replace it, but one of 3 mm does.
    if (!choice || sectionLength(*section) < 0.65 * sectionLength(*choice)) choice = section;
  }
  // A section far longer than the rungs around it has run along a stroke or into a junction, so
  // the station gives none. The limit is 8 mm for rungs of up to 3.5 mm and 11 mm for rungs of 5.
  if (!choice || sectionLength(*choice) > std::max(8.0, 2 * z + 1)) return std::nullopt;
  measureWidth(*choice, context);
  return choice;
}

// Needs at least two rungs and an arc above zero, which the caller checks. A column of 6 mm gets
// 100 steps and so 101 stations.
Column resampleRungs(const std::vector<Measured>& measured, const internal::ColumnKind& kind,
                     const PlannerContext& context) {
  const double total = measured.back().arc;
  const double count = std::min(kMaxSamples, std::max(2.0, std::ceil(total / kResampleMm)));
  const double step = total / count;
  Column column;
  std::size_t i = 0;
  for (int k = 0; k <= static_cast<int>(count); ++k) {
    // The last station takes the total itself, as a multiple of the step could miss the end by
    // rounding.
    const double s = k == static_cast<int>(count) ? total : k * step;
    while (i + 2 < measured.size() && measured[i + 1].arc < s) ++i;
    const Measured& p = measured[i];
    const Measured& q = measured[i + 1];
    const double span = q.arc - p.arc;
    // Rungs sharing a centre have no span between them, and the first of the two is then used as
    // it is.
    const double f = span > 0 ? std::clamp((s - p.arc) / span, 0.0, 1.0) : 0;
    const auto mix = [f](double x, double y) { return x + (y - x) * f; };
    const double z = mix(p.length, q.length);
    std::optional<ColumnRung> section =
        stationSection(geometry::lerp(p.mid, q.mid, f), mix(p.smoothed, q.smoothed), mix(p.angle, q.angle), z, context);
    // A station without a section is left out, so the column can have gaps or even come back
    // empty.
    if (!section) continue;
    section->innerMix = mix(p.innerMix, q.innerMix);
    if (kind.shape == internal::RungShape::kPoint) {
      section = collapsed(*section);
    } else if (kind.layer == StitchLayer::kUnderlay) {
      const double length = sectionLength(*section);
      // Underlay stays clear of the cover's edges: 0.4 mm at each end from 2 mm of length up to
      // where 60 % takes over is not enough for wide rungs, so the smaller result counts. A 5 mm
      // section shrinks to 3, one of 1.5 mm to 0.7, and none goes below 0.2.
      section = shrunk(*section, std::max(0.2, std::min({z, length - 0.8, 0.6 * length})));
    }
    column.push_back(*section);
  }
  return column;
}

// Takes the rungs without asking the outline, so their ends must already lie where the needle may
// go. The width is the rung's own if it has one, else its length.
Column presetRungs(const std::vector<Rung>& rungs, const internal::ColumnKind& kind) {
  Column column;
  for (const Rung& rung : rungs) {
    const double length = geometry::distance(rung.a, rung.b);
    ColumnRung out{rung.a, rung.b, geometry::lerp(rung.a, rung.b, 0.5), rung.widthMm.value_or(length), rung.innerMix};
    if (kind.layer == StitchLayer::kUnderlay) out = shrunk(out, std::max(0.2, std::min(length - 0.8, 0.6 * length)));
    column.push_back(out);
  }
  return column;
}

}  // namespace

std::optional<ColumnRung> crossSection(Point point, double angleRad, double largestOffsetMm, const PlannerContext& context) {
  std::optional<ColumnRung> section = measureSection(point, angleRad, largestOffsetMm, context);
  if (section) measureWidth(*section, context);
  return section;
}

Run columnRungStitches(const std::vector<Rung>& rungs, PlannerContext& context, Closure closure, StitchLayer layer,
                       RungSource source) {
  if (rungs.size() < 2) return {};
  // A single rung with length makes the whole column an across one; point rungs among the others
  // are then measured like the rest.
  const internal::ColumnKind kind{layer, std::all_of(rungs.begin(), rungs.end(), isPointRung)
                                                 ? internal::RungShape::kPoint
                                                 : internal::RungShape::kAcross};
  Column column;
  if (source == RungSource::kPreset) {
    column = presetRungs(rungs, kind);
  } else {
    const std::vector<Measured> measured = measureRungs(rungs, context);
    // Written as a negation so that an arc that is not a number is turned away too.
    if (!(measured.back().arc >= kShortestColumnMm)) return {};
    column = resampleRungs(measured, kind, context);
  }
  // Recorded at full density, before thinning, and also when a single rung is left and the run
  // below comes back empty. Underlay is not recorded, so building it does not add to the columns
  // it follows.
  if (layer == StitchLayer::kCover && !column.empty()) context.columns.push_back(column);
  if (column.size() < 2) return {};
  // Underlay is dropped when the column is narrow along its whole length; one rung at the limit is
  // enough to keep it.
  if (layer == StitchLayer::kUnderlay &&
      std::none_of(column.begin(), column.end(), [](const ColumnRung& r) { return r.w >= kNarrowLimitMm; })) {
    return {};
  }
  return internal::stitchColumn(internal::thinColumn(column, kind, context.spacing), column, kind, closure, context);
}

}  // namespace tsr::satin
