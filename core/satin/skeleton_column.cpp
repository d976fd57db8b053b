// A satin column along one skeleton line, its width at every station
// measured against the outline; and the satin of a lone dot.
#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/js_round.h"
#include "geometry/polyline.h"
#include "geometry/segment_index.h"
#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_column.h"
#include "satin/internal/skeleton_support.h"
#include "satin/satin_underlay.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;

namespace internal {
namespace {

// Turns a skeleton line, or the ring of a lone dot, into rungs across a column and hands them to
// the narrow column stitcher. A skeleton line first loses its fat ends, is then resampled into
// stations with one stitch angle each, and at each station gets a half width checked against the
// outline when there is one. Stations take the two sides in turn, and per-side state carries the
// last measured width and the last penetration forward, so they must be handled in order. A dot
// has no skeleton, so its rungs are chords across its longest direction.
constexpr std::size_t kFatEndMinPoints = 10;
constexpr double kFatEndMinMedianMm = 0.4;
constexpr std::size_t kFatEndScan = 28;
constexpr std::size_t kFatEndKeep = 6;
constexpr double kFatShare = 2;
constexpr double kSlimShare = 1.4;
constexpr double kCurveAllowanceRad = 0.3;
constexpr double kUnderlayFloorMm = 0.5;
constexpr double kInsetFloorMm = 0.15;
constexpr double kCrowdingMm = 0.25;
constexpr double kCrowdingStepMm = 0.125;
constexpr int kCrowdingSteps = 4;
constexpr double kSecondShiftMm = 0.4;
constexpr double kCoverFloorMm = 0.5;

// Cuts an open line before a blob at either end: where, after a width of
// more than twice the median, the width falls back to 1.4 times it.
SkeletonLine trimFatEnds(SkeletonLine line) {
  if (line.closure == geometry::Closure::kClosed || line.points.size() < kFatEndMinPoints) return line;
  // The median is taken once, before any cut, so both ends are judged by the same measure even
  // after the start has been shortened.
  const double m = medianWidth(line);
  if (!(m > kFatEndMinMedianMm)) return line;
  for (End end : {End::kStart, End::kEnd}) {
    const std::size_t n = line.points.size();
    if (n < kFatEndKeep + 2) break;
    // The scan stops early enough to leave points for the column: a line of 12 points is searched
    // over 6, not 28.
    const std::size_t scan = std::min(kFatEndScan, n - kFatEndKeep);
    // Counts s inward from whichever end is being treated, so the search below serves both.
    auto width = [&](std::size_t s) { return line.widths[end == End::kStart ? s : n - 1 - s]; };
    bool fat = false;
    std::optional<std::size_t> cut;
    for (std::size_t s = 0; s < scan && s + 1 < n; ++s) {
      // Once a fat width is seen the flag stays set. The cut also needs two slim widths in a row,
      // so a single narrow reading inside the blob does not end it. With a median of 1 mm, widths
      // 2.3, 1.8, 1.3, 1.2 cut at the third point.
      fat = fat || width(s) > kFatShare * m;
      if (fat && width(s) <= kSlimShare * m && width(s + 1) <= kSlimShare * m) {
        cut = s;
        break;
      }
    }
    if (!cut || n - *cut < kFatEndKeep) continue;
    line = end == End::kStart ? stretch(line, *cut, n - 1) : stretch(line, 0, n - 1 - *cut);
  }
  return line;
}

struct Sample {
  Point p;
  double w;
};

// The line resampled evenly at the fine step, widths interpolated; a ring
// ends on its first point again.
std::vector<Sample> fineSamples(const SkeletonLine& line, double step) {
  const bool closed = line.closure == geometry::Closure::kClosed;
  SkeletonLine walkLine = line;
  if (closed) {
    // Repeating the first point lets the ring be walked as an open line that includes its closing
    // stretch.
    walkLine.points.push_back(line.points.front());
    walkLine.widths.push_back(line.widths.front());
  }
  const LineWalk walk(walkLine.points, geometry::Closure::kOpen);
  const double total = walk.total();
  // At least one interval gives at least two samples even for a tiny line, which the pairwise
  // interpolation in stationsOf relies on.
  const int count = std::max(1, static_cast<int>(jsRound(total / step)));
  std::vector<Sample> samples;
  samples.reserve(count + 1);
  for (int i = 0; i <= count; ++i) {
    double w = 0;
    const Point p = pointAlong(walkLine, walk, total * i / count, &w);
    samples.push_back({p, w});
  }
  return samples;
}

struct Station {
  Point p;
  double w;
};

// Stations evenly spaced in the measure that counts each step's length
// plus half the width times its turn, so outer sides of curves keep the
// spacing too.
std::vector<Station> stationsOf(const SkeletonLine& line, double spacing) {
  const double fine = std::max(0.1, std::min(spacing / 3, 0.2));
  const std::vector<Sample> samples = fineSamples(line, fine);
  std::vector<double> measure(samples.size(), 0);
  for (std::size_t j = 1; j < samples.size(); ++j) {
    const Point d = geometry::subtract(samples[j].p, samples[j - 1].p);
    double turn = 0;
    // The angle is taken between the step back and the step forward, so a straight run gives 180
    // degrees and a turn of 0.
    if (j >= 2) turn = (180 - angleDeg(geometry::subtract(samples[j - 2].p, samples[j - 1].p), d)) / kDegrees;
    const double half = (samples[j].w + samples[j - 1].w) / 4;
    // The turn is capped at 0.3 rad per step, so a sharp kink cannot draw in a crowd of stations.
    // At 2 mm width a turn of 0.1 rad adds 0.1 mm to the measure.
    measure[j] = measure[j - 1] + geometry::length(d) + half * std::min(turn, kCurveAllowanceRad);
  }
  const double total = measure.back();
  const bool closed = line.closure == geometry::Closure::kClosed;
  std::size_t count = static_cast<std::size_t>(std::max(2.0, jsRound(total / std::max(0.1, spacing))));
  // Sides alternate by station index, so a ring needs an even count for the alternation to carry
  // on across its seam.
  if (closed && count % 2) ++count;
  std::vector<Station> stations;
  std::size_t j = 1;
  for (std::size_t i = 0; i < count; ++i) {
    // An open line puts stations on both its ends, while a ring leaves the last gap for the way
    // back to station 0. A measure of 4 mm at 0.4 mm spacing gives 10 stations, 4/9 mm apart when
    // open and 0.4 mm when closed.
    const double at = closed ? total * i / count : total * i / (count - 1);
    while (j + 1 < samples.size() && measure[j] < at) ++j;
    const double span = measure[j] - measure[j - 1];
    const double t = span > 0 ? std::clamp((at - measure[j - 1]) / span, 0.0, 1.0) : 0;
    stations.push_back({geometry::lerp(samples[j - 1].p, samples[j].p, t),
                        samples[j - 1].w + (samples[j].w - samples[j - 1].w) * t});
  }
  return stations;
}

std::vector<double> stationAngles(const std::vector<Station>& stations, bool closed, bool limitTurns) {
  const std::size_t n = stations.size();
  std::vector<double> angles(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // The direction comes from the neighbours on both sides; at the ends of an open line the
    // station itself stands in for the missing one.
    const Point before = i > 0 ? stations[i - 1].p : (closed ? stations[n - 1].p : stations[i].p);
    const Point after = i + 1 < n ? stations[i + 1].p : (closed ? stations[0].p : stations[i].p);
    const Point d = geometry::subtract(after, before);
    angles[i] = jsAtan2(d.y, d.x);
    // Angles are unwrapped to within half a turn of the one before; otherwise the clamp below
    // would take a step from 179 to -179 degrees for a full swing.
    if (i > 0) {
      while (angles[i] - angles[i - 1] > kPi) angles[i] -= 2 * kPi;
      while (angles[i] - angles[i - 1] < -kPi) angles[i] += 2 * kPi;
    }
  }
  if (!limitTurns || n < 2) return angles;
  // A raster skeleton wobbles; stitches must not swing faster than the
  // column advances, or neighbouring ones would cross.
  auto limit = [&](std::size_t i, std::size_t from) {
    const double w = std::max(0.5, (stations[i].w + stations[from].w) / 2);
    // Turning by this angle moves the tip of a half width by as much as the column advances.
    // Stations 0.4 mm apart at 2 mm width may differ by 0.4 rad.
    const double most = 2 * geometry::distance(stations[i].p, stations[from].p) / w;
    angles[i] = std::clamp(angles[i], angles[from] - most, angles[from] + most);
  };
  for (std::size_t i = 1; i < n; ++i) limit(i, i - 1);
  for (std::size_t i = n - 1; i-- > 0;) limit(i, i + 1);
  return angles;
}

// Each side remembers its last measured half width for two stations.
struct SideMemory {
  std::optional<double> value{};
  int age = 0;
};

// An inset never takes a half width below 0.15 mm: 0.5 measured with an inset of 0.4 gives 0.15,
// not 0.1. Without an inset the measurement passes unchanged.
double insetHalf(double measured, double inset) {
  return inset > 0 ? std::max(kInsetFloorMm, measured - inset) : measured;
}

}  // namespace

ColumnRungs skeletonColumnRungs(const SkeletonLine& input, double spacingMm, double insetMm,
                                std::optional<double> robustHalfMm, const geometry::SegmentIndex* outline) {
  ColumnRungs out;
  const SkeletonLine line = trimFatEnds(input);
  if (line.points.size() < 2) return out;
  const bool closed = line.closure == geometry::Closure::kClosed;
  // Measuring by rays to both sides needs an open line, a robust half width and an outline;
  // otherwise the raster widths stand and an outline can only narrow them.
  const bool robust = robustHalfMm && !closed && outline;
  std::vector<Station> stations = stationsOf(line, spacingMm);
  const std::vector<double> angles = stationAngles(stations, closed, robust);
  SideMemory memory[2];
  std::optional<Point> previous[2];
  int shifts[2] = {0, 0};
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const int side = i % 2 == 0 ? -1 : 1;
    const int s = side > 0 ? 1 : 0;
    const Point normal{-jsSin(angles[i]), jsCos(angles[i])};
    Point centre = stations[i].p;
    const double w = stations[i].w;
    // Half the raster width after the inset on both sides, with an underlay kept at least 0.5 mm
    // wide in full. A width of 2 mm with an inset of 0.4 gives 0.6.
    const double unshiftedBase = std::max(insetMm > 0 ? kUnderlayFloorMm : 0.0, w - 2 * insetMm) / 2;
    double v = unshiftedBase;
    if (robust) {
      const double h = *robustHalfMm;
      // The rays must reach past every width the tests below could accept from one side. With h
      // and base both 1 mm the reach is 1.9 mm.
      const double reach = std::max({1.35 * h, h + 0.4, 1.6 * unshiftedBase + 0.3});
      const CrossRays rays = crossRays(*outline, centre, normal, reach);
      const std::optional<double> onSide = side > 0 ? rays.plus : rays.minus;
      bool measured = false;
      if (rays.plus && rays.minus) {
        const double sum = *rays.plus + *rays.minus;
        const double off = std::abs(*rays.plus - *rays.minus) / 2;
        // Both hits count only if their sum is not far too wide and the station is not far off
        // centre; otherwise the rays may have met something other than this stroke's two sides.
        if (sum <= std::max({3 * unshiftedBase, 2 * unshiftedBase + 0.8, 3 * h}) &&
            off <= std::max(0.35 * 2 * unshiftedBase + 0.2, 0.5 * h)) {
          // The centre moves to the middle of the two hits. With 1.3 mm on the plus side and 0.9
          // on the minus side it shifts 0.2 towards plus, and the half width becomes 1.1.
          centre = geometry::add(centre, geometry::scale(normal, (*rays.plus - *rays.minus) / 2));
          v = insetHalf(sum / 2, insetMm);
          measured = true;
        }
      }
      // If the pair fails, a plausible hit on the stitch side alone still sets the width, but the
      // centre stays where it is.
      if (!measured && onSide && *onSide <= 1.3 * unshiftedBase + 0.3) {
        v = insetHalf(*onSide, insetMm);
        measured = true;
      }
      if (measured) {
        memory[s] = {v, 0};
      } else {
        // The last measurement on this side bridges up to two of its unmeasured stations. After
        // that the width falls back to the raster's, capped by the robust half width.
        if (memory[s].value && memory[s].age < 2) {
          v = *memory[s].value;
          ++memory[s].age;
        } else {
          v = std::min(v, h);
        }
        if (onSide) v = std::min(v, insetHalf(*onSide, insetMm));
      }
    } else if (outline) {
      // Rings and lines without the robust option take their widths from
      // the raster, whose simplified points skip necks narrower than their
      // neighbours: the outline on the stitch side still bounds the stitch.
      const Point towards = geometry::scale(normal, side);
      if (const auto onSide = firstRayHit(*outline, centre, towards, 1.6 * unshiftedBase + 0.3)) {
        v = std::min(v, insetHalf(*onSide, insetMm));
      }
    }
    // The width before any crowding shift is kept, because the limits below and the usable width
    // refer to it and not to the shortened stitch.
    const double unshifted = v;
    auto penetration = [&] { return geometry::add(centre, geometry::scale(normal, side * v)); };
    // On the inside of a curve, penetrations on one side bunch up. The stitch is shortened in
    // steps of 0.125 mm until it is 0.25 mm from the last one on its side, but by at most four
    // steps and not below half its width.
    if (previous[s]) {
      int steps = 0;
      while (geometry::distance(penetration(), *previous[s]) < kCrowdingMm && steps < kCrowdingSteps &&
             v - kCrowdingStepMm >= unshifted / 2) {
        v -= kCrowdingStepMm;
        ++steps;
      }
      // Every second shortened stitch on a side is pulled in a further 0.4 mm, so that
      // neighbouring short stitches do not end at the same depth.
      if (steps > 0 && ++shifts[s] % 2 == 0) v = std::max(unshifted / 2, v - kSecondShiftMm);
    }
    // Shortening may not take a cover stitch under a half width of 0.5 mm, but a column already
    // narrower than that is not widened. A half width of 0.8 shortened to 0.4 comes back to 0.5.
    if (insetMm <= 0 && unshifted >= kCoverFloorMm) v = std::max(v, kCoverFloorMm);
    // Stored after all shifts, so the next station on this side is compared with the final point.
    previous[s] = penetration();
    // Crowding does not reduce the usable width: it comes from the raster width and the
    // unshortened one, then is held to twice the distance from the moved centre to the outline.
    double usable = insetMm > 0 ? w : std::min(w, 2 * unshifted);
    if (outline) usable = std::min(usable, 2 * outline->distance(centre));
    out.rungs.push_back({geometry::subtract(centre, geometry::scale(normal, v)),
                         geometry::add(centre, geometry::scale(normal, v)), usable, 0});
    out.maxWidthMm = std::max(out.maxWidthMm, 2 * v);
  }
  out.closure = line.closure;
  return out;
}

ColumnSatin stitchColumn(const ColumnRungs& column, double insetMm, PlannerContext* context) {
  if (column.rungs.size() < 2) return {};
  // The inset alone decides the layer, so a cover column must be passed with an inset of 0.
  const StitchLayer layer = insetMm > 0 ? StitchLayer::kUnderlay : StitchLayer::kCover;
  return {narrowColumnRun(column.rungs, column.closure, layer, context), column.maxWidthMm};
}

ColumnRungs dotRungs(const Polyline& ring, double spacingMm) {
  ColumnRungs out;
  if (ring.size() < 3) return out;
  Point mean{0, 0};
  for (Point p : ring) mean = geometry::add(mean, p);
  mean = geometry::scale(mean, 1.0 / static_cast<double>(ring.size()));
  double sxx = 0, syy = 0, sxy = 0;
  for (Point p : ring) {
    const Point d = geometry::subtract(p, mean);
    sxx += d.x * d.x;
    syy += d.y * d.y;
    sxy += d.x * d.y;
  }
  Point axis = sxx >= syy ? Point{1, 0} : Point{0, 1};
  // The longest direction is the main eigenvector of the vertex scatter. With sxy at 0 the formula
  // could give a zero vector, so the axis is then chosen directly. For sxx 3, syy 3 and sxy 1,
  // largest is 4 and the axis runs at 45 degrees.
  if (sxy != 0) {
    const double largest = (sxx + syy) / 2 + std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
    axis = geometry::normalize({largest - syy, sxy});
  }
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (Point p : ring) {
    const double t = geometry::dot(geometry::subtract(p, mean), axis);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  const double step = std::max(0.1, spacingMm);
  // The outer rungs move in from the tips, where a chord can shrink to nothing. A dot 2 mm long at
  // 0.4 mm spacing loses 0.2 at each end and gets 5 rungs.
  const double shrink = std::min(step / 2, 0.1 * (hi - lo));
  lo += shrink;
  hi -= shrink;
  const int count = std::max(2, static_cast<int>(jsRound((hi - lo) / step))) + 1;
  const Point across = geometry::perpendicular(axis);
  for (int i = 0; i < count; ++i) {
    const Point at = geometry::add(mean, geometry::scale(axis, lo + (hi - lo) * i / (count - 1)));
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Point a = ring[k], b = ring[(k + 1) % ring.size()];
      const Point e = geometry::subtract(b, a);
      const double den = geometry::cross(across, e);
      // Edges parallel to the rung have no single crossing and would divide by zero.
      if (std::abs(den) < 1e-12) continue;
      const Point rel = geometry::subtract(a, at);
      const double u = geometry::cross(rel, across) / den;
      if (u < 0 || u > 1) continue;
      const double t = geometry::cross(rel, e) / den;
      // Only the outermost crossings are kept, so in a ring with a notch the rung spans the notch.
      low = std::min(low, t);
      high = std::max(high, t);
    }
    // Also drops a rung with no crossing at all, since low and high are then still infinite.
    if (!(high > low)) continue;
    out.rungs.push_back({geometry::add(at, geometry::scale(across, low)), geometry::add(at, geometry::scale(across, high)),
                         std::nullopt, 0});
    out.maxWidthMm = std::max(out.maxWidthMm, high - low);
  }
  return out;
}

}  // namespace internal

ColumnSatin skeletonColumnSatin(const SkeletonLine& line, double spacingMm, double insetMm, const RobustOption* robust,
                                const std::vector<Polyline>* rings, PlannerContext* context) {
  // Rings passed directly take precedence over those of the robust option. With neither there is
  // no outline, and the raster widths are used unchecked.
  const std::vector<Polyline>* shape = rings ? rings : (robust ? &robust->rings : nullptr);
  const auto outline = shape ? internal::outlineIndex(*shape) : nullptr;
  const std::optional<double> half = robust ? std::optional<double>(robust->robustHalfMm) : std::nullopt;
  return internal::stitchColumn(internal::skeletonColumnRungs(line, spacingMm, insetMm, half, outline.get()), insetMm,
                                context);
}

ColumnSatin dotSatin(const Polyline& ring, double spacingMm, PlannerContext* context) {
  return internal::stitchColumn(internal::dotRungs(ring, spacingMm), 0, context);
}

}  // namespace tsr::satin
