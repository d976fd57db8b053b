// The stitches of a stroke still being drawn, which the interface shows
// live under the pointer before the stroke becomes an object.
//
//   runningLine(points, stitchLenMm, strength) → [x0, y0, x1, y1, …]
//   quickZigzag(points, {widthMm, spacingMm, cap?, widthProfile?}) → [x0, y0, …]
//   strokeFreeEnds(project, first, last, startHalfMm, endHalfMm) → {start, end}
//
// Points cross as [{x, y}] in millimetres; the run comes back flat.
#include <cmath>
#include <string>

#include "geometry/polyline.h"
#include "geometry/width_profile.h"
#include "line/running_stitch.h"
#include "plan/free_end_index.h"
#include "satin/quick_zigzag.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/free_ends.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Point;
using geometry::Polyline;

namespace {

// A stroke's samples, coalesced: far more than any hand draws in one go.
constexpr std::size_t kMaxStrokePoints = 200'000;
constexpr double kMaxCoordinateMm = 1e6;

using internal::argumentFault;
using internal::finiteArg;

Result<Polyline> strokePoints(const Json& value) {
  if (!value.is_array()) return argumentFault("points must be a list of {x, y} records");
  if (value.size() > kMaxStrokePoints) return argumentFault("too many stroke points (at most 200000)");
  Polyline points;
  points.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_object() || !item.contains("x") || !item.contains("y")) return argumentFault("a stroke point must be a record {x, y}");
    const Point p{TSR_TRY(finiteArg(item["x"], "x")), TSR_TRY(finiteArg(item["y"], "y"))};
    if (std::abs(p.x) > kMaxCoordinateMm || std::abs(p.y) > kMaxCoordinateMm) return argumentFault("stroke coordinates out of range");
    points.push_back(p);
  }
  return points;
}

Result<Json> runRunningLine(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(strokePoints(arg(a, 0)));
  const double length = TSR_TRY(finiteArg(arg(a, 1), "stitchLenMm"));
  const double strength = arg(a, 2).is_null() ? 0 : TSR_TRY(finiteArg(arg(a, 2), "strength"));
  if (!(length > 0)) return argumentFault("stitchLenMm must be above 0");
  line::RunningParams params;
  params.stitchLenMm = length;
  const std::vector<Polyline> runs =
      line::runningAlongLines({geometry::FlatPolyline{points, false}}, params, std::max(0.0, strength));
  return internal::flatRunJson(runs.empty() ? Polyline{} : runs.front());
}

Result<geometry::WidthProfile> profileOf(const Json& value) {
  if (!value.is_array()) return argumentFault("widthProfile must be a list of {position, widthMm} records");
  geometry::WidthProfile profile;
  for (const Json& item : value) {
    if (!item.is_object()) return argumentFault("a width profile point must be a record {position, widthMm}");
    profile.push_back({TSR_TRY(finiteArg(item.value("position", Json()), "position")),
                       TSR_TRY(finiteArg(item.value("widthMm", Json()), "widthMm"))});
  }
  if (!geometry::isValidWidthProfile(profile)) return argumentFault("widthProfile is not a valid width profile");
  return profile;
}

Result<Json> runQuickZigzag(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(strokePoints(arg(a, 0)));
  const Json& raw = arg(a, 1);
  if (!raw.is_object()) return argumentFault("zigzag options must be a record");
  satin::QuickZigzagOptions options;
  options.widthMm = TSR_TRY(finiteArg(raw.value("widthMm", Json()), "widthMm"));
  options.spacingMm = TSR_TRY(finiteArg(raw.value("spacingMm", Json()), "spacingMm"));
  if (!(options.widthMm >= 0 && options.widthMm <= geometry::kMaxProfileWidthMm)) return argumentFault("widthMm must be within 0 … 8");
  if (raw.contains("widthProfile") && !raw["widthProfile"].is_null()) options.profile = TSR_TRY(profileOf(raw["widthProfile"]));
  const Json& cap = raw.value("cap", Json());
  if (!cap.is_null() && !cap.is_string()) return argumentFault("cap must be a text");
  // The stroke is no object yet, so "auto" finds every end free.
  const geometry::WidthProfile* profile = options.profile ? &*options.profile : nullptr;
  const double startWidth = profile ? profile->front().widthMm : options.widthMm;
  const double endWidth = profile ? profile->back().widthMm : options.widthMm;
  options.caps = satin::satinCaps(cap.is_string() ? cap.get<std::string>() : "", points, geometry::Closure::kOpen,
                                  startWidth, {}, endWidth);
  return internal::flatRunJson(satin::quickZigzag(points, options));
}

Result<Point> pointArg(const Json& value, const char* name) {
  if (!value.is_object()) return argumentFault(std::string(name) + " must be a record {x, y}");
  return Point{TSR_TRY(finiteArg(value.value("x", Json()), "x")), TSR_TRY(finiteArg(value.value("y", Json()), "y"))};
}

// Which ends of an open satin stroke an automatic cap rounds off: those no
// open line of the design runs into. The stroke is no object yet, so every
// object's lines count.
Result<Json> runStrokeFreeEnds(const CallArgs& a, OperationContext&) {
  const auto project = a.project(0);
  const Point first = TSR_TRY(pointArg(arg(a, 1), "first"));
  const Point last = TSR_TRY(pointArg(arg(a, 2), "last"));
  const double startHalf = TSR_TRY(finiteArg(arg(a, 3), "startHalfMm"));
  const double endHalf = TSR_TRY(finiteArg(arg(a, 4), "endHalfMm"));
  const plan::FreeEndIndex& index = internal::capFreeEnds(project);
  Json out = jsonRecord(2);
  out["start"] = index.isFreeEnd(first, startHalf, "");
  out["end"] = index.isFreeEnd(last, endHalf, "");
  return out;
}

constexpr Operation kStrokeOperations[] = {
    Operation{"runningLine", runRunningLine},
    Operation{"quickZigzag", runQuickZigzag},
    Operation{"strokeFreeEnds", runStrokeFreeEnds},
};

}  // namespace

std::span<const Operation> strokeOperations() { return kStrokeOperations; }

}  // namespace tsr::wasm
