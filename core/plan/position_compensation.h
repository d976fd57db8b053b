// Position compensation: dense stitching pulls the fabric together along
// the stitch direction, so objects stitched later land off their drawn
// place. Every compensated object leaves pull zones behind (from its cover
// stitches); every later object is moved by the pull of the zones before
// it, damped by the thread already laid around them. The colour groups are
// rewritten in place, after grouping and before emission, and a report
// tells how far each object was moved.
//
//   if (isCompensationEnabled(project)) return compileCompensatedPlan(project, options, settings);
//
//   std::optional<Json> report = TSR_TRY(applyPositionCompensation(project, groups, multiHoop, settings));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/point.h"
#include "model/object_view.h"
#include "model/project_view.h"
#include "plan/stitch_plan.h"
#include "plan/thread_deposit.h"

namespace tsr::plan {

inline constexpr std::size_t kMaxCompensatedPoints = 2000000;
inline constexpr std::size_t kMaxPullZones = 2048;
inline constexpr double kMaxOutlineWork = 80000000;  // outline components × cover points
inline constexpr double kFoldStepMm = 0.02;
inline constexpr int kMaxSubdivisionDepth = 12;

struct CompensationSettings {
  double strengthPct = 1;
  double rangeMm = 20;
  double maxShiftMm = 1;
  Json record;  // the validated setting, as the report repeats it
};

// The project's setting is there and has `enabled` true.
bool isCompensationEnabled(const model::ProjectView& project);
// "position.error.multihoop" for a multi-hoop compile, else none.
std::optional<std::string> compensationRefusal(const model::ProjectView& project, bool multiHoop);
// The validated setting (the defaults where the project has none); fails
// with "position.error.settings".
Result<CompensationSettings> compensationSettings(const model::ProjectView& project);

// The move one zone gives a point (no resistance: no damping).
geometry::Point zoneShift(const PullZone& zone, geometry::Point p, const CompensationSettings& settings);
// How much of the pull is left at coordinate s of a half-extent within
// the resistance triple; 1 without one.
double dampingFactor(const std::optional<ResistanceTriple>& triple, double s, double halfExtent);

// The zones frozen so far applied in order, the total move cut to
// `maxShiftMm`. Every evaluation counts the number of zones as work.
class CompensationMap {
 public:
  CompensationMap(std::span<const PullZone> zones, const CompensationSettings& settings, WorkCounter* work)
      : m_zones(zones), m_settings(&settings), m_work(work) {}

  Result<geometry::Point> operator()(geometry::Point p) const;
  bool empty() const { return m_zones.empty(); }

 private:
  std::span<const PullZone> m_zones;
  const CompensationSettings* m_settings;
  WorkCounter* m_work;
};

// Fails with "position.error.deformation" where the map folds, tears or
// squeezes the fabric near p (a Jacobian that flips or stretches beyond
// half or one and a half).
Result<void> checkFold(const CompensationMap& map, geometry::Point p);

// An object's stitches as the compensation sees them.
struct CapturedStitches {
  std::vector<geometry::Polyline> cover;
  std::vector<geometry::Polyline> underlay;
};
// Fills and satins are computed again with their cover and underlay
// apart (memoised); `glyphRuns` are the stitch runs of a stitch-font
// letter, all cover; other modes capture nothing.
Result<std::shared_ptr<const CapturedStitches>> capturedStitches(const model::ObjectView& object,
                                                                 model::ObjectViews later,
                                                                 const SettingsSnapshot& settings,
                                                                 const std::vector<geometry::Polyline>& glyphRuns);

// Where a block's stitches go: the compensation map, or a rigid offset.
using PointMap = std::function<Result<geometry::Point>(geometry::Point)>;

// The pull zones of an object's cover stitches under the map so far.
Result<std::vector<PullZone>> pullZones(const model::ObjectView& object, const std::vector<geometry::Polyline>& cover,
                                        const PointMap& map);

// Rewrites the groups' run items in place; none when compensation is off.
// Failures are calculation errors of stage "position-compensation".
Result<std::optional<Json>> applyPositionCompensation(const model::ProjectView& project,
                                                      std::vector<ColorGroup>& groups, bool multiHoop,
                                                      const SettingsSnapshot& settings);

// The compile of a project with compensation on: groups, compensation,
// the objects' compensated runs to `onObjectRuns`, emission and report.
Result<std::shared_ptr<const StitchPlan>> compileCompensatedPlan(const model::ProjectView& project,
                                                                 const CompileOptions& options,
                                                                 const SettingsSnapshot& settings);

}  // namespace tsr::plan
