/*
 * Fills a shape with needle-point runs that repeat its outline at growing depth. contourFill
 * cleans the rings, samples them into a pixel distance field and traces iso rings level by level;
 * each set is converted to millimetres, resampled at the stitch length and handed to one
 * RingChainer, which holds the runs until finish(). The order of calls matters: the outline goes
 * in first, the levels follow from shallow to deep, and the centre runs come last because they
 * need the deepest level traced.
 */
#include "fill/contour_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/js_math.h"
#include "fill/internal/marching_squares.h"
#include "fill/internal/ring_chainer.h"
#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/skeleton.h"

namespace tsr::fill {

using geometry::DistanceField;
using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

using internal::RingChainer;

// Angle between the incoming and outgoing directions: 0 going straight on, 90 at a square corner,
// 180 when doubling back. A repeated vertex has no direction and gives 0, so it does not count as
// a corner.
double turnDegrees(Point before, Point at, Point after) {
  const Point d1 = subtract(at, before);
  const Point d2 = subtract(after, at);
  const double l1 = length(d1), l2 = length(d2);
  if (l1 == 0 || l2 == 0) return 0;
  // Rounding can push the cosine of parallel legs just past 1, where the arc cosine is NaN; the
  // clamp prevents that.
  const double c = std::clamp(dot(d1, d2) / (l1 * l2), -1.0, 1.0);
  return jsAcos(c) * 180 / std::numbers::pi;
}

// Pixel coordinates may be fractional. At 8 pixels per mm, pixel x = 12 lies 1.5 mm to the right
// of cx0.
Point toMm(const DistanceField& field, Point pixel) {
  return {field.cx0 + pixel.x / field.pxPerMm, field.cy0 + pixel.y / field.pxPerMm};
}

// The field is stored row by row: with w = 10, index 23 is column 3, row 2.
Point pixelPoint(const DistanceField& field, int index) {
  return toMm(field, {static_cast<double>(index % field.w), static_cast<double>(index / field.w)});
}

// The leg from a to b as needle points, or nothing when it is too short or
// leaves the shape.
Polyline centreLeg(Point a, Point b, double step, const std::vector<Polyline>& rings,
                   const SegmentIndex& index) {
  const double d = distance(a, b);
  // Written as a negation so that a NaN distance is refused too.
  if (!(d > 1e-6)) return {};
  if (!pointInRings(a, rings) || !pointInRings(b, rings)) return {};
  if (!segmentInside(a, b, index)) return {};
  Polyline leg{a};
  const Polyline inner = connectorPoints(a, b, step);
  leg.insert(leg.end(), inner.begin(), inner.end());
  leg.push_back(b);
  return leg;
}

// One open run per 4-connected region of pixels deeper than the last level.
std::vector<Polyline> centreRuns(const DistanceField& field, double lastLevel, double step,
                                 const std::vector<Polyline>& rings, const SegmentIndex& index) {
  std::vector<Polyline> runs;
  const int w = field.w, h = field.h;
  const double pixelArea = 1 / (field.pxPerMm * field.pxPerMm);
  std::vector<std::uint8_t> seen(field.dt.size(), 0);
  std::vector<int> region, stack;
  for (int start = 0; start < w * h; ++start) {
    if (seen[start] || !(field.dt[start] > lastLevel)) continue;
    region.clear();
    stack.assign(1, start);
    // Pixels are marked when pushed, not when popped, so each enters the stack at most once.
    seen[start] = 1;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      region.push_back(p);
      const int i = p % w, j = p / w;
      // The column tests stop p - 1 and p + 1 from wrapping into the neighbouring row; -1 stands
      // for no neighbour.
      const int next[4] = {i > 0 ? p - 1 : -1, i + 1 < w ? p + 1 : -1, j > 0 ? p - w : -1,
                           j + 1 < h ? p + w : -1};
      for (int q : next) {
        if (q < 0 || seen[q] || !(field.dt[q] > lastLevel)) continue;
        seen[q] = 1;
        stack.push_back(q);
      }
    }
    // At 8 pixels per mm a pixel covers 1/64 mm², so a region needs 16 pixels to reach 0.25 mm².
    if (region.size() * pixelArea < kContourMinCentreAreaMm2) continue;
    // The flood fill visits pixels in stack order. Sorting makes the strict comparisons below
    // settle ties in favour of the lowest index.
    std::sort(region.begin(), region.end());
    const Point first = pixelPoint(field, region.front());
    Point centroid{0, 0};
    for (int p : region) centroid = add(centroid, pixelPoint(field, p));
    centroid = scale(centroid, 1.0 / region.size());
    Point endA = first, middle = first;
    double farA = -1, nearC = std::numeric_limits<double>::infinity();
    // The farthest pixel from an arbitrary start gives one end, and the farthest from that end
    // gives the other, which roughly spans the region's long axis. The centroid of a bent region
    // can lie outside it, so the pixel nearest to it serves as the middle.
    for (int p : region) {
      const Point q = pixelPoint(field, p);
      if (const double d = distance(q, first); d > farA) farA = d, endA = q;
      if (const double d = distance(q, centroid); d < nearC) nearC = d, middle = q;
    }
    Point endB = endA;
    double farB = -1;
    for (int p : region) {
      const Point q = pixelPoint(field, p);
      if (const double d = distance(q, endA); d > farB) farB = d, endB = q;
    }
    Polyline run = centreLeg(endA, middle, step, rings, index);
    Polyline second = centreLeg(middle, endB, step, rings, index);
    // Both legs contain the middle point, so the second is appended without its first. If only one
    // leg stays inside the shape, that leg alone is the run.
    if (!run.empty() && !second.empty()) {
      run.insert(run.end(), second.begin() + 1, second.end());
    } else if (run.empty()) {
      run = std::move(second);
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace

Polyline resampleRingKeepingCorners(const Polyline& ring, double step, double cornerDeg) {
  const std::size_t n = ring.size();
  if (n < 3 || !(step > 0)) return {};
  std::vector<std::size_t> corners;
  for (std::size_t k = 0; k < n; ++k) {
    if (turnDegrees(ring[(k + n - 1) % n], ring[k], ring[(k + 1) % n]) >= cornerDeg) {
      corners.push_back(k);
    }
  }
  // A smooth ring has no corner, so vertex 0 stands in and a single stretch goes all the way
  // round.
  if (corners.empty()) corners.push_back(0);
  Polyline out;
  for (std::size_t c = 0; c < corners.size(); ++c) {
    const std::size_t from = corners[c];
    const std::size_t to = corners[(c + 1) % corners.size()];
    // Counts edges across the end of the ring: with n = 10, from 8 to 2 is 4. A lone corner gives
    // 0, which means the full loop.
    std::size_t span = (to + n - from) % n;
    if (span == 0) span = n;
    Polyline stretch;
    stretch.reserve(span + 1);
    for (std::size_t k = 0; k <= span; ++k) stretch.push_back(ring[(from + k) % n]);
    double total = 0;
    for (std::size_t k = 1; k < stretch.size(); ++k) total += distance(stretch[k - 1], stretch[k]);
    // Only the start of a stretch is added, because its end is the start of the next one.
    out.push_back(stretch.front());
    // A stretch of repeated points would give zero steps and a division by zero.
    if (!(total > 0)) continue;
    // A 10 mm stretch at step 3 gets ceil(3.33) = 4 steps of 2.5 mm.
    const double steps = std::ceil(total / step);
    const std::size_t count = static_cast<std::size_t>(steps);
    const double each = total / steps;
    std::size_t segment = 1;
    double before = 0;  // arc length at stretch[segment - 1]
    for (std::size_t i = 1; i < count; ++i) {
      const double at = i * each;
      // at only grows, so the segment cursor never moves back. The size check keeps it on the last
      // segment when rounding carries at past the end.
      while (segment + 1 < stretch.size() &&
             before + distance(stretch[segment - 1], stretch[segment]) < at) {
        before += distance(stretch[segment - 1], stretch[segment]);
        ++segment;
      }
      const double len = distance(stretch[segment - 1], stretch[segment]);
      const double t = len > 0 ? std::clamp((at - before) / len, 0.0, 1.0) : 0;
      out.push_back(lerp(stretch[segment - 1], stretch[segment], t));
    }
  }
  // Equal neighbours would be zero-length stitches.
  Polyline clean;
  for (Point p : out) {
    if (clean.empty() || distance(clean.back(), p) > 1e-9) clean.push_back(p);
  }
  while (clean.size() > 1 && distance(clean.back(), clean.front()) <= 1e-9) clean.pop_back();
  return clean;
}

Result<std::vector<Polyline>> contourFill(const std::vector<Polyline>& rings,
                                          const std::vector<bool>& /*holeFlags*/, double spacing,
                                          double stitchLength) {
  const double s = atLeast(spacing, kMinSpacingMm);
  const double L = atLeast(stitchLength, kMinStitchLenMm);
  const std::vector<Polyline> clean = cleanFillRings(rings);
  if (clean.empty()) return std::vector<Polyline>{};
  const std::optional<DistanceField> field = ringDistanceField(clean, kContourFieldPxPerMm);
  if (!field) return std::vector<Polyline>{};
  const double dmax = *std::max_element(field->dt.begin(), field->dt.end());
  const double ppm = field->pxPerMm;

  const SegmentIndex index(clean);
  RingChainer chainer(index, 2 * s, L);
  auto resampledSet = [&](const std::vector<Polyline>& set) -> Result<std::vector<Polyline>> {
    std::vector<Polyline> out;
    for (const Polyline& ring : set) {
      // The count is estimated from the ring's length before resampling, so an oversized ring
      // fails before its points are allocated.
      if (polylineLength(ring, geometry::Closure::kClosed) / L + chainer.pointCount() >
          static_cast<double>(kMaxConstructionPoints)) {
        return fillLimitError("contour fill needs more needle points than allowed");
      }
      Polyline resampled = resampleRingKeepingCorners(ring, L, kContourCornerDeg);
      if (resampled.size() >= 3) out.push_back(std::move(resampled));
    }
    return out;
  };
  chainer.addRingSet(TSR_TRY(resampledSet(clean)));

  // Levels are in pixels. With 1 mm spacing at 8 pixels per mm they are 4.5, 12.5, 20.5 and so on.
  const double first = s / 2 * ppm + 0.5;
  const double step = s * ppm;
  // With dmax = 40, first = 4.5 and step = 8 this gives 6, one more than fits; the v > dmax test
  // below drops the spare. The cap is applied before the cast, so a huge value cannot overflow
  // int.
  const double spanLevels = std::ceil((dmax - first) / step) + 1;
  const int levels = spanLevels > 0 ? static_cast<int>(std::min<double>(kContourMaxLevels, spanLevels)) : 0;
  // The cells are bucketed with the same first and step as the loop's v, because isoRings gets
  // buckets[k] and v as a pair; change them together.
  const std::vector<std::vector<std::uint32_t>> buckets =
      internal::bucketCellsByLevel(field->dt, field->w, field->h, first, step, levels);
  std::optional<double> lastLevel;
  for (int k = 0; k < levels; ++k) {
    const double v = first + k * step;
    if (v > dmax) break;
    const std::vector<Polyline> iso = internal::isoRings(field->dt, field->w, field->h, v, &buckets[k]);
    if (iso.empty()) break;
    std::vector<Polyline> kept;
    for (const Polyline& pixels : iso) {
      Polyline mm;
      mm.reserve(pixels.size());
      for (Point p : pixels) mm.push_back(toMm(*field, p));
      Polyline simple = simplifyRing(mm, kContourSimplifyMm);
      if (simple.size() < 3 || std::fabs(ringArea(simple)) < kContourMinRingAreaMm2) continue;
      kept.push_back(std::move(simple));
    }
    // Advances even when every ring of the level was too small to keep, so the centre runs start
    // from the last level traced, not the last one stitched.
    lastLevel = v;
    chainer.addRingSet(TSR_TRY(resampledSet(kept)));
  }
  if (lastLevel) {
    for (Polyline& run : centreRuns(*field, *lastLevel, L, clean, index)) {
      chainer.addOpen(std::move(run));
    }
  }
  return chainer.finish();
}

}  // namespace tsr::fill
