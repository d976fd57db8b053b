// The machine files' own exports: files cross as Uint8Array, not as JSON
// number lists, and plans in their packed form: coords (Float64Array x0,
// y0, x1, y1, …) and cmds (Uint8Array, 0 stitch, 1 jump, 2 trim,
// 3 colorChange, 4 stop, 5 end), with the thread order as JSON text. A
// 40,000-stitch plan as JSON text alone took longer to parse than any
// writer takes to run.
//
//   machineFileBytes(format, coords, cmds, threadsJson, requiresExplicitJumps, designName)
//                                                  → {ok, bytes} | {ok: false, error}
//   writeInfSidecar(coords, cmds, threadsJson)     → {ok, bytes} | …
//   writeBmpPreview(rgba, width, height)           → {ok, bytes} | …
//   openStitchFile(name, bytes, inf | null, speed) → {ok, coords, cmds, threadOrder: JSON text, stats: JSON text} | …
#include <emscripten/bind.h>

#include <cmath>
#include <string>

#include "machine/exp.h"
#include "machine/plan_json.h"
#include "machine/stitch_file.h"
#include "wasm/js_values.h"

namespace tsr::wasm {
namespace {

// The picture of an EXP export is 100 × 100; anything far beyond is a mistake
// that would otherwise allocate without bound.
constexpr int kMaxBmpSide = 4096;

Bytes bytesOf(const val& array) { return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array); }

Result<MachinePlanInput> planOf(const val& coords, const val& cmds, const std::string& threadsJson,
                                bool requiresExplicitJumps) {
  Json threads = TSR_TRY(readJsonText(threadsJson));
  return machinePlanFromPacked(emscripten::convertJSArrayToNumberVector<double>(coords), bytesOf(cmds), threads,
                               requiresExplicitJumps);
}

val bytesAnswer(const Bytes& bytes) {
  val answer = okValue();
  answer.set("bytes", copyToTypedArray(bytes));
  return answer;
}

val machineFileBytesExport(const std::string& format, const val& coords, const val& cmds, const std::string& threadsJson,
                           bool requiresExplicitJumps, const std::string& designName) {
  return guarded("export", [&] {
    Result<MachinePlanInput> input = planOf(coords, cmds, threadsJson, requiresExplicitJumps);
    if (input.isError()) return errorValue(input.error());
    Result<Bytes> file = machineFileBytes(format, input.value().plan, designName, input.value().flags);
    if (file.isError()) return errorValue(file.error());
    return bytesAnswer(file.value());
  });
}

val writeInfSidecarExport(const val& coords, const val& cmds, const std::string& threadsJson) {
  return guarded("export", [&] {
    Result<MachinePlanInput> input = planOf(coords, cmds, threadsJson, false);
    if (input.isError()) return errorValue(input.error());
    return bytesAnswer(writeInfSidecar(input.value().plan));
  });
}

val writeBmpPreviewExport(const val& rgba, int width, int height) {
  return guarded("export", [&] {
    if (width < 0 || height < 0 || width > kMaxBmpSide || height > kMaxBmpSide) {
      return errorValue(Error{"BMP preview size out of range: at most 4096 pixels a side", "export"});
    }
    return bytesAnswer(writeBmpPreview(bytesOf(rgba), width, height));
  });
}

val openStitchFileExport(const std::string& name, const val& bytes, const val& inf, double machineSpeedSpm) {
  return guarded("open", [&] {
    // Refused before the copy into the module's memory.
    if (bytes["length"].as<double>() > static_cast<double>(kMaxStitchFileBytes)) {
      return errorValue(Error{"Stitch file too large (more than 32 MiB): " + name, "open"});
    }
    std::optional<Bytes> companion;
    if (!inf.isNull() && !inf.isUndefined() && inf["length"].as<double>() <= static_cast<double>(kMaxStitchFileBytes)) {
      companion = bytesOf(inf);
    }
    const double speed = std::isfinite(machineSpeedSpm) && machineSpeedSpm > 0 ? machineSpeedSpm : kDefaultMachineSpeedSpm;
    Result<StitchPlan> plan = openStitchFile(name, bytesOf(bytes), companion, speed);
    if (plan.isError()) return errorValue(plan.error());
    std::vector<double> coords;
    std::vector<std::uint8_t> cmds;
    coords.reserve(2 * plan.value().stitches.size());
    cmds.reserve(plan.value().stitches.size());
    for (const StitchCommand& c : plan.value().stitches) {
      coords.push_back(c.x);
      coords.push_back(c.y);
      cmds.push_back(static_cast<std::uint8_t>(c.cmd));
    }
    const Json json = stitchPlanToJson(StitchPlan{{}, plan.value().threadOrder, {}, plan.value().stats, {}, {}});
    val answer = okValue();
    answer.set("coords", copyToTypedArray(coords));
    answer.set("cmds", copyToTypedArray(cmds));
    answer.set("threadOrder", toJsonText(json["threadOrder"]));
    answer.set("stats", toJsonText(json["stats"]));
    return answer;
  });
}

}  // namespace
}  // namespace tsr::wasm

EMSCRIPTEN_BINDINGS(tessaryn_machine) {
  emscripten::function("machineFileBytes", &tsr::wasm::machineFileBytesExport);
  emscripten::function("writeInfSidecar", &tsr::wasm::writeInfSidecarExport);
  emscripten::function("writeBmpPreview", &tsr::wasm::writeBmpPreviewExport);
  emscripten::function("openStitchFile", &tsr::wasm::openStitchFileExport);
}
