/*
 * Turns design objects into the stitch lines a canvas draws and into SVG path text, keeping both
 * in caches under text keys. previewKey builds the key. previewRuns looks it up and on a miss runs
 * the object's generator or, for a symmetric copy, moves the runs of its own frame through its
 * placement. splitCachedPreviewRuns walks a whole design with the same keys without running a
 * generator; what it lists as missing can be computed elsewhere and handed back through
 * storePreviewRuns. previewRunsPathData sits on top, its key being the runs' key plus the form.
 * Copies also share a prototype cache.
 */
#include "plan/preview_runs.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "common/js_number.h"
#include "common/js_round.h"
#include "geometry/affine.h"
#include "lettering/glyph_placement.h"
#include "plan/free_end_index.h"
#include "plan/plan_items.h"

namespace tsr::plan {

using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::ObjectViewRef;
using model::ObjectViews;
using model::StitchMode;

namespace {

// Given to both caches after their entry count, which leaves the entry count as the limit that
// bites.
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A function-local static is built on first call, so it does not depend on the initialisation
// order of other translation units.
const NamedLruCache<RunsRef>& previewCache() {
  static const NamedLruCache<RunsRef> cache("plan.previewRuns", kPreviewRunsCacheEntries, kUnbounded);
  return cache;
}

// A path text the object cannot draw is remembered as none.
using PathText = std::optional<std::string>;

const NamedLruCache<PathText>& pathDataCache() {
  static const NamedLruCache<PathText> cache("plan.previewPathData", kPreviewPathDataEntries, kUnbounded);
  return cache;
}

// These satins ask for free ends, so their key needs the free-end signature and the split does not
// look for a shared source for their copies.
bool autoCapSatin(const ObjectView& object) {
  const auto* satin = object.params().as<model::SatinParams>();
  return satin && satin->profile.cap == "auto";
}

bool drawable(const ObjectView& object) { return object.visible() && object.mode() != StitchMode::kNone; }

// The commas keep neighbours apart: 1 and 12 give "1,12", 11 and 2 give "11,2".
std::string placementText(const geometry::Affine& placement) {
  std::string out;
  for (std::size_t i = 0; i < placement.size(); ++i) {
    if (i > 0) out += ',';
    out += formatNumber(placement[i]);
  }
  return out;
}

// The design's free ends as a copy in its own frame sees them: its points
// go back to where the copy lies, and its own lines are the copy's.
FreeEndIndex localFreeEnds(const FreeEndIndex& world, const ObjectView& copy) {
  FreeEndIndex local;
  // The wrapped test's answer depends on the design, the copy's id and its placement, so all three
  // are in the signature.
  local.signature = world.signature + "|" + copy.id() + "|" + placementText(*copy.placement());
  // The captures are values, so the index may outlive both arguments. The id passed by the caller
  // is ignored, and the copy's id is used in its place.
  local.isFreeEnd = [test = world.isFreeEnd, placement = *copy.placement(), id = copy.id()](
                        Point p, double widthMm, const std::string&) {
    return test(geometry::applyAffine(placement, p), widthMm, id);
  };
  return local;
}

// A glyph's commands cut into its stitch lines; its operator stops do not
// break a line.
std::vector<Polyline> glyphRuns(const ObjectView& object) {
  Result<std::vector<StitchCommand>> commands = lettering::glyphCommands(object);
  // The error ends here as an empty list, so previewRuns still succeeds for a glyph that cannot be
  // placed.
  if (commands.isError()) return {};
  std::vector<StitchCommand> kept = commands.releaseValue();
  std::erase_if(kept, [](const StitchCommand& c) { return c.cmd == StitchCmd::kStop || c.cmd == StitchCmd::kEnd; });
  return stitchRunsOf(kept);
}

// The lines of the object's mode as the plan would stitch them, before any
// pen decides their direction; a generator's failure draws nothing (the
// compile reports it).
std::vector<Polyline> plainRuns(const ObjectView& object, ObjectViews later, const FreeEndIndex& freeEnds,
                                const SettingsSnapshot& settings) {
  const ObjectPlanContext context{.settings = settings, .freeEnds = freeEnds, .laterObjects = later};
  const std::optional<PlanningHints> noHints;
  Result<std::vector<PlanItem>> items = objectItemsByMode(ModeItemRequest{object, context, noHints});
  if (items.isError()) return {};
  return runsOfItems(items.value());
}

RunsRef placedRuns(const std::vector<Polyline>& source, const geometry::Affine& placement) {
  // The source list is shared by the prototype cache and other copies, so the points are moved in
  // a fresh copy of it.
  auto out = std::make_shared<std::vector<Polyline>>(source);
  for (Polyline& run : *out) {
    for (Point& p : run) p = geometry::applyAffine(placement, p);
  }
  return out;
}

// A symmetric copy computed as its source in its own frame, shared by every
// copy whose frame holds the same object.
struct LocalFrame {
  ObjectViewRef object;
  // Owned here because ObjectViews is only a span; the frame must stay alive while its runs are
  // computed.
  std::vector<ObjectViewRef> later;
  FreeEndIndex freeEnds;
  std::string key;
};

Result<LocalFrame> localFrameOf(const ObjectView& copy, ObjectViews later, const FreeEndIndex& freeEnds,
                                const SettingsSnapshot& settings) {
  LocalFrame frame;
  frame.object = TSR_TRY(localFrameView(copy));
  frame.later = localFrameCovers(copy, later);
  frame.freeEnds = localFreeEnds(freeEnds, copy);
  // Comes last, since the key is made from the three fields set above.
  frame.key = previewKey(*frame.object, frame.later, frame.freeEnds, settings);
  return frame;
}

Result<RunsRef> copyRuns(const ObjectView& copy, ObjectViews later, const FreeEndIndex& freeEnds,
                         const SettingsSnapshot& settings) {
  const LocalFrame frame = TSR_TRY(localFrameOf(copy, later, freeEnds, settings));
  RunsRef source = cachedPrototype(frame.key);
  if (!source) {
    source = std::make_shared<const std::vector<Polyline>>(
        plainRuns(*frame.object, frame.later, frame.freeEnds, settings));
    // An empty list from a failed generator is stored too, so the next copy with this key does not
    // run the generator again.
    storePrototype(frame.key, source);
  }
  return placedRuns(*source, *copy.placement());
}

// A copy's runs from its source's, when another copy (or the worker, by the
// seed) has computed them.
RunsRef copyFromPrototype(const ObjectView& copy, ObjectViews later, const FreeEndIndex& freeEnds,
                          const SettingsSnapshot& settings) {
  Result<LocalFrame> frame = localFrameOf(copy, later, freeEnds, settings);
  // Null leaves the copy among the misses, and previewRuns then reports the error with the
  // object's name.
  if (frame.isError()) return nullptr;
  const RunsRef source = cachedPrototype(frame.value().key);
  return source ? placedRuns(*source, *copy.placement()) : nullptr;
}

// Hundredths without trailing zeros, and never "-0".
void appendPathNumber(std::string& out, double value) {
  // 5.004 becomes 500.4, then 500, then 5. A value of -0.001 rounds to a zero of either sign, and
  // both compare equal to 0 below.
  const double rounded = jsRound(value * 100) / 100;
  out += rounded == 0 ? "0" : formatNumber(rounded);
}

void appendPathPoint(std::string& out, char command, Point p) {
  if (!out.empty()) out += ' ';
  out += command;
  out += ' ';
  appendPathNumber(out, p.x);
  out += ' ';
  appendPathNumber(out, p.y);
}

// Points at x 0, 2.5 and 5 give "M 0 0 L 2.5 0 M 2.5 0 L 5 0" as segments and "M 0 0 L 2.5 0 L 5
// 0" as a polyline.
std::string pathDataText(const std::vector<Polyline>& runs, PathDataForm form) {
  std::string out;
  for (const Polyline& run : runs) {
    // A single point has no stitch to draw and would leave a lone "M".
    if (run.size() < 2) continue;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (form == PathDataForm::kSegments) {
        if (i + 1 == run.size()) break;
        appendPathPoint(out, 'M', run[i]);
        appendPathPoint(out, 'L', run[i + 1]);
      } else {
        appendPathPoint(out, i == 0 ? 'M' : 'L', run[i]);
      }
    }
  }
  return out;
}

// Modes other than fill and satin answer false, so their cover variant is the object itself and
// shares its cached text.
bool hasUnderlay(const ObjectView& object) {
  if (const auto* fill = object.params().as<model::FillParams>()) return fill->underlay != model::FillUnderlay::kNone;
  if (const auto* satin = object.params().as<model::SatinParams>()) {
    return satin->underlay != model::SatinUnderlay::kNone;
  }
  return false;
}

// The object as the cover variant draws it: the same record with underlay
// "none", made once per record.
ObjectViewRef withoutUnderlay(const ObjectView& object) {
  static const NamedIdentityCache<ObjectView, ObjectViewRef> stripped("plan.previewCoverObjects");
  const ObjectViewRef owner = object.shared_from_this();
  if (const ObjectViewRef* kept = stripped.find(owner)) return *kept;
  // A copy of the record, as the original belongs to the design and must keep its underlay.
  Json record = object.raw();
  record["params"]["underlay"] = "none";
  ObjectViewRef view = ObjectView::of(std::make_shared<const Json>(std::move(record)));
  stripped.emplace(owner) = view;
  return view;
}

const char* formName(PathDataForm form) { return form == PathDataForm::kSegments ? "segments" : "polyline"; }

}  // namespace

std::string previewKey(const ObjectView& object, ObjectViews later, const FreeEndIndex& freeEnds,
                       const SettingsSnapshot& settings) {
  const std::string hidden = laterObjectsSignature(object, later);
  const auto* fill = object.params().as<model::FillParams>();
  std::string key = objectCacheKey(object, settings);
  key += '\n';
  // With object key K and signature H, a cover-thin fill gives K, H, H on three lines and other
  // objects give K, -, H. The dash keeps the number of lines the same.
  key += fill && fill->coverThin ? hidden : "-";
  key += '\n';
  key += hidden;
  if (autoCapSatin(object)) {
    key += "\ncaps:";
    key += object.id();
    key += ':';
    key += freeEnds.signature;
  }
  return key;
}

Result<RunsRef> previewRuns(const ObjectView& object, ObjectViews later, const FreeEndIndex& freeEnds,
                            const SettingsSnapshot& settings) {
  // A glyph's lines are its placed commands: cheaper to cut again than to key.
  if (object.isStitchGlyph()) return RunsRef(std::make_shared<const std::vector<Polyline>>(glyphRuns(object)));
  const std::string key = previewKey(object, later, freeEnds, settings);
  if (RunsRef hit = cachedPreviewRuns(key)) return hit;
  RunsRef runs;
  if (object.placement()) {
    Result<RunsRef> placed = copyRuns(object, later, freeEnds, settings);
    if (placed.isError()) {
      // Nothing is stored on this path, so the next request tries the copy again.
      return wrapCalculationError(placed.error(), object.stage(), ObjectRef{object.id(), object.name()},
                                  /*forceObject=*/true);
    }
    runs = placed.releaseValue();
  } else {
    runs = std::make_shared<const std::vector<Polyline>>(plainRuns(object, later, freeEnds, settings));
  }
  storePreviewRuns(key, runs);
  return runs;
}

// Null means a miss, because storePreviewRuns refuses null; an empty list is a hit that draws
// nothing.
RunsRef cachedPreviewRuns(const std::string& key) {
  std::optional<RunsRef> hit = previewCache().get(key);
  return hit ? *hit : nullptr;
}

void storePreviewRuns(const std::string& key, RunsRef runs) {
  if (!runs) return;
  // Worked out before the call below, which moves the runs away.
  const std::size_t weight = runsWeight(*runs) + 2 * key.size();
  previewCache().set(key, std::move(runs), weight);
}

// The first three lists run in step, while missIdx holds object indices. With objects 1 and 2 not
// drawable, object 3 has its key at keys[1] but appears in missIdx as 3.
CachedPreviewRuns splitCachedPreviewRuns(ObjectViews objects, const SettingsSnapshot& settings) {
  const FreeEndIndex freeEnds = freeEndIndexOf(objects);
  CachedPreviewRuns out;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectView& object = *objects[i];
    if (!drawable(object)) continue;
    const ObjectViews later = objects.subspan(i + 1);
    out.drawable.push_back(i);
    out.keys.push_back(previewKey(object, later, freeEnds, settings));
    // A glyph is cut on the spot and never counts as a miss; previewRuns returns for it before any
    // step that can fail, so value() holds.
    RunsRef runs = object.isStitchGlyph() ? previewRuns(object, later, freeEnds, settings).value()
                                          : cachedPreviewRuns(out.keys.back());
    // A copy whose automatic caps read its own free ends has no shared source.
    if (!runs && object.placement() && !autoCapSatin(object)) {
      runs = copyFromPrototype(object, later, freeEnds, settings);
      if (runs) storePreviewRuns(out.keys.back(), runs);
    }
    // Must be tested before the next line moves the pointer out.
    if (!runs) out.missIdx.push_back(i);
    out.cached.push_back(std::move(runs));
  }
  return out;
}

std::optional<std::string> previewRunsPathData(const ObjectView& object, const PathDataRequest& request,
                                               const SettingsSnapshot& settings) {
  const bool cover = request.variant == PathDataVariant::kCover && hasUnderlay(object);
  const ObjectViewRef target = cover ? withoutUnderlay(object) : object.shared_from_this();
  // No later objects are passed, so nothing hides the fill here. Runs the split stored for a fill
  // under a later cover have another key and are not found.
  const std::string runsKey = previewKey(*target, {}, request.freeEnds, settings);
  const std::string key = runsKey + '\n' + formName(request.form);
  // The outer optional tells whether the key was found; an empty text is a hit as well.
  if (std::optional<PathText> kept = pathDataCache().get(key)) return *kept;
  RunsRef runs;
  // Glyph runs are not put in the cache, so a glyph is computed even for a cached-only request.
  if (request.source == PathDataSource::kCachedOnly && !target->isStitchGlyph()) {
    runs = cachedPreviewRuns(runsKey);
    // This none is not remembered, so the same request succeeds once the runs are stored.
    if (!runs) return std::nullopt;
  } else {
    Result<RunsRef> computed = previewRuns(*target, {}, request.freeEnds, settings);
    if (computed.isError()) return std::nullopt;
    runs = computed.releaseValue();
  }
  PathText text = pathDataText(*runs, request.form);
  pathDataCache().set(key, text, text->size() + 2 * key.size());
  return text;
}

// Prototypes stay, so a copy can still be rebuilt from its source's lines afterwards.
void clearPreviewCaches() {
  previewCache().instance().clear();
  pathDataCache().instance().clear();
}

}  // namespace tsr::plan
