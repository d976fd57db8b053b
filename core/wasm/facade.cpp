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

}  // namespace
}  // namespace tsr::wasm

EMSCRIPTEN_BINDINGS(tessaryn_core) {
  emscripten::function("flattenPath", &tsr::wasm::flattenPathExport);
  emscripten::function("pathKey", &tsr::wasm::pathKeyExport);
  emscripten::function("coreVersion", &tsr::wasm::coreVersionExport);
}
