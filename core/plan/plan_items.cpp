/*
 * Plans one design object into its list of runs and stops. An object without a placement takes its
 * items from the memo or the mode dispatch, has its runs turned towards the pen, and last gets its
 * stop-after hint. An object with a placement is rebuilt in a local frame, planned there by a
 * nested call without hints, mapped back, and only then ordered, because the pen positions in the
 * hints belong to the design's frame. Calls share two caches: local-frame views kept per copy
 * view, and items kept as they were before the ordering.
 */
#include "plan/plan_items.h"

#include <cmath>

#include "common/calculation_error.h"
#include "common/cache_registry.h"
#include "common/js_round.h"
#include "fill/cover_thin.h"
#include "geometry/affine.h"
#include "geometry/run_order.h"
#include "geometry/symmetry.h"
#include "lettering/glyph_placement.h"
#include "plan/run_caches.h"
#include "plan/satin_items.h"

namespace tsr::plan {

using geometry::Affine;
using geometry::Point;
using geometry::Polyline;

namespace {

using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

// Steps per unit, so rounding keeps nine decimals: 7.0000000000001 becomes 7.
constexpr double kLocalFrameGrid = 1e9;

// Gives a shared null for a missing key or a value that is not an object, so callers need no check
// of their own. Otherwise the reference points into the object and lives no longer than it.
const Json& member(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

bool isRun(const PlanItem& item) { return item.type == PlanItem::Type::kRun; }

// Numbers of a local-frame copy are rounded so that every copy of one
// source, placed anywhere, plans from the very same values.
double onLocalGrid(double value) { return jsRound(value * kLocalFrameGrid) / kLocalFrameGrid; }

// Works in place through nested arrays and objects. Integers are left alone, as they carry no
// rounding noise.
void roundNumbers(Json& value) {
  if (value.is_number_float()) {
    value = onLocalGrid(value.get<double>());
  } else if (value.is_array() || value.is_object()) {
    for (Json& item : value) roundNumbers(item);
  }
}

// Starts from a copy, so any keys besides x and y survive; a value that is not an object comes
// back unchanged.
Json mapPoint(const Json& point, const Affine& m) {
  if (!point.is_object()) return point;
  const Point p = applyAffine(m, Point{member(point, "x").get<double>(), member(point, "y").get<double>()});
  Json out = point;
  out["x"] = p.x;
  out["y"] = p.y;
  return out;
}

// The object moved back by its placement, planned as its symmetry source.
Result<Json> localFrameRecord(const ObjectView& object, const Affine& placement) {
  // A placement that cannot be inverted ends the call here with its error.
  const Affine back = TSR_TRY(geometry::invertAffine(placement));
  Json local = object.raw();
  // Without this key the local record has no placement, so the nested planObjectItems call takes
  // the ordinary branch instead of coming back here.
  local.erase("stitchPlacement");
  local.erase("patternPose");
  const std::string& source = object.symmetrySourceId();
  local.erase("symmetry");
  if (!source.empty()) local["id"] = source;
  Json& subpaths = local["path"]["subpaths"];
  if (subpaths.is_array()) {
    for (Json& subpath : subpaths) {
      for (Json& anchor : subpath["anchors"]) {
        // Handles go through the full transform, shift included, because they are stored as
        // positions and not as offsets from the anchor. A missing or null handle is skipped.
        for (const char* key : {"p", "hIn", "hOut"}) {
          if (anchor.contains(key) && anchor[key].is_object()) anchor[key] = mapPoint(anchor[key], back);
        }
      }
    }
  }
  // Rounding has to follow the mapping, since moving back is what brings in the noise: 12.1 less a
  // shift of 5 may miss 7.1 by a last digit, and a copy would then plan from other values than its
  // source.
  roundNumbers(local["path"]);
  if (local.contains("params")) roundNumbers(local["params"]);
  return local;
}


// Brings items planned in the local frame back into the design: with a shift of (5, 5) the point
// (7, 3) lands on (12, 8).
void placeItems(std::vector<PlanItem>& items, const Affine& placement, const std::string& copyId) {
  for (PlanItem& item : items) {
    if (!isRun(item)) {
      // The nested call stamped its stops with the id of the local record, which may be the
      // source's.
      item.stop.objectId = copyId;
      continue;
    }
    for (Point& p : item.run.points) p = applyAffine(placement, p);
    // Literal commands hold coordinates of their own, so moving the points alone would leave them
    // behind in the local frame.
    if (item.run.literalCommands) {
      for (StitchCommand& c : *item.run.literalCommands) {
        const Point p = applyAffine(placement, Point{c.x, c.y});
        c.x = p.x;
        c.y = p.y;
      }
    }
  }
}

// Adds nothing when the list already ends in a stop, or when none of its runs has points.
void addStopAfterHint(const ObjectView& object, std::vector<PlanItem>& items) {
  if (!object.flags().stopAfter || items.empty() || !isRun(items.back())) return;
  bool anyPoints = false;
  for (const PlanItem& item : items) anyPoints = anyPoints || (isRun(item) && !item.run.points.empty());
  if (!anyPoints) return;
  const PlanRun& last = items.back().run;
  // Literal commands that end in a stop already halt the machine there; another stop would halt it
  // twice.
  if (last.literalCommands && !last.literalCommands->empty() &&
      last.literalCommands->back().cmd == StitchCmd::kStop) {
    return;
  }
  PlanItem stop{.type = PlanItem::Type::kStop};
  stop.stop = PlanStop{"object.stopAfterHint", Json{{"name", object.name()}}, object.id()};
  items.push_back(std::move(stop));
}

// Seams of a closed run for the ordering: every vertex, every third for
// bean stitches (each stitch is sewn three times, so only every third
// point starts a stitch), none for the wide styles whose pattern has a
// fixed start.
std::vector<int> ringSeams(const ObjectView& object, const PlanRun& run) {
  bool bean = false;
  if (const model::RunningParams* running = object.params().as<model::RunningParams>()) {
    const model::RunningStyle style = running->style;
    if (style == model::RunningStyle::kChain || style == model::RunningStyle::kRope ||
        style == model::RunningStyle::kCross) {
      return {};
    }
    bean = style == model::RunningStyle::kBean;
  } else if (const model::QuiltParams* quilt = object.params().as<model::QuiltParams>()) {
    bean = quilt->style == model::QuiltStyle::kBean;
  } else if (const model::AppliqueParams* applique = object.params().as<model::AppliqueParams>();
             applique && run.appliquePhase == "cover") {
    // A satin cover that starts in an inner corner keeps that start: its
    // fanned corner would be cut in two anywhere else.
    if (applique->coverStitch == model::AppliqueCover::kSatin && object.path() && sharpStartCorner(*object.path())) {
      return {};
    }
    bean = applique->coverStitch == model::AppliqueCover::kRunning && applique->coverRunBean;
  }
  std::vector<int> seams;
  // Seven points give the seams 0, 3 and 6 for a bean and 0 to 6 otherwise; the closing point
  // counts as a vertex too.
  for (std::size_t i = 0; i < run.points.size(); i += bean ? 3 : 1) seams.push_back(static_cast<int>(i));
  return seams;
}

// Hidden travel looks at covers whose boxes come this near the fill's.
constexpr double kHidingBoxMarginMm = 0.5 + 1e-6;

// True when the gap is at most the margin on both axes. Boxes ending at x = 10 and starting at x =
// 10.5 still count, as the margin's extra 1e-6 absorbs rounding.
bool boxesNear(const geometry::Box& a, const geometry::Box& b, double margin) {
  return a.minX - margin <= b.maxX && b.minX - margin <= a.maxX && a.minY - margin <= b.maxY &&
         b.minY - margin <= a.maxY;
}

geometry::TrimMark trimMarkOf(TrimAfter trimAfter) {
  switch (trimAfter) {
    case TrimAfter::kTrim:
      return geometry::TrimMark::kTrim;
    case TrimAfter::kJump:
      return geometry::TrimMark::kJump;
    // Auto is no explicit mark, so it falls through to kNone.
    case TrimAfter::kAuto: break;
  }
  return geometry::TrimMark::kNone;
}

geometry::RunOrderOptions runOrderOptions(const PlanningHints& hints) {
  return geometry::RunOrderOptions{.startNear = hints.startNear,
                                   .endNear = hints.endNear,
                                   .trimMm = hints.trimMm.value_or(geometry::kRunTrimMm),
                                   .previousTrimAfter = trimMarkOf(hints.previousTrimAfter.value_or(TrimAfter::kAuto))};
}

}  // namespace

// The box test is only a coarse filter: a cover it lets through need not touch the fill.
std::vector<ObjectViewRef> travelHidingObjects(const ObjectView& fill, model::ObjectViews later) {
  std::vector<ObjectViewRef> out;
  for (const ObjectViewRef& other : later) {
    if (!fill::coversArea(*other)) continue;
    if (other->mode() == StitchMode::kSatin || boxesNear(fill.controlBox(), other->controlBox(), kHidingBoxMarginMm)) {
      out.push_back(other);
    }
  }
  return out;
}

Polyline spreadMicroStitches(const Polyline& points) {
  Polyline out = points;
  // Reads the output and not the input, so a group sees the points that an earlier group has
  // already moved.
  auto stepLength = [&](std::size_t k) { return distance(out[k - 1], out[k]); };
  for (std::size_t i = 0; i + 2 < out.size();) {
    if (!(stepLength(i + 1) <= kMicroStitchMm && stepLength(i + 2) <= kMicroStitchMm)) {
      ++i;
      continue;
    }
    // Used when the line has no longer step to take a direction from, as when all its points
    // coincide.
    Point d{1, 0};
    bool found = false;
    // The nearest longer step before the group gives the direction; only if there is none does the
    // next loop look behind the group. Stopping at k = 1 keeps the unsigned index from wrapping.
    for (std::size_t k = i; k >= 1 && !found; --k) {
      if (stepLength(k) > kMicroStitchMm) d = normalize(subtract(out[k], out[k - 1])), found = true;
    }
    for (std::size_t k = i + 3; k < out.size() && !found; ++k) {
      if (stepLength(k) > kMicroStitchMm) d = normalize(subtract(out[k], out[k - 1])), found = true;
    }
    out[i + 1] = add(out[i + 1], scale(d, kMicroSpreadMm));
    out[i + 2] = add(out[i + 2], scale(d, -kMicroSpreadMm));
    // Steps over the whole group, so none of its points is moved a second time as part of another
    // one.
    i += 3;
  }
  return out;
}

void appendRuns(std::vector<PlanItem>& items, const std::vector<Polyline>& runs, MicroSpread spread) {
  for (const Polyline& points : runs) {
    if (points.size() < 2) continue;
    PlanItem item;
    // The other fields of the run keep their defaults.
    item.run.points = spread == MicroSpread::kYes ? spreadMicroStitches(points) : points;
    items.push_back(std::move(item));
  }
}

std::vector<Polyline> runsOfItems(const std::vector<PlanItem>& items) {
  std::vector<Polyline> out;
  for (const PlanItem& item : items) {
    if (!isRun(item)) continue;
    // Literal commands win over points and may give several runs, so the result does not line up
    // with the items by index.
    if (item.run.literalCommands) {
      for (Polyline& run : stitchRunsOf(*item.run.literalCommands)) out.push_back(std::move(run));
    } else {
      out.push_back(item.run.points);
    }
  }
  return out;
}

// Runs keep their places in the list; only the points inside each one are reversed or turned to
// another seam.
std::vector<PlanItem> orderObjectRuns(const ObjectView& object, std::vector<PlanItem> items,
                                      const std::optional<PlanningHints>& hints) {
  const StitchMode mode = object.mode();
  if (!hints || object.flags().startLocked || object.isStitchGlyph() || object.flags().registration ||
      (mode != StitchMode::kRunning && mode != StitchMode::kQuilt && mode != StitchMode::kApplique)) {
    return items;
  }
  // Item index of each run handed to the ordering. Stops and runs below two points are left out
  // and stay where they are: run, stop, run gives 0 and 2.
  std::vector<std::size_t> described;
  std::vector<geometry::OrderRun> runs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PlanRun& run = items[i].run;
    if (!isRun(items[i]) || run.points.size() < 2) continue;
    geometry::OrderRun r{.points = run.points};
    // An open run may be sewn from either end; a closed one keeps its direction and may only start
    // at another seam.
    const bool closed = distance(run.points.front(), run.points.back()) <= geometry::kRunClosedMm;
    r.reverse = !closed;
    // Seams that come with the run take precedence over those derived from its style.
    if (run.routeSeams) {
      r.seams = *run.routeSeams;
    } else if (closed) {
      r.seams = ringSeams(object, run);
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
    // The start was chosen for this pen position, so the run is no longer marked as free to turn.
    run.orient = RunOrient::kFixed;
  }
  return items;
}

// The view is made once per copy record: the placement is part of the record.
Result<ObjectViewRef> localFrameView(const ObjectView& copy) {
  static const NamedIdentityCache<ObjectView, ObjectViewRef> frames("plan.localFrames");
  // The view must be owned by a shared pointer, or shared_from_this throws.
  const ObjectViewRef owner = copy.shared_from_this();
  if (const ObjectViewRef* kept = frames.find(owner)) return *kept;
  // Callers must have checked that there is a placement. A failure leaves before the cache is
  // written, so it is not remembered.
  Json local = TSR_TRY(localFrameRecord(copy, *copy.placement()));
  ObjectViewRef view = ObjectView::of(std::make_shared<const Json>(std::move(local)));
  frames.emplace(owner) = view;
  return view;
}

std::vector<ObjectViewRef> localFrameCovers(const ObjectView& copy, model::ObjectViews later) {
  if (copy.mode() != StitchMode::kFill) return {};
  std::vector<ObjectViewRef> covering;
  for (const ObjectViewRef& other : later) {
    if (fill::coversArea(*other)) covering.push_back(other);
  }
  // If the covers cannot be moved, the fill is planned as if nothing covered it, and the object
  // does not fail.
  return fill::localFrameLater(copy, covering, geometry::transformObject).value_or(std::vector<ObjectViewRef>{});
}

namespace {

Result<std::vector<PlanItem>> planCopyItems(const ObjectView& object, const ObjectPlanContext& context,
                                            const std::optional<PlanningHints>& hints) {
  const ObjectViewRef local = TSR_TRY(localFrameView(object));
  // A fill's later covers are moved into the copy's frame with it.
  ObjectPlanContext localContext = context;
  // Held in a named local so that the moved covers live through the planning call below.
  const std::vector<ObjectViewRef> localLater = localFrameCovers(object, context.laterObjects);
  localContext.laterObjects = localLater;
  // The hints are held back because their pen positions mean nothing in the local frame; the
  // ordering below uses them once the items are placed.
  std::vector<PlanItem> items = TSR_TRY(planObjectItems(*local, localContext, std::nullopt));
  placeItems(items, *object.placement(), object.id());
  return orderObjectRuns(object, std::move(items), hints);
}

// The object's items before the run ordering, from this engine copy's
// items cache when an equal object was planned under the same conditions.
// A mode that plans without hints is kept once for every pen; glyphs,
// whose literal commands are cheap to place, are not kept.
Result<std::vector<PlanItem>> memoisedItems(const ObjectView& object, const ObjectPlanContext& context,
                                            const std::optional<PlanningHints>& hints) {
  const ModeItemRequest request{object, context, hints};
  if (object.isStitchGlyph()) return objectItemsByMode(request);
  const bool readsHints = modeItemsReadHints(object);
  // Leaving unread hints out of the key lets one entry serve every pen position.
  const std::string key = itemsMemoKey(object, context, readsHints ? hints : std::nullopt);
  if (const ItemsRef kept = cachedItems(key)) return *kept;
  std::vector<PlanItem> fresh = TSR_TRY(objectItemsByMode(request));
  // The cache gets its own copy, because the caller goes on to reorder the returned items and add
  // a stop to them.
  storeItems(key, std::make_shared<const std::vector<PlanItem>>(fresh));
  return fresh;
}

}  // namespace

Result<std::vector<PlanItem>> planObjectItems(const ObjectView& object, const ObjectPlanContext& context,
                                              const std::optional<PlanningHints>& hints) {
  const ObjectRef named{object.id(), object.name()};
  auto fail = [&](const Error& error) {
    // For a copy the nested call has already wrapped the error under the local record's id;
    // forcing the object puts this one's name on it.
    return wrapCalculationError(error, object.stage(), named, /*forceObject=*/true);
  };
  // No stop is added in this branch: the nested call has done so from the copied record, and
  // placeItems gave it the copy's id.
  if (object.placement()) {
    Result<std::vector<PlanItem>> items = planCopyItems(object, context, hints);
    if (items.isError()) return fail(items.error());
    return items;
  }
  Result<std::vector<PlanItem>> built = memoisedItems(object, context, hints);
  if (built.isError()) return fail(built.error());
  std::vector<PlanItem> items = orderObjectRuns(object, built.releaseValue(), hints);
  addStopAfterHint(object, items);
  return items;
}

Result<std::vector<PlanItem>> planObjectItems(const Json& object, const ObjectPlanContext& context,
                                              const std::optional<PlanningHints>& hints) {
  return planObjectItems(*ObjectView::borrow(object), context, hints);
}

}  // namespace tsr::plan
