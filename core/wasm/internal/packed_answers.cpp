/*
 * Turns a stitch plan into an answer record whose coordinates and command codes are attachments,
 * and reads such a record back. Both directions go through plan::PackedPlan: the plan code packs
 * and unpacks, while the functions here move its parts in and out of JSON and the call's buffers.
 */
#include "wasm/internal/packed_answers.h"

#include <cstdint>

#include "plan/packed_plan.h"
#include "wasm/internal/arguments.h"

namespace tsr::wasm::internal {

Json packedPlanJson(const std::shared_ptr<const plan::StitchPlan>& plan, CallBuffers& buffers) {
  plan::PackedPlan packed = plan::packStitchPlan(plan);
  Json answer = jsonRecord(4);
  answer["meta"] = std::move(packed.meta);
  answer["owners"] = ownerRangesToJson(packed.owners);
  answer["xy"] = buffers.attach(std::move(packed.xy));
  answer["commands"] = buffers.attach(std::move(packed.commands));
  return answer;
}

Result<std::shared_ptr<const plan::StitchPlan>> packedPlanArg(const Json& raw, CallBuffers& buffers) {
  if (!raw.is_object() || !raw.contains("xy") || !raw.contains("commands") || !raw.contains("meta")) {
    return argumentFault("a packed plan is {xy, commands, meta, owners}");
  }
  plan::PackedPlan packed;
  packed.xy = TSR_TRY(buffers.take<double>(raw["xy"], "xy"));
  packed.commands = TSR_TRY(buffers.take<std::uint8_t>(raw["commands"], "commands"));
  packed.meta = raw["meta"];
  // owners is optional: without it the plan is unpacked with an empty owner list.
  if (raw.contains("owners")) {
    // The ranges are read against the number of commands, so commands has to be taken before this.
    Result<std::vector<plan::OwnerRange>> owners = plan::ownerRangesFromJson(raw["owners"], packed.commands.size());
    if (owners.isError()) return argumentFault(owners.error().message);
    packed.owners = std::move(owners.value());
  }
  Result<std::shared_ptr<const plan::StitchPlan>> plan = plan::unpackStitchPlan(packed);
  if (plan.isError()) return argumentFault(plan.error().message);
  return plan;
}

}  // namespace tsr::wasm::internal
