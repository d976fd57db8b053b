// The records of the stitch planner: what its stages pass between them
// (plan items, colour groups, planning hints, compile options) and what
// leaves it (the stitch plan with statistics, stop hints, notices and the
// side table of owner ranges).
//
// Coordinates are millimetres in design coordinates (origin at the hoop
// centre, y pointing down). A plan is immutable once a stage has returned
// it and is shared as std::shared_ptr<const StitchPlan>; its owner table is
// bound to that very value, so a plan rebuilt as a copy has no table until
// one is attached again.
//
//   auto plan = std::make_shared<const StitchPlan>(std::move(built));
//   attachOwnerRanges(plan, std::move(ranges));
//   for (const OwnerRange& r : ownerRanges(plan)) ...
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"
#include "model/object_view.h"
#include "model/stitch_command.h"

namespace tsr::plan {

// The machine commands are model's, so that the parts below the planner
// (stitch-font lettering) can write them too.
using model::StitchCmd;
using model::StitchCommand;
using model::stitchCmdFromName;
using model::stitchCmdName;

struct PlanStats {
  int stitchCount = 0;
  int jumpCount = 0;
  int trimCount = 0;
  int colorChanges = 0;
  int stops = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double threadMm = 0;
  double estMinutes = 0;
};

struct StopHint {
  int stitchIndex = 0;
  std::string messageKey;
  std::optional<Json> params;
  std::string objectId;
};

struct PlanNotice {
  std::string objectId;  // "" for a design-wide notice
  std::string messageKey;
};

struct StitchPlan {
  std::vector<StitchCommand> stitches{};
  std::vector<Json> threadOrder{};  // PaletteEntry records, one per colour block
  std::vector<StopHint> stopHints{};
  PlanStats stats{};
  std::optional<Json> positionCompensation{};
  std::vector<PlanNotice> notices{};
};

struct OwnerRange {
  int start = 0;  // [start, end) into stitches
  int end = 0;
  std::string objectId;  // "" for stitches without an owner
  friend bool operator==(const OwnerRange&, const OwnerRange&) = default;
};

using model::TrimAfter;

enum class RunOrient {
  kFixed,  // stitch the points unchanged
  kOpen,   // the run may be stitched backwards
  kRing,   // a closed run that may start at any of its vertices
};

struct PlanRun {
  std::vector<geometry::Point> points;
  std::optional<std::vector<StitchCommand>> literalCommands;
  std::vector<std::string> literalThreadIds;
  bool literalColorPart = false;
  RunOrient orient = RunOrient::kFixed;
  bool trimBefore = false;
  bool forceTrimBefore = false;
  TrimAfter trimAfter = TrimAfter::kAuto;
  bool continueFromPrevious = false;
  bool noTie = false;
  bool forceTie = false;
  std::optional<std::vector<int>> routeSeams;
  std::optional<std::string> appliquePhase;  // "placement", "tack" or "cover"
};

struct PlanStop {
  std::string messageKey;
  std::optional<Json> params;
  std::string objectId;
};

struct PlanItem {
  enum class Type { kRun, kStop };
  Type type = Type::kRun;
  PlanRun run{};    // when type is kRun
  PlanStop stop{};  // when type is kStop
  // The object the item was planned for; set when the colour grouping
  // appends it, and read by the emission for the owner ranges.
  std::string ownerId{};
};

struct ColorGroup {
  std::string colorId;
  std::vector<PlanItem> items;
};

struct PlanningHints {
  std::optional<geometry::Point> startNear{};
  std::optional<geometry::Point> endNear{};
  std::optional<double> trimMm{};  // 8 mm when absent
  std::optional<TrimAfter> previousTrimAfter{};
};

struct CompileOptions {
  bool tieStitches = false;
  bool multiHoop = false;
  bool stopAfterRegistration = false;
  std::function<void(const model::ObjectView& object, const std::vector<std::vector<geometry::Point>>& runs)>
      onObjectRuns{};
  std::optional<std::string> ithFrameRootId{};
};

// The five machine settings every computation reads, copied from the
// settings store when a request is made. Defaults are the store's own.
struct SettingsSnapshot {
  double maxSatinStitchMm = 8;
  double runningDynamicStrength = 4;
  double trimThresholdMm = 8;
  double tieStitchMm = 0.7;
  double machineSpeedSpm = 600;
};

// Reads the members present as finite numbers over the defaults.
SettingsSnapshot settingsSnapshotFromJson(const Json& raw);
// The five values in the order above joined by "|", each as JavaScript
// prints it; part of every cache and job key.
std::string settingsKey(const SettingsSnapshot& snapshot);

// Answers whether a satin end lies free (no open line of another object
// passes near it). The neutral index has signature "-" and answers true.
struct FreeEndIndex {
  std::string signature = "-";
  std::function<bool(geometry::Point, double widthMm, const std::string& objectId)> isFreeEnd =
      [](geometry::Point, double, const std::string&) { return true; };
};

// The thread of a colour id: its palette entry, or {id, hex "#000000",
// name: the id} when the palette lacks it.
Json threadEntryFor(const std::string& colorId, const Json& palette);

// The commands cut into stitch runs at every command that is not a stitch.
std::vector<std::vector<geometry::Point>> stitchRunsOf(const std::vector<StitchCommand>& commands);

// The owner table of a plan value; an empty list when none is bound.
void attachOwnerRanges(const std::shared_ptr<const StitchPlan>& plan, std::vector<OwnerRange> ranges);
const std::vector<OwnerRange>& ownerRanges(const std::shared_ptr<const StitchPlan>& plan);

// The plan as the interface reads it (fields in the order above, optional
// fields absent), and the owner table as a list of {start, end, objectId}.
Json stitchPlanToJson(const StitchPlan& plan);
Json ownerRangesToJson(const std::vector<OwnerRange>& ranges);

}  // namespace tsr::plan
