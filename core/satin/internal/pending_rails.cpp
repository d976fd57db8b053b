// Placeholders of the column planner until it lands.
#include "satin/column_planner.h"

namespace tsr::satin {

// Answers nullopt, not an empty result, and never calls the fallback itself.
std::optional<PlannerResult> satinColumnPlanner(const geometry::Path&, const model::SatinParams&, double, double,
                                                const PlannerFallback&) {
  return std::nullopt;
}
// The context is taken by mutable reference but left as it was, and rungs yield no stitches.
Run columnRungStitches(const std::vector<Rung>&, PlannerContext&, geometry::Closure, StitchLayer, RungSource) {
  return {};
}
std::optional<ColumnRung> crossSection(geometry::Point, double, double, const PlannerContext&) { return std::nullopt; }

}  // namespace tsr::satin
