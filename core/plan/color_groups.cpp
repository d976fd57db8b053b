/*
 * Orders a project's objects into colour groups of plan items, ready to be stitched one thread
 * after another. Basting frames go first, then the objects in project order, with in-the-hoop
 * objects placing their own motifs; registration marks are held back and put at the front at the
 * end. Each object is planned with hints on where the pen stands and where the next object is
 * expected to begin, and the finished batch goes to the collector, which opens a group when the
 * colour changes. The pen, the plans made ahead and the set of handled objects are shared by the
 * passes, so their order matters.
 */
#include "plan/color_groups.h"

#include <algorithm>
#include <map>
#include <span>
#include <set>

#include "common/calculation_error.h"
#include "fill/cover_thin.h"
#include "fill/fill_params.h"
#include "geometry/closest_points.h"
#include "ith/ith_steps.h"
#include "lettering/glyph_color_parts.h"
#include "lettering/glyph_placement.h"
#include "plan/free_end_index.h"
#include "plan/ith_items.h"
#include "plan/plan_items.h"

namespace tsr::plan {

using geometry::PathRef;
using geometry::Point;

namespace {

using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

// A plan must save more travel than this to count as cheaper, so rounding noise does not decide
// between two equal plans.
constexpr double kCostTolerance = 1e-7;
// Travel stitches of a join between two fills are never longer than this.
constexpr double kJoinStitchMm = 2.5;

bool isRun(const PlanItem& item) { return item.type == PlanItem::Type::kRun; }

// A run can carry its stitches as literal commands instead of points, so both are checked.
bool runHasPoints(const PlanItem& item) {
  return isRun(item) && (!item.run.points.empty() ||
                         (item.run.literalCommands && !item.run.literalCommands->empty()));
}

// Where the pen stands after the items, the thread it carries and how the
// last run asked to be left.
struct Pen {
  std::optional<Point> point;
  std::string colorId;
  std::optional<TrimAfter> trimAfter;
};

// Literal commands take precedence over points when a run has both, and the last command counts
// whatever its kind.
std::optional<Point> lastPointOf(const PlanRun& run) {
  if (run.literalCommands && !run.literalCommands->empty()) {
    return Point{run.literalCommands->back().x, run.literalCommands->back().y};
  }
  if (!run.points.empty()) return run.points.back();
  return std::nullopt;
}

// Looks at points only: a run that consists solely of literal commands is passed over here, unlike
// in lastRun.
std::optional<Point> firstRunPoint(const std::vector<PlanItem>& items) {
  for (const PlanItem& item : items) {
    if (isRun(item) && !item.run.points.empty()) return item.run.points.front();
  }
  return std::nullopt;
}

const PlanRun* lastRun(const std::vector<PlanItem>& items) {
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (runHasPoints(*item)) return &item->run;
  }
  return nullptr;
}

void followPen(Pen& pen, const ObjectView& object, const std::vector<PlanItem>& items) {
  const PlanRun* run = lastRun(items);
  // Stops and empty runs do not move the needle, so the pen keeps its earlier place, thread and
  // trim wish.
  if (!run) return;
  pen.point = lastPointOf(*run);
  // A run with threads of its own ends on the last of them, which may differ from the object's
  // colour.
  pen.colorId = run->literalThreadIds.empty() ? object.colorId() : run->literalThreadIds.back();
  pen.trimAfter = run->trimAfter;
}

// Collects the batches of items into colour groups.
class GroupCollector {
 public:
  Result<void> append(const std::string& colorId, const std::string& owner, std::vector<PlanItem> items) {
    if (items.empty()) return {};
    for (const PlanItem& item : items) {
      m_points += item.run.points.size() + (item.run.literalCommands ? item.run.literalCommands->size() : 0);
    }
    // The count runs on over the whole design, and the batch is refused before it reaches a group.
    if (m_points > kMaxPlanStitches) {
      return Error{.message = "design has too many stitches: more than " + std::to_string(kMaxPlanStitches) +
                              " needle points"};
    }
    const bool stopsOnly = std::none_of(items.begin(), items.end(), isRun);
    // A batch of stops alone stays in the open group even if its colour differs, since a stop
    // needs no thread change. With no group open it has to start one.
    if (!stopsOnly || !m_open) {
      if (!m_open || m_groups.back().colorId != colorId) m_groups.push_back(ColorGroup{colorId, {}});
      m_open = true;
    }
    bool severalThreads = false;
    for (PlanItem& item : items) {
      severalThreads = severalThreads || (isRun(item) && item.run.literalThreadIds.size() > 1);
      item.ownerId = owner;
      m_groups.back().items.push_back(std::move(item));
    }
    // After a run with several threads the machine may no longer hold the group's colour, so the
    // group is closed and the next batch opens a new one, even for the same colour id.
    if (severalThreads) m_open = false;
    return {};
  }

  std::vector<ColorGroup>& groups() { return m_groups; }

 private:
  std::vector<ColorGroup> m_groups;
  bool m_open = false;
  std::size_t m_points = 0;
};

// Meant for a single run: the passes build on each other's state, and the result is moved out at
// the end. It keeps references to the options and the notices, which therefore have to outlive it.
class Sequencer {
 public:
  Sequencer(const model::ProjectView& project, const ColorGroupOptions& options, std::vector<PlanNotice>& notices)
      : m_options(options), m_notices(notices), m_trimMm(options.settings.trimThresholdMm),
        m_objects(project.objects) {
    m_context.settings = options.settings;
    m_context.freeEnds = freeEndIndexOf(project.objects);
    // With a repeated id, emplace keeps the first object that carries it.
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_indexOfId.emplace(m_objects[i]->id(), i);
  }

  Result<std::vector<ColorGroup>> run() {
    // Has to come first, because the passes below ask stitched(), which reads the motif and
    // prepared part sets filled here.
    TSR_TRY(prepare());
    TSR_TRY(bastingFrames());
    collectRegular();
    TSR_TRY(plannedStarts());
    TSR_TRY(mainPass());
    placeRegistrationMarks();
    std::vector<ColorGroup>& groups = m_groups.groups();
    // Runs after the marks are placed and drops groups holding nothing but stops, which would
    // otherwise ask for a thread that sews nothing.
    std::erase_if(groups, [](const ColorGroup& g) { return std::none_of(g.items.begin(), g.items.end(), isRun); });
    return std::move(groups);
  }

 private:
  // In-the-hoop objects name their motifs and prepared parts; those are
  // stitched by their in-the-hoop object, not on their own.
  Result<void> prepare() {
    for (const ObjectViewRef& object : m_objects) {
      const model::IthParams* ith = object->params().as<model::IthParams>();
      if (!ith) continue;
      for (const model::IthStep& step : ith->steps) {
        if (step.kind == model::IthStepKind::kMotif) m_motifs.insert(step.objectIds.begin(), step.objectIds.end());
      }
      m_preparedParts.insert(ith->preparedPartIds.begin(), ith->preparedPartIds.end());
    }
    // With a root id the plan covers that one in-the-hoop object, so an id that is not found, or
    // belongs to an object of another mode, is an error. Without one, the prepared parts are left
    // out and a notice says so.
    if (m_options.ithFrameRootId) {
      const bool found = std::any_of(m_objects.begin(), m_objects.end(), [&](const ObjectViewRef& o) {
        return o->id() == *m_options.ithFrameRootId && o->mode() == StitchMode::kIth;
      });
      if (!found) return ithError("references");
    } else if (!m_preparedParts.empty()) {
      m_notices.push_back(PlanNotice{"", "ith.parts.separate"});
    }
    return {};
  }

  bool admitted(const ObjectView& object) const {
    if (m_options.ithFrameRootId) return object.id() == *m_options.ithFrameRootId;
    return !m_preparedParts.count(object.id());
  }
  bool isMotif(const ObjectView& object) const { return m_motifs.count(object.id()) > 0; }
  bool stitched(const ObjectView& object) const {
    return admitted(object) && object.visible() && object.mode() != StitchMode::kNone && !isMotif(object);
  }

  PlanningHints hintsFor(const ObjectView& object) const {
    PlanningHints hints{.trimMm = m_trimMm};
    // The pen's place helps only if its thread can go on; after a colour change the object is free
    // to choose its own start.
    if (m_pen.point && m_pen.colorId == object.colorId()) hints.startNear = m_pen.point;
    return hints;
  }

  Result<std::vector<PlanItem>> plan(std::size_t index, const std::optional<PlanningHints>& hints) {
    // A copy for each call, so the later objects of one plan do not linger in the shared context.
    ObjectPlanContext context = m_context;
    context.laterObjects = laterObjectsOf(index);
    return planObjectItems(*m_objects[index], context, hints);
  }

  const PathRef& pathOf(std::size_t index) const { return m_objects[index]->path(); }

  void report(const ObjectView& object, const std::vector<PlanItem>& items) {
    if (m_options.onObjectRuns) m_options.onObjectRuns(object, runsOfItems(items));
  }

  // Reporting and following the pen come before the append, which takes the items away.
  Result<void> appendObject(std::size_t index, std::vector<PlanItem> items) {
    const ObjectView& object = *m_objects[index];
    report(object, items);
    followPen(m_pen, object, items);
    return m_groups.append(object.colorId(), object.id(), std::move(items));
  }

  Result<void> bastingFrames() {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      const ObjectView& object = *m_objects[i];
      if (!stitched(object) || !object.flags().bastingFrame) continue;
      TSR_TRY(appendObject(i, TSR_TRY(plan(i, hintsFor(object)))));
      // Keeps the frame from being stitched again in the main pass.
      m_handled.insert(i);
    }
    return {};
  }

  void collectRegular() {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      const ObjectView& object = *m_objects[i];
      if (!stitched(object) || object.flags().registration || object.flags().bastingFrame) continue;
      m_regular.push_back(i);
    }
    // This list is complete before laterObjectsOf() hands out views into it; growing it afterwards
    // could leave those views dangling.
    for (std::size_t index : m_regular) m_regularObjects.push_back(m_objects[index]);
    // Later objects run up to the next in-the-hoop object: walking
    // backwards keeps where that run ends.
    std::size_t end = m_regular.size();
    // Example with A, B, H, C where H is in-the-hoop: C gets nothing, H gets C, B gets nothing and
    // A gets B. H ends the run for the objects before it and is not in their range.
    for (std::size_t k = m_regular.size(); k-- > 0;) {
      m_nextRegular[m_regular[k]] = k + 1 < m_regular.size() ? std::optional(m_regular[k + 1]) : std::nullopt;
      m_laterOf[m_regular[k]] = {k + 1, end - (k + 1)};
      if (m_regularObjects[k]->mode() == StitchMode::kIth) end = k;
    }
  }

  bool followsInColour(std::size_t w, std::size_t l) const {
    return m_objects[w]->colorId() == m_objects[l]->colorId() && m_objects[l]->mode() != StitchMode::kIth;
  }

  Result<void> plannedStarts() { return plannedStartsOf(m_regular); }

  // Where each object will begin when entered from the object before it;
  // that point is where the object before it should end.
  Result<void> plannedStartsOf(const std::vector<std::size_t>& sequence) {
    for (std::size_t k = 0; k + 1 < sequence.size(); ++k) {
      const std::size_t w = sequence[k], l = sequence[k + 1];
      if (m_objects[w]->mode() == StitchMode::kIth || !followsInColour(w, l)) continue;
      const PathRef& pathW = pathOf(w);
      const PathRef& pathL = pathOf(l);
      std::optional<Point> near;
      if (auto gap = pathsClosestPoints(pathL, pathW)) {
        near = gap->a;
      } else if (!pathL->subpaths.empty() && !pathL->subpaths.front().anchors.empty()) {
        near = pathL->subpaths.front().anchors.front().p;
      }
      PlanningHints hints{.startNear = near, .trimMm = m_trimMm};
      const std::vector<PlanItem> items = TSR_TRY(plan(l, hints));
      if (auto start = firstRunPoint(items)) m_endNear[w] = *start;
    }
    return {};
  }

  std::optional<Point> endNearOf(std::size_t index) const {
    auto found = m_endNear.find(index);
    return found == m_endNear.end() ? std::nullopt : std::optional(found->second);
  }

  // Hints for planning the next object straight after items that are not yet sewn, so the start
  // comes from those items and not from m_pen. If they hold no run, the start stays open.
  PlanningHints afterItems(const std::vector<PlanItem>& items, std::size_t next) const {
    PlanningHints hints{.endNear = endNearOf(next), .trimMm = m_trimMm};
    if (const PlanRun* run = lastRun(items)) {
      hints.startNear = lastPointOf(*run);
      hints.previousTrimAfter = run->trimAfter;
    }
    return hints;
  }

  // The object planned together with the next one of its colour: when
  // ending towards where the next one actually starts is cheaper than
  // ending towards its planned start, that pair wins.
  Result<std::vector<PlanItem>> planPair(std::size_t w) {
    // The object was already planned as the second of a pair, and that plan must be used because
    // the first was chosen to suit it. With A, B, C of one colour, A plans B along with it, B
    // takes its stored plan, and C is planned afresh.
    if (auto stored = m_pairedPlans.find(w); stored != m_pairedPlans.end()) {
      std::vector<PlanItem> items = std::move(stored->second);
      m_pairedPlans.erase(stored);
      return items;
    }
    PlanningHints hintsW = hintsFor(*m_objects[w]);
    hintsW.endNear = endNearOf(w);
    hintsW.previousTrimAfter = m_pen.trimAfter;
    std::vector<PlanItem> itemsW = TSR_TRY(plan(w, hintsW));
    const std::optional<std::size_t> l = m_nextRegular[w];
    if (!l || !followsInColour(w, *l)) return itemsW;
    std::vector<PlanItem> itemsL = TSR_TRY(plan(*l, afterItems(itemsW, *l)));
    joinAfter(w, *l, itemsW, itemsL);
    const std::optional<Point> startL = firstRunPoint(itemsL);
    // The second round aims w at the point where the next object really began in the first round,
    // then plans that object again from the new end.
    if (startL) {
      PlanningHints againW = hintsW;
      againW.endNear = startL;
      std::vector<PlanItem> itemsW2 = TSR_TRY(plan(w, againW));
      std::vector<PlanItem> itemsL2 = TSR_TRY(plan(*l, afterItems(itemsW2, *l)));
      joinAfter(w, *l, itemsW2, itemsL2);
      const PlanCost first = pairCost(itemsW, itemsL, hintsW, *l);
      const PlanCost second = pairCost(itemsW2, itemsL2, hintsW, *l);
      // The comparison is strict, so on equal costs the first plans stay.
      if (planCostLess(second, first)) {
        itemsW = std::move(itemsW2);
        itemsL = std::move(itemsL2);
      }
    }
    m_pairedPlans[*l] = std::move(itemsL);
    return itemsW;
  }

  PlanCost pairCost(const std::vector<PlanItem>& w, const std::vector<PlanItem>& l, const PlanningHints& hintsW,
                    std::size_t next) const {
    std::vector<PlanItem> both = w;
    // Both attempts are priced as one sequence from the same pen to the same target after the
    // second object. A gain inside w that makes the way into the next object worse is thus counted
    // in full.
    both.insert(both.end(), l.begin(), l.end());
    return planCost(both, hintsW.startNear, hintsW.previousTrimAfter, endNearOf(next), m_trimMm);
  }

  // Consecutive letters of one colour-order group, stitched by colour part
  // when that saves colour changes. Returns false when the letters are to
  // be planned one by one.
  Result<bool> colourOrderRun(std::size_t first) {
    const std::string group = lettering::colorOrderGroupOf(*m_objects[first]);
    std::vector<std::size_t> members{first};
    // The run ends at the first object that does not fit, because taking in a later letter would
    // sew it ahead of the objects between.
    for (std::size_t j = first + 1; j < m_objects.size(); ++j) {
      const ObjectView& o = *m_objects[j];
      if (!lettering::isColorOrderEligible(o) || lettering::colorOrderGroupOf(o) != group || !admitted(o) ||
          o.flags().registration || o.flags().bastingFrame || isMotif(o)) {
        break;
      }
      members.push_back(j);
    }
    std::vector<const ObjectView*> objects;
    for (std::size_t j : members) {
      const ObjectView& o = *m_objects[j];
      // Each letter is tried on its own first, so that an error names the letter that caused it
      // and not the first of the run.
      if (Result<std::vector<StitchCommand>> placed = lettering::glyphCommands(o); placed.isError()) {
        return wrapCalculationError(placed.error(), o.stage(), ObjectRef{o.id(), o.name()}, /*forceObject=*/true);
      }
      objects.push_back(&o);
    }
    lettering::GlyphPartEnds ends{m_pen.point, m_pen.point ? std::optional(m_pen.colorId) : std::nullopt, std::nullopt};
    const std::size_t after = members.back() + 1;
    if (after < m_objects.size() && m_objects[after]->visible()) {
      // The first thread of the object after the letters is passed on as the wished last colour,
      // which can spare the change into that object.
      const std::vector<std::string> threads = lettering::glyphThreadIds(*m_objects[after]);
      if (!threads.empty()) ends.endColorId = threads.front();
    }
    Result<lettering::GlyphPartOrder> ordered = lettering::optimizeGlyphColorParts(objects, ends);
    if (ordered.isError()) {
      const ObjectView& o = *m_objects[first];
      return wrapCalculationError(ordered.error(), o.stage(), ObjectRef{o.id(), o.name()}, /*forceObject=*/true);
    }
    const lettering::GlyphPartOrder order = ordered.releaseValue();
    // Nothing has been altered up to here, so the caller can plan the letter on its own. An order
    // that merely equals the original, say 4 changes against 4, is refused as well. The next
    // letter then tries again with the shorter run that starts at it.
    if (!order.optimized || order.colorChanges >= order.originalChanges) return false;
    std::map<const ObjectView*, std::vector<PlanItem>> reported;
    for (const lettering::GlyphColorPart& part : order.parts) {
      PlanItem item;
      std::vector<StitchCommand> commands = part.commands;
      auto lead = std::find_if(commands.begin(), commands.end(), [](const StitchCommand& c) {
        return c.cmd == StitchCmd::kStitch || c.cmd == StitchCmd::kJump;
      });
      // A part that begins with a stitch gets a jump to the same place first, so the needle
      // arrives there without sewing a line from the part before.
      if (lead != commands.end() && lead->cmd == StitchCmd::kStitch) {
        commands.insert(lead, StitchCommand{lead->x, lead->y, StitchCmd::kJump});
      }
      for (const StitchCommand& c : commands) {
        // The points list holds the needle stitches alone; jumps and other commands stay in
        // literalCommands.
        if (c.cmd == StitchCmd::kStitch) item.run.points.push_back(Point{c.x, c.y});
      }
      item.run.literalCommands = std::move(commands);
      item.run.literalThreadIds = {part.colorId};
      item.run.literalColorPart = true;
      item.run.noTie = true;
      const ObjectView& owner = *part.object;
      // A letter may be split over several colours, so its own trim setting applies only after its
      // last part.
      item.run.trimAfter = part.last ? owner.trimAfter().value_or(TrimAfter::kAuto) : TrimAfter::kAuto;
      std::vector<PlanItem> batch{item};
      followPen(m_pen, owner, batch);
      m_pen.colorId = part.colorId;
      reported[&owner].push_back(item);
      TSR_TRY(m_groups.append(part.colorId, owner.id(), std::move(batch)));
    }
    // A letter's parts can lie far apart in the new order, so reports wait until all are collected
    // and then go out once per letter.
    for (std::size_t j : members) {
      m_handled.insert(j);
      report(*m_objects[j], reported[m_objects[j].get()]);
    }
    return true;
  }

  Result<void> mainPass() {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      const ObjectView& object = *m_objects[i];
      if (m_handled.count(i) || !stitched(object) || object.flags().bastingFrame) continue;
      if (lettering::isColorOrderEligible(object) && !object.flags().registration) {
        // False means the letters were not reordered, and this one goes on to the ordinary
        // planning below.
        if (TSR_TRY(colourOrderRun(i))) continue;
      }
      if (object.flags().registration) {
        // Marks are planned without hints and do not move the pen, since they are sewn before
        // everything else and not at this point of the sequence. The owner is set here because
        // they bypass the collector's append.
        std::vector<PlanItem> items = TSR_TRY(plan(i, std::nullopt));
        for (PlanItem& item : items) {
          item.run.noTie = true;
          item.ownerId = object.id();
        }
        report(object, items);
        if (!m_firstMark) m_firstMark = i;
        m_marks.insert(m_marks.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        continue;
      }
      if (object.mode() == StitchMode::kIth) {
        TSR_TRY(ithSequence(i));
        continue;
      }
      // Batched patches are planned by their own sequence, which this build
      // does not have: they are planned here like any appliqué.
      std::vector<PlanItem> items = TSR_TRY(planPair(i));
      joinFromPrevious(i, items);
      // Read before the items are moved away. An object that yields nothing does not become the
      // previous one, so the next join still refers to what was really planned.
      const bool yielded = !items.empty();
      TSR_TRY(appendObject(i, std::move(items)));
      if (yielded) m_previousPlanned = i;
    }
    return {};
  }

  // An in-the-hoop object step by step: its stops and sewn lines in its
  // own colour, its motifs in theirs where its motif steps stand. The
  // front fabric is trimmed after fixing, before the first motif stitch,
  // unless the steps ask for that trim themselves.
  Result<void> ithSequence(std::size_t index) {
    const ObjectView& object = *m_objects[index];
    const model::IthParams& params = *object.params().as<model::IthParams>();
    std::vector<PlanItem> reported;
    bool trimFrontArmed = false;
    for (const model::IthStep& step : params.steps) {
      if (step.kind == model::IthStepKind::kMotif) {
        TSR_TRY(ithMotifs(object, step, trimFrontArmed));
        continue;
      }
      std::vector<PlanItem> items = TSR_TRY(ithStepItems(object, step));
      // Reads the first item without a check, so ithStepItems has to return at least one for an
      // action step. If that is the trim itself, the automatic one is called off.
      if (step.kind == model::IthStepKind::kAction && items.front().stop.messageKey == kIthTrimFront) {
        trimFrontArmed = false;
      }
      const bool sewn = std::any_of(items.begin(), items.end(), isRun);
      // Only a fixing step without a construction that really sewed something arms the trim.
      if (step.kind == model::IthStepKind::kFix && step.construction.empty() && sewn) trimFrontArmed = true;
      reported.insert(reported.end(), items.begin(), items.end());
      followPen(m_pen, object, items);
      TSR_TRY(m_groups.append(object.colorId(), object.id(), std::move(items)));
    }
    // The object's own stop is added if its steps sewed something and the design does not already
    // end on a stop, which would halt the machine twice. Looking at the last item is possible
    // because the collector never leaves a group empty.
    if (object.flags().stopAfter && std::any_of(reported.begin(), reported.end(), isRun) &&
        !m_groups.groups().empty() && m_groups.groups().back().items.back().type != PlanItem::Type::kStop) {
      PlanItem stop{.type = PlanItem::Type::kStop};
      stop.stop = PlanStop{"object.stopAfterHint", Json{{"name", object.name()}}, object.id()};
      TSR_TRY(m_groups.append(object.colorId(), object.id(), {std::move(stop)}));
    }
    report(object, reported);
    // Keeps the next object from being joined to one that lies before this sequence.
    m_previousPlanned.reset();
    return {};
  }

  // The motifs of one step, planned among themselves as regular objects are.
  Result<void> ithMotifs(const ObjectView& owner, const model::IthStep& step, bool& trimFrontArmed) {
    std::vector<std::size_t> sequence;
    for (const std::string& id : step.objectIds) {
      auto found = m_indexOfId.find(id);
      if (found == m_indexOfId.end()) continue;
      const ObjectView& motif = *m_objects[found->second];
      if (motif.visible() && motif.mode() != StitchMode::kNone) sequence.push_back(found->second);
    }
    // Motifs are sewn in project order, whatever order the step lists them in.
    std::sort(sequence.begin(), sequence.end());
    for (std::size_t k = 0; k < sequence.size(); ++k) {
      // Motifs are not among the regular objects, so planPair() knows their neighbours only
      // through these entries. The last one gets none, which keeps pairs within the step.
      m_nextRegular[sequence[k]] = k + 1 < sequence.size() ? std::optional(sequence[k + 1]) : std::nullopt;
    }
    TSR_TRY(plannedStartsOf(sequence));
    m_previousPlanned.reset();
    for (std::size_t i : sequence) {
      std::vector<PlanItem> items = TSR_TRY(planPair(i));
      joinFromPrevious(i, items);
      // The stop goes in just before the first motif that sews. If no motif in this step does, the
      // flag stays set for the next motif step, as it is passed by reference.
      if (trimFrontArmed && std::any_of(items.begin(), items.end(), isRun)) {
        Json params = ith::ithActionParams(*owner.params().as<model::IthParams>());
        params["ithStepId"] = step.id;
        TSR_TRY(m_groups.append(owner.colorId(), owner.id(), {ithStopItem(owner, kIthTrimFront, std::move(params))}));
        trimFrontArmed = false;
      }
      const bool yielded = !items.empty();
      TSR_TRY(appendObject(i, std::move(items)));
      if (yielded) m_previousPlanned = i;
    }
    return {};
  }

  // Joins of an object to the object planned before it: a fill continues
  // from the previous fill of its colour along travel hidden under later
  // stitching. (A quilt after an appliqué cover needs the quilt's join
  // route, which this build does not have.)
  void joinFromPrevious(std::size_t index, std::vector<PlanItem>& items) {
    if (!m_previousPlanned) return;
    joinFillToFill(*m_previousPlanned, index, items, m_pen.point, m_pen.trimAfter);
  }

  // The second of a planned pair joined to the first.
  void joinAfter(std::size_t w, std::size_t l, const std::vector<PlanItem>& itemsW, std::vector<PlanItem>& itemsL) {
    const PlanRun* run = lastRun(itemsW);
    if (!run) return;
    joinFillToFill(w, l, itemsL, lastPointOf(*run), run->trimAfter);
  }

  model::ObjectViews laterObjectsOf(std::size_t index) const {
    const auto later = m_laterOf.find(index);
    // Motifs have no entry here and are planned as if nothing came after them.
    if (later == m_laterOf.end()) return {};
    return model::ObjectViews(m_regularObjects).subspan(later->second.first, later->second.second);
  }

  // Fill O starts where the pen stands after fill P, along travel through
  // areas that later objects cover: the travel and O's first run continue
  // the stitching instead of a jump (and maybe a trim).
  void joinFillToFill(std::size_t previous, std::size_t index, std::vector<PlanItem>& items,
                      std::optional<Point> pen, std::optional<TrimAfter> previousTrimAfter) {
    const ObjectView& p = *m_objects[previous];
    const ObjectView& o = *m_objects[index];
    // A join needs two fills of one colour with nothing set that separates them. A stop after the
    // first, a locked start, a stitch glyph on either side or a trim setting on the first each
    // rule it out.
    if (!pen || p.mode() != StitchMode::kFill || o.mode() != StitchMode::kFill || p.colorId() != o.colorId() ||
        p.flags().stopAfter || o.flags().startLocked || p.isStitchGlyph() || o.isStitchGlyph() || p.trimAfter() ||
        previousTrimAfter.value_or(TrimAfter::kAuto) != TrimAfter::kAuto) {
      return;
    }
    if (items.empty() || !isRun(items.front())) return;
    PlanRun& first = items.front().run;
    // The first run has to be plain points without a trim before it, since it is about to be
    // marked as going straight on from the travel.
    if (first.literalCommands || first.trimBefore || first.forceTrimBefore || first.points.empty()) return;
    const std::vector<ObjectViewRef> later = travelHidingObjects(o, laterObjectsOf(index));
    // With nothing sewn on top later, the travel would stay visible.
    if (later.empty()) return;
    // The shortest limit wins: fills allowing 4 mm and 2 mm give steps of 2 mm, two fills allowing
    // 4 mm give 2.5 mm.
    const double step = std::min({kJoinStitchMm, p.params().as<model::FillParams>()->maxStitchLenMm,
                                  o.params().as<model::FillParams>()->maxStitchLenMm});
    std::optional<geometry::Polyline> travel = fill::hiddenTravelBetween(*pen, first.points.front(), o, later, step);
    if (!travel) return;
    // Must happen before the insertion below, which shifts the items and leaves this reference
    // pointing at the wrong run or at freed memory.
    first.continueFromPrevious = true;
    PlanItem join;
    join.run.points = std::move(*travel);
    join.run.noTie = true;
    join.run.continueFromPrevious = true;
    items.insert(items.begin(), std::move(join));
  }

  void placeRegistrationMarks() {
    if (!m_firstMark) return;
    const ObjectView& mark = *m_objects[*m_firstMark];
    std::vector<ColorGroup>& groups = m_groups.groups();
    std::vector<PlanItem> head = std::move(m_marks);
    const bool anyRuns = std::any_of(groups.begin(), groups.end(), [](const ColorGroup& g) {
      return std::any_of(g.items.begin(), g.items.end(), isRun);
    });
    // The align stop waits for the operator between the marks and the
    // design; with nothing after the marks there is nothing to align.
    if (m_options.stopAfterRegistration && anyRuns) {
      PlanItem stop{.type = PlanItem::Type::kStop};
      stop.stop = PlanStop{"multihoop.stopAlign", std::nullopt, mark.id()};
      stop.ownerId = mark.id();
      head.push_back(std::move(stop));
    }
    // The marks join the first group that sews, whatever their own colour, so they cost no thread
    // change. If nothing else is sewn they form a group in the colour of the first mark object.
    if (anyRuns) {
      auto first = std::find_if(groups.begin(), groups.end(), [](const ColorGroup& g) {
        return std::any_of(g.items.begin(), g.items.end(), isRun);
      });
      first->items.insert(first->items.begin(), std::make_move_iterator(head.begin()),
                          std::make_move_iterator(head.end()));
    } else {
      groups.insert(groups.begin(), ColorGroup{mark.colorId(), std::move(head)});
    }
  }

  const ColorGroupOptions& m_options;
  std::vector<PlanNotice>& m_notices;
  double m_trimMm;
  ObjectPlanContext m_context;
  std::vector<ObjectViewRef> m_objects;
  std::set<std::string> m_motifs, m_preparedParts;
  std::map<std::string, std::size_t> m_indexOfId;
  // Objects sewn ahead of their turn, as basting frames or in a reordered run of letters; the main
  // pass skips them.
  std::set<std::size_t> m_handled;
  std::vector<std::size_t> m_regular;
  std::map<std::size_t, std::optional<std::size_t>> m_nextRegular;
  std::vector<ObjectViewRef> m_regularObjects;
  std::map<std::size_t, std::pair<std::size_t, std::size_t>> m_laterOf;  // offset and count in m_regularObjects
  // Keyed by the earlier object of a pair: the point where it should finish.
  std::map<std::size_t, Point> m_endNear;
  // Plans of second objects, waiting for their turn in planPair().
  std::map<std::size_t, std::vector<PlanItem>> m_pairedPlans;
  std::vector<PlanItem> m_marks;
  std::optional<std::size_t> m_firstMark;
  // Candidate for a join into the next object; empty at the start and around in-the-hoop
  // sequences.
  std::optional<std::size_t> m_previousPlanned;
  Pen m_pen;
  GroupCollector m_groups;
};

}  // namespace

// Walks the runs from the pen and adds up trims and the distance between runs. With a trim limit
// of 5, a pen at (0, 0), a run from (6, 0) to (10, 0) and a target at (12, 0), the first gap costs
// a trim and 6 mm, the second only 2 mm: 1 trim and 8 mm.
PlanCost planCost(const std::vector<PlanItem>& items, std::optional<Point> pen,
                  std::optional<TrimAfter> previousTrimAfter, std::optional<Point> endNear, double trimMm) {
  PlanCost cost;
  TrimAfter before = previousTrimAfter.value_or(TrimAfter::kAuto);
  for (const PlanItem& item : items) {
    if (!isRun(item) || item.run.points.empty()) continue;
    const PlanRun& run = item.run;
    // Without a known pen position the first run costs no travel, though a forced trim still
    // counts.
    const double d = pen ? distance(*pen, run.points.front()) : 0;
    // A forced trim or the previous run's wish to be trimmed always counts. A wish to jump
    // overrides both the run's ordinary trimBefore and the distance limit.
    if (run.forceTrimBefore || before == TrimAfter::kTrim ||
        (before != TrimAfter::kJump && (run.trimBefore || d > trimMm))) {
      ++cost.trims;
    }
    cost.travel += d;
    pen = run.points.back();
    before = run.trimAfter;
  }
  if (endNear && pen) {
    const double d = distance(*pen, *endNear);
    if (before == TrimAfter::kTrim || (before != TrimAfter::kJump && d > trimMm)) ++cost.trims;
    cost.travel += d;
  }
  return cost;
}

bool planCostLess(const PlanCost& a, const PlanCost& b) {
  // Trims outweigh travel of any length: no trims and 30 mm beats one trim and 4 mm.
  if (a.trims != b.trims) return a.trims < b.trims;
  return a.travel < b.travel - kCostTolerance;
}

Result<std::vector<ColorGroup>> buildColorGroups(const model::ProjectView& project, const ColorGroupOptions& options,
                                                 std::vector<PlanNotice>& notices) {
  return Sequencer(project, options, notices).run();
}

Result<std::vector<ColorGroup>> buildColorGroups(const Json& project, const ColorGroupOptions& options,
                                                 std::vector<PlanNotice>& notices) {
  return buildColorGroups(model::ProjectView::borrow(project), options, notices);
}

}  // namespace tsr::plan
