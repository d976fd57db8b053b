// The driver's rail and column roads: open rails, nested rail pairs and
// bands, and the shape cut into columns (each a band, or the driver again
// on the column alone), with the skeleton satin where nothing was cut.
#include <algorithm>
#include <cmath>

#include "satin/column_decomposition.h"
#include "satin/internal/driver.h"
#include "satin/internal/path_facts.h"
#include "satin/satin_alternatives.h"
#include "satin/satin_underlay.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;

namespace {

// A ray-cut column whose band zigzag has this many stitches far shorter
// than the band is wide was paired across its own corner.
constexpr double kShortStepShare = 0.45;
constexpr int kMostShortSteps = 4;
// Ring edges are given inner points this far apart before a cut column is
// tried as a band again, so that its straight sides have points to pair.
constexpr double kBandEdgeStepMm = 4;
constexpr std::size_t kLeastBandPoints = 8;
constexpr double kElongatedRatio = 2;

JoinAcross joinedWhenUnderlay(const DriverPieces& pieces) {
  return pieces.underlay.empty() ? JoinAcross::kNo : JoinAcross::kYes;
}

// Rungs across a wide band or fanned round a corner may be longer than the
// longest satin stitch; they are cut inside the shape as the planner's are.
// Under the planner the rungs were measured against its rings, finer than
// the driver's, and the planner cuts the runs itself.
DriverPieces cutAtLongest(DriverPieces pieces, const DriverCall& call) {
  if (call.context) {
    pieces.rings = call.context->rings;
  } else {
    pieces.splitAfterMm = call.maxStitchMm;
  }
  return pieces;
}

std::optional<Ribbon> fittingBand(const Path& path, RibbonMode mode, double spacing) {
  std::optional<Ribbon> band = ribbonRails(path, mode);
  if (band && !acceptableBand(*band, spacing)) band.reset();
  return band;
}

bool elongated(const Polyline& ring) {
  geometry::Box box;
  for (Point p : ring) geometry::extendBox(box, p);
  const double w = box.maxX - box.minX;
  const double h = box.maxY - box.minY;
  return std::max(w, h) >= kElongatedRatio * std::min(w, h);
}

Polyline subdividedEdges(const Polyline& ring) {
  Polyline out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i];
    const Point b = ring[(i + 1) % ring.size()];
    out.push_back(a);
    const double inner = std::floor(geometry::distance(a, b) / kBandEdgeStepMm);
    for (double k = 1; k <= inner; ++k) out.push_back(geometry::lerp(a, b, k / (inner + 1)));
  }
  return out;
}

int shortSteps(const Run& run, double limit) {
  int count = 0;
  for (std::size_t i = 1; i < run.size(); ++i) count += geometry::distance(run[i - 1], run[i]) < limit;
  return count;
}

// The band a column is stitched as, when it is one.
std::optional<Ribbon> columnBand(const SatinColumn& column, double spacing) {
  std::optional<Ribbon> band;
  if (!column.bridged) band = ribbonRails(column.path, RibbonMode::kStrict);
  if (!band && column.bridged) band = fittingBand(column.path, RibbonMode::kStrict, spacing);
  if (!band) band = fittingBand(column.path, RibbonMode::kLoose, spacing);
  if (!column.rayCut || column.rings.empty()) return band;
  if (band && !acceptableBand(*band, spacing)) band.reset();
  const Polyline& ring = column.rings.front();
  if (!elongated(ring)) {
    if (band && shortSteps(rungSatin(band->pair, spacing).run, kShortStepShare * band->bandWidthMm) >= kMostShortSteps) {
      band.reset();
    }
    return band;
  }
  if (!band) {
    const Polyline fine = subdividedEdges(ring);
    if (fine.size() >= kLeastBandPoints) band = fittingBand(geometry::ringsPath({fine}), RibbonMode::kStrict, spacing);
  }
  return band;
}

// More butt ends first (the strokes cut off others), then the smaller.
void orderColumns(std::vector<SatinColumn>& columns) {
  std::stable_sort(columns.begin(), columns.end(), [](const SatinColumn& a, const SatinColumn& b) {
    if (a.butts != b.butts) return a.butts > b.butts;
    return a.areaMm2 < b.areaMm2;
  });
}

Result<bool> addColumns(DriverPieces& pieces, const PathRef& path, const model::SatinParams& params,
                        const Spacings& spacings, model::SatinUnderlay underlay, const DriverCall& call) {
  const std::shared_ptr<PathFacts> facts = pathFacts(path);
  if (call.depth >= kMaxColumnDepth || isFigureEight(path, *facts)) return false;
  std::optional<std::vector<SatinColumn>> columns = decomposeIntoColumns(facts->outline->rings);
  if (!columns) return false;
  orderColumns(*columns);
  model::SatinParams inner = params;
  inner.style = model::SatinStyle::kCenterline;
  inner.underlay = underlay;
  DriverCall deeper = call;
  deeper.depth = call.depth + 1;
  for (const SatinColumn& column : *columns) {
    if (std::optional<Ribbon> band = columnBand(column, spacings.cover)) {
      addRungColumn(pieces, band->pair, spacings, underlay, column.rings, call.context);
      continue;
    }
    pieces.how.groupStarts.push_back(pieces.underlay.size());
    DriverResult made = TSR_TRY(driverResult(std::make_shared<const Path>(column.path), inner, deeper));
    for (Run& run : made.pieces.underlay) pieces.underlay.push_back(std::move(run));
    for (Run& run : made.pieces.cover) pieces.cover.push_back(std::move(run));
  }
  return !pieces.empty();
}

}  // namespace

void addRungColumn(DriverPieces& pieces, const RungPair& pair, const Spacings& spacings, model::SatinUnderlay underlay,
                   const std::vector<Polyline>& rings, PlannerContext* context) {
  pieces.how.groupStarts.push_back(pieces.underlay.size());
  if (laysZigzag(underlay)) {
    appendRun(pieces.underlay, rungSatin(pair, spacings.underlay, AsColumn::kYes, StitchLayer::kUnderlay, context).run);
  }
  if (laysCentreWalk(underlay)) {
    appendRun(pieces.underlay, centreWalkUnderlay(rungMiddleLine(pair), Closure::kOpen, rings));
  }
  appendRun(pieces.cover, rungSatin(pair, spacings.cover, AsColumn::kYes, StitchLayer::kCover, context).run);
}

std::optional<DriverPieces> openRailPieces(const PathRef& path, const Spacings& spacings, model::SatinUnderlay underlay,
                                           const DriverCall& call) {
  const std::optional<RungPair> pair = openRailPair(*path);
  if (!pair) return std::nullopt;
  Polyline band = pair->a;
  band.insert(band.end(), pair->b.rbegin(), pair->b.rend());
  DriverPieces pieces;
  pieces.rings = {band};
  addRungColumn(pieces, *pair, spacings, underlay, pieces.rings, call.context);
  if (pieces.empty()) return std::nullopt;
  pieces.how.joinAcross = joinedWhenUnderlay(pieces);
  return cutAtLongest(std::move(pieces), call);
}

std::optional<DriverPieces> railPieces(const PathRef& path, const Spacings& spacings, model::SatinUnderlay underlay,
                                       const DriverCall& call) {
  DriverPieces pieces;
  pieces.rings = pathFacts(path)->outline->rings;
  if (const std::optional<std::vector<RailPair>> pairs = railPairs(*path)) {
    for (const RailPair& pair : *pairs) {
      pieces.how.groupStarts.push_back(pieces.underlay.size());
      if (laysZigzag(underlay)) {
        appendRun(pieces.underlay,
                  railsSatin(pair, spacings.underlay, AsColumn::kYes, StitchLayer::kUnderlay, call.context).run);
      }
      if (laysCentreWalk(underlay)) {
        appendRun(pieces.underlay, centreWalkUnderlay(railsMiddleLine(pair), Closure::kClosed, pieces.rings));
      }
      appendRun(pieces.cover, railsSatin(pair, spacings.cover, AsColumn::kYes, StitchLayer::kCover, call.context).run);
    }
  } else if (const std::optional<Ribbon> ribbon = ribbonRails(*path)) {
    addRungColumn(pieces, ribbon->pair, spacings, underlay, pieces.rings, call.context);
  }
  if (pieces.empty()) return std::nullopt;
  pieces.how.joinAcross = joinedWhenUnderlay(pieces);
  return cutAtLongest(std::move(pieces), call);
}

Result<DriverPieces> columnPieces(const PathRef& path, const model::SatinParams& params, const Spacings& spacings,
                                  model::SatinUnderlay underlay, const DriverCall& call) {
  DriverPieces pieces;
  pieces.rings = pathFacts(path)->outline->rings;
  pieces.how.joinAcross = JoinAcross::kYes;
  if (TSR_TRY(addColumns(pieces, path, params, spacings, underlay, call))) {
    pieces.how.keepOrder = geometry::KeepOrder::kYes;
    return cutAtLongest(std::move(pieces), call);
  }
  SatinPieces skeleton = skeletonSatin(*path, spacings.cover, spacings.underlay, underlay, call.context);
  pieces.underlay = std::move(skeleton.underlay);
  pieces.cover = std::move(skeleton.cover);
  pieces.how.groupStarts = std::move(skeleton.groupStarts);
  return cutAtLongest(std::move(pieces), call);
}

}  // namespace tsr::satin::internal
