/*
 * Turns the steps of an in-the-hoop object into plan items, one stop for an action and one item
 * per run for a sewn step. ithObjectItems joins the steps' items in order, and the first step that
 * fails ends it with that error.
 */
#include "plan/ith_items.h"

#include "ith/ith_steps.h"

namespace tsr::plan {

using model::IthStepKind;

PlanItem ithStopItem(const model::ObjectView& object, const std::string& messageKey, Json params) {
  PlanItem stop{.type = PlanItem::Type::kStop};
  stop.stop = PlanStop{.messageKey = messageKey, .params = std::move(params), .objectId = object.id()};
  return stop;
}

Result<std::vector<PlanItem>> ithStepItems(const model::ObjectView& object, const model::IthStep& step) {
  // The object must carry IthParams, since the pointer is used without a test; ithObjectItems
  // checks this before it calls.
  const model::IthParams& params = *object.params().as<model::IthParams>();
  std::vector<PlanItem> items;
  switch (step.kind) {
    case IthStepKind::kAction:
      items.push_back(ithStopItem(object, step.messageKey.value_or(kIthCustomAction),
                                  ith::ithActionParams(params, step.note.value_or(""))));
      return items;
    case IthStepKind::kPlacement:
    case IthStepKind::kFix:
    case IthStepKind::kSeam:
      break;
    default:
      return items;
  }
  // Only an explicit false makes the runs ignore the openings.
  const ith::OpeningUse use = step.useOpenings == false ? ith::OpeningUse::kIgnore : ith::OpeningUse::kUse;
  for (geometry::Polyline& points : TSR_TRY(ith::ithStepRuns(object, step.kind, use))) {
    // Fewer than two points give no stitch, and an item for them would still ask for trims.
    if (points.size() < 2) continue;
    PlanItem item;
    item.run.points = std::move(points);
    item.run.forceTie = step.kind == IthStepKind::kSeam;
    // Unlike trimBefore, this holds even after a run that asked to jump.
    item.run.forceTrimBefore = true;
    item.run.trimBefore = true;
    item.run.trimAfter = TrimAfter::kTrim;
    items.push_back(std::move(item));
  }
  return items;
}

Result<std::vector<PlanItem>> ithObjectItems(const model::ObjectView& object) {
  std::vector<PlanItem> items;
  const model::IthParams* params = object.params().as<model::IthParams>();
  if (!params) return items;
  for (const model::IthStep& step : params->steps) {
    std::vector<PlanItem> stepItems = TSR_TRY(ithStepItems(object, step));
    items.insert(items.end(), std::make_move_iterator(stepItems.begin()), std::make_move_iterator(stepItems.end()));
  }
  return items;
}

}  // namespace tsr::plan
