// The editor's arrangement geometry the interface calls by name. Boxes
// cross as {minX, minY, maxX, maxY}, free hoops as the project stores them
// ({x, y, w, h}, top-left corner), moves as {x, y}, the hoop as the project's
// {widthMm, heightMm}.
//
//   gridDuplicateLayout(bounds, {count, spacingMm}, hoop) → {cols, rows, offsets} | null
//   linearLayout(bounds, {countX, countY, gapX, gapY}, quarterTurns) → {offsets, width, height} | null
//   clampTranslation(selection, others, manualHoops, hoop, move) → move
//   alignOffsets(units, edge) / distributeOffsets(units, "h" | "v", "center" | "gaps") → moves
//   spreadLimit(units, outside, manualHoops, hoop) → {center, maxPercent}
//   spreadDeltas(units, limit, percent) → moves
//   pathBoxes(paths) → [box | null]: the box of each path flattened at 0.1 mm
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/arrangement.h"
#include "geometry/path_json.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using geometry::AlignEdge;
using geometry::Axis;
using geometry::Box;
using geometry::GridLayout;
using geometry::GridRequest;
using geometry::HoopSize;
using geometry::LinearLayout;
using geometry::LinearRequest;
using geometry::Point;
using geometry::Spacing;
using geometry::SpreadLimit;
using geometry::kDefaultFlattenTolerance;
using geometry::kMaxSpreadPercent;
using geometry::pathBox;
using geometry::pathFromJson;
using internal::argumentFault;
using internal::boxArg;
using internal::finiteMember;
using internal::pointJson;

// More boxes than any design holds objects.
constexpr std::size_t kMaxBoxes = 1'000'000;

// Reads a list of boxes for several operations; what names the argument in the fault. One bad item
// fails the whole list instead of being skipped, as the results answer the boxes by position.
Result<std::vector<Box>> boxList(const Json& raw, const std::string& what) {
  // The size is checked before reserve, so an oversized list is refused without allocating for it.
  if (!raw.is_array() || raw.size() > kMaxBoxes) return argumentFault(what + " must be a list of boxes");
  std::vector<Box> out;
  out.reserve(raw.size());
  for (const Json& item : raw) out.push_back(TSR_TRY(boxArg(item, what)));
  return out;
}

// Absent free hoops are none.
Result<std::vector<Box>> frameList(const Json& raw) {
  std::vector<Box> out;
  if (raw.is_null()) return out;
  if (!raw.is_array() || raw.size() > kMaxBoxes) return argumentFault("manualHoops must be a list of {x, y, w, h}");
  for (const Json& item : raw) {
    const double x = TSR_TRY(finiteMember(item, "x", "a free hoop")), y = TSR_TRY(finiteMember(item, "y", "a free hoop"));
    const double w = TSR_TRY(finiteMember(item, "w", "a free hoop")), h = TSR_TRY(finiteMember(item, "h", "a free hoop"));
    // Turns corner and size into two corners: x 10, y 20, w 30, h 40 becomes 10, 20, 40, 60.
    out.push_back({x, y, x + w, y + h});
  }
  return out;
}

Result<HoopSize> hoopArg(const Json& raw) {
  // Braces evaluate from left to right, so a bad width is reported before a bad height.
  return HoopSize{TSR_TRY(finiteMember(raw, "widthMm", "the hoop")), TSR_TRY(finiteMember(raw, "heightMm", "the hoop"))};
}

Json moves(const std::vector<Point>& points) {
  Json out = Json::array();
  for (Point p : points) out.push_back(pointJson(p));
  return out;
}

Result<Json> runGridDuplicateLayout(const CallArgs& a, OperationContext&) {
  const Box bounds = TSR_TRY(boxArg(arg(a, 0), "bounds"));
  // Count and spacing must be finite numbers here or the call fails, unlike in runLinearLayout,
  // where such values lead to a null answer.
  const GridRequest request{TSR_TRY(finiteMember(arg(a, 1), "count", "the request")),
                            TSR_TRY(finiteMember(arg(a, 1), "spacingMm", "the request"))};
  const std::optional<GridLayout> grid = gridDuplicateLayout(bounds, request, TSR_TRY(hoopArg(arg(a, 2))));
  // No layout is a regular answer, given as null, and not a fault.
  if (!grid) return Json(nullptr);
  // Beside the grid and its offsets, the reply carries the count, the maximum count and the size
  // in millimetres.
  return Json{{"count", grid->count},   {"maxCount", grid->maxCount}, {"cols", grid->cols},
              {"rows", grid->rows},     {"widthMm", grid->widthMm},   {"heightMm", grid->heightMm},
              {"offsets", moves(grid->offsets)}};
}

// Counts and gaps that are no numbers give no layout, as out-of-range ones do.
double numberOr(const Json& record, const char* key) {
  // A record that is no object reads as if the key were absent, so each of its numbers becomes
  // NAN.
  const Json value = record.is_object() ? record.value(key, Json()) : Json();
  return value.is_number() ? value.get<double>() : NAN;
}

Result<Json> runLinearLayout(const CallArgs& a, OperationContext&) {
  const Box bounds = TSR_TRY(boxArg(arg(a, 0), "bounds"));
  const Json& spec = arg(a, 1);
  const LinearRequest request{numberOr(spec, "countX"), numberOr(spec, "countY"), numberOr(spec, "gapX"),
                              numberOr(spec, "gapY")};
  const double quarters = arg(a, 2).is_number() ? arg(a, 2).get<double>() : 0;
  // Rounds to whole quarter turns and drops full ones before the cast, which keeps the value
  // between -3 and 3 and within an int. 5 becomes 1, 4 becomes 0, and -1 stays -1 because fmod
  // keeps the sign. An infinite or undefined number counts as no turn.
  const int q = std::isfinite(quarters) ? static_cast<int>(std::fmod(std::round(quarters), 4)) : 0;
  const std::optional<LinearLayout> layout = linearLayout(bounds, request, q);
  if (!layout) return Json(nullptr);
  return Json{{"offsets", moves(layout->offsets)}, {"width", layout->width}, {"height", layout->height}};
}

// Gathers the other objects, the free hoops and the main hoop into one area and lets
// clampTranslation limit the move against their union.
Result<Json> runClampTranslation(const CallArgs& a, OperationContext&) {
  const Box selection = TSR_TRY(boxArg(arg(a, 0), "the selection"));
  std::vector<Box> area = TSR_TRY(boxList(arg(a, 1), "others"));
  for (const Box& frame : TSR_TRY(frameList(arg(a, 2)))) area.push_back(frame);
  const HoopSize hoop = TSR_TRY(hoopArg(arg(a, 3)));
  // The main hoop is centred on the origin, so 100 by 80 spans -50, -40 to 50, 40. It is added
  // unconditionally, so the union has at least one box even without others or free hoops.
  area.push_back({-hoop.width / 2, -hoop.height / 2, hoop.width / 2, hoop.height / 2});
  const Point move{TSR_TRY(finiteMember(arg(a, 4), "x", "the move")), TSR_TRY(finiteMember(arg(a, 4), "y", "the move"))};
  // The third argument is the longer side of the hoop, 100 for a hoop of 100 by 80.
  return pointJson(clampTranslation(selection, unionOf(area), std::max(hoop.width, hoop.height), move));
}

Result<Json> runAlignOffsets(const CallArgs& a, OperationContext&) {
  const std::vector<Box> units = TSR_TRY(boxList(arg(a, 0), "units"));
  const std::string edge = arg(a, 1).is_string() ? arg(a, 1).get<std::string>() : "";
  static const std::pair<const char*, AlignEdge> kEdges[] = {
      {"left", AlignEdge::kLeft}, {"centerH", AlignEdge::kCenterH}, {"right", AlignEdge::kRight},
      {"top", AlignEdge::kTop},   {"middle", AlignEdge::kMiddle},   {"bottom", AlignEdge::kBottom}};
  for (const auto& [name, value] : kEdges) {
    // Names must match exactly, including case. An edge that is no string matches none and ends in
    // the fault below.
    if (edge == name) return moves(alignOffsets(units, value));
  }
  return argumentFault("edge must be left, centerH, right, top, middle or bottom");
}

Result<Json> runDistributeOffsets(const CallArgs& a, OperationContext&) {
  const std::vector<Box> units = TSR_TRY(boxList(arg(a, 0), "units"));
  const std::string axis = arg(a, 1).is_string() ? arg(a, 1).get<std::string>() : "";
  if (axis != "h" && axis != "v") return argumentFault("axis must be h or v");
  // Only "gaps" selects equal gaps; a missing or different value means centres, whereas an unknown
  // axis is a fault.
  const bool gaps = arg(a, 2).is_string() && arg(a, 2).get<std::string>() == "gaps";
  return moves(distributeOffsets(units, axis == "h" ? Axis::kX : Axis::kY, gaps ? Spacing::kGaps : Spacing::kCenters));
}

Result<Json> runSpreadLimit(const CallArgs& a, OperationContext&) {
  // Units and outside must be lists, but the free hoops may be null, which frameList reads as
  // none.
  const SpreadLimit limit = spreadLimit(TSR_TRY(boxList(arg(a, 0), "units")), TSR_TRY(boxList(arg(a, 1), "outside")),
                                        TSR_TRY(frameList(arg(a, 2))), TSR_TRY(hoopArg(arg(a, 3))));
  return Json{{"center", pointJson(limit.center)}, {"maxPercent", limit.maxPercent}};
}

// Takes the limit in the form runSpreadLimit returns it, so the interface can ask for the limit
// once and pass it back with each new percentage.
Result<Json> runSpreadDeltas(const CallArgs& a, OperationContext&) {
  const std::vector<Box> units = TSR_TRY(boxList(arg(a, 0), "units"));
  const Json& raw = arg(a, 1);
  const Json centre = raw.is_object() ? raw.value("center", Json()) : Json();
  // The limit comes back from the caller, so it is clamped again before the cast. A negative value
  // becomes 0, and the cast then drops any fraction.
  const double maxPercent = std::clamp(TSR_TRY(finiteMember(raw, "maxPercent", "the limit")), 0.0, double(kMaxSpreadPercent));
  const SpreadLimit limit{{TSR_TRY(finiteMember(centre, "x", "the centre")), TSR_TRY(finiteMember(centre, "y", "the centre"))},
                          static_cast<int>(maxPercent)};
  // A percentage that is no number is passed on as NAN for spreadDeltas to handle, not refused
  // here.
  const double percent = arg(a, 2).is_number() ? arg(a, 2).get<double>() : NAN;
  return moves(spreadDeltas(units, limit, percent));
}

// One crossing for the boxes of many objects, where a flattening each would
// cross once per object.
Result<Json> runPathBoxes(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_array() || arg(a, 0).size() > kMaxBoxes) return argumentFault("paths must be a list of paths");
  Json out = Json::array();
  for (const Json& raw : arg(a, 0)) {
    // A path that cannot be read fails the whole call, while a readable one without a usable box
    // only gives null in its place.
    const Box box = pathBox(TSR_TRY(pathFromJson(raw)), kDefaultFlattenTolerance);
    // One sum tests all four corners, since an infinite or undefined term leaves the sum infinite
    // or undefined too.
    const bool usable = !isEmptyBox(box) && std::isfinite(box.minX + box.minY + box.maxX + box.maxY);
    // Null holds the place of an unusable box, so entry i of the answer still belongs to path i.
    out.push_back(usable ? Json{{"minX", box.minX}, {"minY", box.minY}, {"maxX", box.maxX}, {"maxY", box.maxY}} : Json(nullptr));
  }
  return out;
}

// The strings are the names the interface calls, so renaming one here breaks its callers.
constexpr Operation kArrangementOperations[] = {
    {"gridDuplicateLayout", &runGridDuplicateLayout},
    {"linearLayout", &runLinearLayout},
    {"clampTranslation", &runClampTranslation},
    {"alignOffsets", &runAlignOffsets},
    {"distributeOffsets", &runDistributeOffsets},
    {"spreadLimit", &runSpreadLimit},
    {"spreadDeltas", &runSpreadDeltas},
    {"pathBoxes", &runPathBoxes},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const Operation> arrangementOperations() { return kArrangementOperations; }

}  // namespace tsr::wasm
