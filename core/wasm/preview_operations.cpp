// The preview runs of the canvas: each object of a design with the objects
// after it and the design's free ends, as the stitch worker computes them
// for the misses and the page keeps them.
//
//   splitCachedPreviewRuns(project, snap) → {drawable, keys, cached, missIdx}
//   previewRuns(project, index, snap) → {key, runs}
//   storePreviewRuns(key, runs)
//   previewRunsPathData(project, index, {form, variant, cachedOnly}, snap) → text or null
//   clearPreviewCaches()
//
// Runs cross as flat lists of x, y per run.
#include <cmath>

#include "plan/free_end_index.h"
#include "plan/preview_runs.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/free_ends.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using internal::argumentFault;
using plan::RunsRef;

// An empty reference becomes null, while runs that are known but hold no lines become []. Callers
// can tell "not there" from "nothing to draw".
Json runsJson(const RunsRef& runs) { return runs ? internal::flatRunsJson(*runs) : Json(); }

// The sign is tested before the conversion to size_t, which would wrap a negative number to some
// other index. For a design of one object only 0 passes; for an empty design no index does. A
// fraction such as 0.5 is refused too.
Result<std::size_t> objectIndexArg(const Json& raw, std::size_t count) {
  if (!raw.is_number_integer() || raw.get<std::int64_t>() < 0 || raw.get<std::size_t>() >= count) {
    return argumentFault("the object index must name an object of the design");
  }
  return raw.get<std::size_t>();
}

// Reads all runs before returning, so one bad entry refuses the whole list. An empty list gives a
// reference to no runs, not an empty reference.
Result<RunsRef> flatRunsArg(const Json& raw) {
  if (!raw.is_array()) return argumentFault("runs are a list of flat x, y lists");
  auto runs = std::make_shared<std::vector<geometry::Polyline>>();
  for (const Json& run : raw) {
    // An odd count would leave an x without its y: [1, 2, 3] is refused, [0, 0, 10, 0] gives the
    // points (0, 0) and (10, 0). An empty run passes as a line without points.
    if (!run.is_array() || run.size() % 2 != 0) return argumentFault("runs are a list of flat x, y lists");
    geometry::Polyline points;
    points.reserve(run.size() / 2);
    for (std::size_t i = 0; i < run.size(); i += 2) {
      if (!run[i].is_number() || !run[i + 1].is_number()) return argumentFault("runs are a list of flat x, y lists");
      const geometry::Point p{run[i].get<double>(), run[i + 1].get<double>()};
      // is_number also accepts a double holding NaN or infinity, so this needs its own test.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return argumentFault("run points must be finite numbers");
      points.push_back(p);
    }
    runs->push_back(std::move(points));
  }
  return RunsRef(std::move(runs));
}

// A member's text; the fallback when absent, and a text no option has
// when of another type (nlohmann's value() would throw).
std::string textMember(const Json& raw, const char* key, const char* fallback) {
  // Absent and null count alike, so a caller may pass null for an option it leaves open.
  const auto found = raw.find(key);
  if (found == raw.end() || found->is_null()) return fallback;
  return found->is_string() ? found->get<std::string>() : std::string();
}

// Null keeps the request's own defaults, and {} gives segments, all and compute. The free ends are
// not set here: the caller fills them in from the project.
Result<plan::PathDataRequest> pathDataRequestArg(const Json& raw) {
  plan::PathDataRequest request;
  if (raw.is_null()) return request;
  if (!raw.is_object()) return argumentFault("path data options are {form, variant, cachedOnly}");
  const std::string form = textMember(raw, "form", "segments");
  const std::string variant = textMember(raw, "variant", "all");
  if (form != "segments" && form != "polyline") return argumentFault("the form is \"segments\" or \"polyline\"");
  if (variant != "all" && variant != "cover") return argumentFault("the variant is \"all\" or \"cover\"");
  // The checks above leave just two texts for each option, so the second branch can only mean
  // "polyline" or "cover".
  request.form = form == "segments" ? plan::PathDataForm::kSegments : plan::PathDataForm::kPolyline;
  request.variant = variant == "all" ? plan::PathDataVariant::kAll : plan::PathDataVariant::kCover;
  const auto cachedOnlyMember = raw.find("cachedOnly");
  // Only the JSON value true restricts the answer to cached runs; a 1 or a text still computes.
  const bool cachedOnly = cachedOnlyMember != raw.end() && *cachedOnlyMember == true;
  request.source = cachedOnly ? plan::PathDataSource::kCachedOnly : plan::PathDataSource::kCompute;
  return request;
}

Result<Json> runSplitCachedPreviewRuns(const CallArgs& a, OperationContext&) {
  const auto project = a.project(0);
  const plan::CachedPreviewRuns split =
      plan::splitCachedPreviewRuns(project->objects, plan::settingsSnapshotFromJson(arg(a, 1)));
  Json cached = Json::array();
  // Runs the split has no lines for stay in the list as null, so the list keeps its length and
  // order.
  for (const RunsRef& runs : split.cached) cached.push_back(runsJson(runs));
  Json out = jsonRecord(4);
  out["drawable"] = split.drawable;
  out["keys"] = split.keys;
  out["cached"] = std::move(cached);
  out["missIdx"] = split.missIdx;
  return out;
}

Result<Json> runPreviewRuns(const CallArgs& a, OperationContext&) {
  // The local pointer keeps the project alive while the spans below look into its objects.
  const auto project = a.project(0);
  const model::ObjectViews objects = project->objects;
  const std::size_t i = TSR_TRY(objectIndexArg(arg(a, 1), objects.size()));
  const plan::SettingsSnapshot settings = plan::settingsSnapshotFromJson(arg(a, 2));
  const plan::FreeEndIndex& freeEnds = internal::freeEndsOf(project);
  // The objects after this one. With three objects, index 0 gives the second and third; the last
  // index gives an empty span, which is valid because i + 1 then equals the size.
  const model::ObjectViews later = objects.subspan(i + 1);
  const RunsRef runs = TSR_TRY(plan::previewRuns(*objects[i], later, freeEnds, settings));
  Json out = jsonRecord(2);
  // The key is made from the same object, later objects, free ends and settings as the runs.
  // Changing an input for one and not the other would file runs under a key that does not describe
  // them.
  out["key"] = plan::previewKey(*objects[i], later, freeEnds, settings);
  out["runs"] = runsJson(runs);
  return out;
}

Result<Json> runStorePreviewRuns(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_string()) return argumentFault("preview runs are stored under their key");
  // The runs are read before the store is called, so malformed runs leave the cache as it was. The
  // key is taken as given and not compared with the runs.
  plan::storePreviewRuns(arg(a, 0).get<std::string>(), TSR_TRY(flatRunsArg(arg(a, 1))));
  return Json();
}

Result<Json> runPreviewRunsPathData(const CallArgs& a, OperationContext&) {
  const auto project = a.project(0);
  const model::ObjectViews objects = project->objects;
  const std::size_t i = TSR_TRY(objectIndexArg(arg(a, 1), objects.size()));
  plan::PathDataRequest request = TSR_TRY(pathDataRequestArg(arg(a, 2)));
  // Set after the options are read, since the free ends come from the whole design and not from
  // the caller's options.
  request.freeEnds = internal::freeEndsOf(project);
  const auto text = plan::previewRunsPathData(*objects[i], request, plan::settingsSnapshotFromJson(arg(a, 3)));
  // No text crosses as null, which differs from an empty text.
  return text ? Json(*text) : Json();
}

Result<Json> runClearPreviewCaches(const CallArgs&, OperationContext&) {
  plan::clearPreviewCaches();
  return Json();
}

// The names are what the interface calls by; an operation without a row here cannot be reached.
constexpr Operation kPreviewOperations[] = {
    {"splitCachedPreviewRuns", runSplitCachedPreviewRuns},
    {"previewRuns", runPreviewRuns},
    {"storePreviewRuns", runStorePreviewRuns},
    {"previewRunsPathData", runPreviewRunsPathData},
    {"clearPreviewCaches", runClearPreviewCaches},
};

}  // namespace

std::span<const Operation> previewOperations() { return kPreviewOperations; }

}  // namespace tsr::wasm
