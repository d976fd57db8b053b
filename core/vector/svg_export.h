// The design as an SVG drawing in millimetres, for drawing programs and
// cutting plotters: every visible stitched object as it will look (filled
// areas, satin bands, lines in their thread colour), framed with a 2 mm
// margin and named by the design.
//
//   std::string svg = exportSvg(project);
//   // <svg xmlns="http://www.w3.org/2000/svg" width="24mm" height="24mm" viewBox="-12 -12 24 24">
//   //   <title>Rose</title>
//   //   <path d="M -10 -10 L 10 -10 L 10 10 L -10 10 Z" fill="#ff0000" fill-rule="evenodd" data-name="Quadrat"/>
//   // </svg>
#pragma once

#include <string>
#include <string_view>

#include "model/project_view.h"

namespace tsr::vector {

inline constexpr double kSvgMarginMm = 2;
inline constexpr double kSvgLineWidthMm = 0.4;

std::string exportSvg(const model::ProjectView& project);

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
std::string escapeSvgText(std::string_view text);

}  // namespace tsr::vector
