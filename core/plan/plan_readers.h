// Small readers of a stitch plan: statistics of a command list, the
// stitches and bounds of chosen objects, and the conversion between a plan
// and the colour blocks of a stitch document.
//
//   std::vector<PlanBlock> blocks = planToBlocks(plan, uuids);
//   std::shared_ptr<const StitchPlan> back = blocksToPlan(blocks, settings.machineSpeedSpm);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/uuid.h"
#include "geometry/point.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

// One colour block of a stitch document.
struct PlanBlock {
  std::string id;
  Json color;  // a palette entry
  std::vector<StitchCommand> stitches;
  bool hidden = false;
};

// Counts per command, the box of the stitches, thread as the sum of the
// distances between consecutive stitches (any other command breaks the
// chain) × 1.25 × 1.15, and minutes at the machine speed; box, thread and
// minutes are 0 without stitches.
PlanStats commandStats(const std::vector<StitchCommand>& commands, double machineSpeedSpm);

// Each owner's "stitch" commands, from the plan's owner ranges.
std::map<std::string, std::vector<StitchCommand>> stitchesByOwner(const std::shared_ptr<const StitchPlan>& plan);
// The box of the stitches of these objects, or none when they have none.
std::optional<geometry::Box> ownerBounds(const std::shared_ptr<const StitchPlan>& plan,
                                         const std::set<std::string>& ids);

// The commands up to the first "end", cut at every colour change; block i
// takes thread i of the plan, or a fallback thread "blk-i" named
// "Faden i+1". Empty blocks are dropped.
std::vector<PlanBlock> planToBlocks(const StitchPlan& plan, UuidSource& uuids);

// The visible blocks with stitches in order, joined by a colour change and
// a jump to each block's first stitch, with one "end" at the last position.
std::shared_ptr<const StitchPlan> blocksToPlan(const std::vector<PlanBlock>& blocks, double machineSpeedSpm);

// For each block, the index in blocksToPlan's plan of its first command, or
// -1 for a block the plan leaves out (hidden, or holding only "end"s). A
// command at offset k of a block (before any "end" of it) sits at start + k.
std::vector<std::int64_t> blockPlanStarts(const std::vector<PlanBlock>& blocks);

}  // namespace tsr::plan
