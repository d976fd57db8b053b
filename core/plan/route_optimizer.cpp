// optimizeObjectOrder: the layering repair, then four candidate orders of
// each colour's objects, each compiled and kept when it saves a trim or,
// at equal trims, travel.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "geometry/closest_points.h"
#include "geometry/order_search.h"
#include "geometry/path.h"
#include "model/ith_expansion.h"
#include "model/project_view.h"
#include "plan/compile.h"
#include "plan/internal/order_repair.h"
#include "plan/order_optimizer.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Cost;
using geometry::Point;
using geometry::distance;
using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

namespace {

// A gain in travel must exceed this, so rounding noise cannot replace an order.
constexpr double kTravelTolerance = 1e-6;

// Where an object's stitches begin and end in a compiled plan. One without stitches gets its first
// anchor for both and keeps the default box.
struct Ends {
  Point start{}, end{};
  bool fixed = false;  // the object cannot start anywhere else
  Box stitchBox{};
};

// "design:<k>" for k in-the-hoop objects so far, or "ith:<id>:<step>" for
// an object a motif step of an in-the-hoop object stitches.
std::vector<std::string> segmentKeys(const std::vector<ObjectViewRef>& objects) {
  std::unordered_map<std::string, std::string> motif;
  for (const ObjectViewRef& o : objects) {
    if (o->mode() != StitchMode::kIth) continue;
    const Json& params = o->paramsRecord();
    auto steps = params.find("steps");
    if (steps == params.end() || !steps->is_array()) continue;
    for (const Json& step : *steps) {
      if (!step.is_object() || step.value("kind", "") != "motif" || !step.contains("objectIds")) continue;
      for (const Json& id : step["objectIds"]) {
        // try_emplace keeps the first step that names an object; a later step naming it again
        // changes nothing.
        if (id.is_string()) motif.try_emplace(id.get<std::string>(), "ith:" + o->id() + ":" + step.value("id", ""));
      }
    }
  }
  std::vector<std::string> out;
  int k = 0;
  for (const ObjectViewRef& o : objects) {
    // The count rises before the object's own key is written, so it shares the key of what
    // follows. For A, in-the-hoop I, B the keys are design:0, design:1, design:1. An object named
    // by a motif step has its step's key wherever it lies.
    if (o->mode() == StitchMode::kIth) ++k;
    auto m = motif.find(o->id());
    out.push_back(m != motif.end() ? m->second : "design:" + std::to_string(k));
  }
  return out;
}

// Objects for which this is true are left out of the search blocks, so a proposal keeps them in
// their slots. It is unrelated to Ends::fixed, which concerns the starting point only.
bool isFixed(const ObjectView& o, bool patchesBundled) {
  const auto* applique = o.params().as<model::AppliqueParams>();
  const bool patch = applique && applique->isPatch && o.visible() && !o.flags().registration;
  return !o.visible() || o.mode() == StitchMode::kNone || o.flags().registration || o.flags().bastingFrame ||
         o.flags().locked || o.mode() == StitchMode::kIth || (patchesBundled && patch);
}

// Needs a literal true in the project and at least two visible patches that are not registration
// objects, the same test of a patch as in isFixed.
bool bundlesPatches(const model::ProjectView& project, const std::vector<ObjectViewRef>& objects) {
  const Json* bundle = project.member("bundlePatches");
  if (!bundle || *bundle != true) return false;
  return std::count_if(objects.begin(), objects.end(), [](auto& o) {
           const auto* a = o->params().template as<model::AppliqueParams>();
           return a && a->isPatch && o->visible() && !o->flags().registration;
         }) >= 2;
}

// Compiles different object orders of one project. The fields are copied once and shared by
// pointer, so the candidates differ in nothing but their object list.
class Candidates {
 public:
  Candidates(const Json& fields, const SettingsSnapshot& settings)
      : m_fields(std::make_shared<const Json>(fields)), m_settings(settings) {}

  Result<std::shared_ptr<const StitchPlan>> compile(const std::vector<ObjectViewRef>& objects) const {
    model::ProjectView view{.objects = objects, .fields = m_fields};
    return compileProjectPlan(view, {}, m_settings);
  }

 private:
  std::shared_ptr<const Json> m_fields;
  SettingsSnapshot m_settings;
};

std::unordered_map<std::string, Ends> endsOf(const std::shared_ptr<const StitchPlan>& plan,
                                             const std::vector<ObjectViewRef>& objects) {
  std::unordered_map<std::string, Ends> out;
  std::unordered_map<std::string, bool> seen;
  for (const OwnerRange& range : ownerRanges(plan)) {
    for (int k = range.start; k < range.end; ++k) {
      const StitchCommand& c = plan->stitches[static_cast<std::size_t>(k)];
      if (c.cmd != StitchCmd::kStitch) continue;
      Ends& e = out[range.objectId];
      // The start is set by the first stitch only, while the end is overwritten by each one and so
      // stays at the last. An object with several ranges gets its box over all of them.
      if (!seen[range.objectId]) e.start = {c.x, c.y}, seen[range.objectId] = true;
      e.end = {c.x, c.y};
      e.stitchBox.minX = std::min(e.stitchBox.minX, c.x), e.stitchBox.minY = std::min(e.stitchBox.minY, c.y);
      e.stitchBox.maxX = std::max(e.stitchBox.maxX, c.x), e.stitchBox.maxY = std::max(e.stitchBox.maxY, c.y);
    }
  }
  for (const ObjectViewRef& o : objects) {
    // The lookup adds an entry for objects that never stitched, so the at() calls made later with
    // these ids do not throw.
    Ends& e = out[o->id()];
    if (!seen[o->id()]) {
      // The fallback is the first anchor of the first subpath that has one, or the origin when
      // none has.
      Point p{0, 0};
      for (const auto& subpath : o->path()->subpaths) {
        if (!subpath.anchors.empty()) {
          p = subpath.anchors.front().p;
          break;
        }
      }
      e.start = e.end = p;
    }
    e.fixed = o->flags().startLocked || o->isStitchGlyph() || o->mode() == StitchMode::kManual;
  }
  return out;
}

// outlines measures to the nearest point of an object's path where its start is free; threshold
// lets long distances count as trims. The four combinations give the four proposals.
struct SearchMode {
  bool outlines = false;
  bool threshold = false;
};

class BlockCosts {
 public:
  BlockCosts(const std::unordered_map<std::string, Ends>& ends, SearchMode mode, double trimMm)
      : m_ends(ends), m_mode(mode), m_trimMm(mode.threshold ? trimMm : std::numeric_limits<double>::infinity()) {}

  // A fixed object is met at its recorded start or left from its recorded end, and a free one at
  // its outline. With both free, the gap between the two paths counts. If a path yields no nearest
  // point, the recorded ends are used.
  double between(const ObjectView& a, const ObjectView& b) const {
    const Ends &ea = m_ends.at(a.id()), &eb = m_ends.at(b.id());
    if (!m_mode.outlines || (ea.fixed && eb.fixed)) return distance(ea.end, eb.start);
    if (ea.fixed) return toOutline(ea.end, b).value_or(distance(ea.end, eb.start));
    if (eb.fixed) return toOutline(eb.start, a).value_or(distance(ea.end, eb.start));
    auto gap = geometry::pathsClosestPoints(a.path(), b.path());
    return gap ? gap->distance : distance(ea.end, eb.start);
  }

  // Entering an object from a point (the previous block's last end).
  double enter(Point from, const ObjectView& b) const {
    const Ends& eb = m_ends.at(b.id());
    if (m_mode.outlines && !eb.fixed) return toOutline(from, b).value_or(distance(from, eb.start));
    return distance(from, eb.start);
  }

  // With a threshold of 3, a distance of 5 costs one trim by default and none when the object asks
  // for a jump; a distance of 1 costs one trim when it asks for a trim. A null object means
  // entering from outside, where no setting applies.
  Cost cost(const ObjectView* a, double d) const {
    const std::optional<TrimAfter> after = a ? a->trimAfter() : std::nullopt;
    const bool trim = after == TrimAfter::kTrim || (after != TrimAfter::kJump && d > m_trimMm);
    return {trim ? 1 : 0, d};
  }

  const Ends& ends(const ObjectView& o) const { return m_ends.at(o.id()); }

 private:
  static std::optional<double> toOutline(Point p, const ObjectView& o) {
    auto near = geometry::nearestPathPoint(o.path(), p);
    return near ? std::optional<double>(distance(p, *near)) : std::nullopt;
  }

  const std::unordered_map<std::string, Ends>& m_ends;
  SearchMode m_mode;
  double m_trimMm;
};

struct Block {
  std::vector<std::size_t> slots;  // positions in the order, rising
};

// Groups the movable objects by segment and colour, in the order of their first slots. A fixed
// object or another colour in between does not split a block: red, blue, red gives slots 0 and 2,
// then slot 1.
std::vector<Block> blocksOf(const std::vector<ObjectViewRef>& objects, const std::vector<std::string>& keys,
                            const std::vector<bool>& fixed) {
  std::vector<Block> blocks;
  std::unordered_map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (fixed[i]) continue;
    auto [it, added] = byKey.try_emplace(keys[i] + "\n" + objects[i]->colorId(), blocks.size());
    if (added) blocks.emplace_back();
    blocks[it->second].slots.push_back(i);
  }
  return blocks;
}

std::vector<std::string> proposalFor(const std::vector<ObjectViewRef>& objects, const std::vector<std::string>& keys,
                                     const std::vector<bool>& fixed, const BlockCosts& costs) {
  std::vector<ObjectViewRef> out = objects;
  std::optional<Point> pen;
  for (const Block& block : blocksOf(objects, keys, fixed)) {
    const std::size_t last = block.slots.back();
    // The object right behind the block's last slot, if it is movable and in the same segment. It
    // has another colour, or it would be in this block. Its distance makes the search care where
    // the block ends.
    const ObjectView* next = last + 1 < objects.size() && !fixed[last + 1] && keys[last + 1] == keys[last]
                                 ? objects[last + 1].get()
                                 : nullptr;
    auto member = [&](int i) -> const ObjectView& { return *objects[block.slots[static_cast<std::size_t>(i)]]; };
    auto cost = [&](int from, int to) -> Cost {
      // The first block has no previous end, so every choice of first object costs nothing.
      if (from == geometry::kOrderEnds) return costs.cost(nullptr, pen ? costs.enter(*pen, member(to)) : 0);
      if (to == geometry::kOrderEnds) {
        const double d = next ? distance(costs.ends(member(from)).end, costs.ends(*next).start) : 0;
        return costs.cost(&member(from), d);
      }
      return costs.cost(&member(from), costs.between(member(from), member(to)));
    };
    const std::vector<int> order = geometry::searchRunOrder(static_cast<int>(block.slots.size()), cost);
    for (std::size_t k = 0; k < order.size(); ++k) {
      // order[k] names the member that goes to slot k. With slots 1, 4, 6 and order 2, 0, 1, the
      // object from 6 moves to 1, the one from 1 to 4 and the one from 4 to 6.
      out[block.slots[k]] = objects[block.slots[static_cast<std::size_t>(order[k])]];
    }
    // Read from the new order, so the next block is entered from where this one now ends.
    pen = costs.ends(*out[block.slots.back()]).end;
  }
  std::vector<std::string> ids;
  for (const ObjectViewRef& o : out) ids.push_back(o->id());
  return ids;
}

// Trims decide first: 3 trims with 500 mm beat 4 trims with 100 mm. At a tie neither is better, so
// the order found earlier stays.
bool better(const TravelFigures& a, const TravelFigures& b) {
  if (a.trims != b.trims) return a.trims < b.trims;
  return a.travelMm < b.travelMm - kTravelTolerance;
}

// The layering repair within each segment: appliqué bases first, the
// repaired objects filling that segment's slots; basting frames lead.
std::vector<ObjectViewRef> repairedLayering(const std::vector<ObjectViewRef>& objects,
                                            const std::vector<std::string>& keys) {
  std::vector<ObjectViewRef> out = objects;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each segment is handled once, at its first member. In-the-hoop objects are neither collected
    // nor given a new slot.
    if (objects[i]->mode() == StitchMode::kIth || std::find(seen.begin(), seen.end(), keys[i]) != seen.end()) continue;
    seen.push_back(keys[i]);
    std::vector<std::size_t> slots;
    std::vector<ObjectViewRef> members;
    for (std::size_t j = 0; j < objects.size(); ++j) {
      if (keys[j] == keys[i] && objects[j]->mode() != StitchMode::kIth) slots.push_back(j), members.push_back(objects[j]);
    }
    members = repairAppliqueOrder(std::move(members));
    // Relies on the repair returning as many objects as it was given, since they refill the same
    // slots one by one.
    for (std::size_t k = 0; k < slots.size(); ++k) out[slots[k]] = members[k];
  }
  return bastingFramesFirst(std::move(out));
}

std::vector<ObjectViewRef> inOrder(const std::vector<ObjectViewRef>& objects, const std::vector<std::string>& ids) {
  std::unordered_map<std::string, ObjectViewRef> byId;
  for (const ObjectViewRef& o : objects) byId.emplace(o->id(), o);
  std::vector<ObjectViewRef> out;
  // Each id must belong to one of the objects; at() throws for an unknown one.
  for (const std::string& id : ids) out.push_back(byId.at(id));
  return out;
}

std::vector<std::string> idList(const std::vector<ObjectViewRef>& objects) {
  std::vector<std::string> out;
  for (const ObjectViewRef& o : objects) out.push_back(o->id());
  return out;
}

}  // namespace

Result<OrderOptimization> optimizeObjectOrder(const Json& project, const SettingsSnapshot& settings) {
  // The view below borrows from this record, so it has to live until the function ends.
  const Json expanded = model::expandIthProject(project).project;
  const model::ProjectView view = model::ProjectView::borrow(expanded);
  const Candidates candidates(*view.fields, settings);
  const std::vector<std::string> original = idList(view.objects);
  std::shared_ptr<const StitchPlan> firstPlan = TSR_TRY(candidates.compile(view.objects));
  // The figures before are those of the order as given, ahead of the layering repair.
  OrderOptimization result{.order = original, .before = planTravel(*firstPlan)};

  const std::vector<std::string> keysBefore = segmentKeys(view.objects);
  const std::vector<ObjectViewRef> repaired = repairedLayering(view.objects, keysBefore);
  result.repaired = idList(repaired) != original;
  // When the repair moved nothing, the first plan is used again and a compile is saved.
  std::shared_ptr<const StitchPlan> plan = result.repaired ? TSR_TRY(candidates.compile(repaired)) : firstPlan;
  std::vector<std::string> best = idList(repaired);
  TravelFigures bestTravel = planTravel(*plan);

  // Keys go by position, so they are built anew for the repaired order.
  const std::vector<std::string> keys = segmentKeys(repaired);
  const bool bundled = bundlesPatches(view, repaired);
  std::vector<bool> fixed;
  for (const ObjectViewRef& o : repaired) fixed.push_back(isFixed(*o, bundled));
  // Measured once, on the repaired plan. The distances in the search are therefore estimates, and
  // each new proposal is compiled to get its real figures.
  const std::unordered_map<std::string, Ends> ends = endsOf(plan, repaired);
  std::vector<Box> stitchBoxes;
  for (const ObjectViewRef& o : repaired) stitchBoxes.push_back(ends.at(o->id()).stitchBox);
  // The repair keys by block as well, so an undone move cannot let a later
  // one carry an object into another colour's slot.
  std::vector<std::string> blockKeys;
  for (std::size_t i = 0; i < repaired.size(); ++i) blockKeys.push_back(keys[i] + "\n" + repaired[i]->colorId());
  const internal::OrderRepair repair =
      internal::orderRepairer(repaired, fixed, stitchBoxes, blockKeys, internal::fillPairIsolated(plan, repaired));

  // Starts with the repaired order, so a proposal that changes nothing, or repeats an earlier one,
  // is not compiled again.
  std::set<std::vector<std::string>> seen{best};
  for (SearchMode mode : {SearchMode{true, true}, SearchMode{true, false}, SearchMode{false, true},
                          SearchMode{false, false}}) {
    const BlockCosts costs(ends, mode, settings.trimThresholdMm);
    // The proposal passes through the repairer before it is compared, so two different proposals
    // can end as the same candidate.
    const std::vector<std::string> candidate = repair(proposalFor(repaired, keys, fixed, costs));
    if (!seen.insert(candidate).second) continue;
    const std::shared_ptr<const StitchPlan> compiled = TSR_TRY(candidates.compile(inOrder(repaired, candidate)));
    const TravelFigures travel = planTravel(*compiled);
    if (better(travel, bestTravel)) best = candidate, bestTravel = travel;
  }
  // Compared with the given order, so a layering repair alone counts as a change. Candidates
  // compete with the repaired order, which means the figures after can be higher than those
  // before.
  result.changed = best != original;
  result.order = best;
  result.after = result.changed ? bestTravel : result.before;
  return result;
}

}  // namespace tsr::plan
