// The machine files' own exports: files cross as Uint8Array, not as JSON
// number lists. Plans go in as JSON text; an opened plan comes back as JSON
// text, which the interface parses once.
//
//   machineFileBytes(format, planJson, designName) → {ok, bytes} | {ok: false, error}
//   writeInfSidecar(planJson)                        → {ok, bytes} | …
//   writeBmpPreview(rgba, width, height)             → {ok, bytes} | …
//   openStitchFile(name, bytes, inf | null, speed)   → {ok, plan: JSON text} | …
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

Result<MachinePlanInput> planOf(const std::string& planJson) {
  Json value = TSR_TRY(readJsonText(planJson));
  return machinePlanFromJson(value);
}

val bytesAnswer(const Bytes& bytes) {
  val answer = okValue();
  answer.set("bytes", copyToTypedArray(bytes));
  return answer;
}

val machineFileBytesExport(const std::string& format, const std::string& planJson, const std::string& designName) {
  return guarded("export", [&] {
    Result<MachinePlanInput> input = planOf(planJson);
    if (input.isError()) return errorValue(input.error());
    Result<Bytes> file = machineFileBytes(format, input.value().plan, designName, input.value().flags);
    if (file.isError()) return errorValue(file.error());
    return bytesAnswer(file.value());
  });
}

val writeInfSidecarExport(const std::string& planJson) {
  return guarded("export", [&] {
    Result<MachinePlanInput> input = planOf(planJson);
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
    val answer = okValue();
    answer.set("plan", toJsonText(stitchPlanToJson(plan.value())));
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
