// The fills operations the interface calls by name.
//
//   fillPath(path, params, options?) → {underlay, cover}
//   fillObjectStitches(object, options?) → {runs}: the object's plan runs
//   guideCurveFromShape(path) → {ok true, path, lengthMm} | {ok false, reason}
//   guideFitCheck(outline path, candidate path) → null | {kind, at, angleDeg?, radiusMm?, reachMm?}
//   fillPatterns() → [{name, takesGradient}] in the order a pattern list offers them
//
// Each run crosses as one flat list x0, y0, x1, y1, … in millimetres.
// options: {startNear?, endNear?, trimMm?, maxSatinStitchMm?}.
#include <cmath>

#include "fill/fill_driver.h"
#include "fill/gradient_fill.h"
#include "fill/guide_from_shape.h"
#include "geometry/path_json.h"
#include "model/fill_params.h"
#include "model/stitch_params.h"
#include "plan/fill_items.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Point;

namespace {

constexpr char kOption[] = "fill option";

using internal::requestFault;
using internal::pointJson;

// The mode is read from the validated params, not from the raw argument, since reading a member
// with a default needs a record. Params without a mode are refused just like those of another
// stitch mode.
Result<fill::FillParams> fillParamsArg(const Json& raw) {
  Json params = TSR_TRY(model::validateStitchParams(raw, "fill request"));
  if (params.value("mode", "") != "fill") return requestFault("fill params must have the mode fill");
  return fill::fillParamsFrom(params);
}

// Both members are written even when a layer has no runs, so a reader need not test for them.
Json stitchesAnswer(const fill::Runs& underlay, const fill::Runs& cover) {
  Json out = jsonRecord(2);
  out["underlay"] = internal::flatRunsJson(underlay);
  out["cover"] = internal::flatRunsJson(cover);
  return out;
}

// Null stands for no options and gives the defaults; any other value that is not a record is
// refused.
Result<fill::FillOptions> fillOptionsArg(const Json& raw) {
  if (!raw.is_null() && !raw.is_object()) return requestFault("fill options must be a record");
  fill::FillOptions options;
  options.startNear = TSR_TRY(internal::optionalPointMember(raw, "startNear", kOption));
  options.endNear = TSR_TRY(internal::optionalPointMember(raw, "endNear", kOption));
  // Only a number that was given replaces the default held by FillOptions. The test is for
  // presence, not for the value, so an explicit 0 is kept.
  if (auto trim = TSR_TRY(internal::optionalNumberMember(raw, "trimMm", kOption))) options.trimMm = *trim;
  if (auto satin = TSR_TRY(internal::optionalNumberMember(raw, "maxSatinStitchMm", kOption))) options.maxSatinStitchMm = *satin;
  return options;
}

Result<Json> runFillPath(const CallArgs& a, OperationContext&) {
  geometry::Path path = TSR_TRY(geometry::pathFromJson(arg(a, 0)));
  fill::FillParams params = TSR_TRY(fillParamsArg(arg(a, 1)));
  fill::FillOptions options = TSR_TRY(fillOptionsArg(arg(a, 2)));
  // These must be declared before the callbacks and outlive the fill, because both lambdas write
  // to them by reference. Each callback assigns and does not append, so the last runs reported for
  // a layer are the ones answered.
  fill::Runs underlay, cover;
  options.captureCover = [&](const fill::Runs& runs) { cover = runs; };
  options.captureUnderlay = [&](const fill::Runs& runs) { underlay = runs; };
  auto ref = std::make_shared<const geometry::Path>(std::move(path));
  // The stitches come back through the two callbacks; the call's own result is used only to pass a
  // failure on.
  TSR_TRY(fill::fillPath(ref, params, {}, options));
  return stitchesAnswer(underlay, cover);
}

Result<Json> runFillObjectStitches(const CallArgs& a, OperationContext&) {
  // The object's view is the record table's: its path is parsed once.
  const model::ObjectViewRef view = a.object(0);
  if (!view->raw().is_object()) return requestFault("fill object must be a record");
  // The params must be known to be a record before the mode counts, and only the fill mode goes on
  // to the planner.
  if (!view->paramsRecord().is_object() || view->mode() != model::StitchMode::kFill) {
    return requestFault("fill object must have fill params");
  }
  // The fill refuses a path it cannot read rather than filling nothing.
  if (view->path()->subpaths.empty()) TSR_TRY(geometry::pathFromJson(view->raw().value("path", Json())));
  fill::FillOptions options = TSR_TRY(fillOptionsArg(arg(a, 1)));
  plan::FillItemContext context;
  context.maxSatinStitchMm = options.maxSatinStitchMm;
  // Hints are made only when a start or an end is wanted. The trim length travels inside them, so
  // here it counts only together with one of the two points, while the satin limit is set on the
  // context in either case.
  if (options.startNear || options.endNear) {
    context.hints = plan::PlanningHints{options.startNear, options.endNear, options.trimMm, std::nullopt};
  }
  std::vector<plan::PlanItem> items = TSR_TRY(plan::fillObjectItems(*view, context));
  fill::Runs runs;
  // Only the points of each planned item are answered, in plan order.
  for (const plan::PlanItem& item : items) runs.push_back(item.run.points);
  Json out = jsonRecord(1);
  out["runs"] = internal::flatRunsJson(runs);
  return out;
}

// Both guide operations flatten their outline here with the same tolerance, so a guide made from a
// shape and a later fit check see curves as polylines of equal fineness.
Result<std::vector<geometry::Polyline>> outlineRingsArg(const Json& raw) {
  const geometry::Path path = TSR_TRY(geometry::pathFromJson(raw));
  return geometry::pathPolylines(path, fill::kGuideShapeFlattenMm);
}

Result<Json> runGuideCurveFromShape(const CallArgs& a, OperationContext&) {
  const fill::GuideFromShape guide = fill::guideCurveFromShape(TSR_TRY(outlineRingsArg(arg(a, 0))));
  Json out = jsonRecord(3);
  // A shape that gives no guide is a normal answer with ok false and a reason, not an error;
  // errors are left for an unreadable path. The length is written only along with a path.
  out["ok"] = guide.path.has_value();
  if (!guide.path) {
    out["reason"] = guide.reason;
    return out;
  }
  out["path"] = geometry::pathToJson(*guide.path);
  out["lengthMm"] = guide.lengthMm;
  return out;
}

Result<Json> runGuideFitCheck(const CallArgs& a, OperationContext&) {
  const std::vector<geometry::Polyline> rings = TSR_TRY(outlineRingsArg(arg(a, 0)));
  const geometry::Path candidate = TSR_TRY(geometry::pathFromJson(arg(a, 1)));
  const std::optional<fill::GuideFitReport> report = fill::guideFitCheck(rings, candidate);
  if (!report) return Json(nullptr);
  Json out = jsonRecord(5);
  out["kind"] = fill::guideFitKindName(report->kind);
  // Each kind carries its own measurements: a corner its angle, a tight bend its radius and reach.
  // Any other kind crosses with its name alone, so even the position may be missing.
  if (report->kind == fill::GuideFitKind::kCorner) {
    out["at"] = pointJson(report->at);
    out["angleDeg"] = report->angleDeg;
  } else if (report->kind == fill::GuideFitKind::kTight) {
    out["at"] = pointJson(report->at);
    out["radiusMm"] = report->radiusMm;
    out["reachMm"] = report->reachMm;
  }
  return out;
}

// The seed a new gradient takes from its object's id.
Result<Json> runGradientSeed(const CallArgs& a, OperationContext&) {
  // A numeric id such as 7 is refused and not converted, so a seed is made from text alone.
  if (!arg(a, 0).is_string()) return requestFault("a gradient seed is made from a text");
  return Json(fill::gradientSeed(textArg(a, 0)));
}

Result<Json> runFillPatterns(const CallArgs&, OperationContext&) {
  Json out = Json::array();
  for (model::FillPattern pattern : model::listedFillPatterns()) {
    Json entry = jsonRecord(2);
    entry["name"] = std::string(model::patternName(pattern));
    // A pattern that ignores gradients stays in the list and is marked false, so the interface can
    // offer it without the gradient setting.
    entry["takesGradient"] = !model::gradientIgnoredBy(pattern);
    out.push_back(std::move(entry));
  }
  return out;
}

constexpr Operation kFillOperations[] = {
    Operation{"guideCurveFromShape", runGuideCurveFromShape},
    Operation{"guideFitCheck", runGuideFitCheck},
    Operation{"fillPath", runFillPath},
    Operation{"fillObjectStitches", runFillObjectStitches},
    Operation{"gradientSeed", runGradientSeed},
    Operation{"fillPatterns", runFillPatterns},
};

}  // namespace

// The table is static, so the returned span stays valid for the whole run of the program.
std::span<const Operation> fillOperations() { return kFillOperations; }

}  // namespace tsr::wasm
