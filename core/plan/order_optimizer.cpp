/*
 * Reorders the object list by colour, repairs its layering and measures the travel of a finished
 * plan. The colour sort first packs neighbouring members of a group into units, then groups
 * colours inside each unit and finally among the units. Its result passes through the appliqué
 * repair and then the basting frame step, in that order, because each may undo what the step
 * before arranged. The functions work on copies of the list of references and report the order as
 * object ids.
 */
#include "plan/order_optimizer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/path.h"
#include "geometry/ring.h"
#include "model/project_view.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;
using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

namespace {

bool takesPart(const ObjectView& o) {
  return o.visible() && o.mode() != StitchMode::kNone && !o.flags().registration;
}

bool isApplique(const ObjectView& o) { return o.mode() == StitchMode::kApplique; }

Point boxCentre(const Box& box) { return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2}; }

bool isPatch(const ObjectView& o) {
  const auto* applique = o.params().as<model::AppliqueParams>();
  return applique && applique->isPatch && o.visible() && !o.flags().registration;
}

// Bundling needs the member to be exactly true and at least two visible patches. A single patch is
// sorted like any other object.
bool patchesBundled(const model::ProjectView& project, const std::vector<ObjectViewRef>& objects) {
  const Json* bundle = project.member("bundlePatches");
  if (!bundle || *bundle != true) return false;
  return std::count_if(objects.begin(), objects.end(), [](auto& o) { return isPatch(*o); }) >= 2;
}

std::vector<std::string> idsOf(const std::vector<ObjectViewRef>& objects) {
  std::vector<std::string> out;
  for (const ObjectViewRef& o : objects) out.push_back(o->id());
  return out;
}

// Stable grouping of the movable items by a key, in the order each key
// first appears; fixed items keep their slots.
template <typename Item, typename KeyOf, typename IsFixed>
std::vector<Item> groupedInPlace(const std::vector<Item>& items, KeyOf keyOf, IsFixed isFixed) {
  std::map<std::string, int> rank;
  std::vector<std::pair<int, Item>> movable;
  for (const Item& item : items) {
    if (isFixed(item)) continue;
    // A key's rank is the number of keys seen before it. With F fixed, red A, F, blue B, red C get
    // ranks 0, 1 and 0 and come out as A, F, C, B.
    auto [it, added] = rank.try_emplace(keyOf(item), static_cast<int>(rank.size()));
    movable.push_back({it->second, item});
  }
  std::stable_sort(movable.begin(), movable.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Item> out = items;
  std::size_t next = 0;
  for (Item& slot : out) {
    // Each slot still holds its original item when tested, so as many slots are refilled as items
    // were collected. This needs isFixed to give the same answer both times.
    if (!isFixed(slot)) slot = movable[next++].second;
  }
  return out;
}

}  // namespace

TravelFigures planTravel(const StitchPlan& plan) {
  TravelFigures out{.travelMm = 0, .trims = plan.stats.trimCount};
  // Starts at 1 because a jump is measured from the command before it, whatever its kind. Jumps
  // from (0, 0) to (3, 4) and on to (3, 10) add 5 + 6 = 11 mm.
  for (std::size_t k = 1; k < plan.stitches.size(); ++k) {
    if (plan.stitches[k].cmd != StitchCmd::kJump) continue;
    const double dx = plan.stitches[k].x - plan.stitches[k - 1].x, dy = plan.stitches[k].y - plan.stitches[k - 1].y;
    out.travelMm += std::sqrt(dx * dx + dy * dy);
  }
  return out;
}

std::vector<ObjectViewRef> repairAppliqueOrder(std::vector<ObjectViewRef> objects) {
  const std::size_t n = objects.size();
  // Finds the first earlier object that is not an appliqué and whose box centre lies inside this
  // appliqué's outline. An object that only reaches over the edge does not count.
  auto lyingOn = [&](std::size_t applique) -> std::optional<std::size_t> {
    const ObjectView& a = *objects[applique];
    if (!isApplique(a) || !takesPart(a)) return std::nullopt;
    const auto outline = geometry::pathPolylines(a.path());
    for (std::size_t i = 0; i < applique; ++i) {
      const ObjectView& o = *objects[i];
      if (!takesPart(o) || isApplique(o)) continue;
      const Box box = geometry::pathBox(o.path());
      if (!geometry::isEmptyBox(box) && geometry::pointInRings(boxCentre(box), *outline)) return i;
    }
    return std::nullopt;
  };
  // Each pass makes at most one move and then scans afresh, since the indices have shifted. Every
  // move takes an appliqué past at least one other kind of object and none goes back, so the loop
  // settles before the n * n limit.
  for (std::size_t pass = 0; pass < n * n; ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < n && !moved; ++i) {
      if (auto earliest = lyingOn(i)) {
        ObjectViewRef applique = objects[i];
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
        // The target index lies before the erased one, so the erase does not shift it.
        objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(*earliest), std::move(applique));
        moved = true;
      }
    }
    if (!moved) break;
  }
  return objects;
}

std::vector<ObjectViewRef> bastingFramesFirst(std::vector<ObjectViewRef> objects) {
  auto isFrame = [](const ObjectViewRef& o) { return o->flags().bastingFrame; };
  auto firstOther = std::find_if_not(objects.begin(), objects.end(), isFrame);
  // No frame after the first other object means the frames already lead. An empty list or one of
  // frames only also returns here.
  if (std::none_of(firstOther, objects.end(), isFrame)) return objects;
  std::stable_partition(objects.begin(), objects.end(), isFrame);
  return objects;
}

ColorSort sortObjectsByColor(const model::ProjectView& view) {
  const std::vector<std::string> before = idsOf(view.objects);
  const bool hasIth = std::any_of(view.objects.begin(), view.objects.end(),
                                  [](auto& o) { return o->mode() == StitchMode::kIth; });
  // One in-the-hoop object, even a hidden one, leaves the whole order as it is.
  if (hasIth) return {before, false};
  const bool bundled = patchesBundled(view, view.objects);
  // Fixed objects keep their slots only during the grouping. The repair at the end may still move
  // a bundled patch or shift a mark.
  auto fixed = [&](const ObjectViewRef& o) { return o->flags().registration || (bundled && isPatch(*o)); };
  auto colour = [](const ObjectViewRef& o) { return o->colorId(); };
  // Units: runs of consecutive members of one group, else single objects.
  std::vector<std::vector<ObjectViewRef>> units;
  std::string previousGroup;
  for (const ObjectViewRef& o : view.objects) {
    const std::string group = o->groupId().value_or(std::string());
    // The test for an empty group keeps ungrouped neighbours apart, and it also keeps units.back()
    // from being called before the first unit exists. A group interrupted by another object
    // becomes two units.
    if (!group.empty() && group == previousGroup) units.back().push_back(o);
    else units.push_back({o});
    previousGroup = group;
  }
  for (auto& unit : units) {
    if (unit.size() > 1) unit = groupedInPlace(unit, colour, fixed);
  }
  // A unit stays put only if all its members are fixed. A mixed one moves as a whole and takes its
  // marks along.
  auto unitFixed = [&](const std::vector<ObjectViewRef>& unit) { return std::all_of(unit.begin(), unit.end(), fixed); };
  auto unitColour = [&](const std::vector<ObjectViewRef>& unit) {
    // The search finds a member because groupedInPlace asks for the key of movable units only, and
    // those have at least one that is not fixed.
    return colour(*std::find_if_not(unit.begin(), unit.end(), fixed));
  };
  std::vector<ObjectViewRef> sorted;
  for (auto& unit : groupedInPlace(units, unitColour, unitFixed)) sorted.insert(sorted.end(), unit.begin(), unit.end());
  // Sorting can bring an object ahead of the appliqué beneath it, so the repair comes after it.
  // The repair may in turn put an appliqué before a frame, so the frames go last.
  const std::vector<std::string> after = idsOf(bastingFramesFirst(repairAppliqueOrder(std::move(sorted))));
  // The comparison covers the repairs too, so changed can be true when the colours were already
  // grouped.
  return {after, after != before};
}

ColorSort sortObjectsByColor(const Json& project) { return sortObjectsByColor(model::ProjectView::borrow(project)); }

Json travelFiguresToJson(const TravelFigures& figures) {
  return Json{{"travelMm", figures.travelMm}, {"trims", figures.trims}};
}

Json orderOptimizationToJson(const OrderOptimization& result) {
  return Json{{"order", result.order},
              {"changed", result.changed},
              {"repaired", result.repaired},
              {"before", travelFiguresToJson(result.before)},
              {"after", travelFiguresToJson(result.after)}};
}

}  // namespace tsr::plan
