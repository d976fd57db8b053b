/*
 * Writes the colour groups of a design, in order, as one flat list of machine commands and gathers
 * statistics, thread order, stop hints and owner ranges on the way. emitStitchPlan passes every
 * group to an Emitter and then calls finish once, which moves the plan out. Ordinary runs are
 * oriented towards the pen and get jumps, trims and ties here, while literal runs bring their own
 * commands. What joins one run to the next depends on state left by earlier items: the pen
 * position, the last run's points, its trim wish and the stops still waiting.
 */
#include "plan/emission.h"

#include <algorithm>
#include <map>

#include "common/calculation_error.h"
#include "plan/run_caches.h"

namespace tsr::plan {

using geometry::Point;
using geometry::Polyline;

namespace {

// Points closer than this count as one, so no jump is written between them.
constexpr double kSamePointMm = 1e-7;
// Keeps an open run in its given direction when both ends are equally near apart from rounding.
constexpr double kReverseMarginMm = 1e-9;
constexpr const char* kStopAfterHint = "object.stopAfterHint";

// An item is either a run or an operator stop.
bool isRun(const PlanItem& item) { return item.type == PlanItem::Type::kRun; }

// Holds the state of one plan. The pen is unset until the first jump or stitch and is never
// cleared afterwards, so an unset pen means that nothing has been written yet.
class Emitter {
 public:
  Emitter(const model::ProjectView& project, const CompileOptions& options, const SettingsSnapshot& settings)
      : m_palette(project.member("palette") ? *project.member("palette") : Json::array()),
        m_tiesOn(options.tieStitches),
        m_trimMm(settings.trimThresholdMm),
        m_tieMm(std::max(kMinTieMm, settings.tieStitchMm)),
        m_speed(settings.machineSpeedSpm) {
    // Runs without an owner name none, so objects without an id are left out.
    for (const model::ObjectViewRef& object : project.objects) {
      if (!object->id().empty()) m_names[object->id()] = object->name();
    }
  }

  Result<void> group(const ColorGroup& group) {
    const bool written = !m_plan.threadOrder.empty();
    // A literal run may change threads itself, so a following group in the thread it ended with
    // goes on without a change. After an ordinary group, even the same colour id starts a new
    // thread entry.
    const bool newThread = !written || !m_previousGroupLiteral || m_plan.threadOrder.back().value("id", "") != group.colorId;
    if (written && newThread) {
      if (m_pen) {
        // The order matters: the tie-off needs the old thread's last run and pen, the trim must
        // follow it, and waiting stops come before the colour change.
        tieOff();
        trim();
        flushStops();
        append(*m_pen, StitchCmd::kColorChange);
        ++m_plan.stats.colorChanges;
      } else {
        // Nothing was stitched in the thread before: it is replaced, not changed.
        m_plan.threadOrder.pop_back();
      }
      // Tells the next run that the thread is already tied off and trimmed, so it does not do so
      // again, and keeps it from continuing the previous run without a jump.
      m_justChangedColour = true;
      m_tieInDue = true;
    }
    if (newThread) m_plan.threadOrder.push_back(threadEntryFor(group.colorId, m_palette));
    for (const PlanItem& item : group.items) {
      Result<void> done = isRun(item) ? (item.run.literalCommands ? literalRun(item) : ordinaryRun(item))
                                      : stopItem(item);
      if (done.isError()) {
        auto name = m_names.find(item.ownerId);
        const std::optional<ObjectRef> owner =
            item.ownerId.empty() ? std::nullopt
                                 : std::optional(ObjectRef{item.ownerId, name == m_names.end() ? "" : name->second});
        return wrapCalculationError(done.error(), "stitch-plan", owner);
      }
    }
    // The last run of the group decides. Stops are skipped, and a group without runs leaves the
    // flag as it was.
    for (auto item = group.items.rbegin(); item != group.items.rend(); ++item) {
      if (isRun(*item)) {
        m_previousGroupLiteral = item->run.literalCommands.has_value();
        break;
      }
    }
    return {};
  }

  std::shared_ptr<const StitchPlan> finish(std::vector<PlanNotice> notices) {
    // Without a pen nothing was sewn, and the plan stays empty, without even an end command.
    if (m_pen) {
      tieOff();
      // A stop still waiting at the end gets its trim first, so the thread is cut when the machine
      // halts.
      if (!m_pendingStops.empty()) trim();
      flushStops();
      append(*m_pen, StitchCmd::kEnd);
    }
    PlanStats& stats = m_plan.stats;
    if (stats.stitchCount > 0) {
      stats.minX = m_box.minX;
      stats.minY = m_box.minY;
      stats.maxX = m_box.maxX;
      stats.maxY = m_box.maxY;
      stats.threadMm = m_threadMm * kThreadFactor;
      // Stitches divided by stitches per minute: 1600 stitches at 800 give 2 minutes. Stops, trims
      // and colour changes add no time.
      stats.estMinutes = stats.stitchCount / m_speed;
    } else {
      // Threads were listed as groups began, but none of them was sewn with.
      m_plan.threadOrder.clear();
    }
    m_plan.notices = std::move(notices);
    auto plan = std::make_shared<const StitchPlan>(std::move(m_plan));
    attachOwnerRanges(plan, std::move(m_ranges));
    return plan;
  }

 private:
  struct LastRun {
    Polyline points;
    bool noTie = false;
    bool forceTie = false;
  };

  void append(Point p, StitchCmd cmd) { m_plan.stitches.push_back(StitchCommand{p.x, p.y, cmd}); }

  // Extends the current owner range only if it ends right at this index and has the same owner.
  // Stitches 5 to 7 give the range 5 to 8; after a jump at 8, the stitch at 9 opens a new one.
  // m_owner must be set before the call.
  void stitch(Point p) {
    const int at = static_cast<int>(m_plan.stitches.size());
    if (!m_ranges.empty() && m_ranges.back().end == at && m_ranges.back().objectId == m_owner) {
      ++m_ranges.back().end;
    } else {
      m_ranges.push_back(OwnerRange{at, at + 1, m_owner});
    }
    append(p, StitchCmd::kStitch);
    ++m_plan.stats.stitchCount;
    extendBox(m_box, p);
    m_pen = p;
  }

  void trim() {
    if (!m_pen) return;
    append(*m_pen, StitchCmd::kTrim);
    ++m_plan.stats.trimCount;
  }

  // Jumps move the pen but count neither as thread nor towards the bounding box.
  void jump(Point p) {
    append(p, StitchCmd::kJump);
    ++m_plan.stats.jumpCount;
    m_pen = p;
  }

  // Sews one stitch back along the last run and one to its end again: for a run ending at 10/0
  // along x and a tie of 0.5 mm, 9.5/0 and then 10/0. noTie wins over forceTie. Callers do this
  // before changing m_owner, so the stitches go to the object just sewn.
  void tieOff() {
    if (!(m_tiesOn || (m_last && m_last->forceTie)) || !m_pen || !m_last || m_last->points.size() < 2 ||
        m_last->noTie) {
      return;
    }
    const Point at = *m_pen;
    stitch(tiePoint(m_last->points, m_tieMm, TieDirection::kBackFromEnd));
    stitch(at);
    m_threadMm += 2 * m_tieMm;
  }

  void flushStops() {
    if (!m_pen) {
      m_pendingStops.clear();
      return;
    }
    for (const PlanStop& stop : m_pendingStops) {
      // The index is taken before the append, so the hint points at its own stop command.
      m_plan.stopHints.push_back(
          StopHint{static_cast<int>(m_plan.stitches.size()), stop.messageKey, stop.params, stop.objectId});
      append(*m_pen, StitchCmd::kStop);
      ++m_plan.stats.stops;
    }
    m_pendingStops.clear();
  }

  // Queues the stop until the next run, colour change or end, so that a tie-off and trim can go
  // first. The stop-after hint gives way to other stops: it is not added to a filled queue, and
  // another stop removes it. A stop before any sewing is dropped.
  Result<void> stopItem(const PlanItem& item) {
    if (!m_pen) return {};
    if (item.stop.messageKey == kStopAfterHint) {
      if (!m_pendingStops.empty()) return {};
    } else {
      std::erase_if(m_pendingStops, [](const PlanStop& s) { return s.messageKey == kStopAfterHint; });
    }
    m_pendingStops.push_back(item.stop);
    return {};
  }

  Result<void> literalRun(const PlanItem& item) {
    const PlanRun& run = item.run;
    const std::vector<StitchCommand>& commands = *run.literalCommands;
    // The first command that moves gives the place where the run really begins, for measuring the
    // gap.
    auto lead = std::find_if(commands.begin(), commands.end(), [](const StitchCommand& c) {
      return c.cmd == StitchCmd::kStitch || c.cmd == StitchCmd::kJump;
    });
    if (m_pen && !m_justChangedColour) {
      // Distance alone causes a trim only for colour parts, and not when the previous run asked
      // for a jump.
      const bool farPart = run.literalColorPart && m_previousTrimAfter != TrimAfter::kJump &&
                           lead != commands.end() && distance(*m_pen, Point{lead->x, lead->y}) > m_trimMm;
      if (m_previousTrimAfter == TrimAfter::kTrim || farPart) {
        tieOff();
        trim();
      }
    }
    flushStops();
    m_owner = item.ownerId;
    // Commands that open with a stitch would otherwise sew a connecting line from the old pen
    // position.
    if (!commands.empty() && commands.front().cmd == StitchCmd::kStitch) {
      const Point first{commands.front().x, commands.front().y};
      if (!m_pen || distance(*m_pen, first) > kSamePointMm) jump(first);
    }
    std::size_t colourIndex = 0;
    for (const StitchCommand& c : commands) {
      const bool moves = c.cmd == StitchCmd::kStitch || c.cmd == StitchCmd::kJump;
      // In a colour part, commands that do not move are written at the pen instead of at their own
      // coordinates.
      const Point p = run.literalColorPart && !moves && m_pen ? *m_pen : Point{c.x, c.y};
      switch (c.cmd) {
        case StitchCmd::kStitch:
          if (m_pen) m_threadMm += distance(*m_pen, p);
          stitch(p);
          break;
        case StitchCmd::kJump:
          jump(p);
          break;
        case StitchCmd::kTrim:
          append(p, StitchCmd::kTrim);
          ++m_plan.stats.trimCount;
          break;
        case StitchCmd::kStop:
          append(p, StitchCmd::kStop);
          ++m_plan.stats.stops;
          break;
        case StitchCmd::kColorChange:
          append(p, StitchCmd::kColorChange);
          ++m_plan.stats.colorChanges;
          // Counted up before use, so the first change takes entry 1; group() has already listed
          // the thread the run starts in.
          if (++colourIndex >= run.literalThreadIds.size()) {
            return Error{.message = "Stitch font colour sequence missing"};
          }
          m_plan.threadOrder.push_back(threadEntryFor(run.literalThreadIds[colourIndex], m_palette));
          break;
        case StitchCmd::kEnd:
          append(p, StitchCmd::kEnd);
          break;
      }
      m_pen = p;
    }
    // With no last run, tieOff does nothing after literal commands. The next ordinary run gets a
    // tie-in only after a new trim or colour change, or if it forces one.
    m_last.reset();
    m_tieInDue = false;
    m_justChangedColour = false;
    m_previousTrimAfter = run.trimAfter;
    return {};
  }

  Result<void> ordinaryRun(const PlanItem& item) {
    const PlanRun& run = item.run;
    const Polyline points = orientRun(run, m_pen);
    if (points.empty()) return {};
    const Point start = points.front();
    // A continuing run starts where the pen already is, so it needs no jump and does not sew its
    // first point again.
    const bool continues = run.continueFromPrevious && m_pen && !m_justChangedColour &&
                           m_previousTrimAfter != TrimAfter::kTrim && distance(*m_pen, start) <= kSamePointMm;
    // A forced trim or the previous run's kTrim always cuts. Otherwise kJump suppresses the cut,
    // and failing that, trimBefore or a gap above the threshold decides: at 5 mm, a gap of 6 trims
    // and a gap of exactly 5 does not.
    if (m_pen && !m_justChangedColour && !continues &&
        (run.forceTrimBefore || m_previousTrimAfter == TrimAfter::kTrim ||
         (m_previousTrimAfter != TrimAfter::kJump && (run.trimBefore || distance(*m_pen, start) > m_trimMm)))) {
      tieOff();
      trim();
      m_tieInDue = true;
    }
    // Before the jump, so the machine halts where the previous run ended.
    flushStops();
    if (!continues) jump(start);
    m_justChangedColour = false;
    m_previousTrimAfter = run.trimAfter;
    m_owner = item.ownerId;
    // The tie-in sews start, a point a little way along, and start again, then goes on from the
    // second point. A forced tie works with ties switched off and with none due, but noTie still
    // prevents it.
    if ((m_tiesOn || run.forceTie) && (m_tieInDue || run.forceTie) && points.size() >= 2 && !run.noTie) {
      stitch(start);
      stitch(tiePoint(points, m_tieMm, TieDirection::kForwardFromStart));
      stitch(start);
      for (std::size_t i = 1; i < points.size(); ++i) stitch(points[i]);
      m_threadMm += 2 * m_tieMm;
    } else {
      for (std::size_t i = continues ? 1 : 0; i < points.size(); ++i) stitch(points[i]);
    }
    m_threadMm += polylineLengthOf(points);
    m_tieInDue = false;
    if (points.size() >= 2) m_last = LastRun{points, run.noTie, run.forceTie};
    m_pen = points.back();
    return {};
  }

  static double polylineLengthOf(const Polyline& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    return total;
  }

  StitchPlan m_plan;
  std::vector<OwnerRange> m_ranges;
  Json m_palette;
  std::map<std::string, std::string> m_names;
  bool m_tiesOn;
  double m_trimMm;
  double m_tieMm;
  double m_speed;
  std::optional<Point> m_pen;
  bool m_justChangedColour = false;
  TrimAfter m_previousTrimAfter = TrimAfter::kAuto;
  // True from the beginning, so the first ordinary run is tied in as well.
  bool m_tieInDue = true;
  std::optional<LastRun> m_last;
  std::string m_owner;
  // Sewn length including ties, before finish applies kThreadFactor.
  double m_threadMm = 0;
  std::vector<PlanStop> m_pendingStops;
  bool m_previousGroupLiteral = false;
  geometry::Box m_box;
};

}  // namespace

Polyline orientRun(const PlanRun& run, const std::optional<Point>& pen) {
  const Polyline& points = run.points;
  if (!pen || run.orient == RunOrient::kFixed || points.empty()) return points;
  if (run.orient == RunOrient::kOpen) {
    // An open run is reversed only if its end is nearer than its start by more than the margin.
    if (distance(*pen, points.back()) + kReverseMarginMm < distance(*pen, points.front())) {
      return Polyline(points.rbegin(), points.rend());
    }
    return points;
  }
  std::size_t nearest = 0;
  // A ring repeats its first point at the end, so the last point is left out of the search. On
  // equal distance the earlier vertex stays.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (distance(*pen, points[i]) < distance(*pen, points[nearest])) nearest = i;
  }
  if (nearest == 0) return points;
  // Rotates the ring without its closing point and closes it again at the new start: A B C A with
  // B nearest becomes B C A B.
  Polyline out(points.begin() + static_cast<long>(nearest), points.end() - 1);
  out.insert(out.end(), points.begin(), points.begin() + static_cast<long>(nearest));
  out.push_back(out.front());
  return out;
}

Point tiePoint(const Polyline& points, double length, TieDirection direction) {
  if (points.empty()) return {};
  const bool back = direction == TieDirection::kBackFromEnd;
  const std::size_t n = points.size();
  auto at = [&](std::size_t k) { return back ? points[n - 1 - k] : points[k]; };
  double left = length;
  for (std::size_t k = 1; k < n; ++k) {
    const double step = distance(at(k - 1), at(k));
    // Walks segment by segment. For x = 0, 0.3, 2 and a length of 0.5, the first step leaves 0.2,
    // and the point lies 0.2 into the second, at 0.5. The check for a positive step avoids
    // dividing by zero on repeated points.
    if (step >= left && step > 0) return lerp(at(k - 1), at(k), left / step);
    left -= step;
  }
  // The run is shorter than the length, so the tie reaches to its other end.
  return back ? points.front() : points.back();
}

Result<std::shared_ptr<const StitchPlan>> emitStitchPlan(const std::vector<ColorGroup>& groups,
                                                         const model::ProjectView& project,
                                                         const CompileOptions& options,
                                                         const SettingsSnapshot& settings,
                                                         std::vector<PlanNotice> notices) {
  // Every road to a design's plan passes here, the compensated one too: the
  // preview asks next about the objects just compiled.
  recordDesignTokens(project.objects, settings);
  Emitter emitter(project, options, settings);
  // The first group that fails ends the call with its error, and no partial plan is returned.
  for (const ColorGroup& group : groups) TSR_TRY(emitter.group(group));
  return emitter.finish(std::move(notices));
}

Result<std::shared_ptr<const StitchPlan>> emitStitchPlan(const std::vector<ColorGroup>& groups, const Json& project,
                                                         const CompileOptions& options,
                                                         const SettingsSnapshot& settings,
                                                         std::vector<PlanNotice> notices) {
  return emitStitchPlan(groups, model::ProjectView::borrow(project), options, settings, std::move(notices));
}

}  // namespace tsr::plan
