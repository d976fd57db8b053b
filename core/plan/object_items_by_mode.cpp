// The one place where a design object meets the stitch generator of its
// mode. A mode whose generator is not part of this build fails with a
// calculation error naming the mode, never with a wrong plan; a mode's item
// builder joins by one line in kModeBuilders.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "applique/applique_steps.h"
#include "fill/cover_thin.h"
#include "fill/fill_driver.h"
#include "geometry/ring.h"
#include "lettering/glyph_placement.h"
#include "line/manual_stitch.h"
#include "line/running_stitch.h"
#include "plan/fill_items.h"
#include "plan/ith_items.h"
#include "plan/plan_items.h"
#include "plan/satin_items.h"
#include "quilt/quilt_path.h"

namespace tsr::plan {

using geometry::Path;
using geometry::Polyline;

namespace {

using model::StitchMode;

using ModeItemBuilder = Result<std::vector<PlanItem>> (*)(const ModeItemRequest&);

Error tooManyStitches() {
  return Error{.message = "object has too many stitches: more than " + std::to_string(kMaxObjectStitches) +
                          " needle points"};
}

// The length of the control polygons bounds the length of the curves, so
// it bounds the needle points of any route along them before they exist.
bool runningWithinBound(const Path& path) {
  double length = 0;
  std::size_t anchors = 0;
  for (const geometry::Subpath& subpath : path.subpaths) {
    const std::size_t n = subpath.anchors.size();
    anchors += n;
    for (std::size_t i = 0; i + 1 < n || (subpath.closed && n > 1 && i < n); ++i) {
      const geometry::Anchor& a = subpath.anchors[i];
      const geometry::Anchor& b = subpath.anchors[(i + 1) % n];
      const geometry::Point c1 = a.hOut.value_or(a.p), c2 = b.hIn.value_or(b.p);
      length += distance(a.p, c1) + distance(c1, c2) + distance(c2, b.p);
    }
  }
  // Redwork sews every line twice; the wide styles sew up to four points
  // per station; no route steps below 0.1 mm.
  const double estimate = 8 * (length / line::kMinStitchLenMm + static_cast<double>(anchors));
  return estimate <= static_cast<double>(kMaxObjectStitches);
}

bool manualWithinBound(const Path& path, const line::ManualParams& params, double splitMm) {
  const bool split = params.splitLong && std::isfinite(splitMm) && splitMm > 0;
  double count = 0;
  for (const geometry::Subpath& subpath : path.subpaths) {
    const std::size_t n = subpath.anchors.size();
    count += static_cast<double>(n) + 1;
    if (!split) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 == n && !subpath.closed) break;
      count += std::ceil(distance(subpath.anchors[i].p, subpath.anchors[(i + 1) % n].p) / splitMm);
    }
  }
  return count <= static_cast<double>(kMaxObjectStitches);
}

// One literal run of the glyph's placed commands (without "end").
Result<std::vector<PlanItem>> glyphItems(const ModeItemRequest& r) {
  std::vector<StitchCommand> commands = TSR_TRY(lettering::glyphCommands(r.object));
  std::erase_if(commands, [](const StitchCommand& c) { return c.cmd == StitchCmd::kEnd; });
  PlanItem item;
  item.run.points.reserve(commands.size());
  for (const StitchCommand& c : commands) {
    if (c.cmd == StitchCmd::kStitch) item.run.points.push_back(geometry::Point{c.x, c.y});
  }
  item.run.literalCommands = std::move(commands);
  item.run.literalThreadIds = lettering::glyphThreadIds(r.object);
  item.run.noTie = true;
  item.run.trimAfter = r.object.trimAfter().value_or(TrimAfter::kAuto);
  return std::vector<PlanItem>{std::move(item)};
}

Result<std::vector<PlanItem>> runningItems(const ModeItemRequest& r) {
  const geometry::PathRef& path = r.object.path();
  if (!runningWithinBound(*path)) return tooManyStitches();
  const model::RunningParams& params = *r.object.params().as<model::RunningParams>();
  const double strength = params.dynamicStrength.value_or(r.context.settings.runningDynamicStrength);
  const bool locked = r.object.flags().startLocked;
  const bool basting = params.basting;
  std::vector<PlanItem> items;
  std::vector<Polyline> runs = TSR_TRY(line::runningPath(path, params, strength));
  for (Polyline& points : runs) {
    if (points.size() < 2) continue;
    PlanItem item;
    if (!locked) {
      const bool ring = distance(points.front(), points.back()) <= kRingEndsMm;
      item.run.orient = ring ? RunOrient::kRing : RunOrient::kOpen;
    }
    if (basting) {
      item.run.noTie = true;
      item.run.trimBefore = true;
      item.run.trimAfter = TrimAfter::kTrim;
    }
    item.run.points = std::move(points);
    items.push_back(std::move(item));
  }
  return items;
}

Result<std::vector<PlanItem>> manualItems(const ModeItemRequest& r) {
  const model::ManualParams& params = *r.object.params().as<model::ManualParams>();
  const Path& path = *r.object.path();
  if (!manualWithinBound(path, params, r.context.settings.maxSatinStitchMm)) return tooManyStitches();
  std::vector<PlanItem> items;
  for (Polyline& points : line::manualStitchRuns(path, params, r.context.settings.maxSatinStitchMm)) {
    PlanItem item;
    item.run.points = std::move(points);
    item.run.noTie = !params.tie;
    items.push_back(std::move(item));
  }
  return items;
}

// Below this a fill outline encloses nothing: its rows would be empty and
// the object would silently vanish from the plan.
constexpr double kLeastFillAreaMm2 = 1e-9;

Result<void> requireFillArea(const geometry::PathRef& path) {
  const fill::FillOutlineRef outline = TSR_TRY(fill::fillOutline(path));
  for (const Polyline& ring : *outline->rings) {
    if (std::fabs(ringArea(ring)) > kLeastFillAreaMm2) return {};
  }
  return Error{.message = "fill outline encloses no area"};
}

// Consecutive runs joined where the travel between them runs through areas
// that later objects cover; the last run keeps the object's trimAfter.
void joinHiddenTravel(const ModeItemRequest& r, model::ObjectViews later, std::vector<PlanItem>& items) {
  if (items.size() < 2 || later.empty()) return;
  std::vector<Polyline> runs;
  for (const PlanItem& item : items) runs.push_back(item.run.points);
  const double stitchLength = r.object.params().as<model::FillParams>()->maxStitchLenMm;
  std::vector<Polyline> joined = fill::hiddenTravelJoin(runs, r.object, later, stitchLength);
  if (joined.size() == runs.size()) return;
  const TrimAfter lastTrim = items.back().run.trimAfter;
  items.clear();
  appendRuns(items, joined, MicroSpread::kYes);
  if (!items.empty()) items.back().run.trimAfter = lastTrim;
}

Result<std::vector<PlanItem>> fillItems(const ModeItemRequest& r) {
  TSR_TRY(requireFillArea(r.object.path()));
  FillItemContext context{.maxSatinStitchMm = r.context.settings.maxSatinStitchMm, .hints = r.hints};
  // Only later objects that cover area near the fill can widen its travel
  // or hide part of it; their regions are flattened only then.
  if (!r.context.laterObjects.empty()) {
    context.laterObjects = travelHidingObjects(r.object, r.context.laterObjects);
  }
  if (!context.laterObjects.empty()) {
    context.corridors = fill::coverRegions(r.object, context.laterObjects);
    if (r.object.params().as<model::FillParams>()->underlay != model::FillUnderlay::kNone) {
      context.underlayGuards = fill::coverRegions(r.object, context.laterObjects, fill::kUnderlayGuardFlattenMm);
    }
  }
  std::vector<PlanItem> items = TSR_TRY(fillObjectItems(r.object, context));
  joinHiddenTravel(r, context.laterObjects, items);
  return items;
}

Result<std::vector<PlanItem>> satinItems(const ModeItemRequest& r) {
  const SatinItemContext context{.settings = r.context.settings, .freeEnds = &r.context.freeEnds, .hints = r.hints};
  return satinObjectItems(r.object, context);
}

// One run per network of the quilt, with the seams where its route's
// batches begin so the run ordering may enter it there.
Result<std::vector<PlanItem>> quiltItems(const ModeItemRequest& r) {
  const geometry::PathRef& path = r.object.path();
  std::optional<geometry::Point> pin;
  if (r.object.flags().startLocked && !path->subpaths.empty() && !path->subpaths[0].anchors.empty()) {
    pin = path->subpaths[0].anchors[0].p;
  }
  std::vector<quilt::QuiltRun> runs = TSR_TRY(quilt::quiltPath(path, *r.object.params().as<model::QuiltParams>(), pin));
  std::vector<PlanItem> items;
  for (quilt::QuiltRun& run : runs) {
    PlanItem item;
    item.run.points = std::move(run.points);
    item.run.routeSeams = std::move(run.seams);
    items.push_back(std::move(item));
  }
  return items;
}

PlanItem stopItem(const std::string& key, const model::ObjectView& object) {
  PlanItem stop{.type = PlanItem::Type::kStop};
  stop.stop = PlanStop{.messageKey = key, .params = std::nullopt, .objectId = object.id()};
  return stop;
}

// Placement, tack and cover, each with the stop that lets the operator lay
// or trim the fabric; a step with nothing to sew brings no stop either.
Result<std::vector<PlanItem>> appliqueItems(const ModeItemRequest& r) {
  const model::AppliqueParams& params = *r.object.params().as<model::AppliqueParams>();
  const geometry::PathRef& path = r.object.path();
  if (!path) return std::vector<PlanItem>{};
  const applique::AppliqueSteps steps =
      TSR_TRY(applique::appliqueSteps(*path, params, params.maxStitchLenMm.value_or(r.context.settings.maxSatinStitchMm),
                                      r.context.settings.runningDynamicStrength));
  std::vector<PlanItem> items;
  for (const applique::AppliqueStep& step : steps.steps) {
    if (std::none_of(step.runs.begin(), step.runs.end(), [](const Polyline& run) { return run.size() >= 2; })) continue;
    if (!step.hintKey.empty()) items.push_back(stopItem(step.hintKey, r.object));
    for (const Polyline& run : step.runs) {
      if (run.size() < 2) continue;
      PlanItem item;
      item.run.points = run;
      item.run.appliquePhase = applique::appliquePhaseName(step.kind);
      items.push_back(std::move(item));
    }
    if (step.stopAfterKey) items.push_back(stopItem(*step.stopAfterKey, r.object));
  }
  return items;
}

Result<std::vector<PlanItem>> ithItems(const ModeItemRequest& r) { return ithObjectItems(r.object); }

Result<std::vector<PlanItem>> noItems(const ModeItemRequest&) { return std::vector<PlanItem>{}; }

// Whether a builder reads the planning hints (a fill or satin chooses its
// start from them); the items of the others are kept per object in a compile.
using ReadsHints = bool (*)(const model::ObjectView&);
bool never(const model::ObjectView&) { return false; }
bool always(const model::ObjectView&) { return true; }

struct ModeBuilder {
  StitchMode mode;
  ModeItemBuilder build;
  ReadsHints readsHints;
};

constexpr std::array kModeBuilders = {
    ModeBuilder{StitchMode::kRunning, &runningItems, &never},
    ModeBuilder{StitchMode::kManual, &manualItems, &never},
    ModeBuilder{StitchMode::kFill, &fillItems, &always},
    ModeBuilder{StitchMode::kSatin, &satinItems, &satinItemsReadHints},
    ModeBuilder{StitchMode::kQuilt, &quiltItems, &never},
    ModeBuilder{StitchMode::kApplique, &appliqueItems, &never},
    ModeBuilder{StitchMode::kIth, &ithItems, &never},
    ModeBuilder{StitchMode::kNone, &noItems, &never},
};

void writeTrimAfterOnLastRun(const model::ObjectView& object, std::vector<PlanItem>& items) {
  const std::optional<TrimAfter> trimAfter = object.trimAfter();
  if (!trimAfter) return;
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (item->type == PlanItem::Type::kRun) {
      item->run.trimAfter = *trimAfter;
      return;
    }
  }
}

}  // namespace

bool modeItemsReadHints(const model::ObjectView& object) {
  if (object.isStitchGlyph()) return false;
  for (const ModeBuilder& builder : kModeBuilders) {
    if (builder.mode == object.mode()) return builder.readsHints(object);
  }
  return true;
}

Result<std::vector<PlanItem>> objectItemsByMode(const ModeItemRequest& request) {
  const model::ObjectView& object = request.object;
  if (object.isStitchGlyph()) return glyphItems(request);
  for (const ModeBuilder& builder : kModeBuilders) {
    if (builder.mode != object.mode()) continue;
    std::vector<PlanItem> items = TSR_TRY(builder.build(request));
    if (object.mode() != StitchMode::kIth) writeTrimAfterOnLastRun(object, items);
    return items;
  }
  return Error{.message = "stitch mode \"" + object.modeName() + "\" is not available in this build"};
}

}  // namespace tsr::plan
