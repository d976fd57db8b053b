/*
 * Turns one fill object into plan items: the runs are computed first, then runs of two or more
 * points become items and the object's trim goes on the last of them. The runs come by one of
 * three roads, tried in this order: the cover-thin fill, the stored source of a rigid pattern
 * copy, and the plain fill driver. Planning hints shape the first and the last road but not the
 * rigid one, whose runs are shared between copies. Errors travel up as results and get the object
 * and stage attached at the outermost call.
 */
#include "plan/fill_items.h"

#include <cmath>
#include <map>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "fill/cover_thin.h"
#include "fill/fill_underlay.h"
#include "plan/plan_items.h"

namespace tsr::plan {

using fill::FillOptions;
using fill::FillParams;
using fill::Runs;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;

namespace {

// Counts the jumps between neighbouring runs that are longer than trimMm; a gap of exactly trimMm
// is not counted. An empty run has no end points, so both pairs it belongs to are skipped.
int gapsOver(const Runs& runs, double trimMm) {
  int gaps = 0;
  for (std::size_t i = 1; i < runs.size(); ++i) {
    if (!runs[i - 1].empty() && !runs[i].empty() && distance(runs[i - 1].back(), runs[i].front()) > trimMm) {
      ++gaps;
    }
  }
  return gaps;
}

// Rotates first and shifts second. With an angle of pi and a shift of (30, 0), (8, 4) turns to
// (-8, -4) and lands on (22, -4).
Point mapPoint(Point p, double angle, double dx, double dy) {
  const Point r = rotate(p, angle);
  return {r.x + dx, r.y + dy};
}

// The inverse of mapPoint, so the steps run the other way round: (22, -4) is shifted back to (-8,
// -4), then turned back to (8, 4).
Point unmapPoint(Point p, double angle, double dx, double dy) { return geometry::rotate({p.x - dx, p.y - dy}, -angle); }

// One pattern part in its source pose, with the results computed from it by purpose. Path, params
// and results belong to one revision and are replaced together.
struct RigidSource {
  PathRef path;
  FillParams params;
  std::string revision;
  std::map<std::string, Result<Runs>> results;
};

}  // namespace

// Moves the copy back to the source pose, fills it there once, and maps the stored runs to each
// copy's place. Stored runs are found by generator, part, revision and purpose alone, so callers
// with different fill functions need different purposes, and changed params are only noticed
// through a new revision.
std::optional<Result<Runs>> rigidPatternStitches(const model::ObjectView& object, const FillFunction& fill,
                                                 const std::string& purpose) {
  const std::optional<model::PatternPose>& pose = object.patternPose();
  const std::string& genId = object.genId();
  const PathRef& path = object.path();
  if (!pose || genId.empty() || !path || !pose->rigid) return std::nullopt;
  const double angle = pose->angle;
  const double x = pose->x, y = pose->y;
  const std::string part = std::to_string(static_cast<long long>(pose->part));
  const std::string& revision = pose->sourceRevision;
  // The zero character keeps generator and part apart: without it "a1" with part 2 and "a" with
  // part 12 would share a key.
  const std::string key = genId + std::string(1, '\0') + part;

  using Sources = std::map<std::string, RigidSource>;
  // The runs held inside the results are weighed one by one on top of the table itself; stored
  // errors add nothing.
  static const NamedTable<Sources> rigidSources("plan.rigidSources", [](const Sources& all) {
    std::size_t weight = cacheWeight(all);
    for (const auto& [key, source] : all) {
      for (const auto& [purpose, runs] : source.results) {
        if (!runs.isError()) weight += cacheWeight(runs.value());
      }
    }
    return weight;
  });
  std::map<std::string, RigidSource>& sources = rigidSources.instance();
  auto found = sources.find(key);
  if (found == sources.end() || found->second.revision != revision) {
    // The whole table is dropped when full, which invalidates found; the insertion below sets it
    // again.
    if (sources.size() >= kMaxRigidSources) sources.clear();
    RigidSource source;
    source.revision = revision;
    source.path = std::make_shared<const Path>(
        mapPath(*path, [&](Point p) { return unmapPoint(p, angle, x, y); }));
    const FillParams* own = object.params().as<FillParams>();
    source.params = own ? *own : FillParams{};
    // Everything in the params that has a direction or position must go back to the source pose
    // with the path, or the rows would be turned twice when the runs are mapped out.
    if (pose->sourceAngleDeg) source.params.angleDeg = *pose->sourceAngleDeg;
    for (Point& p : source.params.guideCurve) p = unmapPoint(p, angle, x, y);
    for (fill::AngleLine& line : source.params.fillAngleLines) {
      line.start = unmapPoint(line.start, angle, x, y);
      line.end = unmapPoint(line.end, angle, x, y);
    }
    found = sources.insert_or_assign(key, std::move(source)).first;
  }
  RigidSource& source = found->second;
  auto stored = source.results.find(purpose);
  if (stored == source.results.end()) {
    // A failure is stored like a success, so further copies of the same revision get the same
    // error without another computation.
    stored = source.results.emplace(purpose, fill(source.path, source.params)).first;
  }
  if (stored->second.isError()) return Result<Runs>(stored->second.error());
  // A copy is moved, because the stored runs must stay in the source pose for the next caller.
  Runs runs = stored->second.value();
  for (geometry::Polyline& run : runs) {
    for (Point& p : run) p = mapPoint(p, angle, x, y);
  }
  return Result<Runs>(std::move(runs));
}

namespace {

// The underlay of the islands the cover-thin road kept, each planned to end
// at the cover's first point (the first island last: the cover starts in
// it), laid into the cover over the whole path.
Result<Runs> coverThinUnderlay(const fill::CoverThinResult& thin, const PathRef& path, const FillParams& params,
                               const FillItemContext& context) {
  // Needs at least one cover run with a point in it; coverThinRuns returns earlier when there are
  // no runs.
  const Point target = thin.runs.front().front();
  Runs underlay;
  // Walking backwards puts the first island's underlay at the end, next to the cover's start.
  for (auto island = thin.islands.rbegin(); island != thin.islands.rend(); ++island) {
    const fill::FillOutlineRef outline = TSR_TRY(fill::fillOutline(std::make_shared<const Path>(*island)));
    if (!outline->rings || outline->rings->empty()) continue;
    Runs planned = TSR_TRY(fill::plannedFillUnderlay(outline->rings, outline->holes, params, target));
    underlay.insert(underlay.end(), planned.begin(), planned.end());
  }
  // The join works on the outline of the whole path, not on the single islands planned above.
  const fill::FillOutlineRef whole = TSR_TRY(fill::fillOutline(path));
  return underlayIntoCover(std::move(underlay), thin.runs, path, *whole, params, context.corridors,
                           context.underlayGuards)
      .runs;
}

// The cover-thin road: the driver fills what the later covers leave
// visible; the underlay of thinned islands is laid here, over the kept
// islands, once the cover is known.
Result<Runs> coverThinRuns(const model::ObjectView& object, const FillParams& params, const FillOptions& options,
                           const FillItemContext& context) {
  // The callback can only return runs, so the first error is kept here and an empty result handed
  // back; it is checked once coverThinFill returns.
  std::optional<Error> failure;
  const fill::CoverThinFillFn fill = [&](const fill::CoverThinFillRequest& request) -> Runs {
    FillParams own = params;
    if (!request.withUnderlay) own.underlay = fill::FillUnderlay::kNone;
    // Islands are spliced into one base afterwards: they get no goals.
    FillOptions o = options;
    if (request.walkThroughCorridors) {
      o.startNear.reset();
      o.endNear.reset();
      o.score = nullptr;
    }
    o.walkThroughCorridors = request.walkThroughCorridors;
    if (request.underlayGuards && !request.underlayGuards->empty()) o.underlayGuardCorridors = *request.underlayGuards;
    static const std::vector<fill::Rings> kNoCorridors;
    Result<Runs> runs = fillPath(std::make_shared<const Path>(*request.area), own,
                                 request.corridors ? *request.corridors : kNoCorridors, o);
    if (!runs.isError()) return runs.releaseValue();
    if (!failure) failure = runs.error();
    return {};
  };
  // The plan items hand in the later objects' regions with them.
  fill::KnownCoverRegions known;
  // With later objects present, an empty corridor list is not passed off as known; the pointer
  // then stays unset. Without later objects, empty is the true answer.
  if (!context.corridors.empty() || context.laterObjects.empty()) known.corridors = &context.corridors;
  if (!context.underlayGuards.empty()) known.underlayGuards = &context.underlayGuards;
  const fill::CoverThinResult thin = coverThinFill(object, context.laterObjects, fill, params.maxStitchLenMm, known);
  if (failure) return *failure;
  // The cover goes back without underlay when no island or run was kept, when the params ask for
  // none, or for the second part of a gradient.
  const bool part2 = params.gradient && params.gradient->part == 2;
  if (thin.islands.empty() || thin.runs.empty() || params.underlay == fill::FillUnderlay::kNone || part2)
    return thin.runs;
  return coverThinUnderlay(thin, object.path(), params, context);
}

}  // namespace

// Chooses the road for the object's runs and sets up the driver's options. Params of another type
// fall back to the default fill params.
Result<Runs> fillObjectRuns(const model::ObjectView& object, const FillItemContext& context) {
  static const FillParams kDefaults;
  const FillParams& fill = object.params().as<FillParams>() ? *object.params().as<FillParams>() : kDefaults;
  const PathRef& path = object.path();
  const bool startLocked = object.flags().startLocked;
  FillOptions options;
  options.maxSatinStitchMm = context.maxSatinStitchMm;
  options.lockFirst = startLocked ? geometry::LockFirst::kYes : geometry::LockFirst::kNo;
  // A locked start overrules the hints altogether, so the end goal, trim length and score are left
  // unset too.
  if (context.hints && !startLocked) {
    options.startNear = context.hints->startNear;
    options.endNear = context.hints->endNear;
    options.trimMm = context.hints->trimMm.value_or(fill::kDefaultTrimMm);
    // Gaps that travel hidden under later covers will bridge are no trims.
    const double trimMm = options.trimMm;
    const double stitchLength = fill.maxStitchLenMm;
    const std::vector<model::ObjectViewRef>* later = context.laterObjects.empty() ? nullptr : &context.laterObjects;
    // The score is the number of gaps that would need a trim, counted after joining under later
    // covers when there are any. The closure points into context and object, so the options must
    // not outlive this call.
    options.score = [trimMm, stitchLength, later, &object](const Runs& runs) {
      if (!later || runs.size() < 2) return static_cast<double>(gapsOver(runs, trimMm));
      return static_cast<double>(gapsOver(fill::hiddenTravelJoin(runs, object, *later, stitchLength), trimMm));
    };
  }
  // This test comes before the rigid one: what later objects hide depends on where a copy lies, so
  // its runs cannot be taken from a shared source.
  if (fill.coverThin) return coverThinRuns(object, fill, options, context);
  // Only the satin limit is passed on. Hints, locks and corridors belong to one copy's
  // surroundings and would otherwise end up in the runs of its siblings.
  FillOptions plain;
  plain.maxSatinStitchMm = context.maxSatinStitchMm;
  auto compute = [plain](const PathRef& p, const FillParams& f) { return fillPath(p, f, {}, plain); };
  if (auto rigid = rigidPatternStitches(object, compute, kCompileFillPurpose)) return std::move(*rigid);
  if (!context.underlayGuards.empty()) options.underlayGuardCorridors = context.underlayGuards;
  return fillPath(path, fill, context.corridors, options);
}

Result<std::vector<PlanItem>> fillObjectItems(const model::ObjectView& object, const FillItemContext& context) {
  static const NamedCounter plannings("plan.fillPlannings");
  plannings.count();
  const ObjectRef ref{object.id(), object.name()};
  return withStage("fill", ref, [&]() -> Result<std::vector<PlanItem>> {
    Runs runs = TSR_TRY(fillObjectRuns(object, context));
    std::vector<PlanItem> items;
    for (const geometry::Polyline& run : runs) {
      // A run of fewer than two points has no segment to sew. Dropping it here also keeps it from
      // taking the trim meant for the last real run.
      if (run.size() < 2) continue;
      PlanItem item;
      item.run.points = spreadMicroStitches(run);
      items.push_back(std::move(item));
    }
    // Set after the loop because only then is the last kept run known; with no items there is
    // nothing to carry the trim.
    if (!items.empty() && object.trimAfter()) items.back().run.trimAfter = *object.trimAfter();
    return items;
  });
}

}  // namespace tsr::plan
