// The canvas's alignment snapping the interface calls by name. Boxes cross
// as {minX, minY, maxX, maxY}, points and moves as {x, y}; a guide is
// {axis "x" | "y", pos, min, max, spacingMm?} (axis "x": the vertical line
// at x = pos) or {segment {a, b}}; targets are {xs, ys, spacing}, as
// snapTargets answers them, and cross back unchanged on every drag frame.
//
//   snapTargets([{box, unit: key | null}], hoop | null) → targets
//   equalSpacingRuns([{key, bounds}]) → [run]
//   snapMove(bounds, delta, targets, tolerance) / snapCopyMove(…) → {delta, guides}
//   snapScale(bounds, handle, sx, sy, targets, tolerance, "kept" | "free") → {sx, sy, guides}
//   snapImageMove(x, y, w, h, hoopWidth, hoopHeight, tolerance) → {dx, dy, guides}
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/cache_registry.h"
#include "geometry/snapping.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using geometry::Aspect;
using geometry::Axis;
using geometry::Box;
using geometry::CrossFeature;
using geometry::Gap;
using geometry::GuideLine;
using geometry::Guides;
using geometry::HoopSize;
using geometry::Point;
using geometry::ScaleHandle;
using geometry::SnapItem;
using geometry::SnapTargets;
using geometry::SpacingRun;
using geometry::SpacingUnit;
using internal::argumentFault;
using internal::boxArg;
using internal::boxJson;
using internal::finiteArg;
using internal::finiteMember;
using internal::memberOf;
using internal::pointJson;

// More lines than any design has object edges.
constexpr std::size_t kMaxItems = 1'000'000;

// x is read before y, so a point with both members bad reports x.
Result<Point> pointArg(const Json& raw, const std::string& what) {
  return Point{TSR_TRY(finiteMember(raw, "x", what)), TSR_TRY(finiteMember(raw, "y", what))};
}

// The answer points into the argument instead of copying the list, so it must not outlive raw. A
// list of more than kMaxItems entries gets the same message as a value that is no list.
Result<const Json*> listArg(const Json& raw, const std::string& what) {
  if (!raw.is_array() || raw.size() > kMaxItems) return argumentFault(what + " must be a list");
  return &raw;
}

// These names and the texts that axisArg and runArg accept must stay the same, since targets
// written here are read back by them.
const char* axisName(Axis axis) { return axis == Axis::kX ? "x" : "y"; }
const char* featureName(CrossFeature f) { return f == CrossFeature::kMin ? "min" : f == CrossFeature::kMax ? "max" : "center"; }

Result<Axis> axisArg(const Json& raw, const std::string& what) {
  const Json& value = memberOf(raw, "axis");
  if (value == "x") return Axis::kX;
  if (value == "y") return Axis::kY;
  return argumentFault(what + " must have the axis x or y");
}

// spacingMm is written only when the guide has one, so its absence, not a null, marks a plain
// alignment line.
Json lineJson(const GuideLine& g) {
  Json out{{"axis", axisName(g.axis)}, {"pos", g.pos}, {"min", g.min}, {"max", g.max}};
  if (g.spacingMm) out["spacingMm"] = *g.spacingMm;
  return out;
}

// Fields are filled by position, so their order must follow GuideLine. The closing {} leaves
// spacingMm unset: a target line read back carries no spacing, even if its record names one.
Result<GuideLine> lineArg(const Json& raw) {
  return GuideLine{TSR_TRY(axisArg(raw, "a target line")), TSR_TRY(finiteMember(raw, "pos", "a target line")),
                   TSR_TRY(finiteMember(raw, "min", "a target line")), TSR_TRY(finiteMember(raw, "max", "a target line")), {}};
}

// Each gap crosses as a two-number list, first then second, the same order in which gapsArg reads
// it.
Json gapsJson(const std::array<Gap, 2>& gaps) {
  Json out = Json::array();
  for (const Gap& g : gaps) out.push_back(Json::array({g.first, g.second}));
  return out;
}

// Exactly two gaps are required, matching the fixed array. A list of one or three is refused
// rather than padded or cut.
Result<std::array<Gap, 2>> gapsArg(const Json& raw) {
  std::array<Gap, 2> out{};
  if (!raw.is_array() || raw.size() != 2) return argumentFault("a spacing run must have two gaps at each end");
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& pair = raw[i];
    if (!pair.is_array() || pair.size() != 2) return argumentFault("a gap must be [end, start]");
    out[i] = {TSR_TRY(finiteArg(pair[0], "a gap's end")), TSR_TRY(finiteArg(pair[1], "a gap's start"))};
  }
  return out;
}

// Every key written here is read by runArg. A field added to only one of the two would be lost or
// refused when the targets come back.
Json runJson(const SpacingRun& r) {
  return Json{{"axis", axisName(r.axis)}, {"feature", featureName(r.feature)}, {"anchor", r.anchor},
              {"gap", r.gap},            {"first", boxJson(r.first)},        {"last", boxJson(r.last)},
              {"leading", gapsJson(r.leading)}, {"trailing", gapsJson(r.trailing)}};
}

Result<SpacingRun> runArg(const Json& raw) {
  SpacingRun run;
  run.axis = TSR_TRY(axisArg(raw, "a spacing run"));
  const Json& feature = memberOf(raw, "feature");
  // The text must be checked before the choice below, whose last branch takes whatever is left:
  // without this test "middle" would quietly become kCenter.
  if (feature != "min" && feature != "center" && feature != "max") return argumentFault("a spacing run's feature must be min, center or max");
  run.feature = feature == "min" ? CrossFeature::kMin : feature == "max" ? CrossFeature::kMax : CrossFeature::kCenter;
  run.anchor = TSR_TRY(finiteMember(raw, "anchor", "a spacing run"));
  run.gap = TSR_TRY(finiteMember(raw, "gap", "a spacing run"));
  run.first = TSR_TRY(boxArg(memberOf(raw, "first"), "a spacing run's first unit"));
  run.last = TSR_TRY(boxArg(memberOf(raw, "last"), "a spacing run's last unit"));
  run.leading = TSR_TRY(gapsArg(memberOf(raw, "leading")));
  run.trailing = TSR_TRY(gapsArg(memberOf(raw, "trailing")));
  return run;
}

Json targetsJson(const SnapTargets& t) {
  Json xs = Json::array(), ys = Json::array(), spacing = Json::array();
  for (const GuideLine& g : t.xs) xs.push_back(lineJson(g));
  for (const GuideLine& g : t.ys) ys.push_back(lineJson(g));
  for (const SpacingRun& r : t.spacing) spacing.push_back(runJson(r));
  return Json{{"xs", std::move(xs)}, {"ys", std::move(ys)}, {"spacing", std::move(spacing)}};
}

// The first bad line or run ends the reading with its fault, so a caller gets the complete targets
// or none.
Result<SnapTargets> targetsArg(const Json& raw) {
  if (!raw.is_object()) return argumentFault("targets must be {xs, ys, spacing}");
  SnapTargets out;
  for (const Json& line : *TSR_TRY(listArg(memberOf(raw, "xs"), "targets.xs"))) out.xs.push_back(TSR_TRY(lineArg(line)));
  for (const Json& line : *TSR_TRY(listArg(memberOf(raw, "ys"), "targets.ys"))) out.ys.push_back(TSR_TRY(lineArg(line)));
  for (const Json& run : *TSR_TRY(listArg(memberOf(raw, "spacing"), "targets.spacing"))) out.spacing.push_back(TSR_TRY(runArg(run)));
  return out;
}

// The weight given to the cache for one drag's targets: the struct itself plus what its three
// lists weigh.
std::size_t targetsWeight(const SnapTargets& t) {
  return sizeof(SnapTargets) + cacheWeight(t.xs) + cacheWeight(t.ys) + cacheWeight(t.spacing);
}

// The targets of a drag cross back on every frame under the same record
// number; reading them once per drag keeps a frame's snap to the snap itself.
// Numbers are a table's own, so the table is part of the key. Only the last
// drag's targets are kept: an earlier drag's never cross again.
Result<std::shared_ptr<const SnapTargets>> targetsOf(const CallArgs& a, std::size_t i, const OperationContext& context) {
  // Being static, the memo outlives the call, which is what lets the next frame find the targets
  // read in this one.
  static const NamedLruCache<std::shared_ptr<const SnapTargets>> memo("wasm.snapTargets", 1);
  // Number 0 gives no usable key, so such targets are neither looked up nor stored and are read
  // anew on each call.
  const RecordNumber n = a.number(i);
  // The table's address is used only as text, joined to the number by a colon: record 7 of a table
  // at address 4096 has the key "4096:7". The same number in another table therefore gives another
  // key.
  const std::string key =
      n == 0 ? std::string() : std::to_string(reinterpret_cast<std::uintptr_t>(context.table)) + ":" + std::to_string(n);
  if (n != 0) {
    // The caller gets its own share of the targets, so they stay alive for this snap even if
    // another drag replaces the entry.
    if (auto hit = memo.get(key)) return *hit;
  }
  // A fault leaves the function here, before anything is stored, so a failed read is not
  // remembered and does not push out the entry already kept.
  auto read = std::make_shared<const SnapTargets>(TSR_TRY(targetsArg(arg(a, i))));
  if (n != 0) memo.set(key, read, targetsWeight(*read));
  return read;
}

// Lines come first, then segments, in one flat list. A reader tells them apart by the "segment"
// key, which lines do not have.
Json guidesJson(const Guides& guides) {
  Json out = Json::array();
  for (const GuideLine& g : guides.lines) out.push_back(lineJson(g));
  for (const auto& s : guides.segments) out.push_back(Json{{"segment", {{"a", pointJson(s.a)}, {"b", pointJson(s.b)}}}});
  return out;
}

// A tolerance of 0 is accepted; only values below it are refused.
Result<double> toleranceArg(const Json& raw) {
  const double t = TSR_TRY(finiteArg(raw, "the tolerance"));
  if (t < 0) return argumentFault("the tolerance must not be negative");
  return t;
}

Result<Json> runSnapTargets(const CallArgs& a, OperationContext&) {
  std::vector<SnapItem> items;
  for (const Json& raw : *TSR_TRY(listArg(arg(a, 0), "items"))) {
    SnapItem item{TSR_TRY(boxArg(memberOf(raw, "box"), "an item's box")), {}};
    const Json& unit = memberOf(raw, "unit");
    // A unit that is not text, null included, leaves the item without one and is no fault.
    if (unit.is_string()) item.unit = unit.get<std::string>();
    items.push_back(std::move(item));
  }
  std::optional<HoopSize> hoop;
  // A null hoop means snapping without one. Anything else must supply both sizes, so a hoop with
  // only a width is refused.
  if (!arg(a, 1).is_null()) hoop = HoopSize{TSR_TRY(finiteMember(arg(a, 1), "widthMm", "the hoop")), TSR_TRY(finiteMember(arg(a, 1), "heightMm", "the hoop"))};
  return targetsJson(snapTargets(items, hoop));
}

Result<Json> runEqualSpacingRuns(const CallArgs& a, OperationContext&) {
  std::vector<SpacingUnit> units;
  for (const Json& raw : *TSR_TRY(listArg(arg(a, 0), "units"))) {
    const Json& key = memberOf(raw, "key");
    // Unlike the optional unit of snapTargets, the key is required here.
    if (!key.is_string()) return argumentFault("a unit must have a text key");
    units.push_back({key.get<std::string>(), TSR_TRY(boxArg(memberOf(raw, "bounds"), "a unit's bounds"))});
  }
  Json out = Json::array();
  for (const SpacingRun& run : equalSpacingRuns(units)) out.push_back(runJson(run));
  return out;
}

// The shared body of snapMove and snapCopyMove, which read the same four arguments and answer in
// the same form. Only the geometry call differs, chosen by copy.
Result<Json> moveAnswer(const CallArgs& a, const OperationContext& context, bool copy) {
  const Box bounds = TSR_TRY(boxArg(arg(a, 0), "the bounds"));
  const Point delta = TSR_TRY(pointArg(arg(a, 1), "the delta"));
  const auto targets = TSR_TRY(targetsOf(a, 2, context));
  const double t = TSR_TRY(toleranceArg(arg(a, 3)));
  // The geometry functions are called without their namespace and found through their argument
  // types. Both must return the same type for this choice to compile.
  const auto snap = copy ? snapCopyMove(bounds, delta, *targets, t) : snapMove(bounds, delta, *targets, t);
  return Json{{"delta", pointJson(snap.delta)}, {"guides", guidesJson(snap.guides)}};
}

Result<Json> runSnapMove(const CallArgs& a, OperationContext& c) { return moveAnswer(a, c, false); }
Result<Json> runSnapCopyMove(const CallArgs& a, OperationContext& c) { return moveAnswer(a, c, true); }

// Each handle is a pair of signs, x first: -1 for the west or north side, 1 for east or south, 0
// for an axis the handle does not pull. So "ne" gives {1, -1} and "e" gives {1, 0}. A value that
// is not text equals no name and ends in the fault.
Result<ScaleHandle> handleArg(const Json& raw) {
  static const std::pair<const char*, ScaleHandle> kHandles[] = {{"nw", {-1, -1}}, {"n", {0, -1}}, {"ne", {1, -1}},
                                                                 {"e", {1, 0}},    {"se", {1, 1}},  {"s", {0, 1}},
                                                                 {"sw", {-1, 1}},  {"w", {-1, 0}}};
  for (const auto& [name, handle] : kHandles) {
    if (raw == name) return handle;
  }
  return argumentFault("the handle must be nw, n, ne, e, se, s, sw or w");
}

Result<Json> runSnapScale(const CallArgs& a, OperationContext& context) {
  const Box bounds = TSR_TRY(boxArg(arg(a, 0), "the bounds"));
  const ScaleHandle handle = TSR_TRY(handleArg(arg(a, 1)));
  const double sx = TSR_TRY(finiteArg(arg(a, 2), "sx")), sy = TSR_TRY(finiteArg(arg(a, 3), "sy"));
  const auto targets = TSR_TRY(targetsOf(a, 4, context));
  const double t = TSR_TRY(toleranceArg(arg(a, 5)));
  // The check comes before the choice below, which would otherwise treat any text but "kept" as
  // free.
  if (arg(a, 6) != "kept" && arg(a, 6) != "free") return argumentFault("the aspect must be kept or free");
  const auto snap = snapScale(bounds, handle, sx, sy, *targets, t, arg(a, 6) == "kept" ? Aspect::kKept : Aspect::kFree);
  return Json{{"sx", snap.sx}, {"sy", snap.sy}, {"guides", guidesJson(snap.guides)}};
}

Result<Json> runSnapImageMove(const CallArgs& a, OperationContext&) {
  // The slots follow the argument order and kNames runs in parallel, so the array, the names, the
  // loop bound and the uses of v below must change together. A bad argument is reported under its
  // own name, such as "the hoop width" for index 4.
  double v[7];
  static const char* kNames[] = {"x", "y", "w", "h", "the hoop width", "the hoop height", "the tolerance"};
  for (std::size_t i = 0; i < 7; ++i) v[i] = TSR_TRY(finiteArg(arg(a, i), kNames[i]));
  if (v[6] < 0) return argumentFault("the tolerance must not be negative");
  const auto snap = geometry::snapImageMove(v[0], v[1], v[2], v[3], HoopSize{v[4], v[5]}, v[6]);
  // Adding 0.0 turns a negative zero into a plain zero and leaves other values as they are: -0.0
  // becomes 0.0 while -1.5 stays -1.5. An image that does not move therefore answers 0, not -0.
  return Json{{"dx", snap.delta.x + 0.0}, {"dy", snap.delta.y + 0.0}, {"guides", guidesJson(snap.guides)}};
}

constexpr Operation kSnapOperations[] = {
    {"snapTargets", &runSnapTargets},
    {"equalSpacingRuns", &runEqualSpacingRuns},
    {"snapMove", &runSnapMove},
    {"snapCopyMove", &runSnapCopyMove},
    {"snapScale", &runSnapScale},
    {"snapImageMove", &runSnapImageMove},
};

}  // namespace

// A view of the static table above, valid for the whole run of the program; nothing is copied.
std::span<const Operation> snapOperations() { return kSnapOperations; }

}  // namespace tsr::wasm
