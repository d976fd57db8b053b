/*
 * Turns machine settings from JSON into a snapshot and a key, cuts command lists into stitch runs,
 * and writes finished plans as JSON. Owner ranges sit beside the plan in a table keyed by the
 * plan's identity, so stitchPlanToJson does not write them; ownerRanges and ownerRangesToJson
 * deliver them separately. attachOwnerRanges has to run on the same shared plan value before a
 * lookup can find its ranges.
 */
#include "plan/stitch_plan.h"

#include <cmath>

#include "common/cache_registry.h"
#include "common/js_number.h"

namespace tsr::plan {

using geometry::Point;

namespace {

// One table per engine copy, as plans are built and read on the thread that
// owns them (the page or one worker). The ranges are part of the plan, not a
// result to compute again: pinned.
IdentityCache<StitchPlan, std::vector<OwnerRange>>& ownerTables() {
  static const NamedIdentityCache<StitchPlan, std::vector<OwnerRange>> tables("plan.ownerRanges",
                                                                               Retention::kPinned);
  return tables.instance();
}

Json statsToJson(const PlanStats& s) {
  return Json{{"stitchCount", s.stitchCount}, {"jumpCount", s.jumpCount},
              {"trimCount", s.trimCount},     {"colorChanges", s.colorChanges},
              {"stops", s.stops},             {"minX", s.minX},
              {"minY", s.minY},               {"maxX", s.maxX},
              {"maxY", s.maxY},               {"threadMm", s.threadMm},
              {"estMinutes", s.estMinutes}};
}

}  // namespace

// Each member is judged alone: one that is missing, not a number or not finite keeps its default
// while the others are still read. Input that is not an object gives the defaults throughout. Of
// the five, only the speed is also checked for its range.
SettingsSnapshot settingsSnapshotFromJson(const Json& raw) {
  SettingsSnapshot out;
  if (!raw.is_object()) return out;
  auto read = [&](const char* key, double& into) {
    auto found = raw.find(key);
    if (found != raw.end() && found->is_number() && std::isfinite(found->get<double>())) {
      into = found->get<double>();
    }
  };
  read("maxSatinStitchMm", out.maxSatinStitchMm);
  read("runningDynamicStrength", out.runningDynamicStrength);
  read("trimThresholdMm", out.trimThresholdMm);
  read("tieStitchMm", out.tieStitchMm);
  read("machineSpeedSpm", out.machineSpeedSpm);
  // The time estimate divides by the speed; a machine that does not move
  // has no estimate to give, and JSON has no infinity.
  if (!(out.machineSpeedSpm > 0)) out.machineSpeedSpm = SettingsSnapshot{}.machineSpeedSpm;
  return out;
}

// The default snapshot gives "8|4|8|0.7|600". A setting that influences results has to appear
// here, or two different snapshots would share one key; changing the order changes the keys as
// well.
std::string settingsKey(const SettingsSnapshot& s) {
  return formatNumber(s.maxSatinStitchMm) + "|" + formatNumber(s.runningDynamicStrength) + "|" +
         formatNumber(s.trimThresholdMm) + "|" + formatNumber(s.tieStitchMm) + "|" +
         formatNumber(s.machineSpeedSpm);
}

Json threadEntryFor(const std::string& colorId, const Json& palette) {
  if (palette.is_array()) {
    for (const Json& entry : palette) {
      // An entry that is not an object gets its own end() only so that id has a value; the
      // is_object test in the condition below then rejects it before id is used. The first entry
      // with a matching string id wins.
      auto id = entry.is_object() ? entry.find("id") : entry.end();
      if (entry.is_object() && id != entry.end() && id->is_string() && id->get<std::string>() == colorId) {
        return entry;
      }
    }
  }
  return Json{{"id", colorId}, {"name", colorId}, {"hex", "#000000"}};
}

// Several cutting commands in a row, such as a trim followed by a jump, make one cut and no empty
// run. The position of the cutting command is dropped, and a lone stitch between two cuts becomes
// a run of one point.
std::vector<std::vector<Point>> stitchRunsOf(const std::vector<StitchCommand>& commands) {
  std::vector<std::vector<Point>> runs;
  std::vector<Point> current;
  for (const StitchCommand& command : commands) {
    if (command.cmd == StitchCmd::kStitch) {
      current.push_back(Point{command.x, command.y});
    } else if (!current.empty()) {
      runs.push_back(std::move(current));
      // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
      // run collects into it.
      current.clear();
    }
  }
  if (!current.empty()) runs.push_back(std::move(current));
  return runs;
}

void attachOwnerRanges(const std::shared_ptr<const StitchPlan>& plan, std::vector<OwnerRange> ranges) {
  ownerTables().emplace(plan) = std::move(ranges);
}

const std::vector<OwnerRange>& ownerRanges(const std::shared_ptr<const StitchPlan>& plan) {
  // The function returns a reference, so a miss needs an empty list that outlives the call.
  static const std::vector<OwnerRange> kNone;
  const std::vector<OwnerRange>* found = ownerTables().find(plan);
  return found ? *found : kNone;
}

Json stitchPlanToJson(const StitchPlan& plan) {
  Json stitches = Json::array();
  for (const StitchCommand& c : plan.stitches) {
    stitches.push_back(Json{{"x", c.x}, {"y", c.y}, {"cmd", stitchCmdName(c.cmd)}});
  }
  Json hints = Json::array();
  for (const StopHint& hint : plan.stopHints) {
    Json out{{"stitchIndex", hint.stitchIndex}, {"messageKey", hint.messageKey}};
    // Json keeps the order of insertion, so params has to be added here to stand between
    // messageKey and objectId.
    if (hint.params) out["params"] = *hint.params;
    out["objectId"] = hint.objectId;
    hints.push_back(std::move(out));
  }
  Json out = Json::object();
  out["stitches"] = std::move(stitches);
  out["threadOrder"] = Json(plan.threadOrder);
  out["stopHints"] = std::move(hints);
  out["stats"] = statsToJson(plan.stats);
  if (plan.positionCompensation) out["positionCompensation"] = *plan.positionCompensation;
  // An empty notice list is left out altogether, like an absent optional field.
  if (!plan.notices.empty()) {
    Json notices = Json::array();
    for (const PlanNotice& n : plan.notices) {
      notices.push_back(Json{{"objectId", n.objectId}, {"messageKey", n.messageKey}});
    }
    out["notices"] = std::move(notices);
  }
  return out;
}

Json ownerRangesToJson(const std::vector<OwnerRange>& ranges) {
  Json out = Json::array();
  for (const OwnerRange& r : ranges) {
    out.push_back(Json{{"start", r.start}, {"end", r.end}, {"objectId", r.objectId}});
  }
  return out;
}

}  // namespace tsr::plan
