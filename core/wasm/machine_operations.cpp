// The machine-file operations the interface calls by name. Files cross as
// Uint8Array attachments, not as JSON number lists, and plans in their
// packed form: coords (Float64Array x0, y0, x1, y1, …) and cmds (Uint8Array,
// 0 stitch, 1 jump, 2 trim, 3 colorChange, 4 stop, 5 end) beside the thread
// order. A 40,000-stitch plan as JSON alone took longer to read than any
// writer takes to run.
//
//   machineFileBytes(format, coords, cmds, threadOrder, requiresExplicitJumps, designName) → {bytes}
//   writeInfSidecar(coords, cmds, threadOrder)     → {bytes}
//   writeBmpPreview(rgba, width, height)           → {bytes}
//   openStitchFile(name, bytes, inf | null, speed) → {coords, cmds, threadOrder, stats}
#include <cmath>
#include <string>

#include "machine/exp.h"
#include "machine/plan_json.h"
#include "machine/stitch_file.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using machine::Bytes;
using machine::MachinePlanInput;

namespace {

// The picture of an EXP export is 100 × 100; anything far beyond is a mistake
// that would otherwise allocate without bound.
constexpr int kMaxBmpSide = 4096;

// The plan of arguments first, first + 1 (coords, cmds) and first + 2 (thread order).
Result<MachinePlanInput> planOf(const CallArgs& a, std::size_t first, OperationContext& c, bool requiresExplicitJumps) {
  const std::vector<double> coords = TSR_TRY(c.buffers.take<double>(arg(a, first), "coords"));
  const Bytes cmds = TSR_TRY(c.buffers.take<std::uint8_t>(arg(a, first + 1), "cmds"));
  return machine::machinePlanFromPacked(coords, cmds, arg(a, first + 2), requiresExplicitJumps);
}

Json bytesAnswer(Bytes bytes, OperationContext& c) {
  Json out = jsonRecord(1);
  out["bytes"] = c.buffers.attach(std::move(bytes));
  return out;
}

// (format, coords, cmds, threadOrder, requiresExplicitJumps, designName)
Result<Json> runMachineFileBytes(const CallArgs& a, OperationContext& c) {
  const bool explicitJumps = arg(a, 4).is_boolean() && arg(a, 4).get<bool>();
  const MachinePlanInput input = TSR_TRY(planOf(a, 1, c, explicitJumps));
  return bytesAnswer(TSR_TRY(machineFileBytes(textArg(a, 0), input.plan, textArg(a, 5), input.flags)), c);
}

Result<Json> runWriteInfSidecar(const CallArgs& a, OperationContext& c) {
  const MachinePlanInput input = TSR_TRY(planOf(a, 0, c, false));
  return bytesAnswer(machine::writeInfSidecar(input.plan), c);
}

// Whole numbers as the interface's integers arrive; anything else is out of range.
int sideArg(const Json& value) {
  const double side = value.is_number() ? std::trunc(value.get<double>()) : -1;
  return std::isfinite(side) && side >= 0 && side <= kMaxBmpSide ? static_cast<int>(side) : -1;
}

Result<Json> runWriteBmpPreview(const CallArgs& a, OperationContext& c) {
  const int width = sideArg(arg(a, 1));
  const int height = sideArg(arg(a, 2));
  if (width < 0 || height < 0) {
    return Error{"BMP preview size out of range: at most 4096 pixels a side", "export"};
  }
  const Bytes rgba = TSR_TRY(c.buffers.take<std::uint8_t>(arg(a, 0), "rgba"));
  return bytesAnswer(machine::writeBmpPreview(rgba, width, height), c);
}

Json packedPlanAnswer(const plan::StitchPlan& plan, OperationContext& c) {
  std::vector<double> coords;
  std::vector<std::uint8_t> cmds;
  coords.reserve(2 * plan.stitches.size());
  cmds.reserve(plan.stitches.size());
  for (const plan::StitchCommand& command : plan.stitches) {
    coords.push_back(command.x);
    coords.push_back(command.y);
    cmds.push_back(static_cast<std::uint8_t>(command.cmd));
  }
  Json json = stitchPlanToJson(plan::StitchPlan{{}, plan.threadOrder, {}, plan.stats, {}, {}});
  Json out = jsonRecord(4);
  out["coords"] = c.buffers.attach(std::move(coords));
  out["cmds"] = c.buffers.attach(std::move(cmds));
  out["threadOrder"] = std::move(json["threadOrder"]);
  out["stats"] = std::move(json["stats"]);
  return out;
}

// (name, bytes, inf | null, machineSpeedSpm)
Result<Json> runOpenStitchFile(const CallArgs& a, OperationContext& c) {
  const std::string name = textArg(a, 0);
  // Refused before the copy into the module's memory, which never shrinks.
  if (TSR_TRY(c.buffers.length<std::uint8_t>(arg(a, 1), "bytes")) > machine::kMaxStitchFileBytes) {
    return Error{"Stitch file too large (more than 32 MiB): " + name, "open"};
  }
  std::optional<Bytes> companion;
  if (const Json& inf = arg(a, 2); !inf.is_null()) {
    // A companion beyond the bound is left out, as a missing one is.
    if (TSR_TRY(c.buffers.length<std::uint8_t>(inf, "inf")) <= machine::kMaxStitchFileBytes) {
      companion = TSR_TRY(c.buffers.take<std::uint8_t>(inf, "inf"));
    }
  }
  const double given = arg(a, 3).is_number() ? arg(a, 3).get<double>() : NAN;
  const double speed = std::isfinite(given) && given > 0 ? given : machine::kDefaultMachineSpeedSpm;
  const Bytes bytes = TSR_TRY(c.buffers.take<std::uint8_t>(arg(a, 1), "bytes"));
  return packedPlanAnswer(TSR_TRY(machine::openStitchFile(name, bytes, companion, speed)), c);
}

Result<Json> runStitchFormatFromName(const CallArgs& args, OperationContext&) {
  if (args.size() == 0 || !args[0].is_string()) {
    return Error{"stitchFormatFromName needs a file name", "open"};
  }
  std::optional<std::string> format = machine::stitchFormatFromName(args[0].get<std::string>());
  return format ? Json(*format) : Json(nullptr);
}

constexpr Operation kMachineOperations[] = {
    {"machineFileBytes", &runMachineFileBytes},
    {"writeInfSidecar", &runWriteInfSidecar},
    {"writeBmpPreview", &runWriteBmpPreview},
    {"openStitchFile", &runOpenStitchFile},
    {"stitchFormatFromName", &runStitchFormatFromName},
};

}  // namespace

std::span<const Operation> machineOperations() { return kMachineOperations; }

}  // namespace tsr::wasm
