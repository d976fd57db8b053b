#include <algorithm>
#include <cmath>

#include "geometry/segment_index.h"
#include "geometry/travel_chain.h"
#include "satin/internal/shape_query.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::ShapeQuery;

namespace {

constexpr double kJoinGapMm = 0.001;
constexpr double kDuplicateMm = 0.015;
constexpr int kSimplifyPasses = 3;
constexpr double kSimplifyDeviationMm = 0.06;
constexpr double kJitterShare = 0.06;
// The smallest step the satin makes (its spacing floor): a shorter longest
// stitch would only fill the run with needle points.
constexpr double kMinSplitMm = 0.1;

Point along(Point a, Point b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  return geometry::lerp(a, b, t);
}

// The runs cut where they leave the shape: a stitch crossing a hole ends its
// run at the hole's edge and the next one starts at the far edge.
Runs clippedToShape(const Runs& runs, const ShapeQuery& shape) {
  Runs out;
  Run current;
  // Where the current run has got to: its last piece's end, kept even when
  // that end was too close to its predecessor to become a needle point.
  Point reached{};
  auto flush = [&] {
    if (current.size() >= 2) out.push_back(std::move(current));
    current.clear();
  };
  for (const Run& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const Point p = run[i - 1];
      const Point q = run[i];
      const std::vector<double> ts = shape.cuts(p, q);
      for (std::size_t k = 1; k < ts.size(); ++k) {
        const Point mid = geometry::lerp(p, q, (ts[k - 1] + ts[k]) / 2);
        if (!shape.inside(mid) && shape.distance(mid) > internal::kOnOutlineMm) {
          flush();
          continue;
        }
        const Point a = along(p, q, ts[k - 1]);
        const Point b = along(p, q, ts[k]);
        if (!current.empty() && geometry::distance(a, reached) > kJoinGapMm) flush();
        if (current.empty()) current.push_back(a);
        if (geometry::distance(b, current.back()) >= kDuplicateMm) current.push_back(b);
        reached = b;
      }
    }
    flush();
  }
  return out;
}

// Drops needle points crowding a neighbour where the stitch that skips them
// stays on the line, inside the shape and (with a clearance) off its outline.
Run simplified(Run run, const ShapeQuery& shape, double longest, double step, double clearance) {
  for (int pass = 0; pass < kSimplifyPasses && run.size() >= 3; ++pass) {
    Run out{run.front()};
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      const Point prev = out.back();
      const Point here = run[i];
      const Point next = run[i + 1];
      const bool crowded = std::min(geometry::distance(prev, here), geometry::distance(here, next)) < step;
      const bool skippable = crowded && geometry::distance(prev, next) <= longest &&
                             geometry::pointSegmentDistance(here, prev, next) <= kSimplifyDeviationMm &&
                             (clearance > 0 ? shape.clearChord(prev, next, clearance) : shape.chordInside(prev, next));
      if (!skippable) out.push_back(here);
    }
    out.push_back(run.back());
    run = std::move(out);
  }
  return run;
}

// Cuts shift by up to 6 % of the stitch, alternately to either side of
// the even split as seen across the column, so that the cuts of
// neighbouring satin stitches do not line up into a furrow of needle holes.
// A satin sews its stitches back and forth, so the side is kept in each
// stitch's own direction: a stitch running against the previous split one
// takes the same shift along itself, which lands on the other side across
// the column; one running with it takes the opposite shift.
class Stagger {
 public:
  double shift(Point a, Point b, double share) {
    const Point direction = geometry::subtract(b, a);
    if (m_started && geometry::dot(direction, m_direction) >= 0) m_sign = -m_sign;
    m_started = true;
    m_direction = direction;
    return m_sign * share;
  }

 private:
  bool m_started = false;
  Point m_direction{};
  double m_sign = -1;
};

Run splitLong(const Run& run, double longest) {
  Run out{run.front()};
  Stagger stagger;
  for (std::size_t j = 0; j + 1 < run.size(); ++j) {
    const Point a = run[j];
    const Point b = run[j + 1];
    const double m = geometry::distance(a, b);
    if (m > longest && std::isfinite(m)) {
      const double p = std::min(std::ceil(m / longest), static_cast<double>(geometry::kMaxTravelParts));
      const double d = stagger.shift(a, b, std::min(kJitterShare, std::max(0.0, (longest - m / p) / m) * 0.9));
      for (double i = 1; i < p; ++i) out.push_back(geometry::lerp(a, b, i / p + d));
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace

Runs satinSplitLong(const Runs& runs, const std::vector<Polyline>& rings, double longestMm, double simplifyStepMm,
                    double clearanceMm) {
  if (!(longestMm > 0) || !std::isfinite(longestMm)) return runs;
  const double longest = std::max(longestMm, kMinSplitMm);
  const ShapeQuery shape(rings);
  Runs out;
  if (shape.empty()) {
    for (const Run& run : runs) {
      if (run.size() >= 2) out.push_back(splitLong(run, longest));
    }
    return out;
  }
  for (Run& run : clippedToShape(runs, shape)) {
    if (simplifyStepMm > 0) run = simplified(std::move(run), shape, longest, simplifyStepMm, clearanceMm);
    out.push_back(splitLong(run, longest));
  }
  return out;
}

}  // namespace tsr::satin
