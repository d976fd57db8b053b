// Object plan items: every design object becomes a list of plan items (runs
// and operator stops) in its stitch mode, before the colour grouping strings
// the objects together. The stitch generators of the modes live in their own
// parts; this step dispatches to them, turns their runs into plan runs (ring
// or open orientation, basting, ties, trims), places symmetric copies by
// their rigid transform, adds the stop-after hint and lets the run ordering
// choose each run's direction and seam against the pen.
//
//   ObjectPlanContext context{.settings = settings};
//   std::vector<PlanItem> items = TSR_TRY(planObjectItems(*object, context, hints));
//
// A failure names the object and the stage of its mode.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"
#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr double kRingEndsMm = 1e-9;
// Needle points one object may yield, and a whole plan: far beyond any real
// design, and well inside the memory of a WebAssembly worker.
inline constexpr std::size_t kMaxObjectStitches = 5'000'000;
inline constexpr std::size_t kMaxPlanStitches = 10'000'000;
inline constexpr double kMicroStitchMm = 0.05;
inline constexpr double kMicroSpreadMm = 0.3;

struct ObjectPlanContext {
  SettingsSnapshot settings{};
  FreeEndIndex freeEnds{};
  // The objects after this one up to the next in-the-hoop object: fills
  // read them for the areas that later stitching covers.
  model::ObjectViews laterObjects{};
};

// What one stitch mode's item builder is handed.
struct ModeItemRequest {
  const model::ObjectView& object;
  const ObjectPlanContext& context;
  const std::optional<PlanningHints>& hints;
};

// Planned items of one object, ordered against the hints and with the
// stop-after hint. Fails as a calculation error of the object's stage that
// names this object.
Result<std::vector<PlanItem>> planObjectItems(const model::ObjectView& object, const ObjectPlanContext& context,
                                              const std::optional<PlanningHints>& hints = std::nullopt);
// The same for one JSON record, read into its view for this call alone.
Result<std::vector<PlanItem>> planObjectItems(const Json& object, const ObjectPlanContext& context,
                                              const std::optional<PlanningHints>& hints = std::nullopt);

// The per-mode dispatch (object_items_by_mode.cpp) without ordering.
Result<std::vector<PlanItem>> objectItemsByMode(const ModeItemRequest& request);

// Whether the object's item builder reads the planning hints; the items of
// the others depend on the object and the settings alone.
bool modeItemsReadHints(const model::ObjectView& object);

// A symmetric copy (an object with a placement) in its own frame: moved back
// by the placement and carrying its source's id, so every copy of a source
// plans from the same values.
Result<model::ObjectViewRef> localFrameView(const model::ObjectView& copy);
// The later objects that cover area, moved into a fill copy's frame; none
// for other modes.
std::vector<model::ObjectViewRef> localFrameCovers(const model::ObjectView& copy, model::ObjectViews later);

// The run ordering of running, quilt and appliqué objects; other objects,
// locked starts and calls without hints keep their items.
std::vector<PlanItem> orderObjectRuns(const model::ObjectView& object, std::vector<PlanItem> items,
                                      const std::optional<PlanningHints>& hints);

// A run's points, or a literal run's commands cut into stitch runs; stops
// give nothing.
std::vector<geometry::Polyline> runsOfItems(const std::vector<PlanItem>& items);

// Whether micro-stitches are spread apart when runs are appended.
enum class MicroSpread {
  kNo,   // the points as the generator gave them
  kYes,  // three points within 0.05 mm of each other are pulled apart
};

// A plan run for every list of at least two points.
void appendRuns(std::vector<PlanItem>& items, const std::vector<geometry::Polyline>& runs,
                MicroSpread spread = MicroSpread::kYes);

// Where two consecutive steps are both at most 0.05 mm, the middle point
// moves 0.3 mm along the line's direction and the third 0.3 mm against it,
// so the machine does not sew three penetrations into one hole.
geometry::Polyline spreadMicroStitches(const geometry::Polyline& points);

// The later objects whose cover may hide travel of this fill: those that
// cover area and, unless they are satins (whose band reaches past the
// path), come within 0.5 mm of the fill's control polygon.
std::vector<model::ObjectViewRef> travelHidingObjects(const model::ObjectView& fill, model::ObjectViews later);

}  // namespace tsr::plan
