/*
 * Predicts how costly a design will be from path sizes and stitch parameters, without producing a
 * stitch. Each counted object is reduced to PathMetrics, a formula picked by its parameters turns
 * these into stitches and raster cells, and estimateWorkload adds them up. designLoad sets that
 * sum, the kinds of object and the visible counts against limits to fill its flags. The results
 * are rough figures for choosing how to process a design, not the counts a plan will have.
 */
#include "plan/workload.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/js_math.h"

namespace tsr::plan {
namespace {

using model::ObjectView;
using model::StitchMode;

struct PathMetrics {
  double w = 0;
  double h = 0;
  // Length of the control polygon: anchor, outgoing handle, incoming
  // handle, next anchor.
  double length = 0;
  double anchors = 0;
  bool closed = false;
};

double controlPolygonLength(const geometry::Subpath& sub) {
  const std::size_t n = sub.anchors.size();
  // A closed subpath has one more segment, from the last anchor back to the first. The test for
  // zero keeps n - 1 from wrapping round in the unsigned type.
  const std::size_t segments = sub.closed ? n : (n == 0 ? 0 : n - 1);
  double length = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const geometry::Anchor& a = sub.anchors[i];
    const geometry::Anchor& b = sub.anchors[(i + 1) % n];
    geometry::Point points[4];
    std::size_t count = 0;
    points[count++] = a.p;
    // A missing handle is simply left out of the polygon. Anchors (0, 0) and (3, 0) with an
    // outgoing handle at (0, 4) measure 4 + 5 = 9.
    if (a.hOut) points[count++] = *a.hOut;
    if (b.hIn) points[count++] = *b.hIn;
    points[count++] = b.p;
    for (std::size_t k = 1; k < count; ++k) length += jsHypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
  }
  return length;
}

PathMetrics metricsOf(const ObjectView& object) {
  PathMetrics m;
  for (const geometry::Subpath& sub : object.path()->subpaths) {
    m.closed = m.closed || sub.closed;
    m.anchors += static_cast<double>(sub.anchors.size());
    m.length += controlPolygonLength(sub);
  }
  // Without anchors the width and height stay zero and the box is not consulted.
  if (m.anchors > 0) {
    const geometry::Box& box = object.controlBox();
    m.w = box.maxX - box.minX;
    m.h = box.maxY - box.minY;
  }
  return m;
}

// The density is in cells per mm and is lowered for large objects so that the longer side stays
// near 2043 cells; the tiny constant avoids dividing by zero. At density 4, 100 by 50 mm gives 405
// * 205 = 83025 cells.
double rasterCells(double w, double h, double density) {
  const double c = std::min(density, 2043 / std::max({w, h, 0.000001}));
  return (std::ceil(w * c) + 5) * (std::ceil(h * c) + 5);
}

// Stitches for the area of the box plus an allowance for the row ends. A box of 30 by 40 mm with
// spacing 0.4 and stitch length 4 gives 750 + 250 = 1000; crosshatch and underlay double it each,
// to 4000. The lower bounds on spacing and length keep the divisions finite.
Workload fillLoad(const model::FillParams& p, const PathMetrics& m) {
  const double s = std::max(0.01, p.spacingMm);
  const double l = std::max(0.1, p.maxStitchLenMm);
  const bool underlay = p.underlay != model::FillUnderlay::kNone;
  const double factor = (p.pattern == model::FillPattern::kCrosshatch ? 2 : 1) * (underlay ? 2 : 1);
  return {factor * (m.w * m.h / (s * l) + 2 * jsHypot(m.w, m.h) / s),
          underlay || p.coverThin ? rasterCells(m.w, m.h, 4) : 0};
}

// A path of 100 mm at spacing 0.4 counts 250 stitches, or 500 with underlay. Raster cells arise
// only for a closed shape whose style is not contour.
Workload satinLoad(const model::SatinParams& p, const PathMetrics& m) {
  const bool underlay = p.underlay != model::SatinUnderlay::kNone;
  const bool contour = p.style == model::SatinStyle::kContour;
  return {m.length / std::max(0.05, p.spacingMm) * (underlay ? 2 : 1),
          m.closed && !contour ? rasterCells(m.w, m.h, 8) : 0};
}

Workload runningLoad(const model::RunningParams& p, const PathMetrics& m) {
  // The route is tested first, so a redwork run in bean style counts double, not triple.
  const double factor = p.route == model::RunningRoute::kRedwork ? 2 : p.style == model::RunningStyle::kBean ? 3 : 1;
  return {m.length / std::max(0.05, p.stitchLenMm) * factor,
          p.route == model::RunningRoute::kCenterline && m.closed ? rasterCells(m.w, m.h, 8) : 0};
}

// For 100 by 100 mm, size 20, a path of 400 mm and stitches of 2.5 mm this is (4000 + 400) / 2.5 =
// 1760, then doubled, or taken four times for bean.
Workload quiltLoad(const model::QuiltParams& p, const PathMetrics& m) {
  const double factor = p.style == model::QuiltStyle::kBean ? 4 : 2;
  return {(8 * m.w * m.h / std::max(1.0, p.sizeMm) + m.length) / std::max(0.1, p.stitchLenMm) * factor, 0};
}

Workload objectLoad(const ObjectView& object) {
  const PathMetrics m = metricsOf(object);
  const model::StitchParams& params = object.params();
  if (const auto* p = params.as<model::QuiltParams>()) return quiltLoad(*p, m);
  if (const auto* p = params.as<model::FillParams>()) return fillLoad(*p, m);
  if (const auto* p = params.as<model::SatinParams>()) return satinLoad(*p, m);
  if (const auto* p = params.as<model::RunningParams>()) return runningLoad(*p, m);
  // Objects with none of the parameter types above end up here or in the line below. A path of 12
  // mm counts 100 + 24 stitches as appliqué; otherwise it counts two per mm and one per anchor.
  if (object.mode() == StitchMode::kApplique) return {m.length / 0.12 + 2 * m.length, 0};
  return {m.anchors + m.length / 0.5, 0};
}

// Mode kNone is left out even when hidden objects are included.
bool counted(const ObjectView& object, HiddenObjects hidden) {
  return (hidden == HiddenObjects::kInclude || object.visible()) && object.mode() != StitchMode::kNone;
}

// These kinds call for the worker whatever their size.
bool isWorkerMode(const ObjectView& object) {
  if (object.mode() == StitchMode::kQuilt || object.mode() == StitchMode::kIth) return true;
  const auto* running = object.params().as<model::RunningParams>();
  return running && running->route == model::RunningRoute::kRedwork;
}

bool isAreaMode(StitchMode mode) {
  return mode == StitchMode::kFill || mode == StitchMode::kSatin || mode == StitchMode::kApplique;
}

double anchorCount(const ObjectView& object) {
  double anchors = 0;
  for (const geometry::Subpath& sub : object.path()->subpaths) anchors += static_cast<double>(sub.anchors.size());
  return anchors;
}

}  // namespace

Workload estimateWorkload(std::span<const model::ObjectViewRef> objects, HiddenObjects hidden) {
  Workload sum;
  for (const model::ObjectViewRef& object : objects) {
    if (!counted(*object, hidden)) continue;
    const Workload one = objectLoad(*object);
    sum.stitches += one.stitches;
    sum.rasterCells += one.rasterCells;
  }
  // A NaN would fail the comparisons with the limits and pass for a light design, so a sum that is
  // not finite makes both figures infinite.
  if (!std::isfinite(sum.stitches) || !std::isfinite(sum.rasterCells)) {
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf};
  }
  return sum;
}

DesignLoad designLoad(std::span<const model::ObjectViewRef> objects, HiddenObjects hidden) {
  DesignLoad load;
  load.workload = estimateWorkload(objects, hidden);
  bool workerModes = false;
  double visibleObjects = 0;
  double visibleAnchors = 0;
  double areaAnchors = 0;
  for (const model::ObjectViewRef& object : objects) {
    workerModes = workerModes || (counted(*object, hidden) && isWorkerMode(*object));
    // The object and anchor counts always look at what is shown.
    if (!object->visible() || object->mode() == StitchMode::kNone) continue;
    const double anchors = anchorCount(*object);
    visibleObjects += 1;
    visibleAnchors += anchors;
    if (isAreaMode(object->mode())) areaAnchors += anchors;
  }
  const bool tooComplex = visibleObjects >= 12 || visibleAnchors >= 600;
  // needsWorker and complex each imply heavy, but not one another: twelve small visible objects
  // are complex and heavy without needing the worker. 80 anchors in area modes are enough for
  // heavy alone.
  load.needsWorker = workerModes || load.workload.stitches >= kHeavyStitches ||
                     load.workload.rasterCells >= kHeavyRasterCells;
  load.complex = workerModes || tooComplex;
  load.heavy = load.needsWorker || tooComplex || areaAnchors >= 80;
  return load;
}

}  // namespace tsr::plan
