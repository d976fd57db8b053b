// The plan items of one fill object: what the compile road asks of a design
// object in mode "fill". The runs come from the fill driver (or, for a rigid
// copy made by a pattern generator, from the source shape computed once and
// moved), planned against the pen when hints are given, then become plan
// runs with micro-stitches spread and the object's trim on the last one.
//
//   FillItemContext context{.maxSatinStitchMm = settings.maxSatinStitchMm, .hints = hints};
//   std::vector<PlanItem> items = TSR_TRY(fillObjectItems(*object, context));
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "fill/fill_driver.h"
#include "fill/row_patterns.h"
#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr char kCompileFillPurpose[] = "compile-fill";
// Rigid pattern sources kept at once; the table starts afresh beyond.
inline constexpr std::size_t kMaxRigidSources = 256;

struct FillItemContext {
  double maxSatinStitchMm = fill::kDefaultMaxSatinStitchMm;
  std::optional<PlanningHints> hints{};
  // The later objects that may cover this fill (the cover-thin road leaves
  // what they hide unfilled).
  std::vector<model::ObjectViewRef> laterObjects{};
  // Their cover regions, where travel may widen, flattened at 0.2 mm.
  std::vector<fill::Rings> corridors{};
  // The same at 0.02 mm, which the underlay's travel may use; empty
  // without underlay.
  std::vector<fill::Rings> underlayGuards{};
};

// The fill object's runs (underlay first, then cover). With `coverThin` the
// part that the later objects hide stays unfilled (the cover-thin road).
Result<fill::Runs> fillObjectRuns(const model::ObjectView& object, const FillItemContext& context);

// The runs as plan items: every run of two or more points, micro-stitches
// spread, `trimAfter` other than "auto" on the last run. Failures name the
// object with the stage "fill".
Result<std::vector<PlanItem>> fillObjectItems(const model::ObjectView& object, const FillItemContext& context);

// The runs of a rigid copy made by a pattern generator, computed once in
// the source pose per generator, part and purpose and moved into place; none
// for an object that is not such a copy.
using FillFunction = std::function<Result<fill::Runs>(const geometry::PathRef& path, const fill::FillParams& params)>;
std::optional<Result<fill::Runs>> rigidPatternStitches(const model::ObjectView& object, const FillFunction& fill,
                                                       const std::string& purpose);

}  // namespace tsr::plan
