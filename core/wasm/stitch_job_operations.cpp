// The stitch jobs: one request of the page's scheduler, run the same way in
// the stitch worker and on the page. A request is {kind, snap, …} with the
// kind's payload; the answer is the kind's result with its plans packed, so
// the worker can move their buffers to the page without copying them.
//
//   runStitchJob({kind: "compile", snap, project, options})
//     → {value: {meta, owners, xy, commands}}
//
// In-the-hoop kinds the engine cannot compute are refused before any work,
// whatever the job; the in-the-hoop jobs themselves are internal/ith_jobs.*.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "geometry/path_json.h"
#include "model/ith_expansion.h"
#include "model/project.h"
#include "line/redwork.h"
#include "model/symmetry_registry.h"
#include "plan/packed_plan.h"
#include "plan/compile.h"
#include "plan/design_checks.h"
#include "plan/heat_cells.h"
#include "plan/instance_buffers.h"
#include "plan/preview_runs.h"
#include "plan/free_end_index.h"
#include "plan/run_caches.h"
#include "satin/satin_style.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/ith_jobs.h"
#include "wasm/internal/packed_answers.h"
#include "wasm/internal/seed_wire.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using internal::argumentFault;
using internal::packedPlanJson;
using plan::SettingsSnapshot;

// What a runner gets for one request. The payload and the context are references to the caller's
// values, so a Job, and whatever borrows from its payload, must not outlive the call. The settings
// are the job's own, read once from the request's snap.
struct Job {
  const Json& payload;
  SettingsSnapshot settings;
  OperationContext& context;
};

using JobRunner = Result<Json> (*)(const Job& job);

// Limits of the footprint cache. 8 MiB over 4096 entries leaves 2048 bytes for each, far more than
// the size of a box given as its weight, so by those weights the entry count is reached first.
constexpr std::size_t kFootprintEntries = 4096;
constexpr std::size_t kFootprintWeight = 8 * 1024 * 1024;

// Looks a key up without throwing: a missing key, or a record that is not an object, gives a null
// pointer. A key that is present with a JSON null gives a pointer to that null, so callers that
// treat both alike must test for it too. The pointer leads into the record and lives as long as it
// does.
const Json* member(const Json& record, const char* key) {
  auto found = record.find(key);
  return found == record.end() ? nullptr : &*found;
}

// Counts a JSON null as missing, so a runner can read the value without a null test of its own.
// The key goes into the message: "a stitch job needs its plan".
Result<const Json*> required(const Json& payload, const char* key) {
  const Json* value = member(payload, key);
  if (!value || value->is_null()) return argumentFault(std::string("a stitch job needs its ") + key);
  return value;
}

// An empty list passes and gives an empty answer. The elements are not checked here; that is left
// to the code that reads them.
Result<const Json*> objectList(const Json& payload) {
  const Json* objects = TSR_TRY(required(payload, "objects"));
  if (!objects->is_array()) return argumentFault("the objects of a stitch job are a list");
  return objects;
}

// Names the object for an error report. The test for an object comes first because value() throws
// on other JSON types; for those the error goes out without a reference.
std::optional<ObjectRef> objectRef(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  return ObjectRef{object.value("id", ""), object.value("name", "")};
}

// Serves two kinds, "compile" and "canonical-plan". The raw project is normalized before the
// planner sees it, and a failure in either step ends the job with that step's error.
Result<Json> compileJob(const Job& job) {
  const Json* raw = TSR_TRY(required(job.payload, "project"));
  const Json project = TSR_TRY(model::normalizeProject(*raw));
  const Json* options = member(job.payload, "options");
  const auto plan = TSR_TRY(plan::compileProjectPlan(
      project, plan::compileOptionsFromJson(options ? *options : Json::object()), job.settings));
  Json out = jsonRecord(1);
  // Packing attaches the plan's coordinates and commands to the call's buffers, so the Json holds
  // markers in their place. The plan is packed before the seed, which puts its buffers first in
  // the answer.
  out["value"] = packedPlanJson(plan, job.context.buffers);
  return out;
}

// The design checks of a project, over the plan the page already has when
// it sends one (packed), else over a compile of its own.
Result<Json> analyzeJob(const Job& job) {
  const Json* raw = TSR_TRY(required(job.payload, "project"));
  const Json project = TSR_TRY(model::normalizeProject(*raw));
  plan::DesignCheckInput input;
  if (const Json* angle = member(job.payload, "badAngle")) input.badAngle = plan::badAngleSettingFromJson(*angle);
  // The page may send null for a plan it does not have; input.plan then stays unset. A packed
  // plan's markers refer to the buffers sent with this same request.
  if (const Json* packed = member(job.payload, "plan"); packed && !packed->is_null()) {
    input.plan = TSR_TRY(internal::packedPlanArg(*packed, job.context.buffers));
  }
  // The view borrows the normalized project, so that local has to stay alive until the analysis is
  // done.
  const auto messages = TSR_TRY(plan::analyzeDesign(model::ProjectView::borrow(project), input, job.settings));
  Json list = Json::array();
  for (const plan::CheckMessage& message : messages) list.push_back(plan::checkMessageToJson(message));
  Json out = jsonRecord(2);
  out["value"] = std::move(list);
  return out;
}

// Needs the page's packed plan and has no fallback to a compile, unlike analyzeJob. The answer is
// under "cells", not "value", as a list of [key, density] pairs.
Result<Json> planHeatJob(const Job& job) {
  const Json* packed = TSR_TRY(required(job.payload, "plan"));
  const auto plan = TSR_TRY(internal::packedPlanArg(*packed, job.context.buffers));
  Json cells = Json::array();
  for (const plan::HeatCell& cell : plan::heatCells(plan->stitches, 0)) {
    cells.push_back(Json::array({cell.key(), cell.density}));
  }
  Json out = jsonRecord(1);
  out["cells"] = std::move(cells);
  return out;
}

// The style each satin path resolves to, in request order: the page keeps
// them per path so that satin work after a restore does not decide again.
Result<Json> satinStylesJob(const Job& job) {
  const Json* paths = TSR_TRY(required(job.payload, "paths"));
  if (!paths->is_array()) return argumentFault("satin styles need a list of {path, style}");
  Json out = Json::array();
  for (const Json& entry : *paths) {
    // One bad entry refuses the whole request: a shortened list would no longer match the paths by
    // position.
    if (!entry.is_object()) return argumentFault("satin styles need a list of {path, style}");
    geometry::Path path = TSR_TRY(internal::pathArg(*TSR_TRY(required(entry, "path"))));
    const Json* style = member(entry, "style");
    // A missing style is passed on as JSON null, so the argument reader decides what no request
    // means.
    const auto requested = TSR_TRY(internal::satinStyleArg(style ? *style : Json()));
    const auto resolved = satin::resolveSatinStyle(std::make_shared<const geometry::Path>(std::move(path)), requested);
    out.push_back(std::string(satin::satinStyleName(resolved)));
  }
  return out;
}

// Answers one number for each object, in request order, so the page can match them by index. The
// first object that fails ends the job, its error marked with the stage "counts" and the object's
// id and name.
Result<Json> countsJob(const Job& job) {
  Json out = Json::array();
  // The list is a pointer into the payload, so the loop reads the objects in place and nothing
  // temporary has to be kept alive.
  for (const Json& object : *TSR_TRY(objectList(job.payload))) {
    const geometry::Polyline points = TSR_TRY(
        withStage("counts", objectRef(object), [&] { return plan::objectStitchPoints(object, job.settings); }));
    out.push_back(points.size());
  }
  return out;
}

// An empty box becomes null, since it has no usable corners to send. A box without width is not
// empty: a vertical line from (0, 5) to (0, 9) gives minX 0 and maxX 0.
Json boxJson(const geometry::Box& box) {
  if (geometry::isEmptyBox(box)) return nullptr;
  return Json{{"minX", box.minX}, {"minY", box.minY}, {"maxX", box.maxX}, {"maxY", box.maxY}};
}

// The box of what the object sews; one that sews nothing gives its path's box.
Result<geometry::Box> stitchBounds(const Json& object, const SettingsSnapshot& settings) {
  // Relies on a new Box being empty: the first point sets it, and if no point comes the test below
  // still sees it as empty.
  geometry::Box box;
  if (model::isIthObject(object)) {
    for (geometry::Point p : TSR_TRY(plan::objectStitchPoints(object, settings))) geometry::extendBox(box, p);
  } else {
    for (const plan::StitchCommand& c : TSR_TRY(plan::compileObjectStitches(object, settings))) {
      // Commands of other kinds are passed over, so travel between stitches does not widen the
      // box.
      if (c.cmd == plan::StitchCmd::kStitch) geometry::extendBox(box, {c.x, c.y});
    }
  }
  if (!geometry::isEmptyBox(box)) return box;
  const Json* path = member(object, "path");
  // Nothing sewn and no path leaves the box empty, which boxJson answers as null.
  if (!path) return box;
  return geometry::pathBox(TSR_TRY(geometry::pathFromJson(*path)));
}

// Kept by the object's content and the settings: the worker receives every
// object afresh, so only equal content can find an earlier answer.
Result<geometry::Box> memoisedStitchBounds(const Json& object, const SettingsSnapshot& settings) {
  static const NamedLruCache<geometry::Box> cache("wasm.footprints", kFootprintEntries, kFootprintWeight);
  // The settings are part of the key because the same object sews differently under others. The
  // text is the whole object, id and name included, so two objects that differ in nothing but
  // their id are kept apart.
  const std::string key = plan::settingsKey(settings) + '\n' + toJsonText(object);
  if (auto hit = cache.get(key)) return *hit;
  // A failure returns here, before the set, so errors are not kept and the next request tries
  // again.
  const geometry::Box box = TSR_TRY(stitchBounds(object, settings));
  cache.set(key, box, sizeof box);
  return box;
}

Result<Json> footprintsJob(const Job& job) {
  Json out = Json::array();
  for (const Json& object : *TSR_TRY(objectList(job.payload))) {
    const geometry::Box box = TSR_TRY(
        withStage("footprints", objectRef(object), [&] { return memoisedStitchBounds(object, job.settings); }));
    out.push_back(boxJson(box));
  }
  return out;
}

// Compiles each object on its own and packs its plan into the call's shared buffers, in list
// order. The index goes into the diagnostic of an error, so the page learns which object failed;
// that failure ends the whole list.
Result<Json> objectPlans(const Json& objects, const Job& job) {
  Json plans = Json::array();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto plan = TSR_TRY(
        withObjectIndex(static_cast<int>(i), [&] { return plan::compileObjectPlan(objects[i], job.settings); }));
    plans.push_back(packedPlanJson(plan, job.context.buffers));
  }
  return plans;
}

Result<Json> liveBakeJob(const Job& job) {
  Json out = jsonRecord(1);
  out["value"] = TSR_TRY(objectPlans(*TSR_TRY(objectList(job.payload)), job));
  return out;
}

// Answers the objects a joined preview consists of and, on request, their compiled plans. Source,
// axis and sector are checked before the model builds the objects, and the plans follow the
// objects by index.
Result<Json> joinedPreviewJob(const Job& job) {
  const Json& source = *TSR_TRY(required(job.payload, "source"));
  if (!source.is_object() || !source.contains("path") || !source.contains("params")) {
    return argumentFault("a joined preview needs its source object");
  }
  const geometry::SymmetryAxis axis = TSR_TRY(internal::axisArg(*TSR_TRY(required(job.payload, "axis"))));
  const int sector = TSR_TRY(internal::joinedSectorArg(*TSR_TRY(required(job.payload, "sector"))));
  Json objects = TSR_TRY(model::joinedPreviewObjects(source, axis, sector));
  const Json* threads = member(job.payload, "threads");
  // Just a JSON true turns the plans on; a missing value, null, 1 or "true" leaves the list empty
  // and saves the compile.
  const bool withThreads = threads && threads->is_boolean() && threads->get<bool>();
  Json out = jsonRecord(2);
  // The plans are made before the next line moves the objects away; the other way round they would
  // be compiled from a moved-from value.
  out["plans"] = withThreads ? TSR_TRY(objectPlans(objects, job)) : Json::array();
  out["objects"] = std::move(objects);
  return out;
}

// The views of a job's objects, kept alive by the payload for the request.
std::vector<model::ObjectViewRef> objectViews(const Json& objects) {
  std::vector<model::ObjectViewRef> views;
  views.reserve(objects.size());
  for (const Json& object : objects) views.push_back(model::ObjectView::borrow(object));
  return views;
}

// Missing or null colours give an empty map, and another type is refused. Inside the map an entry
// whose value is not a string is skipped rather than refused, so one bad colour does not stop the
// preview.
Result<plan::ColorHexes> colorsArg(const Json& payload) {
  plan::ColorHexes colors;
  const Json* raw = member(payload, "colors");
  if (!raw || raw->is_null()) return colors;
  if (!raw->is_object()) return argumentFault("the colours of an instances job map colour ids to hex");
  for (const auto& [id, hex] : raw->items()) {
    if (hex.is_string()) colors[id] = hex.get<std::string>();
  }
  return colors;
}

// Written as pairs [id, {start, count}] in a list, which keeps the order of the ranges, for
// example ["a", {"start": 0, "count": 4}].
Json instanceRangesJson(const plan::InstanceBuffers& buffers) {
  Json ranges = Json::array();
  for (const auto& [id, range] : buffers.ranges) {
    ranges.push_back(Json::array({id, Json{{"start", range.start}, {"count", range.count}}}));
  }
  return ranges;
}

// Builds the buffers for drawing all the objects together. The views borrow from the payload, and
// count and ranges go into the Json as values while the three large arrays travel as buffers.
Result<Json> instancesJob(const Job& job) {
  const std::vector<model::ObjectViewRef> objects = objectViews(*TSR_TRY(objectList(job.payload)));
  plan::InstanceBuffers buffers =
      TSR_TRY(plan::instanceBuffers(objects, TSR_TRY(colorsArg(job.payload)), job.settings));
  Json out = jsonRecord(6);
  out["count"] = buffers.count;
  out["ranges"] = instanceRangesJson(buffers);
  // attach takes the vector over and leaves a marker in the Json; after the move the local buffers
  // must not be read for that array.
  out["segs"] = job.context.buffers.attach(std::move(buffers.segs));
  out["cols"] = job.context.buffers.attach(std::move(buffers.cols));
  out["depth"] = job.context.buffers.attach(std::move(buffers.depth));
  return out;
}

// Reads the indices that the caller uses without a further bounds check. An index must be a whole
// number from 0 to count - 1: with three objects 2 passes and 3 is refused. Order and duplicates
// are kept, so each entry gets its own answer.
Result<std::vector<std::size_t>> missIndices(const Json& payload, std::size_t count) {
  const Json* raw = TSR_TRY(required(payload, "missIdx"));
  std::vector<std::size_t> out;
  if (!raw->is_array()) return argumentFault("the misses of a preview job are a list of object indices");
  for (const Json& index : *raw) {
    // The order of the tests matters: the type comes first because get throws on a string, and the
    // sign is read as signed, since -1 read as size_t would turn into a huge number.
    if (!index.is_number_integer() || index.get<std::int64_t>() < 0 || index.get<std::size_t>() >= count) {
      return argumentFault("the misses of a preview job are a list of object indices");
    }
    out.push_back(index.get<std::size_t>());
  }
  return out;
}

// Answers the preview runs of the objects the page has no runs for. All the objects still have to
// be sent, because the runs of one depend on the others, through the index of free ends and the
// objects after it.
Result<Json> instanceMissesJob(const Job& job) {
  const Json& list = *TSR_TRY(objectList(job.payload));
  const std::vector<model::ObjectViewRef> objects = objectViews(list);
  const model::ObjectViews all = objects;
  // Built once over the full list, not just the misses, and shared by every run below.
  const plan::FreeEndIndex freeEnds = plan::freeEndIndexOf(all);
  Json runs = Json::array();
  for (std::size_t i : TSR_TRY(missIndices(job.payload, objects.size()))) {
    const plan::RunsRef found = TSR_TRY(withStage(objects[i]->stage(), objectRef(list[i]), [&] {
      // The objects after this one. For the last index, 2 of three, subspan(3) is valid and empty.
      return plan::previewRuns(*objects[i], all.subspan(i + 1), freeEnds, job.settings);
    }));
    runs.push_back(internal::packedRunsJson(*found, job.context.buffers));
  }
  Json out = jsonRecord(2);
  out["value"] = std::move(runs);
  return out;
}

// These wrappers fit the in-the-hoop jobs to the JobRunner signature. The package job takes the
// settings as well; the other three work from the payload alone.
Result<Json> ithSeamJob(const Job& job) { return internal::ithSeamJob(job.payload, job.context.buffers); }
Result<Json> ithOutlineJob(const Job& job) { return internal::ithOutlineJob(job.payload, job.context.buffers); }
Result<Json> ithEnvelopeJob(const Job& job) { return internal::ithEnvelopeJob(job.payload, job.context.buffers); }
Result<Json> ithPackageJob(const Job& job) {
  return internal::ithPackageJob(job.payload, job.settings, job.context.buffers);
}

// Keeps the kind in the table so that it is refused as unavailable, not as unknown. The error has
// the same text and stage as the check in runStitchJob.
Result<Json> ithZipJob(const Job&) { return wrapCalculationError(ithError("unavailable"), "ith-validation"); }

// Whether a kind's reply carries the shared seed: what the request stored
// in this engine copy's run caches, for the page's copy to install.
enum class Seed {
  kCarried,  // the answer is a record with a "seed" member
  kNone,     // lists and the in-the-hoop geometry answer without one
};

// One row of the dispatch table. A runner whose answer is not an object has to be kNone, as a list
// has no place for the seed member.
struct JobKind {
  std::string_view name;
  JobRunner run;
  Seed seed;
};

// Names are matched exactly and the first match wins, so they must be unique. Two pairs share a
// runner: compile with canonical-plan, and ith-front with ith-cut.
constexpr JobKind kJobKinds[] = {
    {"compile", compileJob, Seed::kCarried},
    {"canonical-plan", compileJob, Seed::kCarried},
    {"analyze", analyzeJob, Seed::kCarried},
    {"plan-heat", planHeatJob, Seed::kCarried},
    {"counts", countsJob, Seed::kNone},
    {"footprints", footprintsJob, Seed::kNone},
    {"satin-styles", satinStylesJob, Seed::kNone},
    {"live-bake", liveBakeJob, Seed::kCarried},
    {"joined-preview", joinedPreviewJob, Seed::kCarried},
    {"instances", instancesJob, Seed::kCarried},
    {"instance-misses", instanceMissesJob, Seed::kCarried},
    {"ith-seam", ithSeamJob, Seed::kNone},
    {"ith-front", ithOutlineJob, Seed::kNone},
    {"ith-cut", ithOutlineJob, Seed::kNone},
    {"ith-envelope", ithEnvelopeJob, Seed::kNone},
    {"ith-zip", ithZipJob, Seed::kNone},
    {"ith-package", ithPackageJob, Seed::kNone},
};

// Runs one request in a fixed order: check its shape, find the kind, refuse what is unavailable,
// read the settings, clear the old seed, run, then attach the new seed. An unknown kind is thus
// reported as such even if the payload has other faults.
Result<Json> runStitchJob(const CallArgs& a, OperationContext& c) {
  const Json& payload = arg(a, 0);
  // The contains test guards the subscript: on a const Json, reading a missing key with [] is
  // undefined.
  if (!payload.is_object() || !payload.contains("kind") || !payload["kind"].is_string()) {
    return argumentFault("a stitch job is {kind, snap, …}");
  }
  const std::string& kind = payload["kind"].get_ref<const std::string&>();
  const auto found = std::find_if(std::begin(kJobKinds), std::end(kJobKinds),
                                  [&](const JobKind& known) { return known.name == kind; });
  if (found == std::end(kJobKinds)) return Error{.message = "unknown stitch job kind " + kind, .stage = "worker"};
  TSR_TRY(model::ithRequestAvailability(payload));
  const Json* snap = member(payload, "snap");
  const Job job{payload, plan::settingsSnapshotFromJson(snap ? *snap : Json::object()), c};
  // Has to come before the run. Requests that fail, or whose kind carries no seed, leave their
  // entries uncollected, and without the clear this reply would include them.
  plan::clearRequestSeed();
  Json out = TSR_TRY(found->run(job));
  if (found->seed == Seed::kCarried && out.is_object()) out["seed"] = internal::seedJson(plan::collectSeed(), c.buffers);
  return out;
}

// The seed of a worker's reply, stored into this engine copy's caches.
Result<Json> runInstallSeed(const CallArgs& a, OperationContext& c) {
  // The whole seed is read before anything is stored, so a malformed one leaves the caches as they
  // were. The buffers must be those the seed's markers refer to.
  plan::installSeed(TSR_TRY(internal::seedArg(arg(a, 0), c.buffers)));
  return Json();
}

// The redwork worker's requests: {kind "preview", paths, gapMm} answers the
// route of each path; {kind "bake", objects, snap} each object's stitch
// commands as a packed plan with the fields of an empty plan.
Json pointsJson(const geometry::Polyline& points) {
  Json out = Json::array();
  for (geometry::Point p : points) out.push_back(internal::pointJson(p));
  return out;
}

// Answers one record for each path, in request order, read from the graph that line::redworkGraph
// builds. An unreadable path refuses the whole preview.
Result<Json> redworkPreview(const Json& request) {
  const Json* paths = TSR_TRY(required(request, "paths"));
  const Json* gap = member(request, "gapMm");
  if (!paths->is_array()) return argumentFault("the paths of a redwork preview are a list");
  Json out = Json::array();
  for (const Json& raw : *paths) {
    const auto path = std::make_shared<const geometry::Path>(TSR_TRY(internal::pathArg(raw)));
    // A missing gap, or one that is not a number, counts as 0.
    const auto graph = line::redworkGraph(path, gap && gap->is_number() ? gap->get<double>() : 0);
    Json connectors = Json::array();
    for (const geometry::Polyline& connector : graph->connectors) connectors.push_back(pointsJson(connector));
    Json entry = jsonRecord(6);
    entry["starts"] = pointsJson(graph->starts);
    entry["connectors"] = std::move(connectors);
    entry["jumpCount"] = graph->jumpCount;
    entry["sourceLengthMm"] = graph->sourceLengthMm;
    entry["routeLengthMm"] = graph->routeLengthMm;
    entry["componentCount"] = graph->components.size();
    out.push_back(std::move(entry));
  }
  return out;
}

// Compiles the bare stitches of each object instead of a full object plan, then wraps them in a
// default plan so that the same packing can be used. No seed is attached to this answer.
Result<Json> redworkBake(const Json& request, OperationContext& c) {
  const Json* objects = TSR_TRY(objectList(request));
  const Json* snap = member(request, "snap");
  const SettingsSnapshot settings = plan::settingsSnapshotFromJson(snap ? *snap : Json::object());
  Json out = Json::array();
  for (std::size_t i = 0; i < objects->size(); ++i) {
    auto plan = std::make_shared<plan::StitchPlan>();
    plan->stitches = TSR_TRY(withObjectIndex(static_cast<int>(i), [&] {
      return plan::compileObjectStitches((*objects)[i], settings);
    }));
    out.push_back(packedPlanJson(plan, c.buffers));
  }
  return out;
}

// A request that is not an object, or a kind that is not a string, matches neither name and ends
// in the refusal.
Result<Json> runRedworkJob(const CallArgs& a, OperationContext& c) {
  const Json& request = arg(a, 0);
  const Json* kind = request.is_object() ? member(request, "kind") : nullptr;
  if (kind && *kind == "preview") return redworkPreview(request);
  if (kind && *kind == "bake") return redworkBake(request, c);
  return argumentFault("a redwork job is {kind \"preview\", paths, gapMm} or {kind \"bake\", objects, snap}");
}

constexpr Operation kJobOperations[] = {
    {"runStitchJob", runStitchJob},
    {"runRedworkJob", runRedworkJob},
    {"installSeed", runInstallSeed},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const Operation> jobOperations() { return kJobOperations; }

}  // namespace tsr::wasm
