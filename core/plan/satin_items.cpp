/*
 * Turns one satin object into plan items. satinObjectItems sends a foam object to foamItems; for
 * others it builds driver options from the longest stitch, the free-end test and the hints, plans
 * the runs and may put a lead-in before the first stitch. The lead-in is routed over a flattened
 * outline that leadInShape caches by path record, so another pen reuses it. satinItemsReadHints
 * has to agree with the branches that read the hints here.
 */
#include "plan/satin_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/cache_registry.h"
#include "geometry/segment_index.h"
#include "geometry/travel_chain.h"
#include "geometry/travel_routers.h"
#include "line/running_stitch.h"
#include "plan/plan_items.h"
#include "satin/satin_style.h"

namespace tsr::plan {

using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using satin::Runs;

namespace {

// The closed outline at the lead-in's flattening and the inside router
// over it, made once per path record: a satin is planned against many pens.
struct LeadInShape {
  std::vector<Polyline> rings;
  geometry::TravelRouter router;
};

// Weighs a cache entry in bytes: the record plus its ring points. A null shape weighs as the bare
// record, and what the router holds is not counted.
std::size_t leadInWeight(const std::shared_ptr<const LeadInShape>& shape) {
  std::size_t points = 0;
  if (shape) {
    for (const Polyline& ring : shape->rings) points += ring.size();
  }
  return sizeof(LeadInShape) + points * sizeof(Point);
}

// A path without a closed ring is cached as well, with empty rings and an unset router, so the
// rings must be tested before the router is called.
std::shared_ptr<const LeadInShape> leadInShape(const PathRef& path) {
  static const NamedIdentityCache<Path, std::shared_ptr<const LeadInShape>> shapes("plan.satinLeadIn", &leadInWeight);
  if (const auto* hit = shapes.find(path)) return *hit;
  auto shape = std::make_shared<LeadInShape>();
  for (geometry::FlatPolyline& line : geometry::flattenPath(*path, kLeadInFlattenMm)) {
    if (line.closed && line.points.size() >= 3) shape->rings.push_back(std::move(line.points));
  }
  if (!shape->rings.empty()) shape->router = geometry::innerTravelRouter(shape->rings);
  return shapes.emplace(path) = shape;
}

// Projects p onto each edge, the closing one included, and keeps the first of equally near points.
// For p = (20, 6) and the edge from (40, 4) to (0, 4), t = 800 / 1600 = 0.5, which gives (20, 4).
std::optional<Point> nearestOutlinePoint(const std::vector<Polyline>& rings, Point p) {
  std::optional<Point> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Polyline& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i], b = ring[(i + 1) % ring.size()];
      const Point ab = subtract(b, a);
      const double lengthSquared = dot(ab, ab);
      // Two equal points in a row make an edge of length zero; t = 0 avoids the division. The
      // clamp keeps q between a and b.
      const double t = lengthSquared > 0 ? std::clamp(dot(subtract(p, a), ab) / lengthSquared, 0.0, 1.0) : 0;
      const Point q = geometry::lerp(a, b, t);
      if (distance(p, q) < bestDistance) {
        bestDistance = distance(p, q);
        best = q;
      }
    }
  }
  return best;
}

double longestStitchOf(const model::SatinParams& params, const SettingsSnapshot& settings) {
  return params.maxStitchLenMm.value_or(settings.maxSatinStitchMm);
}

// The returned test holds the index by pointer, so the index must outlive it.
satin::FreeEndTest freeEndTestOf(const model::ObjectView& object, const SatinItemContext& context) {
  if (!context.freeEnds) return {};
  return [index = context.freeEnds, id = object.id()](Point p, double halfWidthMm) {
    return index->isFreeEnd(p, halfWidthMm, id);
  };
}

std::optional<satin::SatinHints> satinHintsOf(const model::ObjectView& object, const SatinItemContext& context) {
  // The lock is tested first, so a locked object drops the pen hints even when the context carries
  // them.
  if (object.flags().startLocked) return satin::SatinHints{.lockStart = true};
  if (!context.hints) return std::nullopt;
  return satin::SatinHints{
      .startNear = context.hints->startNear, .endNear = context.hints->endNear, .trimMm = context.hints->trimMm};
}

Result<std::vector<PlanItem>> foamItems(const model::ObjectView& object, const model::SatinParams& params,
                                        const SatinItemContext& context) {
  model::RunningParams outline;
  outline.stitchLenMm = kFoamOutlineStitchMm;
  std::vector<PlanItem> items;
  appendRuns(items, TSR_TRY(line::runningPath(object.path(), outline)), MicroSpread::kYes);
  model::SatinParams bare = params;
  bare.underlay = model::SatinUnderlay::kNone;
  // No hints are passed here, which is why satinItemsReadHints answers false for foam; the two
  // must change together.
  const satin::SatinPathOptions options{.maxStitchMm = longestStitchOf(params, context.settings),
                                        .freeEndTest = freeEndTestOf(object, context)};
  const Runs runs = TSR_TRY(satin::satinPath(object.path(), bare, options));
  std::vector<PlanItem> satinItems;
  appendRuns(satinItems, runs, MicroSpread::kYes);
  // Without satin stitches there is nothing to sew over foam, so the stop is left out too.
  if (satinItems.empty()) return items;
  PlanItem stop{.type = PlanItem::Type::kStop};
  stop.stop = PlanStop{kFoamStopKey, std::nullopt, object.id()};
  items.push_back(std::move(stop));
  for (PlanItem& item : satinItems) items.push_back(std::move(item));
  return items;
}

// A contour satin is excluded: satinStartVariants may have moved its start already, while the
// other styles keep the path as drawn.
bool takesLeadIn(const model::ObjectView& object, const model::SatinParams& params) {
  return params.underlay == model::SatinUnderlay::kNone && params.profile.pathRole != "centerline" &&
         satin::resolveSatinStyle(object.path(), params.style) != satin::ResolvedSatinStyle::kContour;
}

}  // namespace

std::optional<Polyline> satinLeadIn(const PathRef& path, Point startNear, Point firstStitch, double trimMm) {
  // The comparisons here are negated so that a NaN distance gives no lead-in.
  if (!path || !(distance(startNear, firstStitch) > trimMm)) return std::nullopt;
  const std::shared_ptr<const LeadInShape> shape = leadInShape(path);
  if (shape->rings.empty()) return std::nullopt;
  const std::optional<Point> entry = nearestOutlinePoint(shape->rings, startNear);
  if (!entry || !(distance(*entry, startNear) <= trimMm)) return std::nullopt;
  const std::optional<Polyline> route = shape->router(*entry, firstStitch);
  if (!route || route->size() < 2 || !(geometry::routeLength(*route) <= kLeadInMaxMm)) return std::nullopt;
  Polyline walked{route->front()};
  geometry::appendTravel(walked, *route, kLeadInStepMm);
  // Sets the end to the exact first stitch, because the caller drops this point and continues with
  // the run's own.
  walked.back() = firstStitch;
  return walked;
}

bool satinItemsReadHints(const model::ObjectView& object) {
  const model::SatinParams* params = object.params().as<model::SatinParams>();
  return !object.flags().startLocked && !(params && params->profile.foam);
}

Result<std::vector<PlanItem>> satinObjectItems(const model::ObjectView& object, const SatinItemContext& context) {
  const model::SatinParams* found = object.params().as<model::SatinParams>();
  const model::SatinParams params = found ? *found : model::SatinParams{};
  if (params.profile.foam) return foamItems(object, params, context);
  const satin::SatinPathOptions options{.maxStitchMm = longestStitchOf(params, context.settings),
                                        .freeEndTest = freeEndTestOf(object, context),
                                        .hints = satinHintsOf(object, context)};
  // A locked start goes straight to the driver; variants are tried for pen hints alone.
  const bool planned = options.hints && !options.hints->lockStart;
  Runs runs = TSR_TRY(planned ? satinStartVariants(object.path(), params, options)
                              : satin::satinPath(object.path(), params, options));
  if (planned && options.hints->startNear && !runs.empty() && !runs.front().empty() && takesLeadIn(object, params)) {
    const double trimMm = options.hints->trimMm.value_or(satin::kDefaultTrimMm);
    if (std::optional<Polyline> leadIn = satinLeadIn(object.path(), *options.hints->startNear, runs.front().front(), trimMm)) {
      // The last point repeats the run's first stitch and would make a stitch of length zero.
      leadIn->pop_back();
      runs.front().insert(runs.front().begin(), leadIn->begin(), leadIn->end());
    }
  }
  std::vector<PlanItem> items;
  appendRuns(items, runs, MicroSpread::kNo);
  return items;
}

}  // namespace tsr::plan
