// The compensation walk over a design's planned items: block by block in
// stitching order, each block moved by the zones of the blocks before it,
// then leaving its own zones and its thread behind.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "common/calculation_error.h"
#include "lettering/glyph_color_parts.h"
#include "plan/color_groups.h"
#include "plan/emission.h"
#include "plan/position_compensation.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kSatinLimitMm = 8;
// Keeps rounding in the distance calculations from counting as growth.
constexpr double kLengthSlackMm = 0.001;
constexpr double kChordDeviationMm = 0.025;
// Sample points per side of a block's box, so 81 in all, at steps of one eighth.
constexpr int kFoldGrid = 9;

Error deformation() { return Error{.message = "position.error.deformation"}; }

// One object's line in the report: its largest shift with the point before and after it, and the
// box of its moved points. `from` and `to` start as the block's centre and stay so while no point
// of the object shifts.
struct ObjectRecord {
  std::string id;
  double maxShiftMm = 0;
  Point from{}, to{};
  Box bounds{};
};

// Position of an item in the colour groups. The walk changes items in place through it, so the
// groups must not gain or lose items while blocks are in use.
struct ItemAt {
  std::size_t group = 0;
  std::size_t index = 0;
};

// Neighbouring items in stitching order that are moved together through one map or one offset.
struct Block {
  std::vector<ItemAt> items;
  std::vector<model::ObjectViewRef> objects;  // in order of their first item
};

// Everything the walk keeps from block to block.
struct Walk {
  const model::ProjectView& project;
  std::vector<ColorGroup>& groups;
  const SettingsSnapshot& stitchSettings;
  CompensationSettings settings;
  WorkCounter work{};
  // Takes the address of `work`, so `work` has to be declared first and the walk has to stay where
  // it was built.
  ThreadDepositGrid grid{&work};
  std::vector<PullZone> zones{};
  // Object id to position in the project. Objects without an id are absent, and of several with
  // the same id the first counts.
  std::unordered_map<std::string, std::size_t> objectIndex{};
  // Glyph group to the shift chosen at its first block, which its later blocks reuse.
  std::map<std::string, Point> rigidOffsets{};
  std::vector<ObjectRecord> records{};
  std::unordered_map<std::string, std::size_t> recordOf{};
  // Counted over the whole design, not per object, and checked against kMaxCompensatedPoints.
  std::size_t trackedPoints = 0;
};

// Null for an item whose owner id is not in the index; callers then leave the item unmoved.
const model::ObjectView* ownerOf(const Walk& walk, const PlanItem& item) {
  auto found = walk.objectIndex.find(item.ownerId);
  return found == walk.objectIndex.end() ? nullptr : walk.project.objects[found->second].get();
}

// Letters of one stitch-font word are stitched and moved as one.
std::string glyphGroupOf(const model::ObjectView& object) {
  std::string group = lettering::colorOrderGroupOf(object);
  return group.empty() ? object.genId() : group;
}

// Goes through the items in stitching order and extends a block while the owner, or the glyph
// group, stays that of its first item. Items owned by A, A, B, A give three blocks, AA, B and A,
// so the second visit to A also feels the zones that B left.
std::vector<Block> blocksOf(const Walk& walk) {
  std::vector<ItemAt> flat;
  for (std::size_t g = 0; g < walk.groups.size(); ++g) {
    for (std::size_t i = 0; i < walk.groups[g].items.size(); ++i) flat.push_back({g, i});
  }
  auto itemOf = [&](const ItemAt& at) -> const PlanItem& { return walk.groups[at.group].items[at.index]; };
  std::vector<Block> blocks;
  for (std::size_t k = 0; k < flat.size();) {
    Block block;
    const PlanItem& first = itemOf(flat[k]);
    const model::ObjectView* owner = ownerOf(walk, first);
    const std::string glyphGroup = owner && owner->isStitchGlyph() ? glyphGroupOf(*owner) : std::string();
    std::size_t end = k + 1;
    while (end < flat.size()) {
      const PlanItem& next = itemOf(flat[end]);
      if (next.ownerId == first.ownerId) {
        ++end;
        continue;
      }
      const model::ObjectView* other = ownerOf(walk, next);
      // An empty group name never joins two objects, so plain objects and glyphs without a group
      // stay in blocks of their own.
      if (glyphGroup.empty() || !other || !other->isStitchGlyph() || glyphGroupOf(*other) != glyphGroup) break;
      ++end;
    }
    for (std::size_t j = k; j < end; ++j) {
      block.items.push_back(flat[j]);
      const model::ObjectView* object = ownerOf(walk, itemOf(flat[j]));
      if (!object) continue;
      const bool known = std::any_of(block.objects.begin(), block.objects.end(),
                                     [&](const model::ObjectViewRef& o) { return o->id() == object->id(); });
      if (!known) block.objects.push_back(walk.project.objects[walk.objectIndex.at(object->id())]);
    }
    blocks.push_back(std::move(block));
    k = end;
  }
  return blocks;
}

// A block led by such an object is passed over entirely: it is not moved, leaves no zones and adds
// no thread to the grid.
bool leavesPlace(const model::ObjectView& object) {
  return object.mode() == model::StitchMode::kIth || object.mode() == model::StitchMode::kApplique;
}

// Registration marks and basting frames are still moved with the zones before them, but they leave
// no zones and no thread for later blocks.
bool laysThread(const model::ObjectView& object) {
  return !object.flags().registration && !object.flags().bastingFrame;
}

// The stitched runs of an item: its points, a literal run cut at every
// command that is not a stitch.
std::vector<Polyline> stitchedRuns(const PlanRun& run) {
  if (run.literalCommands) return stitchRunsOf(*run.literalCommands);
  return {run.points};
}

// The box gives the centre for the block's shift and the area for the fold samples. Stitch points
// count only when no object of the block has a path with a usable box.
Box blockBox(const Walk& walk, const Block& block) {
  Box box;
  for (const model::ObjectViewRef& object : block.objects) {
    if (!object->path()) continue;
    const Box b = geometry::pathBox(object->path());
    if (isEmptyBox(b)) continue;
    extendBox(box, {b.minX, b.minY});
    extendBox(box, {b.maxX, b.maxY});
  }
  if (!isEmptyBox(box)) return box;
  // Objects without a drawn path: the box of what they stitch.
  for (const ItemAt& at : block.items) {
    for (Point p : walk.groups[at.group].items[at.index].run.points) extendBox(box, p);
  }
  return box;
}

// How far the stitches of an object may stretch before they are cut anew.
struct StretchRule {
  bool fieldLike = false;   // fills and satins: no chord check
  bool satinLike = false;   // satin stitches may not grow past 8 mm
  double allowedMm = INFINITY;
};

// The satin test comes first, so a fill with the satin pattern gets the 8 mm limit and not its own
// maximum stitch length. An object with none of these parameters keeps an infinite length, and
// then only the chord check can cut its segments.
StretchRule stretchRuleOf(const model::ObjectView& object) {
  StretchRule rule;
  const model::FillParams* fill = object.params().as<model::FillParams>();
  rule.fieldLike = object.mode() == model::StitchMode::kFill || object.mode() == model::StitchMode::kSatin;
  rule.satinLike = object.mode() == model::StitchMode::kSatin || (fill && fill->pattern == model::FillPattern::kSatin);
  if (rule.satinLike) {
    rule.allowedMm = kSatinLimitMm;
  } else if (fill) {
    rule.allowedMm = fill->maxStitchLenMm;
  } else if (const model::RunningParams* running = object.params().as<model::RunningParams>()) {
    rule.allowedMm = running->stitchLenMm;
  } else if (const model::QuiltParams* quilt = object.params().as<model::QuiltParams>()) {
    rule.allowedMm = quilt->stitchLenMm;
  }
  return rule;
}

// Moves the points of one block, by the rigid offset if there is one and through the compensation
// map otherwise. It refers to the walk and the map without owning them, so both must outlive it.
class BlockMover {
 public:
  BlockMover(Walk& walk, const CompensationMap& map, std::optional<Point> rigidOffset)
      : m_walk(walk), m_map(map), m_rigid(rigidOffset) {}

  const CompensationMap& map() const { return m_map; }

  Result<Point> move(Point p) const {
    if (m_rigid) return add(p, *m_rigid);
    return m_map(p);
  }

  // The returned function holds `this` and must not be used after the mover is gone.
  PointMap asPointMap() const {
    return [this](Point p) { return move(p); };
  }

  // Samples the box from corner to corner, which catches folds between stitches that the checks in
  // refine would not visit. A rigid offset cannot fold, and an empty map has nothing to check.
  Result<void> foldChecks(const Box& box) const {
    if (m_rigid || m_map.empty() || isEmptyBox(box)) return {};
    for (int i = 0; i < kFoldGrid; ++i) {
      for (int j = 0; j < kFoldGrid; ++j) {
        const double fx = static_cast<double>(i) / (kFoldGrid - 1), fy = static_cast<double>(j) / (kFoldGrid - 1);
        TSR_TRY(checkFold(m_map, {box.minX + (box.maxX - box.minX) * fx, box.minY + (box.maxY - box.minY) * fy}));
      }
    }
    return {};
  }

  // Works in one of three ways. Literal commands are moved one for one and never cut; an item that
  // nothing moves is only tracked, so that the report still gets its bounds; other runs are
  // rebuilt point by point, with segments cut where the map bends or stretches them.
  Result<void> moveItem(PlanItem& item, ObjectRecord& record, const StretchRule& rule) {
    PlanRun& run = item.run;
    const bool moving = m_rigid || !m_map.empty();
    if (run.literalCommands) {
      // Rebuilt from the stitches alone. Jumps, trims and other commands move too, but neither
      // enter the points nor count towards the report.
      run.points.clear();
      for (StitchCommand& c : *run.literalCommands) {
        const Point q = moving ? TSR_TRY(move({c.x, c.y})) : Point{c.x, c.y};
        if (c.cmd == StitchCmd::kStitch) {
          TSR_TRY(track(record, {c.x, c.y}, q));
          run.points.push_back(q);
        }
        c.x = q.x;
        c.y = q.y;
      }
      return {};
    }
    if (!moving) {
      for (Point p : run.points) TSR_TRY(track(record, p, p));
      return {};
    }
    Polyline out;
    out.reserve(run.points.size());
    for (std::size_t k = 0; k < run.points.size(); ++k) {
      const Point b = run.points[k];
      const Point mappedB = TSR_TRY(move(b));
      // The first point has no segment behind it, and a rigid offset keeps lengths and straight
      // lines, so there is nothing to cut.
      if (k == 0 || m_rigid) {
        TSR_TRY(track(record, b, mappedB));
        out.push_back(mappedB);
        continue;
      }
      // The last point in `out` is the mapped start of this segment, because refine ends by
      // appending the mapped end of the segment before.
      TSR_TRY(segment(run.points[k - 1], b, out.back(), mappedB, record, rule, out));
    }
    run.points = std::move(out);
    run.routeSeams.reset();
    return {};
  }

 private:
  // A satin stitch fails if it ends up over 8 mm and also grew: 7.9 mm stretched to 8.1 mm is an
  // error, while one planned at 9 mm and moved without growth passes. One that passes is also
  // within the length refine allows, so the length test does not cut it.
  Result<void> segment(Point a, Point b, Point mappedA, Point mappedB, ObjectRecord& record, const StretchRule& rule,
                       Polyline& out) {
    const double own = distance(a, b);
    const double mapped = distance(mappedA, mappedB);
    if (rule.satinLike && mapped > kSatinLimitMm + kLengthSlackMm && mapped > own + kLengthSlackMm) {
      return Error{.message = "position.error.satin"};
    }
    // The planned length counts as allowed even above the setting. With a setting of 3 mm, a
    // segment planned at 4 mm stays whole at 4 mm and is cut when it is stretched to 4.2 mm.
    return refine(a, b, mappedA, mappedB, std::max(rule.allowedMm, own), record, rule, out, 0);
  }

  // Halves the segment while its mapped middle strays from the mapped chord
  // or it is stretched past the allowed length, first half first.
  Result<void> refine(Point a, Point b, Point mappedA, Point mappedB, double allowedMm, ObjectRecord& record,
                      const StretchRule& rule, Polyline& out, int depth) {
    // The middle is taken on the unmoved segment and then mapped, so the new points follow the map
    // and not the mapped chord. The map is called directly because rigid moves do not reach this
    // method.
    const Point middle = lerp(a, b, 0.5);
    const Point mappedMiddle = TSR_TRY(m_map(middle));
    TSR_TRY(checkFold(m_map, middle));
    const bool strays = !rule.fieldLike && distance(mappedMiddle, lerp(mappedA, mappedB, 0.5)) > kChordDeviationMm;
    const bool tooLong = distance(mappedA, mappedB) > allowedMm + kLengthSlackMm;
    if (!strays && !tooLong) {
      TSR_TRY(track(record, b, mappedB));
      out.push_back(mappedB);
      return {};
    }
    // A segment that still bends or stretches too much after this many halvings is reported as a
    // deformation.
    if (depth >= kMaxSubdivisionDepth) return deformation();
    // Each half appends just its end. One halving therefore adds the mapped middle and then the
    // mapped end, in order and without repeating the start.
    TSR_TRY(refine(a, middle, mappedA, mappedMiddle, allowedMm, record, rule, out, depth + 1));
    return refine(middle, b, mappedMiddle, mappedB, allowedMm, record, rule, out, depth + 1);
  }

  // Called for each point that is kept, including those added by cutting. The limit is tested
  // before the point is used, and a coordinate that is not finite ends the walk before it can
  // reach the record's box.
  Result<void> track(ObjectRecord& record, Point before, Point after) {
    if (++m_walk.trackedPoints > kMaxCompensatedPoints) return Error{.message = "position.error.tooLarge"};
    if (!std::isfinite(after.x) || !std::isfinite(after.y)) return deformation();
    const double shift = distance(before, after);
    // Strictly greater, so of several equal shifts the first is reported.
    if (shift > record.maxShiftMm) {
      record.maxShiftMm = shift;
      record.from = before;
      record.to = after;
    }
    extendBox(record.bounds, after);
    return {};
  }

  Walk& m_walk;
  const CompensationMap& m_map;
  std::optional<Point> m_rigid;
};

// Moves points one for one without cutting segments, unlike moveItem.
Result<std::vector<Polyline>> movedRuns(const std::vector<Polyline>& runs, const BlockMover& mover) {
  std::vector<Polyline> out;
  out.reserve(runs.size());
  for (const Polyline& run : runs) {
    Polyline moved;
    moved.reserve(run.size());
    for (Point p : run) moved.push_back(TSR_TRY(mover.move(p)));
    out.push_back(std::move(moved));
  }
  return out;
}

// The zones an object leaves, frozen with the resistance of the thread
// around them (its own underlay included).
Result<void> leaveZones(Walk& walk, const Block& block, const std::vector<PlanItem>& before, const BlockMover& mover) {
  for (const model::ObjectViewRef& object : block.objects) {
    if (!laysThread(*object)) continue;
    std::vector<Polyline> glyphRuns;
    // Glyph runs come from the copies made before the move. Their captured stitches go through the
    // mover below, so runs already moved would be shifted twice.
    if (object->isStitchGlyph()) {
      for (const PlanItem& item : before) {
        if (item.ownerId != object->id() || item.type != PlanItem::Type::kRun) continue;
        for (Polyline& run : stitchedRuns(item.run)) glyphRuns.push_back(std::move(run));
      }
    }
    const std::size_t index = walk.objectIndex.at(object->id());
    // The objects after this one in project order, which can differ from the stitching order the
    // blocks follow.
    const model::ObjectViews later(walk.project.objects.data() + index + 1, walk.project.objects.size() - index - 1);
    const std::shared_ptr<const CapturedStitches> captured =
        TSR_TRY(capturedStitches(*object, later, walk.stitchSettings, glyphRuns));
    const std::vector<Polyline> underlay = TSR_TRY(movedRuns(captured->underlay, mover));
    const std::vector<PullZone> made = TSR_TRY(pullZones(*object, captured->cover, mover.asPointMap()));
    // Tested before appending. Together with the reserve in applyPositionCompensation this keeps
    // the vector from reallocating under the spans that read it.
    if (walk.zones.size() + made.size() > kMaxPullZones) return Error{.message = "position.error.tooLarge"};
    std::vector<PullZone> frozen;
    TSR_TRY(walk.grid.withUnderlay(underlay, [&]() -> Result<void> {
      // Freezing reads the grid as it stands now: thread of earlier blocks plus this object's
      // underlay. The block's own moved runs are added later, in compensateBlock.
      for (const PullZone& zone : made) frozen.push_back(TSR_TRY(walk.grid.freeze(zone, walk.settings.rangeMm)));
      return {};
    }));
    walk.zones.insert(walk.zones.end(), frozen.begin(), frozen.end());
  }
  return {};
}

// Needs a block with at least one object. The order matters: the map is set up from earlier zones,
// the items are moved, the new zones are frozen, and only then does the block's thread enter the
// grid.
Result<void> compensateBlock(Walk& walk, const Block& block) {
  const model::ObjectView& first = *block.objects.front();
  const Box box = blockBox(walk, block);
  const Point centre{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
  // The span ends at the zones present now, so zones that leaveZones appends for this block do not
  // act on the block itself.
  const CompensationMap map(std::span<const PullZone>(walk.zones.data(), walk.zones.size()), walk.settings,
                            &walk.work);
  std::optional<Point> rigid;
  if (first.isStitchGlyph()) {
    std::string key = glyphGroupOf(first);
    if (key.empty()) key = first.id();
    auto known = walk.rigidOffsets.find(key);
    if (known == walk.rigidOffsets.end()) {
      // The shift of the block's centre serves for the whole glyph group. If the centre (10, 5)
      // maps to (10.2, 5), each letter moves by (0.2, 0), and a later block of the group takes the
      // same offset despite newer zones.
      known = walk.rigidOffsets.emplace(key, subtract(TSR_TRY(map(centre)), centre)).first;
    }
    rigid = known->second;
  }
  BlockMover mover(walk, map, rigid);
  const Point movedCentre = TSR_TRY(mover.move(centre));
  for (const model::ObjectViewRef& object : block.objects) {
    // An object that comes back in a later block keeps its record, so its largest shift and bounds
    // cover its blocks together.
    if (walk.recordOf.contains(object->id())) continue;
    walk.recordOf[object->id()] = walk.records.size();
    walk.records.push_back(ObjectRecord{object->id(), 0, centre, movedCentre, {}});
  }
  TSR_TRY(mover.foldChecks(box));
  std::vector<PlanItem> before;
  for (const ItemAt& at : block.items) {
    PlanItem& item = walk.groups[at.group].items[at.index];
    // Copied before moveItem overwrites the run, since leaveZones needs the planned stitches.
    before.push_back(item);
    const model::ObjectView* owner = ownerOf(walk, item);
    if (item.type != PlanItem::Type::kRun || !owner) continue;
    TSR_TRY(mover.moveItem(item, walk.records[walk.recordOf.at(owner->id())], stretchRuleOf(*owner)));
  }
  TSR_TRY(leaveZones(walk, block, before, mover));
  for (const ItemAt& at : block.items) {
    const PlanItem& item = walk.groups[at.group].items[at.index];
    const model::ObjectView* owner = ownerOf(walk, item);
    if (item.type != PlanItem::Type::kRun || !owner || !laysThread(*owner)) continue;
    TSR_TRY(walk.grid.addRuns(stitchedRuns(item.run)));
  }
  return {};
}

Json pointJson(Point p) { return Json{{"x", p.x}, {"y", p.y}}; }

Json recordJson(const ObjectRecord& record) {
  // Stays null when no point of the object was tracked.
  Json bounds = nullptr;
  if (!isEmptyBox(record.bounds)) {
    bounds = Json{{"minX", record.bounds.minX},
                  {"minY", record.bounds.minY},
                  {"maxX", record.bounds.maxX},
                  {"maxY", record.bounds.maxY}};
  }
  return Json{{"objectId", record.id},
              {"maxShiftMm", record.maxShiftMm},
              {"from", pointJson(record.from)},
              {"to", pointJson(record.to)},
              {"bounds", std::move(bounds)}};
}

// Objects appear in the order in which the walk first reached them, not in project order.
Json reportJson(const CompensationSettings& settings, const std::vector<ObjectRecord>& records) {
  Json objects = Json::array();
  for (const ObjectRecord& record : records) objects.push_back(recordJson(record));
  return Json{{"modelVersion", 1}, {"settings", settings.record}, {"objects", std::move(objects)}};
}

// Names the stage and, when one is given, the object; refusals and invalid settings concern the
// whole design and carry none.
Error atCompensation(const Error& error, const model::ObjectView* object = nullptr) {
  std::optional<ObjectRef> ref;
  if (object) ref = ObjectRef{object->id(), object->name()};
  return wrapCalculationError(error, "position-compensation", ref);
}

void reportObjectRuns(const model::ProjectView& project, const std::vector<ColorGroup>& groups,
                      const decltype(CompileOptions::onObjectRuns)& onObjectRuns) {
  std::unordered_map<std::string, std::vector<Polyline>> runsOf;
  for (const ColorGroup& group : groups) {
    for (const PlanItem& item : group.items) {
      // Made before the type is tested, so an owner with items but no runs is reported with an
      // empty list, and an object without items is not reported.
      std::vector<Polyline>& runs = runsOf[item.ownerId];
      if (item.type == PlanItem::Type::kRun) runs.push_back(item.run.points);
    }
  }
  for (const model::ObjectViewRef& object : project.objects) {
    // Items without an owner gather under the empty id, which must not match an object that has no
    // id.
    auto found = object->id().empty() ? runsOf.end() : runsOf.find(object->id());
    if (found != runsOf.end()) onObjectRuns(*object, found->second);
  }
}

}  // namespace

// Returns no report when compensation is off. Otherwise it moves the runs inside `groups` in
// place, so after an error some blocks may already be moved and the groups should not be emitted.
Result<std::optional<Json>> applyPositionCompensation(const model::ProjectView& project,
                                                      std::vector<ColorGroup>& groups, bool multiHoop,
                                                      const SettingsSnapshot& settings) {
  if (!isCompensationEnabled(project)) return std::optional<Json>();
  Result<CompensationSettings> valid = compensationSettings(project);
  if (valid.isError()) return atCompensation(valid.error());
  if (std::optional<std::string> refusal = compensationRefusal(project, multiHoop)) {
    return atCompensation(Error{.message = *refusal});
  }
  Walk walk{project, groups, settings, valid.releaseValue()};
  // At zero strength the groups stay as planned, and the report holds the settings with an empty
  // object list.
  if (walk.settings.strengthPct == 0) return std::optional<Json>(reportJson(walk.settings, {}));
  for (std::size_t i = 0; i < project.objects.size(); ++i) {
    if (!project.objects[i]->id().empty()) walk.objectIndex.try_emplace(project.objects[i]->id(), i);
  }
  // The zones are read through spans while later ones are appended.
  walk.zones.reserve(kMaxPullZones);
  for (const Block& block : blocksOf(walk)) {
    // Blocks without a known owner have nothing to measure or report. The first object can speak
    // for the block, since several objects share one only as glyphs of the same group.
    if (block.objects.empty() || leavesPlace(*block.objects.front())) continue;
    Result<void> done = compensateBlock(walk, block);
    if (done.isError()) return atCompensation(done.error(), block.objects.front().get());
  }
  return std::optional<Json>(reportJson(walk.settings, walk.records));
}

Result<std::shared_ptr<const StitchPlan>> compileCompensatedPlan(const model::ProjectView& project,
                                                                 const CompileOptions& options,
                                                                 const SettingsSnapshot& settings) {
  // Checked before the colour groups are built, so that refused settings cost no planning.
  // applyPositionCompensation repeats the checks for its own callers.
  Result<CompensationSettings> valid = compensationSettings(project);
  if (valid.isError()) return atCompensation(valid.error());
  if (std::optional<std::string> refusal = compensationRefusal(project, options.multiHoop)) {
    return atCompensation(Error{.message = *refusal});
  }
  // The objects' runs are reported once they are moved, not as planned.
  ColorGroupOptions grouping{settings, options.stopAfterRegistration, options.ithFrameRootId, nullptr};
  std::vector<PlanNotice> notices;
  std::vector<ColorGroup> groups = TSR_TRY(buildColorGroups(project, grouping, notices));
  // Has to run between grouping and emission, as the plan is emitted from the moved runs.
  const std::optional<Json> report = TSR_TRY(applyPositionCompensation(project, groups, options.multiHoop, settings));
  if (options.onObjectRuns) reportObjectRuns(project, groups, options.onObjectRuns);
  const std::shared_ptr<const StitchPlan> emitted =
      TSR_TRY(emitStitchPlan(groups, project, options, settings, std::move(notices)));
  // The emitted plan is const, so the report goes into a copy. The owner ranges are then attached
  // to that copy, because it is the plan the caller receives.
  StitchPlan withReport = *emitted;
  withReport.positionCompensation = report;
  auto plan = std::make_shared<const StitchPlan>(std::move(withReport));
  attachOwnerRanges(plan, ownerRanges(emitted));
  return plan;
}

}  // namespace tsr::plan
