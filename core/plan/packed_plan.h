// Packed plans: the form in which a stitch plan travels between the stitch
// worker and the page — two flat arrays (x, y per command and one command
// code per command) beside the plan's other fields and its owner table.
// The codes here are stitch 0, jump 1, trim 2, colorChange 3, stop 4,
// end 5; the stitch-document file numbers stop and colorChange the other
// way round, and the two tables are never mixed.
//
//   PackedPlan packed = packStitchPlan(plan);
//   std::shared_ptr<const StitchPlan> back = TSR_TRY(unpackStitchPlan(packed));
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

struct PackedPlan {
  std::vector<double> xy;              // x0, y0, x1, y1, ...
  std::vector<std::uint8_t> commands;  // one code per command
  Json meta;                           // every plan field but the stitches
  std::vector<OwnerRange> owners;
};

std::uint8_t packedCommandCode(StitchCmd cmd);
std::optional<StitchCmd> commandOfPackedCode(std::uint8_t code);

PackedPlan packStitchPlan(const std::shared_ptr<const StitchPlan>& plan);

// Fails on arrays of unequal length, an unknown code, a malformed meta
// record or owner ranges that do not fit the commands.
Result<std::shared_ptr<const StitchPlan>> unpackStitchPlan(const PackedPlan& packed);

// The meta record of a plan and back.
Json planMetaToJson(const StitchPlan& plan);
Result<void> readPlanMeta(const Json& meta, StitchPlan& into);
Result<std::vector<OwnerRange>> ownerRangesFromJson(const Json& raw, std::size_t commandCount);

}  // namespace tsr::plan
