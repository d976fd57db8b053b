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
//   readBackStitchFile("vp3" | "xxx", bytes)       → {coords, cmds, threadOrder, stats}
//   planToBlocks(coords, cmds, threadOrder)        → [{id, color, stitches: [{x, y, cmd}]}]
//   blocksToPlan(blocks, speed)                    → {coords, cmds, threadOrder, stats}
//   blockPlanStarts(blocks)                        → [start | -1 per block]
//   scaleStitches(coords, cmds, fx, fy, cx, cy)    → {coords, cmds}
//   blockFigures(coords, cmds, starts)             → {hasPoints, minX, minY, maxX, maxY, stitchCount, threadMm}
//   transformStitches(coords, cmds, transform)     → {coords, cmds}; transform {kind "move", dx, dy} |
//                                                    {kind "rotate", ang, center} | {kind "scale", fx, fy, center}
//   blockAtPoint(coords, cmds, starts, x, y)       → the index of the block hit within 5 mm, or null
//   blocksInRect(coords, cmds, starts, minX, minY, maxX, maxY) → [indices of blocks with a stitch inside]
#include <cmath>
#include <string>

#include "machine/block_scale.h"
#include "machine/block_transform.h"
#include "machine/exp.h"
#include "machine/plan_json.h"
#include "machine/stitch_file.h"
#include "plan/plan_readers.h"
#include "wasm/internal/packed_commands.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using plan::PlanBlock;
using plan::StitchCmd;
using plan::StitchCommand;
using plan::stitchCmdFromName;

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

double speedArg(const Json& value) {
  const double given = value.is_number() ? value.get<double>() : NAN;
  return std::isfinite(given) && given > 0 ? given : machine::kDefaultMachineSpeedSpm;
}

// The colour blocks of a stitch document cut from a plan that was read
// from a machine file; each block gets a new id.
Result<Json> runPlanToBlocks(const CallArgs& a, OperationContext& c) {
  const MachinePlanInput input = TSR_TRY(planOf(a, 0, c, false));
  Json out = Json::array();
  for (const PlanBlock& block : planToBlocks(input.plan, c.uuids)) {
    Json stitches = Json::array();
    stitches.get_ptr<Json::array_t*>()->reserve(block.stitches.size());
    for (const StitchCommand& s : block.stitches) {
      stitches.push_back(Json{{"x", s.x}, {"y", s.y}, {"cmd", stitchCmdName(s.cmd)}});
    }
    Json json = jsonRecord(3);
    json["id"] = block.id;
    json["color"] = block.color;
    json["stitches"] = std::move(stitches);
    out.push_back(std::move(json));
  }
  return out;
}

Result<PlanBlock> blockOf(const Json& raw, std::size_t index) {
  const std::string at = "block " + std::to_string(index);
  if (!raw.is_object()) return Error{"invalid stitch blocks: " + at + " is not a record", "export"};
  PlanBlock block;
  block.color = raw.value("color", Json::object());
  block.hidden = raw.value("hidden", false) == true;
  const Json stitches = raw.value("stitches", Json());
  if (!stitches.is_array()) return Error{"invalid stitch blocks: " + at + " has no stitch list", "export"};
  block.stitches.reserve(stitches.size());
  for (const Json& s : stitches) {
    const Json* x = s.is_object() && s.contains("x") ? &s["x"] : nullptr;
    const Json* y = s.is_object() && s.contains("y") ? &s["y"] : nullptr;
    const std::optional<StitchCmd> cmd =
        s.is_object() && s.value("cmd", Json()).is_string() ? stitchCmdFromName(s["cmd"].get<std::string>()) : std::nullopt;
    if (!x || !y || !x->is_number() || !y->is_number() || !cmd || !std::isfinite(x->get<double>()) ||
        !std::isfinite(y->get<double>())) {
      return Error{"invalid stitch blocks: " + at + " has a stitch that is not {x, y, cmd}", "export"};
    }
    block.stitches.push_back(StitchCommand{x->get<double>(), y->get<double>(), *cmd});
  }
  return block;
}

Result<std::vector<PlanBlock>> blocksArg(const Json& list) {
  if (!list.is_array()) return Error{"invalid stitch blocks: not a list", "export"};
  std::vector<PlanBlock> blocks;
  blocks.reserve(list.size());
  for (const Json& raw : list) blocks.push_back(TSR_TRY(blockOf(raw, blocks.size())));
  return blocks;
}

// (blocks, machineSpeedSpm): the visible blocks joined into one plan.
Result<Json> runBlocksToPlan(const CallArgs& a, OperationContext& c) {
  const std::vector<PlanBlock> blocks = TSR_TRY(blocksArg(arg(a, 0)));
  return packedPlanAnswer(*blocksToPlan(blocks, speedArg(arg(a, 1))), c);
}

// (blocks): where each block's commands begin in blocksToPlan's plan.
Result<Json> runBlockPlanStarts(const CallArgs& a, OperationContext&) {
  const std::vector<PlanBlock> blocks = TSR_TRY(blocksArg(arg(a, 0)));
  Json out = Json::array();
  for (const std::int64_t start : plan::blockPlanStarts(blocks)) out.push_back(start);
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
  const double speed = speedArg(arg(a, 3));
  const Bytes bytes = TSR_TRY(c.buffers.take<std::uint8_t>(arg(a, 1), "bytes"));
  return packedPlanAnswer(TSR_TRY(machine::openStitchFile(name, bytes, companion, speed)), c);
}

// (format, bytes): a VP3 or XXX the writers made, read back to check an export.
Result<Json> runReadBackStitchFile(const CallArgs& a, OperationContext& c) {
  if (TSR_TRY(c.buffers.length<std::uint8_t>(arg(a, 1), "bytes")) > machine::kMaxStitchFileBytes) {
    return Error{"Stitch file too large (more than 32 MiB)", "open"};
  }
  const Bytes bytes = TSR_TRY(c.buffers.take<std::uint8_t>(arg(a, 1), "bytes"));
  return packedPlanAnswer(TSR_TRY(machine::readBackStitchFile(textArg(a, 0), bytes)), c);
}

Result<Json> runStitchFormatFromName(const CallArgs& args, OperationContext&) {
  if (args.size() == 0 || !args[0].is_string()) {
    return Error{"stitchFormatFromName needs a file name", "open"};
  }
  std::optional<std::string> format = machine::stitchFormatFromName(args[0].get<std::string>());
  return format ? Json(*format) : Json(nullptr);
}

// Commands of packed coordinates and core's command codes.
Result<std::vector<StitchCommand>> commandsOf(const CallArgs& a, std::size_t first, OperationContext& c) {
  return internal::packedCommandsArg(arg(a, first), arg(a, first + 1), c.buffers);
}

Result<double> finiteArg(const CallArgs& a, std::size_t index, const char* name) {
  const Json& value = arg(a, index);
  if (!value.is_number() || !std::isfinite(value.get<double>())) return Error{std::string("scaleStitches: ") + name + " is not a finite number", "stitch"};
  return value.get<double>();
}

Json commandsAnswer(const std::vector<StitchCommand>& stitches, OperationContext& c) {
  std::vector<double> coords;
  std::vector<std::uint8_t> cmds;
  coords.reserve(2 * stitches.size());
  cmds.reserve(stitches.size());
  for (const StitchCommand& s : stitches) {
    coords.push_back(s.x);
    coords.push_back(s.y);
    cmds.push_back(static_cast<std::uint8_t>(s.cmd));
  }
  Json out = jsonRecord(2);
  out["coords"] = c.buffers.attach(std::move(coords));
  out["cmds"] = c.buffers.attach(std::move(cmds));
  return out;
}

// (coords, cmds, fx, fy, cx, cy): one block's commands scaled about (cx, cy) and resampled.
Result<Json> runScaleStitches(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> stitches = TSR_TRY(commandsOf(a, 0, c));
  const machine::BlockScale scale{TSR_TRY(finiteArg(a, 2, "fx")), TSR_TRY(finiteArg(a, 3, "fy")), TSR_TRY(finiteArg(a, 4, "cx")),
                                  TSR_TRY(finiteArg(a, 5, "cy"))};
  if (!(scale.fx > 0) || !(scale.fy > 0)) return Error{"scaleStitches: the factors must be positive", "stitch"};
  return commandsAnswer(machine::scaleStitches(stitches, scale), c);
}

Result<double> finiteField(const Json& record, const char* name) {
  const Json& value = record.is_object() && record.contains(name) ? record[name] : Json();
  if (!value.is_number() || !std::isfinite(value.get<double>())) return Error{std::string("transformStitches: ") + name + " is not a finite number", "stitch"};
  return value.get<double>();
}

Result<geometry::Point> centreField(const Json& transform) {
  const Json& centre = transform.contains("center") ? transform["center"] : Json();
  return geometry::Point{TSR_TRY(finiteField(centre, "x")), TSR_TRY(finiteField(centre, "y"))};
}

Result<machine::BlockTransform> blockTransformOf(const Json& t) {
  const std::string kind = t.is_object() && t.value("kind", Json()).is_string() ? t["kind"].get<std::string>() : "";
  if (kind == "move") return machine::BlockTransform::move(TSR_TRY(finiteField(t, "dx")), TSR_TRY(finiteField(t, "dy")));
  if (kind == "rotate") return machine::BlockTransform::rotate(TSR_TRY(finiteField(t, "ang")), TSR_TRY(centreField(t)));
  if (kind == "scale") {
    const geometry::Point centre = TSR_TRY(centreField(t));
    const machine::BlockScale scale{TSR_TRY(finiteField(t, "fx")), TSR_TRY(finiteField(t, "fy")), centre.x, centre.y};
    if (!(scale.fx > 0) || !(scale.fy > 0)) return Error{"transformStitches: the factors must be positive", "stitch"};
    return machine::BlockTransform::scaled(scale);
  }
  return Error{"transformStitches: kind must be move, rotate or scale", "stitch"};
}

// (coords, cmds, transform): one block's commands moved, turned, or scaled and resampled.
Result<Json> runTransformStitches(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> stitches = TSR_TRY(commandsOf(a, 0, c));
  return commandsAnswer(machine::transformStitches(stitches, TSR_TRY(blockTransformOf(arg(a, 2)))), c);
}

// The blocks of (coords, cmds, starts) laid end to end, starts (Uint32Array) the index each begins at.
struct PackedBlocks {
  std::vector<StitchCommand> stitches;
  std::vector<std::span<const StitchCommand>> blocks;
};

Result<PackedBlocks> blocksOf(const CallArgs& a, OperationContext& c, const char* operation) {
  PackedBlocks packed{TSR_TRY(commandsOf(a, 0, c)), {}};
  const std::vector<std::uint32_t> starts = TSR_TRY(c.buffers.take<std::uint32_t>(arg(a, 2), "starts"));
  const std::vector<StitchCommand>& stitches = packed.stitches;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k];
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : stitches.size();
    if (begin > end || end > stitches.size()) return Error{std::string(operation) + ": block starts out of order", "stitch"};
    packed.blocks.push_back(std::span(stitches).subspan(begin, end - begin));
  }
  return packed;
}

Result<Json> runBlockFigures(const CallArgs& a, OperationContext& c) {
  const PackedBlocks packed = TSR_TRY(blocksOf(a, c, "blockFigures"));
  const machine::BlockFigures f = machine::blockFigures(packed.blocks);
  Json out = jsonRecord(7);
  out["hasPoints"] = f.hasPoints;
  out["minX"] = f.minX;
  out["minY"] = f.minY;
  out["maxX"] = f.maxX;
  out["maxY"] = f.maxY;
  out["stitchCount"] = f.stitchCount;
  out["threadMm"] = f.threadMm;
  return out;
}

Result<double> finiteNumber(const CallArgs& a, std::size_t index, const char* operation) {
  const Json& value = arg(a, index);
  if (!value.is_number() || !std::isfinite(value.get<double>())) return Error{std::string(operation) + ": coordinates must be finite numbers", "stitch"};
  return value.get<double>();
}

Result<Json> runBlockAtPoint(const CallArgs& a, OperationContext& c) {
  const PackedBlocks packed = TSR_TRY(blocksOf(a, c, "blockAtPoint"));
  const geometry::Point p{TSR_TRY(finiteNumber(a, 3, "blockAtPoint")), TSR_TRY(finiteNumber(a, 4, "blockAtPoint"))};
  const std::optional<std::size_t> hit = machine::nearestBlock(packed.blocks, p, machine::kBlockHitRadiusMm);
  return hit ? Json(*hit) : Json(nullptr);
}

Result<Json> runBlocksInRect(const CallArgs& a, OperationContext& c) {
  const PackedBlocks packed = TSR_TRY(blocksOf(a, c, "blocksInRect"));
  const machine::Rect rect{TSR_TRY(finiteNumber(a, 3, "blocksInRect")), TSR_TRY(finiteNumber(a, 4, "blocksInRect")),
                           TSR_TRY(finiteNumber(a, 5, "blocksInRect")), TSR_TRY(finiteNumber(a, 6, "blocksInRect"))};
  Json out = Json::array();
  for (std::size_t index : machine::blocksInRect(packed.blocks, rect)) out.push_back(index);
  return out;
}

constexpr Operation kMachineOperations[] = {
    {"machineFileBytes", &runMachineFileBytes},
    {"writeInfSidecar", &runWriteInfSidecar},
    {"writeBmpPreview", &runWriteBmpPreview},
    {"openStitchFile", &runOpenStitchFile},
    {"stitchFormatFromName", &runStitchFormatFromName},
    {"planToBlocks", &runPlanToBlocks},
    {"blocksToPlan", &runBlocksToPlan},
    {"blockPlanStarts", &runBlockPlanStarts},
    {"scaleStitches", &runScaleStitches},
    {"blockFigures", &runBlockFigures},
    {"transformStitches", &runTransformStitches},
    {"blockAtPoint", &runBlockAtPoint},
    {"blocksInRect", &runBlocksInRect},
    {"readBackStitchFile", &runReadBackStitchFile},
};

}  // namespace

std::span<const Operation> machineOperations() { return kMachineOperations; }

}  // namespace tsr::wasm
