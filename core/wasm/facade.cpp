// The WebAssembly facade: the functions the interface calls, under their
// JavaScript names. Records arrive as JSON text; see js_values.h for the
// shape of every answer.
#include <emscripten/bind.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/path_json.h"
#include "geometry/path_key.h"
#include "wasm/js_values.h"
#include "wasm/operations.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {
namespace {

constexpr char kCoreVersion[] = "1.0.15";

// A tolerance of zero or below would subdivide every curve to the depth
// bound (65,536 points a segment); no caller means that.
bool isUsableTolerance(double tolerance) { return std::isfinite(tolerance) && tolerance > 0; }

// {ok, closed: Uint8Array, counts: Uint32Array, coords: Float64Array}: one
// entry per polyline in closed and counts, and x0, y0, x1, y1, ... of all
// polylines in order in coords.
val flattenPathAnswer(const std::vector<FlatPolyline>& polylines) {
  std::vector<std::uint8_t> closed;
  std::vector<std::uint32_t> counts;
  std::vector<double> coords;
  closed.reserve(polylines.size());
  counts.reserve(polylines.size());
  for (const FlatPolyline& polyline : polylines) {
    closed.push_back(polyline.closed ? 1 : 0);
    counts.push_back(static_cast<std::uint32_t>(polyline.points.size()));
    for (Point p : polyline.points) {
      coords.push_back(p.x);
      coords.push_back(p.y);
    }
  }
  val answer = okValue();
  answer.set("closed", copyToTypedArray(closed));
  answer.set("counts", copyToTypedArray(counts));
  answer.set("coords", copyToTypedArray(coords));
  return answer;
}

val flattenPathExport(const std::string& pathJson, double tolerance) {
  return guarded("flattenPath", [&] {
    if (!isUsableTolerance(tolerance)) {
      return errorValue(Error{.message = "tolerance must be a finite number greater than 0",
                              .stage = "flattenPath"});
    }
    Result<Path> path = readPathJson(pathJson);
    if (path.isError()) return errorValue(path.error());
    return flattenPathAnswer(flattenPath(path.value(), tolerance));
  });
}

val pathKeyExport(const std::string& pathJson) {
  return guarded("pathKey", [&] {
    Result<Path> path = readPathJson(pathJson);
    if (path.isError()) return errorValue(path.error());
    val answer = okValue();
    answer.set("key", pathKey(path.value()));
    return answer;
  });
}

std::string coreVersionExport() { return kCoreVersion; }

// One table per module instance: the page and each worker hold their own.
RecordTable& recordTable() {
  static RecordTable table;
  return table;
}

// Tests ask for the counting source so that new ids are known in advance;
// "random" restores the system's source.
bool useUuidSourceExport(const std::string& kind) {
  if (kind == "sequence") {
    recordTable().setUuidSource(std::make_unique<SequenceUuidSource>());
  } else if (kind == "random") {
    recordTable().setUuidSource(std::make_unique<RandomUuidSource>());
  } else {
    return false;
  }
  return true;
}

// {"ok":true,"value":<wire>} or {"ok":false,"error":{message, stage,
// objectIndex?, diagnostic?}} as one text: the interface parses it once.
std::string recordCall(std::string_view op, const std::string& request) {
  CallAnswer answer;
  try {
    answer = recordTable().call(op, request);
  } catch (const std::bad_alloc&) {
    answer.error = Error{.message = "out of memory", .stage = "facade"};
  } catch (const std::exception& failure) {
    answer.error = Error{.message = failure.what(), .stage = "facade"};
  }
  if (answer.ok) return "{\"ok\":true,\"value\":" + answer.text + "}";
  return "{\"ok\":false,\"error\":" + toJsonText(errorToJson(answer.error)) + "}";
}

}  // namespace
}  // namespace tsr::wasm

// Each model operation under its own name; all share recordCall.
#define TSR_RECORD_EXPORT(name) \
  emscripten::function(#name, +[](std::string request) { return tsr::wasm::recordCall(#name, request); })

EMSCRIPTEN_BINDINGS(tessaryn_core) {
  emscripten::function("flattenPath", &tsr::wasm::flattenPathExport);
  emscripten::function("pathKey", &tsr::wasm::pathKeyExport);
  emscripten::function("coreVersion", &tsr::wasm::coreVersionExport);
  emscripten::function("useUuidSource", &tsr::wasm::useUuidSourceExport);
  // Every operation of the tables in wasm/operations.h, by its name.
  emscripten::function("callOperation", +[](std::string name, std::string request) {
    return tsr::wasm::recordCall(name, request);
  });
  TSR_RECORD_EXPORT(validateStitchParams);
  TSR_RECORD_EXPORT(validateThreadColor);
  TSR_RECORD_EXPORT(validateIthParams);
  TSR_RECORD_EXPORT(validateDesignObject);
  TSR_RECORD_EXPORT(normalizeProject);
  TSR_RECORD_EXPORT(newProject);
  TSR_RECORD_EXPORT(normalizeRecentColors);
  TSR_RECORD_EXPORT(rememberRecentColors);
  TSR_RECORD_EXPORT(designNameFor);
  TSR_RECORD_EXPORT(fileBaseName);
  TSR_RECORD_EXPORT(objectDisplayColor);
  TSR_RECORD_EXPORT(colorIdentityKey);
  TSR_RECORD_EXPORT(sameColor);
  TSR_RECORD_EXPORT(threadLabel);
  TSR_RECORD_EXPORT(hasThreadIdentity);
  TSR_RECORD_EXPORT(mergePalette);
  TSR_RECORD_EXPORT(usedColorIds);
  TSR_RECORD_EXPORT(replacePalette);
  TSR_RECORD_EXPORT(relativeLuminance);
  TSR_RECORD_EXPORT(contrastVariant);
  TSR_RECORD_EXPORT(reverseWidthProfile);
  TSR_RECORD_EXPORT(satinReach);
  TSR_RECORD_EXPORT(satinOutlinePathText);
  TSR_RECORD_EXPORT(clampSatinWidth);
  TSR_RECORD_EXPORT(defaultStitchParams);
  TSR_RECORD_EXPORT(isRetiredTurnStyle);
  TSR_RECORD_EXPORT(withoutTurnStyle);
  TSR_RECORD_EXPORT(validatePositionCompensation);
  TSR_RECORD_EXPORT(pruneIthReferences);
  TSR_RECORD_EXPORT(removeIthReferences);
  TSR_RECORD_EXPORT(dropIthReferencesOfRemovedObjects);
  TSR_RECORD_EXPORT(remapIthReferences);
  TSR_RECORD_EXPORT(expandIthMotifReferences);
  TSR_RECORD_EXPORT(objectGradient);
  TSR_RECORD_EXPORT(isGradientPrimary);
  TSR_RECORD_EXPORT(isGradientPartner);
  TSR_RECORD_EXPORT(withoutGradient);
  TSR_RECORD_EXPORT(makeGradientPartner);
  TSR_RECORD_EXPORT(sanitizeDiagnostic);
  TSR_RECORD_EXPORT(randomUuid);
}
