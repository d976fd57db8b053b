#include "plan/plan_items.h"

#include <cmath>

#include "common/calculation_error.h"
#include "common/js_round.h"
#include "fill/cover_thin.h"
#include "geometry/affine.h"
#include "geometry/run_order.h"
#include "geometry/symmetry.h"
#include "model/object_queries.h"
#include "plan/glyph_placement.h"

namespace tsr {
namespace {

constexpr double kLocalFrameGrid = 1e9;

const Json& member(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::string textMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool isRun(const PlanItem& item) { return item.type == PlanItem::Type::kRun; }

// Numbers of a local-frame copy are rounded so that every copy of one
// source, placed anywhere, plans from the very same values.
double onLocalGrid(double value) { return jsRound(value * kLocalFrameGrid) / kLocalFrameGrid; }

void roundNumbers(Json& value) {
  if (value.is_number_float()) {
    value = onLocalGrid(value.get<double>());
  } else if (value.is_array() || value.is_object()) {
    for (Json& item : value) roundNumbers(item);
  }
}

Json mapPoint(const Json& point, const Affine& m) {
  if (!point.is_object()) return point;
  const Point p = applyAffine(m, Point{member(point, "x").get<double>(), member(point, "y").get<double>()});
  Json out = point;
  out["x"] = p.x;
  out["y"] = p.y;
  return out;
}

std::optional<Affine> placementOf(const Json& object) {
  const Json& raw = member(object, "stitchPlacement");
  if (!raw.is_array() || raw.size() != 6) return std::nullopt;
  Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!raw[i].is_number()) return std::nullopt;
    m[i] = raw[i].get<double>();
  }
  return m;
}

// The object moved back by its placement, planned as its symmetry source.
Result<Json> localFrameObject(const Json& object, const Affine& placement) {
  const Affine back = TSR_TRY(invertAffine(placement));
  Json local = object;
  local.erase("stitchPlacement");
  local.erase("patternPose");
  const std::string source = textMember(member(object, "symmetry"), "sourceId");
  local.erase("symmetry");
  if (!source.empty()) local["id"] = source;
  Json& subpaths = local["path"]["subpaths"];
  if (subpaths.is_array()) {
    for (Json& subpath : subpaths) {
      for (Json& anchor : subpath["anchors"]) {
        for (const char* key : {"p", "hIn", "hOut"}) {
          if (anchor.contains(key) && anchor[key].is_object()) anchor[key] = mapPoint(anchor[key], back);
        }
      }
    }
  }
  roundNumbers(local["path"]);
  if (local.contains("params")) roundNumbers(local["params"]);
  return local;
}

void placeItems(std::vector<PlanItem>& items, const Affine& placement, const std::string& copyId) {
  for (PlanItem& item : items) {
    if (!isRun(item)) {
      item.stop.objectId = copyId;
      continue;
    }
    for (Point& p : item.run.points) p = applyAffine(placement, p);
    if (item.run.literalCommands) {
      for (StitchCommand& c : *item.run.literalCommands) {
        const Point p = applyAffine(placement, Point{c.x, c.y});
        c.x = p.x;
        c.y = p.y;
      }
    }
  }
}

void addStopAfterHint(const Json& object, std::vector<PlanItem>& items) {
  if (!objectFlag(object, "stopAfter") || items.empty() || !isRun(items.back())) return;
  bool anyPoints = false;
  for (const PlanItem& item : items) anyPoints = anyPoints || (isRun(item) && !item.run.points.empty());
  if (!anyPoints) return;
  const PlanRun& last = items.back().run;
  if (last.literalCommands && !last.literalCommands->empty() &&
      last.literalCommands->back().cmd == StitchCmd::kStop) {
    return;
  }
  PlanItem stop{.type = PlanItem::Type::kStop};
  stop.stop = PlanStop{"object.stopAfterHint", Json{{"name", textMember(object, "name")}}, objectId(object)};
  items.push_back(std::move(stop));
}

// Seams of a closed run for the ordering: every vertex, every third for
// bean stitches (each stitch is sewn three times, so only every third
// point starts a stitch), none for the wide styles whose pattern has a
// fixed start.
std::vector<int> ringSeams(const Json& object, std::size_t count) {
  const Json& params = member(object, "params");
  const std::string style = textMember(params, "style");
  if (style == "chain" || style == "rope" || style == "cross") return {};
  const bool bean = style == "bean" || (style.empty() && member(params, "bean") == Json(true));
  std::vector<int> seams;
  for (std::size_t i = 0; i < count; i += bean ? 3 : 1) seams.push_back(static_cast<int>(i));
  return seams;
}

// Hidden travel looks at covers whose boxes come this near the fill's.
constexpr double kHidingBoxMarginMm = 0.5 + 1e-6;

// The box of every anchor and handle: it holds the curves.
Box controlBox(const Json& object) {
  Box box;
  const Json& subpaths = member(member(object, "path"), "subpaths");
  if (!subpaths.is_array()) return box;
  for (const Json& subpath : subpaths) {
    const Json& anchors = member(subpath, "anchors");
    if (!anchors.is_array()) continue;
    for (const Json& anchor : anchors) {
      for (const char* key : {"p", "hIn", "hOut"}) {
        const Json& point = member(anchor, key);
        const Json& x = member(point, "x");
        const Json& y = member(point, "y");
        if (x.is_number() && y.is_number()) extendBox(box, Point{x.get<double>(), y.get<double>()});
      }
    }
  }
  return box;
}

bool boxesNear(const Box& a, const Box& b, double margin) {
  return a.minX - margin <= b.maxX && b.minX - margin <= a.maxX && a.minY - margin <= b.maxY &&
         b.minY - margin <= a.maxY;
}

TrimMark trimMarkOf(TrimAfter trimAfter) {
  switch (trimAfter) {
    case TrimAfter::kTrim: return TrimMark::kTrim;
    case TrimAfter::kJump: return TrimMark::kJump;
    case TrimAfter::kAuto: break;
  }
  return TrimMark::kNone;
}

RunOrderOptions runOrderOptions(const PlanningHints& hints) {
  return RunOrderOptions{.startNear = hints.startNear,
                         .endNear = hints.endNear,
                         .trimMm = hints.trimMm.value_or(kRunTrimMm),
                         .previousTrimAfter = trimMarkOf(hints.previousTrimAfter.value_or(TrimAfter::kAuto))};
}

}  // namespace

std::optional<TrimAfter> objectTrimAfter(const Json& object) {
  const std::string value = textMember(object, "trimAfter");
  if (value == "trim") return TrimAfter::kTrim;
  if (value == "jump") return TrimAfter::kJump;
  return std::nullopt;
}

std::vector<Json> travelHidingObjects(const Json& fill, std::span<const Json* const> later,
                                      ObjectCoverFacts* facts) {
  auto factsOf = [&](const Json& object) {
    auto read = [&] {
      return CoverFacts{controlBox(object), coversArea(object), objectMode(object) == "satin"};
    };
    if (!facts) return read();
    auto found = facts->find(&object);
    if (found == facts->end()) found = facts->emplace(&object, read()).first;
    return found->second;
  };
  std::vector<Json> out;
  const Box own = factsOf(fill).controlBox;
  for (const Json* other : later) {
    const CoverFacts of = factsOf(*other);
    if (!of.coversArea) continue;
    if (of.satin || boxesNear(own, of.controlBox, kHidingBoxMarginMm)) out.push_back(*other);
  }
  return out;
}

Polyline spreadMicroStitches(const Polyline& points) {
  Polyline out = points;
  auto stepLength = [&](std::size_t k) { return distance(out[k - 1], out[k]); };
  for (std::size_t i = 0; i + 2 < out.size();) {
    if (!(stepLength(i + 1) <= kMicroStitchMm && stepLength(i + 2) <= kMicroStitchMm)) {
      ++i;
      continue;
    }
    Point d{1, 0};
    bool found = false;
    for (std::size_t k = i; k >= 1 && !found; --k) {
      if (stepLength(k) > kMicroStitchMm) d = normalize(subtract(out[k], out[k - 1])), found = true;
    }
    for (std::size_t k = i + 3; k < out.size() && !found; ++k) {
      if (stepLength(k) > kMicroStitchMm) d = normalize(subtract(out[k], out[k - 1])), found = true;
    }
    out[i + 1] = add(out[i + 1], scale(d, kMicroSpreadMm));
    out[i + 2] = add(out[i + 2], scale(d, -kMicroSpreadMm));
    i += 3;
  }
  return out;
}

void appendRuns(std::vector<PlanItem>& items, const std::vector<Polyline>& runs, MicroSpread spread) {
  for (const Polyline& points : runs) {
    if (points.size() < 2) continue;
    PlanItem item;
    item.run.points = spread == MicroSpread::kYes ? spreadMicroStitches(points) : points;
    items.push_back(std::move(item));
  }
}

std::vector<Polyline> runsOfItems(const std::vector<PlanItem>& items) {
  std::vector<Polyline> out;
  for (const PlanItem& item : items) {
    if (!isRun(item)) continue;
    if (item.run.literalCommands) {
      for (Polyline& run : stitchRunsOf(*item.run.literalCommands)) out.push_back(std::move(run));
    } else {
      out.push_back(item.run.points);
    }
  }
  return out;
}

std::vector<PlanItem> orderObjectRuns(const Json& object, std::vector<PlanItem> items,
                                      const std::optional<PlanningHints>& hints) {
  const std::string mode = objectMode(object);
  if (!hints || objectFlag(object, "startLocked") || isStitchGlyph(object) || objectFlag(object, "registration") ||
      (mode != "running" && mode != "quilt" && mode != "applique")) {
    return items;
  }
  std::vector<std::size_t> described;
  std::vector<OrderRun> runs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PlanRun& run = items[i].run;
    if (!isRun(items[i]) || run.points.size() < 2) continue;
    OrderRun r{.points = run.points};
    const bool closed = distance(run.points.front(), run.points.back()) <= kRunClosedMm;
    r.reverse = !closed;
    if (run.routeSeams) {
      r.seams = *run.routeSeams;
    } else if (closed) {
      r.seams = ringSeams(object, run.points.size());
    }
    r.trimBefore = run.trimBefore;
    r.forceTrimBefore = run.forceTrimBefore;
    r.trimAfter = trimMarkOf(run.trimAfter);
    described.push_back(i);
    runs.push_back(std::move(r));
  }
  if (runs.empty()) return items;
  std::vector<Polyline> ordered = orderRunsAndSeams(runs, runOrderOptions(*hints));
  for (std::size_t k = 0; k < described.size(); ++k) {
    PlanRun& run = items[described[k]].run;
    run.points = std::move(ordered[k]);
    run.orient = RunOrient::kFixed;
  }
  return items;
}

Result<std::vector<PlanItem>> planObjectItems(const Json& object, const ObjectPlanContext& context,
                                              const std::optional<PlanningHints>& hints) {
  const ObjectRef named{objectId(object), textMember(object, "name")};
  auto fail = [&](const Error& error) {
    return wrapCalculationError(error, stageOfObject(object), named, /*forceObject=*/true);
  };
  if (const std::optional<Affine> placement = placementOf(object)) {
    Result<Json> local = localFrameObject(object, *placement);
    if (local.isError()) return fail(local.error());
    // The local copy lives only for this call: its path is not kept. A
    // fill's later covers are moved into the copy's frame with it.
    ObjectPlanContext localContext = context;
    localContext.paths.reset();
    localContext.items.reset();
    localContext.coverFacts.reset();
    std::vector<Json> localLater;
    if (objectMode(object) == "fill") {
      std::vector<Json> covering;
      for (const Json* other : context.laterObjects) {
        if (coversArea(*other)) covering.push_back(*other);
      }
      if (auto moved = localFrameLater(object, covering, transformObject)) localLater = std::move(*moved);
    }
    std::vector<const Json*> localLaterRefs;
    for (const Json& other : localLater) localLaterRefs.push_back(&other);
    localContext.laterObjects = localLaterRefs;
    Result<std::vector<PlanItem>> items = planObjectItems(local.value(), localContext, std::nullopt);
    if (items.isError()) return fail(items.error());
    placeItems(items.value(), *placement, named.id);
    return orderObjectRuns(object, items.releaseValue(), hints);
  }
  PathRef path;
  if (context.paths) {
    PathRef& kept = (*context.paths)[&object];
    if (!kept) kept = objectPath(object);
    path = kept;
  } else {
    path = objectPath(object);
  }
  const bool keep = context.items && !modeItemsReadHints(object);
  std::vector<PlanItem> built;
  if (auto kept = keep ? context.items->find(&object) : ObjectItemsMemo::iterator{};
      keep && kept != context.items->end()) {
    built = kept->second;
  } else {
    const ModeItemRequest request{object, member(object, "params"), path, context, hints};
    Result<std::vector<PlanItem>> fresh = objectItemsByMode(request);
    if (fresh.isError()) return fail(fresh.error());
    built = fresh.releaseValue();
    if (keep) (*context.items)[&object] = built;
  }
  std::vector<PlanItem> items = orderObjectRuns(object, std::move(built), hints);
  addStopAfterHint(object, items);
  return items;
}

}  // namespace tsr
