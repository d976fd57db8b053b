/*
 * Turns one path with satin parameters into stitch runs. satinPath moves the shape so that its
 * first anchor lies at the origin and calls itself once more; that second pass checks the
 * outline's size and hands over to driverResult, which tries constructions in a fixed order until
 * one yields something. The answer comes back as loose pieces, which assembledRuns joins, splits
 * and tidies, or as finished runs when a trial was taken. The planner's fallback and the trials
 * re-enter driverResult, held back from starting the same road again by a set context or by
 * Alternatives::kNone. Costly facts about a shape are filled in on first use in its PathFacts
 * record.
 */
#include "satin/satin_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "satin/column_planner.h"
#include "satin/internal/driver.h"
#include "satin/internal/path_facts.h"
#include "satin/internal/ring_queries.h"
#include "satin/satin_alternatives.h"
#include "satin/satin_style.h"
#include "satin/satin_underlay.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::Cost;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using internal::DriverCall;
using internal::DriverPieces;
using internal::DriverResult;
using internal::PathFacts;

namespace {

// A skeleton point this far inside leaves an underlay room to lie in.
constexpr double kUnderlayRoomMm = 0.5;
// How much better a trial shape must do to be taken (percent uncovered,
// mm of longest stitch), and the longest stitch any trial may have.
constexpr double kSmoothedUncoveredSlack = 0.5;
constexpr double kSmoothedStitchSlackMm = 0.5;
// This acts as a floor under the allowance, not as a hard cap: against a rival whose longest
// stitch is 6 mm, a smoothed shape may still reach 6.5 mm.
constexpr double kTrialStitchMm = 4.5;
constexpr double kClearGainPercent = 1;
constexpr double kClearGainStitchMm = 0.8;
constexpr double kSlitStitchSlackMm = 0.3;
constexpr double kSlitUncoveredSlack = 0.3;
// A hint missed by more than its trim distance weighs more than any
// distance within it.
constexpr double kMissedHintScore = 1e6;
// A turned run must better the hint score by more than this, so near ties keep the direction they
// were made in.
constexpr double kReverseGain = 0.5;

Error satinFailure(std::string message) {
  return wrapCalculationError(Error{.message = std::move(message)}, "satin");
}

Point moved(Point p, Point by) { return {p.x + by.x, p.y + by.y}; }

Runs movedRuns(Runs runs, Point by) {
  for (Polyline& run : runs) {
    for (Point& p : run) p = moved(p, by);
  }
  return runs;
}

// Only the two points move. The other hint fields are copied as they are, and absent hints stay
// absent.
std::optional<SatinHints> movedHints(const std::optional<SatinHints>& hints, Point by) {
  if (!hints) return hints;
  SatinHints out = *hints;
  if (out.startNear) out.startNear = moved(*out.startNear, by);
  if (out.endNear) out.endNear = moved(*out.endNear, by);
  return out;
}

// The path moved so that its first anchor lies at the origin, kept with
// the record so that its own facts are worked out once.
PathRef atOrigin(const PathRef& path, Point first) {
  // The key is the path alone, so first must be that path's own first anchor; another point given
  // for a cached path would be ignored.
  static const NamedIdentityCache<Path, PathRef> cache("satin.originPath");
  if (PathRef* hit = cache.find(path)) return *hit;
  PathRef shifted = std::make_shared<const Path>(geometry::translatePath(*path, -first.x, -first.y));
  cache.emplace(path) = shifted;
  return shifted;
}

// Looks at the first subpath only. A path whose first subpath has no anchors gives none and is
// then sewn where it stands.
std::optional<Point> firstAnchor(const Path& path) {
  if (path.subpaths.empty() || path.subpaths.front().anchors.empty()) return std::nullopt;
  return path.subpaths.front().anchors.front().p;
}

// Counts points after flattening, so a curve weighs by the points it becomes and not by its
// anchors. A count equal to the limit still passes.
Result<void> checkOutline(const PathRef& path) {
  std::size_t points = 0;
  for (const Polyline& line : *geometry::pathPolylines(path, internal::kRingFlattenMm)) points += line.size();
  if (points > kMaxSatinOutlinePoints) {
    return satinFailure("satin outline too complex: " + std::to_string(points) + " points");
  }
  return {};
}

// One subpath with a width profile is enough to make the whole path count as profiled. Index 0 is
// asked about even when there are no subpaths.
bool profileActive(const Path& path, const model::SatinParams& params) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, path.subpaths.size()); ++i) {
    if (geometry::objectWidthProfile(path, params.profile, i)) return true;
  }
  return false;
}

bool centerlineRole(const model::SatinParams& params) { return params.profile.pathRole == "centerline"; }

// Looks for one point that is inside the shape and at least 0.5 mm from its rings, first on the
// skeleton and then, if that fails, at the mean point of each small dot. A bar 0.6 mm wide has its
// middle only 0.3 mm from the edge and fails; one 3 mm wide has 1.5 mm and passes. The answer is
// stored in facts, so later calls return at once.
bool underlayHasRoom(const PathRef& path, PathFacts& facts) {
  if (facts.underlayRoom) return *facts.underlayRoom;
  const auto index = internal::ringIndex(facts.outline->rings);
  auto roomAt = [&](Point p) { return index->contains(p) && index->distance(p) >= kUnderlayRoomMm; };
  bool room = false;
  for (const SkeletonLine& line : skeletonBranches(*path)) {
    room = room || std::any_of(line.points.begin(), line.points.end(), roomAt);
  }
  for (const Polyline& dot : room ? std::vector<Polyline>{} : smallDots(*path)) {
    // An empty dot has no mean; going on would divide by zero.
    if (dot.empty()) continue;
    Point sum{};
    for (Point p : dot) sum = geometry::add(sum, p);
    room = room || roomAt(geometry::scale(sum, 1.0 / static_cast<double>(dot.size())));
  }
  facts.underlayRoom = room;
  return room;
}

// The column planner's road: its own underlay and cover, joined across in
// order and cut at the longest stitch.
std::optional<DriverPieces> plannedPieces(const PathRef& path, const model::SatinParams& params,
                                          const internal::Spacings& spacings, const DriverCall& call) {
  // The fallback hands back a single list of runs, in which underlay could not be told from cover,
  // so it is asked for cover only.
  model::SatinParams bare = params;
  bare.underlay = model::SatinUnderlay::kNone;
  const PlannerFallback fallback = [&](PlannerContext& context) {
    DriverCall inner = call;
    // The context does two jobs: it reaches the planner's record, and being set it keeps
    // driverResult from entering the planner again.
    inner.context = &context;
    Result<DriverResult> result = internal::driverResult(path, bare, inner);
    // An error in the fallback reaches the planner as no runs and does not fail the object.
    if (result.isError()) return Runs{};
    const DriverResult& made = result.value();
    return made.runs ? *made.runs : internal::assembledRuns(made.pieces, call);
  };
  std::optional<PlannerResult> planned = satinColumnPlanner(*path, params, spacings.cover, call.maxStitchMm, fallback);
  if (!planned) return std::nullopt;
  DriverPieces pieces{std::move(planned->underlay), std::move(planned->cover)};
  pieces.how.joinAcross = JoinAcross::kYes;
  pieces.how.keepOrder = geometry::KeepOrder::kYes;
  pieces.rings = std::move(planned->rings);
  pieces.splitAfterMm = call.maxStitchMm;
  pieces.clip = internal::ClipToShape::kYes;
  return pieces;
}

// One shape sewn in full, with its measures: uncovered in percent, longest in mm. runCount and
// empty read made.runs without a check, so they need a Trial that trial() has finished.
struct Trial {
  PathRef shape;
  DriverResult made;
  std::optional<PlannerContext> context;
  double uncovered = 0;
  double longest = 0;

  std::size_t runCount() const { return made.runs->size(); }
  bool empty() const { return made.runs->empty(); }
};

// The driver on one trial shape, without alternatives, on a copy of the
// planner context so that only the taken trial's columns are recorded.
Result<Trial> trial(const PathRef& shape, const model::SatinParams& params, const DriverCall& call,
                    const CoverageGrid& coverage) {
  Trial t{shape, {}, {}};
  DriverCall inner = call;
  // Keeps a trial from starting planner or trial roads of its own.
  inner.alternatives = Alternatives::kNone;
  if (call.context) {
    t.context = *call.context;
    // Points at the copy in t. The caller's context stays unchanged until driverResult moves the
    // taken trial's copy back into it.
    inner.context = &*t.context;
  }
  t.made = TSR_TRY(internal::driverResult(shape, params, inner));
  // Trials are compared on assembled runs, because joining and splitting change both coverage and
  // the longest stitch.
  if (!t.made.runs) t.made.runs = internal::assembledRuns(t.made.pieces, call);
  t.uncovered = coverage.uncoveredPercent(*t.made.runs);
  t.longest = longestStitchOf(*t.made.runs);
  return t;
}

bool smoothedWins(const Trial& m, const Trial& o) {
  if (m.empty() || m.uncovered > o.uncovered + kSmoothedUncoveredSlack) return false;
  if (m.longest > std::max(o.longest + kSmoothedStitchSlackMm, kTrialStitchMm)) return false;
  if (o.runCount() <= m.runCount()) return true;
  const bool clearGain = m.uncovered < o.uncovered - kClearGainPercent || m.longest < o.longest - kClearGainStitchMm;
  // The 4.5 mm floor no longer helps here: against an original of 2 mm, 4.2 mm passes the test
  // above but fails this one.
  return clearGain && m.longest <= o.longest + kSmoothedStitchSlackMm;
}

// b is the slit shape's trial, c the best so far. A clear gain is required whatever the run
// counts, and the other measure may worsen only slightly. Against 6 mm and 2 % uncovered, a slit
// giving 5 mm and 2.2 % wins, while 5 mm and 2.4 % exceeds the 2.3 % allowed.
bool slitWins(const Trial& b, const Trial& c) {
  if (b.empty()) return false;
  const bool clearGain = b.longest < c.longest - kClearGainStitchMm || b.uncovered < c.uncovered - kClearGainPercent;
  return clearGain && b.longest <= std::max(c.longest + kSlitStitchSlackMm, kTrialStitchMm) &&
         b.uncovered <= c.uncovered + kSlitUncoveredSlack;
}

double singleRunScore(Point start, Point end, const SatinHints& hints) {
  const Cost cost = hintScore(start, end, hints);
  return kMissedHintScore * cost.trims + cost.distance;
}

// The smoothed shape, then a slit into its hole; none when neither applies.
Result<std::optional<Trial>> centerlineAlternatives(const PathRef& path, const model::SatinParams& params,
                                                    const DriverCall& call, const std::vector<Polyline>& rings) {
  // Built on the first trial and shared by the rest. It comes from the original rings, so changed
  // shapes are still measured by how well they cover the original one.
  std::optional<CoverageGrid> grid;
  auto coverage = [&]() -> const CoverageGrid& {
    if (!grid) grid.emplace(rings);
    return *grid;
  };
  std::optional<Trial> candidate;
  const std::shared_ptr<PathFacts> facts = internal::pathFacts(path);
  // The outer optional says whether the shape was worked out, and a null PathRef inside says there
  // is none, so a fruitless search is not repeated.
  if (!facts->smoothed) facts->smoothed = smoothedBandShape(path);
  if (const PathRef smooth = *facts->smoothed) {
    Trial o = TSR_TRY(trial(path, params, call, coverage()));
    Trial m = TSR_TRY(trial(smooth, params, call, coverage()));
    candidate = smoothedWins(m, o) ? std::move(m) : std::move(o);
  }
  // The slit is cut into whichever shape won above, so both changes can end up in one result.
  const PathRef working = candidate ? candidate->shape : path;
  const std::shared_ptr<PathFacts> workingFacts = internal::pathFacts(working);
  if (!workingFacts->slit) workingFacts->slit = bridgeHoleToOutline(*working);
  if (const PathRef slit = *workingFacts->slit) {
    Trial b = TSR_TRY(trial(slit, params, call, coverage()));
    // Needed only when there was no smoothed shape. A losing slit therefore still returns this
    // trial, and its runs need not be made twice.
    if (!candidate) candidate = TSR_TRY(trial(working, params, call, coverage()));
    if (slitWins(b, *candidate)) candidate = std::move(b);
  }
  return candidate;
}

Result<Runs> satinAtOrigin(const PathRef& path, Point first, const model::SatinParams& params,
                           const SatinPathOptions& options) {
  const Point back = first;
  const Point there{-first.x, -first.y};
  SatinPathOptions shifted = options;
  shifted.hints = movedHints(options.hints, there);
  // An empty test must stay empty, since that means every end is free and a wrapper would count as
  // a test that is set.
  if (options.freeEndTest) {
    shifted.freeEndTest = [test = options.freeEndTest, back](Point p, double half) { return test(moved(p, back), half); };
  }
  // Runs are gathered here first so that only the new ones are moved, not those already in the
  // caller's collector. On failure the caller's collector is left as it was.
  SatinCollector collected;
  if (options.collector) shifted.collector = &collected;
  Runs runs = TSR_TRY(satinPath(atOrigin(path, first), params, shifted));
  if (options.collector) {
    for (Run& run : movedRuns(std::move(collected.underlay), back)) options.collector->underlay.push_back(std::move(run));
    for (Run& run : movedRuns(std::move(collected.cover), back)) options.collector->cover.push_back(std::move(run));
  }
  return movedRuns(std::move(runs), back);
}

}  // namespace

namespace internal {

// Reverses a single run without underlay when that brings its ends nearer to the hints. Hints
// without a start or end point change nothing.
void turnLoneRun(Runs& runs, const std::optional<SatinHints>& hints, model::SatinUnderlay underlay) {
  if (runs.size() != 1 || runs.front().empty() || underlay != model::SatinUnderlay::kNone) return;
  if (!hints || !(hints->startNear || hints->endNear)) return;
  Polyline& run = runs.front();
  const double kept = singleRunScore(run.front(), run.back(), *hints);
  const double turned = singleRunScore(run.back(), run.front(), *hints);
  if (turned < kept - kReverseGain) std::reverse(run.begin(), run.end());
}

// kCenterZigzag answers yes both here and in laysCentreWalk, as it lays both.
bool laysZigzag(model::SatinUnderlay underlay) {
  return underlay == model::SatinUnderlay::kZigzag || underlay == model::SatinUnderlay::kCenterZigzag;
}

bool laysCentreWalk(model::SatinUnderlay underlay) {
  return underlay == model::SatinUnderlay::kCenterWalk || underlay == model::SatinUnderlay::kCenterZigzag;
}

void appendRun(Runs& runs, Run run) {
  if (run.size() >= 2) runs.push_back(std::move(run));
}

// The order counts: splitting follows assembly so that joins added between columns are split too,
// and short stitches go last because splitting can make new ones.
Runs assembledRuns(const DriverPieces& pieces, const DriverCall& call) {
  AssemblyOptions how = pieces.how;
  how.hints = call.hints;
  Runs runs = assembleSatinRuns(pieces.underlay, pieces.cover, pieces.rings, how);
  if (pieces.splitAfterMm) {
    runs = satinSplitLong(runs, pieces.clip == ClipToShape::kYes ? pieces.rings : std::vector<Polyline>{},
                          *pieces.splitAfterMm, 0);
  }
  return dropShortStitches(runs, call.maxStitchMm);
}

// Tries planned columns, centre-line trials, open rails, closed rails, then columns, and returns
// at the first that yields something. kContour passes by all of these except open rails and ends
// as satin along the line.
Result<DriverResult> driverResult(const PathRef& path, const model::SatinParams& params, const DriverCall& call) {
  const std::shared_ptr<PathFacts> facts = pathFacts(path);
  // A spacing of 0.4 gives 0.4 for the cover and 1.5 for the underlay; 2 gives 2 for both; 0 gives
  // 0.1 and 1.5.
  const Spacings spacings{std::max(kSatinSpacingFloorMm, params.spacingMm),
                          std::max(kUnderlaySpacingFloorMm, std::max(kSatinSpacingFloorMm, params.spacingMm))};
  const bool profiled = profileActive(*path, params);
  // These force kContour and also bar open rails. A merely requested contour style may still be
  // sewn between open rails.
  const bool lineOnly = centerlineRole(params) || params.profile.foam || profiled;
  const ResolvedSatinStyle style = lineOnly ? ResolvedSatinStyle::kContour : resolveSatinStyle(path, params.style);
  const bool firstCall = call.depth == 0 && call.alternatives == Alternatives::kAllowed;

  if (firstCall && !call.context && style != ResolvedSatinStyle::kContour && internal::hasBranches(path, *facts)) {
    if (std::optional<DriverPieces> planned = plannedPieces(path, params, spacings, call)) {
      return DriverResult{std::move(*planned)};
    }
  }
  // The planner above receives the underlay as requested; dropping it for lack of room applies
  // only to the roads from here on.
  model::SatinUnderlay underlay = params.underlay;
  if (underlay != model::SatinUnderlay::kNone && style != ResolvedSatinStyle::kContour && facts->outline->allClosed &&
      !underlayHasRoom(path, *facts)) {
    underlay = model::SatinUnderlay::kNone;
  }
  if (firstCall && style == ResolvedSatinStyle::kCenterline && !internal::isFigureEight(path, *facts)) {
    std::optional<Trial> taken = TSR_TRY(centerlineAlternatives(path, params, call, facts->outline->rings));
    if (taken) {
      // trial() copies the context whenever the call has one, so the taken trial's is present
      // here.
      if (call.context) *call.context = std::move(*taken->context);
      internal::turnLoneRun(*taken->made.runs, call.hints, underlay);
      return std::move(taken->made);
    }
  }
  if (!lineOnly) {
    if (std::optional<DriverPieces> rails = openRailPieces(path, spacings, underlay, call)) {
      return DriverResult{std::move(*rails)};
    }
  }
  if (style == ResolvedSatinStyle::kRails) {
    if (std::optional<DriverPieces> rails = railPieces(path, spacings, underlay, call)) {
      return DriverResult{std::move(*rails)};
    }
  }
  if (style != ResolvedSatinStyle::kContour) {
    return DriverResult{TSR_TRY(columnPieces(path, params, spacings, underlay, call))};
  }
  // Only kContour arrives here. Its underlay is never dropped above, so params still holds the
  // right one.
  return DriverResult{TSR_TRY(alongLinePieces(path, params, spacings, call))};
}

}  // namespace internal

Result<Runs> satinPath(const PathRef& path, const model::SatinParams& params, const SatinPathOptions& options) {
  if (!path || path->subpaths.empty()) return Runs{};
  const bool firstCall = options.depth == 0 && options.alternatives == Alternatives::kAllowed;
  // Working at the origin keeps rounding independent of where the shape lies. Nested calls and
  // planner fallbacks are left in the coordinates they were given.
  if (firstCall && !options.plannerContext) {
    const std::optional<Point> first = firstAnchor(*path);
    // After the shift both coordinates are exactly 0, so the second call passes by this branch. A
    // non-finite anchor could never be shifted to 0 and would recurse without end, hence the
    // finite test.
    if (first && std::isfinite(first->x) && std::isfinite(first->y) && !(first->x == 0 && first->y == 0)) {
      return satinAtOrigin(path, *first, params, options);
    }
  }
  TSR_TRY(checkOutline(path));
  const DriverCall call{options.maxStitchMm, options.freeEndTest, options.hints, options.depth, options.alternatives,
                        options.plannerContext};
  DriverResult made = TSR_TRY(internal::driverResult(path, params, call));
  // A taken trial keeps its pieces beside its assembled runs, so the collector receives raw pieces
  // in that case too.
  if (options.collector) {
    for (Run& run : made.pieces.underlay) options.collector->underlay.push_back(std::move(run));
    for (Run& run : made.pieces.cover) options.collector->cover.push_back(std::move(run));
    return Runs{};
  }
  if (made.runs) return std::move(*made.runs);
  return internal::assembledRuns(made.pieces, call);
}

}  // namespace tsr::satin
