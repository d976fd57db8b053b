// Placeholders of the along-line and underlay constructions until they land.
#include "satin/along_line.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

Run satinAlongLine(const geometry::Polyline&, geometry::Closure, double, double, const AlongLineOptions&) { return {}; }
Run tiltedSatin(const geometry::Polyline&, geometry::Closure, double, double, double, const WidthFunction&) { return {}; }
SatinCaps satinCaps(std::string_view, const geometry::Polyline&, geometry::Closure, double, const FreeEndTest&,
                    std::optional<double>) {
  return {};
}
Run lineCentreWalk(const geometry::Polyline&, geometry::Closure) { return {}; }
Run narrowColumnRun(const std::vector<Rung>&, geometry::Closure, StitchLayer, PlannerContext*) { return {}; }
Run columnCenterRun(const geometry::Polyline&, const std::vector<geometry::Polyline>&, CenterRunKind) { return {}; }
Runs satinSplitLong(const Runs& runs, const std::vector<geometry::Polyline>&, double, double, double) { return runs; }
Run centreWalkUnderlay(const geometry::Polyline&, geometry::Closure, const std::vector<geometry::Polyline>&) {
  return {};
}
Runs satinColumnUnderlay(const std::vector<Column>&, const std::vector<geometry::Polyline>&, model::SatinUnderlay) {
  return {};
}

}  // namespace tsr::satin
