// Placeholders of the along-line constructions until they land.
#include "satin/along_line.h"

namespace tsr::satin {

// An empty Run for any line, width or spacing; the parameters stay unnamed because none is read.
Run satinAlongLine(const geometry::Polyline&, geometry::Closure, double, double, const AlongLineOptions&) { return {}; }
Run tiltedSatin(const geometry::Polyline&, geometry::Closure, double, double, double, const WidthFunction&) { return {}; }
// The string is not looked at, so any cap name gives the same default SatinCaps.
SatinCaps satinCaps(std::string_view, const geometry::Polyline&, geometry::Closure, double, const FreeEndTest&,
                    std::optional<double>) {
  return {};
}
Run lineCentreWalk(const geometry::Polyline&, geometry::Closure) { return {}; }

}  // namespace tsr::satin
