// The quilt operations the interface calls by name.
//
//   quiltPattern(pattern, sizeMm, box) → the pattern's lines over the box
//   quiltPath(path, params, pin?) → {runs, seams}: the quilt's needle points
//
// Lines and runs cross as flat lists x0, y0, x1, y1, … in millimetres; a
// box as {minX, minY, maxX, maxY}; params as a stored quilt record. The
// path crosses as a record, so its network is kept between calls.
#include <cmath>

#include "model/stitch_params.h"
#include "quilt/quilt_path.h"
#include "quilt/quilt_pattern.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Point;
using geometry::Polyline;

namespace {

using internal::requestFault;

Result<double> finiteMember(const Json& record, const char* key) {
  if (!record.contains(key) || !record[key].is_number() || !std::isfinite(record[key].get<double>())) {
    return requestFault(std::string("a box needs a finite ") + key);
  }
  return record[key].get<double>();
}

Result<geometry::Box> boxArg(const Json& raw) {
  if (!raw.is_object()) return requestFault("a box must be a record {minX, minY, maxX, maxY}");
  return geometry::Box{TSR_TRY(finiteMember(raw, "minX")), TSR_TRY(finiteMember(raw, "minY")),
                       TSR_TRY(finiteMember(raw, "maxX")), TSR_TRY(finiteMember(raw, "maxY"))};
}

Result<model::QuiltParams> quiltParamsArg(const Json& raw) {
  const Json params = TSR_TRY(model::validateStitchParams(raw, "quilt request"));
  const model::StitchParams typed = model::stitchParamsFrom(params);
  const model::QuiltParams* quilt = typed.as<model::QuiltParams>();
  if (!quilt) return requestFault("quilt params must have the mode quilt");
  return *quilt;
}

Result<Json> runQuiltPattern(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_string()) return requestFault("the pattern must be a name");
  if (!arg(a, 1).is_number()) return requestFault("the pattern size must be a number");
  const geometry::Box box = TSR_TRY(boxArg(arg(a, 2)));
  const std::vector<Polyline> lines =
      TSR_TRY(quilt::quiltPattern(arg(a, 0).get<std::string>(), arg(a, 1).get<double>(), box));
  Json out = Json::array();
  for (const Polyline& line : lines) out.push_back(internal::flatRunJson(line));
  return out;
}

Result<Json> runQuiltPath(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const model::QuiltParams params = TSR_TRY(quiltParamsArg(arg(a, 1)));
  std::optional<Point> pin;
  if (const Json& raw = arg(a, 2); !raw.is_null()) {
    if (!raw.is_object() || !raw.contains("x") || !raw.contains("y") || !raw["x"].is_number() ||
        !raw["y"].is_number() || !std::isfinite(raw["x"].get<double>()) || !std::isfinite(raw["y"].get<double>())) {
      return requestFault("a quilt pin must be a point {x, y} of finite numbers");
    }
    pin = Point{raw["x"].get<double>(), raw["y"].get<double>()};
  }
  const std::vector<quilt::QuiltRun> runs = TSR_TRY(quilt::quiltPath(path, params, pin));
  Json out = jsonRecord(2);
  out["runs"] = Json::array();
  out["seams"] = Json::array();
  for (const quilt::QuiltRun& run : runs) {
    out["runs"].push_back(internal::flatRunJson(run.points));
    Json seams = Json::array();
    for (int seam : run.seams) seams.push_back(seam);
    out["seams"].push_back(std::move(seams));
  }
  return out;
}

constexpr Operation kQuiltOperations[] = {
    Operation{"quiltPattern", runQuiltPattern},
    Operation{"quiltPath", runQuiltPath},
};

}  // namespace

std::span<const Operation> quiltOperations() { return kQuiltOperations; }

}  // namespace tsr::wasm
