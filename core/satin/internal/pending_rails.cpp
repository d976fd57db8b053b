// Placeholders of the rail satin and the column planner until they land.
#include "satin/column_planner.h"
#include "satin/rails.h"

namespace tsr::satin {

std::optional<PlannerResult> satinColumnPlanner(const geometry::Path&, const model::SatinParams&, double, double,
                                                const PlannerFallback&) {
  return std::nullopt;
}
Run columnRungStitches(const std::vector<Rung>&, PlannerContext&, geometry::Closure, StitchLayer, RungSource) {
  return {};
}
std::optional<ColumnRung> crossSection(geometry::Point, double, double, const PlannerContext&) { return std::nullopt; }
std::optional<std::vector<RailPair>> railPairs(const geometry::Path&) { return std::nullopt; }
RailResult railsSatin(const RailPair&, double, AsColumn, StitchLayer, PlannerContext*) { return {}; }
geometry::Polyline railsMiddleLine(const RailPair&) { return {}; }
std::optional<RungPair> openRailPair(const geometry::Path&) { return std::nullopt; }
std::optional<Ribbon> ribbonRails(const geometry::Path&, RibbonMode) { return std::nullopt; }
RailResult rungSatin(const RungPair&, double, AsColumn, StitchLayer, PlannerContext*) { return {}; }
geometry::Polyline rungMiddleLine(const RungPair&, double) { return {}; }

}  // namespace tsr::satin
