/*
 * Turns a project, or one object wrapped in a small project of its own, into a stitch plan. The
 * project path first expands in-the-hoop objects and checks their motifs, then either hands the
 * whole compile to position compensation or builds colour groups and emits their commands. The
 * JSON overloads borrow a typed view and join the same path. The single-object functions build a
 * one-object design and send it through that path too, so they fail in the same way; the run lists
 * among them are cached by object and settings.
 */
#include "plan/compile.h"

#include <algorithm>
#include <set>

#include "common/calculation_error.h"
#include "common/js_number.h"
#include "model/ith_expansion.h"
#include "model/project.h"
#include "plan/color_groups.h"
#include "plan/emission.h"
#include "plan/ith_workflow.h"
#include "plan/run_caches.h"
#include "plan/position_compensation.h"

namespace tsr::plan {

using geometry::Polyline;

namespace {

// Applied in compileProjectPlan alone; compileStitchPlan passes errors on as they come.
Error atStage(Error error, const char* stage) { return wrapCalculationError(error, stage); }

}  // namespace

// Input that is not an object gives the default options. The onObjectRuns callback has no JSON
// form and stays unset here.
CompileOptions compileOptionsFromJson(const Json& raw) {
  CompileOptions out;
  if (!raw.is_object()) return out;
  out.tieStitches = raw.value("tieStitches", false) == true;
  out.multiHoop = raw.value("multiHoop", false) == true;
  out.stopAfterRegistration = raw.value("stopAfterRegistration", false) == true;
  // A root id of another type, such as null or a number, counts as absent.
  if (auto root = raw.find("ithFrameRootId"); root != raw.end() && root->is_string()) {
    out.ithFrameRootId = root->get<std::string>();
  }
  return out;
}

Result<std::shared_ptr<const StitchPlan>> compileStitchPlan(const model::ProjectView& project,
                                                            const CompileOptions& options,
                                                            const SettingsSnapshot& settings) {
  // Compensation replaces the grouping and emission below, so options added to this path must be
  // passed on there as well.
  if (isCompensationEnabled(project)) return compileCompensatedPlan(project, options, settings);
  ColorGroupOptions grouping{settings, options.stopAfterRegistration, options.ithFrameRootId, options.onObjectRuns};
  // Grouping fills the notices first and emission then takes them over, so the order of the two
  // calls matters.
  std::vector<PlanNotice> notices;
  const std::vector<ColorGroup> groups = TSR_TRY(buildColorGroups(project, grouping, notices));
  return emitStitchPlan(groups, project, options, settings, std::move(notices));
}

Result<std::shared_ptr<const StitchPlan>> compileStitchPlan(const Json& project, const CompileOptions& options,
                                                            const SettingsSnapshot& settings) {
  return compileStitchPlan(model::ProjectView::borrow(project), options, settings);
}

namespace {

// The palette's single entry takes the object's own colorId, so the object's colour resolves
// within this design. A missing colorId gives an empty id on both sides.
Json soloDesign(const Json& object, Json hoop) {
  const std::string colorId = object.is_object() ? object.value("colorId", "") : std::string();
  return Json{{"designName", ""},
              {"objects", Json::array({object})},
              {"palette", Json::array({Json{{"id", colorId}, {"hex", "#000000"}, {"name", ""}}})},
              {"hoop", std::move(hoop)},
              {"image", nullptr}};
}

}  // namespace

// The object's visible flag is left as it is, unlike in objectStitchRuns.
Result<std::shared_ptr<const StitchPlan>> compileObjectPlan(const Json& object, const SettingsSnapshot& settings) {
  return compileProjectPlan(soloDesign(object, model::ProjectDefaults::builtIn().hoop), {}, settings);
}

Result<std::vector<StitchCommand>> compileObjectStitches(const Json& object, const SettingsSnapshot& settings) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileObjectPlan(object, settings));
  std::vector<StitchCommand> out;
  for (const StitchCommand& c : plan->stitches) {
    // Commands other than these two stay in their original order.
    if (c.cmd != StitchCmd::kEnd && c.cmd != StitchCmd::kColorChange) out.push_back(c);
  }
  return out;
}

Result<std::vector<Polyline>> objectStitchRuns(const Json& object, const SettingsSnapshot& settings) {
  // Visibility is forced on a copy before the key is made, so a hidden object and its visible twin
  // share one cache entry.
  Json visible = object;
  if (visible.is_object()) visible["visible"] = true;
  // The trim threshold steers where a fill starts its rows, so it is part
  // of what an object compiled alone depends on.
  const std::string key = objectCacheKey(*model::ObjectView::borrow(visible), settings) + '\n' +
                          formatNumber(settings.trimThresholdMm);
  if (const RunsRef kept = cachedSolo(key)) return *kept;
  const Json design = soloDesign(visible, Json{{"name", "solo"}, {"widthMm", 100000}, {"heightMm", 100000}});
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileProjectPlan(design, {}, settings));
  std::vector<Polyline> runs = stitchRunsOf(plan->stitches);
  // Reached only after a successful compile; a failure returns earlier and is tried again on the
  // next call.
  storeSolo(key, std::make_shared<const std::vector<Polyline>>(runs));
  return runs;
}

// Run boundaries are lost: runs of 3 and 2 points become one list of 5.
Result<Polyline> objectStitchPoints(const Json& object, const SettingsSnapshot& settings) {
  Polyline out;
  for (const Polyline& run : TSR_TRY(objectStitchRuns(object, settings))) out.insert(out.end(), run.begin(), run.end());
  return out;
}

namespace {

// One such object is enough; an empty project gives false and skips the expansion.
bool holdsIthObjects(const model::ProjectView& project) {
  return std::any_of(project.objects.begin(), project.objects.end(),
                     [](const model::ObjectViewRef& object) { return object->mode() == model::StitchMode::kIth; });
}

// The project with its in-the-hoop motif steps written afresh: the records
// the expansion left as they were keep their views (and parsed paths); a
// rewritten one keeps its path when that did not change.
model::ProjectView expandedView(const model::ProjectView& project, const Json& expanded) {
  model::ProjectView out;
  // The view keeps its own copy of the expanded JSON, and the object views made below borrow their
  // records from that copy.
  out.fields = std::make_shared<const Json>(expanded);
  const Json* objects = out.member("objects");
  if (!objects || !objects->is_array()) return out;
  out.objects.reserve(objects->size());
  for (std::size_t i = 0; i < objects->size(); ++i) {
    const Json& record = (*objects)[i];
    // Records are paired by position. An index past the old list has no counterpart, and its path
    // is not reused.
    const model::ObjectViewRef* before = i < project.objects.size() ? &project.objects[i] : nullptr;
    if (before && (*before)->raw() == record) {
      out.objects.push_back(*before);
      continue;
    }
    // Two records that both lack a path compare equal as null, so the earlier view's path is still
    // handed on.
    const bool samePath = before && record.is_object() && (*before)->raw().is_object() &&
                          record.value("path", Json()) == (*before)->raw().value("path", Json());
    out.objects.push_back(model::ObjectView::borrow(record, samePath ? (*before)->path() : nullptr));
  }
  return out;
}

}  // namespace

Result<std::shared_ptr<const StitchPlan>> compileProjectPlan(const model::ProjectView& project,
                                                             const CompileOptions& options,
                                                             const SettingsSnapshot& settings) {
  // In-the-hoop objects take their motifs from where the objects lie; an
  // object that breaks their rules stops the compile before any stitch.
  if (!holdsIthObjects(project)) {
    Result<std::shared_ptr<const StitchPlan>> plan = compileStitchPlan(project, options, settings);
    if (plan.isError()) return atStage(plan.releaseError(), "stitch-plan");
    return plan;
  }
  // Expansion has to come before the motif check and the compile, as both work on the rewritten
  // records.
  const Json expanded = model::expandIthProject(project.toJson()).project;
  const model::ProjectView view = expandedView(project, expanded);
  // The returned ids are not used; the call is made for the error it reports.
  if (Result<std::set<std::string>> motifs = ithMotifObjectIds(expanded, IthGeometry::kChecked, view.objects);
      motifs.isError()) {
    return atStage(motifs.releaseError(), "stitch-plan");
  }
  // Compiles the expanded view, not the project passed in, so the rewritten motif steps reach the
  // stitches.
  Result<std::shared_ptr<const StitchPlan>> plan = compileStitchPlan(view, options, settings);
  if (plan.isError()) return atStage(plan.releaseError(), "stitch-plan");
  return plan;
}

// The view only borrows the JSON, so the project must stay alive and unchanged until the call
// returns.
Result<std::shared_ptr<const StitchPlan>> compileProjectPlan(const Json& project, const CompileOptions& options,
                                                             const SettingsSnapshot& settings) {
  return compileProjectPlan(model::ProjectView::borrow(project), options, settings);
}

}  // namespace tsr::plan
