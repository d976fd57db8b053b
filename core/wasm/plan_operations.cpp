// The stitch planner operations the interface calls by name.
//
// compileProjectPlan answers the whole plan as JSON (small designs, tests);
// compileProjectPlanPacked answers the plan's fields and owner table with
// the commands as two attachments: xy (Float64Array x, y per command) and
// commands (Uint8Array, one code per command).
#include "common/calculation_error.h"
#include "model/project.h"
#include "plan/compile.h"
#include "plan/design_checks.h"
#include "plan/free_hoops.h"
#include "plan/order_optimizer.h"
#include "wasm/internal/packed_answers.h"
#include "plan/multi_hoop.h"
#include "plan/packed_plan.h"
#include "plan/position_compensation.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using plan::StitchPlan;

namespace {

// The project as the planner reads it. A project the normaliser answered
// before is its record's view as the table keeps it; any other is
// normalised first, its known objects keeping their views.
Result<std::shared_ptr<const model::ProjectView>> normalizedProject(const CallArgs& a, std::size_t i) {
  // A project already normalised returns here with its shared view, so nothing is copied and the
  // loop below is skipped.
  if (a.isNormalizedProject(i)) return a.project(i);
  Result<Json> read = model::normalizeProject(*a.projectSource(i));
  if (read.isError()) {
    // The compile owns the compensation settings: a project that would
    // compile but for them fails as the compensation stage, like the
    // compile's own check, so the interface names the stage.
    if (read.error().message == "position.error.settings") {
      return wrapCalculationError(read.releaseError(), "position-compensation");
    }
    return read.releaseError();
  }
  // The normalised JSON goes behind a shared pointer before a reference into it is taken. The view
  // keeps that pointer in its fields, so the objects handed to borrow below lie in memory that
  // lives as long as the view.
  auto normalized = std::make_shared<const Json>(read.releaseValue());
  auto view = std::make_shared<model::ProjectView>();
  view->fields = normalized;
  // The const operator[] of nlohmann neither inserts nor reports a missing key, so this line
  // relies on the normaliser's answer having an "objects" member.
  const Json& objects = (*normalized)["objects"];
  view->objects.reserve(objects.size());
  for (const Json& object : objects) {
    // A marker stands in the list for an object the call already knows by number, and its view
    // comes from the record table. Each entry pushes exactly one view, so positions in
    // view->objects match positions in the JSON list. The markers themselves stay in fields, so
    // code that needs the real objects must read them through view->objects.
    if (isRecordMarker(object)) {
      view->objects.push_back(a.recordObject(recordMarkerNumber(object)));
    } else {
      view->objects.push_back(model::ObjectView::borrow(object));
    }
  }
  return std::shared_ptr<const model::ProjectView>(std::move(view));
}

// Both compile operations come through here and differ only in how they hand the plan over.
// Argument 0 is the project, 1 the compile options, 2 the settings snapshot. A project that fails
// to normalise returns its error before options or settings are read.
Result<std::shared_ptr<const StitchPlan>> compileFromArgs(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  return compileProjectPlan(*project, plan::compileOptionsFromJson(arg(a, 1)),
                            plan::settingsSnapshotFromJson(arg(a, 2)));
}

// ownerRanges gets the shared pointer itself, while the JSON writer needs only a reference to the
// plan.
Result<Json> runCompileProjectPlan(const CallArgs& a, OperationContext& c) {
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileFromArgs(a, c));
  return Json{{"plan", stitchPlanToJson(*plan)}, {"ownerRanges", ownerRangesToJson(ownerRanges(plan))}};
}

// The call's buffers are passed along with the plan because the bulk arrays travel beside the JSON
// answer, not inside it.
Result<Json> runCompileProjectPlanPacked(const CallArgs& a, OperationContext& c) {
  return internal::packedPlanJson(TSR_TRY(compileFromArgs(a, c)), c.buffers);
}

// All or nothing: the first cell that does not parse ends the call with its own error, and the
// cells read so far are dropped. An empty list is valid and gives no cells, while null or a record
// is an error.
Result<std::vector<plan::HoopCell>> cellsFromJson(const Json& value) {
  std::vector<plan::HoopCell> cells;
  if (!value.is_array()) return Error{.message = "cells must be a list", .stage = "multiHoop"};
  for (const Json& cell : value) cells.push_back(TSR_TRY(plan::hoopCellFromJson(cell)));
  return cells;
}

// Starts from an explicit array because a default Json is null: with no cells the caller gets []
// and can still loop over it.
Json cellsToJson(const std::vector<plan::HoopCell>& cells) {
  Json out = Json::array();
  for (const plan::HoopCell& cell : cells) out.push_back(hoopCellToJson(cell));
  return out;
}

// Lenient by design of its callers: a value that is no record, a missing key and a member of
// another type all give the fallback. With fallback 100, {"widthMm": 130} gives 130, while
// {"widthMm": "130"} gives 100.
double numberOr(const Json& value, const char* key, double fallback) {
  return value.is_object() && value.contains(key) && value[key].is_number() ? value[key].get<double>() : fallback;
}

// Each coordinate falls back on its own: {"x": 5} becomes (5, 0), and null becomes the origin.
geometry::Point pointOr(const Json& value) { return {numberOr(value, "x", 0), numberOr(value, "y", 0)}; }

// multiHoopCells(objects, hoop, manualHoops, multiHoop view): none when
// multi-hoop is off; the free hoops in "manual" mode; else the grid over the
// stitched objects that are no registration marks.
Result<Json> runMultiHoopCells(const CallArgs& a, OperationContext&) {
  const Json& view = arg(a, 3);
  // Only the JSON value true switches multi-hoop on. The number 1 or the text "true" counts as off
  // and gives an empty list, not an error.
  if (!view.is_object() || !view.contains("enabled") || view["enabled"] != true) return Json::array();
  // Manual mode reads the free hoops alone, so it answers before the objects' bounds and the hoop
  // size are looked at.
  if (view.contains("mode") && view["mode"] == "manual") return cellsToJson(plan::manualHoopCells(arg(a, 2)));
  const auto bounds = plan::layoutBounds(arg(a, 0));
  // Without bounds there is no area to lay a grid over, so the answer is an empty list.
  if (!bounds) return Json::array();
  const Json& hoop = arg(a, 1);
  // A missing offset is passed as null, which pointOr turns into (0, 0), so the grid is then not
  // shifted. The other fallbacks are a 100 by 100 mm hoop and a 12 mm overlap.
  return cellsToJson(plan::multiHoopGrid(*bounds, numberOr(hoop, "widthMm", 100), numberOr(hoop, "heightMm", 100),
                                         numberOr(view, "hoopOverlapMm", 12), pointOr(view.contains("offsetMm") ? view["offsetMm"] : Json())));
}

// splitIntoHoops(objects, cells, hoopOverlapMm, stitchOverlapMm, keepWhole, groupsWhole) → [{cell, objects}].
Result<Json> runSplitIntoHoops(const CallArgs& a, OperationContext& c) {
  // The cells are read before the split starts, so a malformed cell fails the call before an id is
  // drawn from c.uuids.
  const std::vector<plan::HoopCell> cells = TSR_TRY(cellsFromJson(arg(a, 1)));
  plan::SplitOptions options{.hoopOverlapMm = arg(a, 2).is_number() ? arg(a, 2).get<double>() : 12,
                             .stitchOverlapMm = arg(a, 3).is_number() ? arg(a, 3).get<double>() : 4,
                             .keepWhole = arg(a, 4) == true ? plan::KeepWhole::kYes : plan::KeepWhole::kNo,
                             .groupsWhole = arg(a, 5) == true ? plan::GroupsWhole::kYes : plan::GroupsWhole::kNo};
  // The stitch overlap may not exceed the hoop overlap. With a hoop overlap of 12, a requested 20
  // becomes 12; with a hoop overlap of 2, even the default 4 becomes 2. This must run after both
  // defaults are filled in, or an omitted value would escape the cap.
  options.stitchOverlapMm = std::min(options.stitchOverlapMm, options.hoopOverlapMm);
  const std::vector<plan::MultiHoopFrame> frames = TSR_TRY(plan::splitIntoHoops(arg(a, 0), cells, options, c.uuids));
  Json out = Json::array();
  for (const plan::MultiHoopFrame& frame : frames) {
    Json f = jsonRecord(2);
    f["cell"] = hoopCellToJson(frame.cell);
    f["objects"] = frame.objects;
    out.push_back(std::move(f));
  }
  return out;
}

// Argument 0 goes to the planner as it came. A cell that does not parse returns its error from
// here before frameToHoop is called.
Result<Json> runFrameToHoop(const CallArgs& a, OperationContext&) {
  return plan::frameToHoop(arg(a, 0), TSR_TRY(plan::hoopCellFromJson(arg(a, 1))));
}

Result<Json> runCountObjectsOutsideHoops(const CallArgs& a, OperationContext&) {
  return Json(plan::countObjectsOutsideHoops(arg(a, 0), TSR_TRY(cellsFromJson(arg(a, 1)))));
}

// Missing arguments give a mark at the origin, in "th-black", with size 6. Each call draws a new
// id, so repeating a call with the same arguments asks for a separate object.
Result<Json> runRegistrationMark(const CallArgs& a, OperationContext& c) {
  const Json& color = arg(a, 1);
  return plan::registrationMark(pointOr(arg(a, 0)), color.is_string() ? color.get<std::string>() : "th-black", c.uuids.next(),
                                arg(a, 2).is_number() ? arg(a, 2).get<double>() : 6);
}

// Free hoops and seam marks arrive as {w, h} sizes, {x, y} points and {minX, minY, maxX, maxY} boxes.
std::vector<plan::HoopSize> hoopSizesArg(const Json& raw) {
  // A value that is no list gives no sizes and no error. An entry lacking w or h is kept with 0
  // for that side, so the sizes keep the count and order of the input.
  std::vector<plan::HoopSize> sizes;
  if (!raw.is_array()) return sizes;
  for (const Json& s : raw) sizes.push_back({numberOr(s, "w", 0), numberOr(s, "h", 0)});
  return sizes;
}

// Unlike a cell, a malformed box is not refused: each missing side becomes 0, and null becomes the
// empty box at the origin.
geometry::Box boxArg(const Json& raw) {
  return {numberOr(raw, "minX", 0), numberOr(raw, "minY", 0), numberOr(raw, "maxX", 0), numberOr(raw, "maxY", 0)};
}

// Uses the same w and h keys that hoopSizesArg reads, so an answer can be sent back as an input
// size.
Json sizeJson(const plan::HoopSize& size) { return Json{{"w", size.w}, {"h", size.h}}; }

// hoopSizeFor(bounds, hoop sizes, margin) → {w, h}.
Result<Json> runHoopSizeFor(const CallArgs& a, OperationContext&) {
  return sizeJson(plan::hoopSizeFor(boxArg(arg(a, 0)), hoopSizesArg(arg(a, 1)), arg(a, 2).is_number() ? arg(a, 2).get<double>() : 6));
}

// autoFreeHoops(objects, hoop sizes, margin) → cells.
Result<Json> runAutoFreeHoops(const CallArgs& a, OperationContext&) {
  return cellsToJson(plan::autoFreeHoops(arg(a, 0), hoopSizesArg(arg(a, 1)), arg(a, 2).is_number() ? arg(a, 2).get<double>() : 6));
}

// gridRegistrationPoint(cells, existing mark points, design bounds) → {x, y} or null.
Result<Json> runGridRegistrationPoint(const CallArgs& a, OperationContext&) {
  std::vector<geometry::Point> existing;
  if (arg(a, 1).is_array()) {
    for (const Json& p : arg(a, 1)) existing.push_back(pointOr(p));
  }
  const auto at = plan::gridRegistrationPoint(TSR_TRY(cellsFromJson(arg(a, 0))), existing, boxArg(arg(a, 2)));
  // Null tells the caller that the planner found no point, which {x: 0, y: 0} could not, since
  // that is a real position.
  return at ? Json{{"x", at->x}, {"y", at->y}} : Json();
}

// placeRegistrationMarks(cells in stitching order, obstacle boxes, existing mark points, size) → {points, unresolved, tight}.
Result<Json> runPlaceRegistrationMarks(const CallArgs& a, OperationContext&) {
  std::vector<geometry::Box> obstacles;
  if (arg(a, 1).is_array()) {
    for (const Json& b : arg(a, 1)) obstacles.push_back(boxArg(b));
  }
  std::vector<geometry::Point> existing;
  if (arg(a, 2).is_array()) {
    for (const Json& p : arg(a, 2)) existing.push_back(pointOr(p));
  }
  // The cells go on in the order the caller listed them, which the planner takes as the stitching
  // order. Sorting them on the way would change its input.
  const plan::MarkPlacement placed =
      plan::placeRegistrationMarks(TSR_TRY(cellsFromJson(arg(a, 0))), obstacles, existing, arg(a, 3).is_number() ? arg(a, 3).get<double>() : 6);
  Json points = Json::array();
  for (const geometry::Point& p : placed.points) points.push_back(Json{{"x", p.x}, {"y", p.y}});
  return Json{{"points", points}, {"unresolved", placed.unresolved}, {"tight", placed.tight}};
}

// A packed plan the caller already holds, or none for null.
Result<std::shared_ptr<const StitchPlan>> givenPlan(const Json& raw, OperationContext& c) {
  // Null is a success holding an empty pointer, so the design check runs without a plan instead of
  // failing.
  if (raw.is_null()) return std::shared_ptr<const StitchPlan>();
  if (!raw.is_object()) return Error{.message = "invalid packed plan: not a record"};
  plan::PackedPlan packed;
  // The element types must match the arrays handed out for a packed plan: doubles for xy, bytes
  // for commands. Three commands go with six doubles.
  packed.xy = TSR_TRY(c.buffers.take<double>(raw.value("xy", Json()), "xy"));
  packed.commands = TSR_TRY(c.buffers.take<std::uint8_t>(raw.value("commands", Json()), "commands"));
  packed.meta = raw.value("meta", Json());
  // The owner table is read after the commands because its ranges are read against their number.
  packed.owners = TSR_TRY(plan::ownerRangesFromJson(raw.value("owners", Json()), packed.commands.size()));
  return unpackStitchPlan(packed);
}

// Faults surface in argument order: first the project, then the held plan, then those of the
// analysis itself. An analysis with nothing to report answers [].
Result<Json> runAnalyzeDesign(const CallArgs& a, OperationContext& c) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  plan::DesignCheckInput input{.badAngle = plan::badAngleSettingFromJson(arg(a, 1)),
                               .plan = TSR_TRY(givenPlan(arg(a, 2), c))};
  const auto messages = TSR_TRY(analyzeDesign(*project, input, plan::settingsSnapshotFromJson(arg(a, 3))));
  Json out = Json::array();
  for (const plan::CheckMessage& message : messages) out.push_back(checkMessageToJson(message));
  return out;
}

// The optimiser takes the project as one JSON value, so the view is turned back into JSON after
// normalising.
Result<Json> runOptimizeObjectOrder(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  const plan::OrderOptimization result =
      TSR_TRY(optimizeObjectOrder(project->toJson(), plan::settingsSnapshotFromJson(arg(a, 1))));
  return orderOptimizationToJson(result);
}

Result<Json> runSortObjectsByColor(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  const plan::ColorSort sorted = plan::sortObjectsByColor(project->toJson());
  return Json{{"order", sorted.order}, {"changed", sorted.changed}};
}

Result<Json> runIsCompensationEnabled(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  return Json(plan::isCompensationEnabled(*project));
}

// {key} when the compile would refuse compensation, else null.
Result<Json> runCompensationRefusal(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = TSR_TRY(normalizedProject(a, 0));
  const std::optional<std::string> key = plan::compensationRefusal(*project, arg(a, 1) == true);
  // The refusal is an answer and not an error; only a project that fails to normalise makes this
  // call fail.
  return key ? Json{{"key", *key}} : Json(nullptr);
}

// The key is made from the parsed snapshot, not from the raw JSON, so members the snapshot does
// not keep cannot change it.
Result<Json> runSettingsKey(const CallArgs& a, OperationContext&) {
  return Json(settingsKey(plan::settingsSnapshotFromJson(arg(a, 0))));
}

// The texts are the names the interface calls by, so renaming one breaks its callers although the
// C++ still compiles. A new operation can be reached only once it has a row here.
constexpr Operation kPlanOperations[] = {
    {"compileProjectPlan", &runCompileProjectPlan},
    {"compileProjectPlanPacked", &runCompileProjectPlanPacked},
    {"multiHoopCells", &runMultiHoopCells},
    {"splitIntoHoops", &runSplitIntoHoops},
    {"frameToHoop", &runFrameToHoop},
    {"countObjectsOutsideHoops", &runCountObjectsOutsideHoops},
    {"registrationMark", &runRegistrationMark},
    {"hoopSizeFor", &runHoopSizeFor},
    {"autoFreeHoops", &runAutoFreeHoops},
    {"gridRegistrationPoint", &runGridRegistrationPoint},
    {"placeRegistrationMarks", &runPlaceRegistrationMarks},
    {"settingsKey", &runSettingsKey},
    {"isCompensationEnabled", &runIsCompensationEnabled},
    {"compensationRefusal", &runCompensationRefusal},
    {"analyzeDesign", &runAnalyzeDesign},
    {"optimizeObjectOrder", &runOptimizeObjectOrder},
    {"sortObjectsByColor", &runSortObjectsByColor},
};

}  // namespace

// The span points into a table with static storage, so it stays valid after the return.
std::span<const Operation> planOperations() { return kPlanOperations; }

}  // namespace tsr::wasm
