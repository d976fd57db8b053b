/*
 * Reads figures out of finished stitch plans and converts plans to colour blocks and back.
 * Statistics come from one pass over the commands, while stitches and bounds per object go through
 * the plan's owner ranges. Cutting splits a plan at its colour changes, and joining puts the
 * changes, the connecting jumps and the single end back. Both the joined plan and the start
 * positions of its blocks come from the same joining code, so they agree.
 */
#include "plan/plan_readers.h"

#include <array>

#include "plan/emission.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;

namespace {

constexpr std::array<const char*, 8> kFallbackHex = {"#2f6df0", "#e14b3b", "#1f9d55", "#e6a817",
                                                     "#8b5cf6", "#0ea5a5", "#d1477a", "#6b7280"};

// Colours repeat after eight blocks. The id counts from 0 and the name from 1, so index 8 gives
// "blk-8" and "Faden 9" with the first colour again.
Json fallbackThread(std::size_t i) {
  return Json{{"id", "blk-" + std::to_string(i)},
              {"hex", kFallbackHex[i % kFallbackHex.size()]},
              {"name", "Faden " + std::to_string(i + 1)}};
}

}  // namespace

PlanStats commandStats(const std::vector<StitchCommand>& commands, double machineSpeedSpm) {
  PlanStats stats;
  Box box;
  double thread = 0;
  // Empty whenever the last command was not a stitch, so thread is measured only between stitches
  // that follow each other directly.
  std::optional<Point> previousStitch;
  for (const StitchCommand& c : commands) {
    switch (c.cmd) {
      case StitchCmd::kStitch: {
        const Point p{c.x, c.y};
        ++stats.stitchCount;
        extendBox(box, p);
        if (previousStitch) thread += distance(*previousStitch, p);
        previousStitch = p;
        // Skips the reset below the switch, which is meant for the other commands.
        continue;
      }
      case StitchCmd::kJump: ++stats.jumpCount; break;
      case StitchCmd::kTrim: ++stats.trimCount; break;
      case StitchCmd::kColorChange: ++stats.colorChanges; break;
      case StitchCmd::kStop: ++stats.stops; break;
      case StitchCmd::kEnd: break;
    }
    previousStitch.reset();
  }
  // With no stitches the box is empty, so bounds, thread and time keep their defaults.
  if (stats.stitchCount > 0) {
    stats.minX = box.minX;
    stats.minY = box.minY;
    stats.maxX = box.maxX;
    stats.maxY = box.maxY;
    stats.threadMm = thread * kThreadFactor;
    // 1600 stitches at 800 per minute give 2; a speed of zero or less gives 0 instead of a
    // division by zero.
    stats.estMinutes = machineSpeedSpm > 0 ? stats.stitchCount / machineSpeedSpm : 0;
  }
  return stats;
}

std::map<std::string, std::vector<StitchCommand>> stitchesByOwner(const std::shared_ptr<const StitchPlan>& plan) {
  std::map<std::string, std::vector<StitchCommand>> out;
  for (const OwnerRange& range : ownerRanges(plan)) {
    // The entry is made before any stitch is found, so an owner without stitches still appears,
    // with an empty list. Later ranges of the same owner are appended.
    std::vector<StitchCommand>& into = out[range.objectId];
    // The second bound guards against a range that reaches past the end of the plan.
    for (int i = range.start; i < range.end && i < static_cast<int>(plan->stitches.size()); ++i) {
      if (plan->stitches[i].cmd == StitchCmd::kStitch) into.push_back(plan->stitches[i]);
    }
  }
  return out;
}

std::optional<Box> ownerBounds(const std::shared_ptr<const StitchPlan>& plan, const std::set<std::string>& ids) {
  Box box;
  for (const OwnerRange& range : ownerRanges(plan)) {
    if (!ids.count(range.objectId)) continue;
    for (int i = range.start; i < range.end && i < static_cast<int>(plan->stitches.size()); ++i) {
      if (plan->stitches[i].cmd == StitchCmd::kStitch) extendBox(box, Point{plan->stitches[i].x, plan->stitches[i].y});
    }
  }
  // No stitch belongs to the given ids.
  if (isEmptyBox(box)) return std::nullopt;
  return box;
}

std::vector<PlanBlock> planToBlocks(const StitchPlan& plan, UuidSource& uuids) {
  std::vector<std::vector<StitchCommand>> cut(1);
  for (const StitchCommand& c : plan.stitches) {
    if (c.cmd == StitchCmd::kEnd) break;
    if (c.cmd == StitchCmd::kColorChange) {
      cut.emplace_back();
      continue;
    }
    cut.back().push_back(c);
  }
  std::vector<PlanBlock> blocks;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (cut[i].empty()) continue;
    // The index also counts empty pieces, which keeps colours aligned: after two colour changes in
    // a row piece 1 is dropped and piece 2 still takes thread 2.
    Json color = i < plan.threadOrder.size() ? plan.threadOrder[i] : fallbackThread(i);
    blocks.push_back(PlanBlock{uuids.next(), std::move(color), std::move(cut[i])});
  }
  return blocks;
}

namespace {

// The joining of blocksToPlan, noting where each block's own commands begin.
StitchPlan joinBlocks(const std::vector<PlanBlock>& blocks, std::vector<std::int64_t>* starts) {
  StitchPlan plan;
  std::optional<Point> last;
  for (const PlanBlock& block : blocks) {
    // A block's own "end" would end the machine file in its middle: the
    // plan gets exactly one, after the last block.
    std::vector<StitchCommand> commands;
    for (const StitchCommand& c : block.stitches) {
      if (c.cmd != StitchCmd::kEnd) commands.push_back(c);
    }
    if (block.hidden || commands.empty()) {
      // Skipped blocks get -1, so starts keeps one entry per block.
      if (starts) starts->push_back(-1);
      continue;
    }
    if (last) plan.stitches.push_back(StitchCommand{last->x, last->y, StitchCmd::kColorChange});
    // From the second visible block on, the needle is led to the block's first stitch, or to its
    // first command if it has no stitch. A block that opens with its own jump needs no other.
    if (last && commands.front().cmd != StitchCmd::kJump) {
      auto first = std::find_if(commands.begin(), commands.end(),
                                [](const StitchCommand& c) { return c.cmd == StitchCmd::kStitch; });
      const StitchCommand& to = first != commands.end() ? *first : commands.front();
      plan.stitches.push_back(StitchCommand{to.x, to.y, StitchCmd::kJump});
    }
    // Taken after the colour change and the jump: two blocks of three stitches each start at 0 and
    // 5.
    if (starts) starts->push_back(static_cast<std::int64_t>(plan.stitches.size()));
    plan.stitches.insert(plan.stitches.end(), commands.begin(), commands.end());
    plan.threadOrder.push_back(block.color);
    last = Point{commands.back().x, commands.back().y};
  }
  // When no block is visible the plan stays empty, without even an end.
  if (last) plan.stitches.push_back(StitchCommand{last->x, last->y, StitchCmd::kEnd});
  return plan;
}

}  // namespace

std::shared_ptr<const StitchPlan> blocksToPlan(const std::vector<PlanBlock>& blocks, double machineSpeedSpm) {
  StitchPlan plan = joinBlocks(blocks, nullptr);
  // Counted after joining, so the added jumps and colour changes are included.
  plan.stats = commandStats(plan.stitches, machineSpeedSpm);
  return std::make_shared<const StitchPlan>(std::move(plan));
}

std::vector<std::int64_t> blockPlanStarts(const std::vector<PlanBlock>& blocks) {
  std::vector<std::int64_t> starts;
  starts.reserve(blocks.size());
  joinBlocks(blocks, &starts);
  return starts;
}

}  // namespace tsr::plan
