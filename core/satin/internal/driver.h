// The driver's inside: the runs a construction made, with how they are to
// be assembled, and the constructions the driver tries in turn.
//
//   DriverPieces pieces;
//   if (railPieces(path, params, spacings, call, pieces)) return pieces;
#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "model/satin_params.h"
#include "satin/satin_assembly.h"
#include "satin/rails.h"
#include "satin/satin_driver.h"

namespace tsr::satin::internal {

// Whether runs cut at the longest stitch are also cut where they leave the
// shape.
enum class ClipToShape {
  kNo,
  kYes,
};

struct Spacings {
  double cover = 0;
  double underlay = 0;
};

// One call of the driver, as the steps below it read it.
struct DriverCall {
  double maxStitchMm = kDefaultMaxSatinStitchMm;
  FreeEndTest freeEnd{};
  std::optional<SatinHints> hints{};
  int depth = 0;
  Alternatives alternatives = Alternatives::kAllowed;
  PlannerContext* context = nullptr;
};

struct DriverPieces {
  Runs underlay{};
  Runs cover{};
  // The hints are the call's; the rest says how the runs go together.
  AssemblyOptions how{};
  // What the runs are joined inside.
  std::vector<geometry::Polyline> rings{};
  // Runs are cut at the longest stitch once assembled: the planner's also
  // clipped to its rings, the rest where they stand (a rung fanned round an
  // inner corner may graze the corner by a hair, and clipping it there
  // would cut the run in two).
  std::optional<double> splitAfterMm{};
  ClipToShape clip = ClipToShape::kNo;

  bool empty() const { return underlay.empty() && cover.empty(); }
};

// What a call made; the runs too when a trial already assembled them.
struct DriverResult {
  DriverPieces pieces{};
  std::optional<Runs> runs{};
};

Result<DriverResult> driverResult(const geometry::PathRef& path, const model::SatinParams& params,
                                  const DriverCall& call);

// The pieces assembled with the call's hints, cut at its longest stitch
// where the pieces ask for it, without stitches under the floor.
Runs assembledRuns(const DriverPieces& pieces, const DriverCall& call);

// A lone run without underlay is sewn the other way round when that meets
// the start and end hints better by more than 0.5 (a hint missed by more
// than its trim distance counting 1,000,000, plus the squared distances).
void turnLoneRun(Runs& runs, const std::optional<SatinHints>& hints, model::SatinUnderlay underlay);

bool laysZigzag(model::SatinUnderlay underlay);
bool laysCentreWalk(model::SatinUnderlay underlay);

// Every non-empty run of at least two points.
void appendRun(Runs& runs, Run run);

// Rung satin between the rails of a pair, as one group: zigzag underlay,
// centre walk along the middle, cover. The rings are the shape the centre
// walk keeps inside.
void addRungColumn(DriverPieces& pieces, const RungPair& pair, const Spacings& spacings,
                   model::SatinUnderlay underlay, const std::vector<geometry::Polyline>& rings,
                   PlannerContext* context);

// Two open subpaths drawn as a column's sides; none when the path has none.
std::optional<DriverPieces> openRailPieces(const geometry::PathRef& path, const Spacings& spacings,
                                           model::SatinUnderlay underlay, const DriverCall& call);

// Nested rail pairs, else the sides of a one-ring band; none when neither
// made anything.
std::optional<DriverPieces> railPieces(const geometry::PathRef& path, const Spacings& spacings,
                                       model::SatinUnderlay underlay, const DriverCall& call);

// The shape cut into columns, each stitched as a band or by the driver on
// its own; else along the skeleton.
Result<DriverPieces> columnPieces(const geometry::PathRef& path, const model::SatinParams& params,
                                  const Spacings& spacings, model::SatinUnderlay underlay, const DriverCall& call);

// Satin along each subpath as a line of the set width or profile.
Result<DriverPieces> alongLinePieces(const geometry::PathRef& path, const model::SatinParams& params,
                                     const Spacings& spacings, const DriverCall& call);

}  // namespace tsr::satin::internal
