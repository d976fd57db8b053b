// The number and path texts that the vector writers share: coordinates
// rounded to a thousandth of a millimetre, and a design path as drawing-path
// data with its curves kept as cubics.
//
//   std::string x = vectorNumber(-0.0004);   // "0"
//   std::string d = pathData(path);          // "M 0 0 L 10 0 C 12 0 12 5 10 5 Z"
#pragma once

#include <string>

#include "geometry/path.h"

namespace tsr::vector {

// The value rounded to three decimals (halves towards +infinity) in the
// shortest text that reads back the same; negative zero is "0".
std::string vectorNumber(double value);
void appendVectorNumber(std::string& out, double value);

// Per subpath "M x y", then per segment "L x y" when both its handles are
// absent, else "C" with both handles (an absent one at its anchor) and the
// end point; a closed subpath ends with "Z", which draws a straight closing
// segment, so only a curved one is written out. Empty for an empty path.
std::string pathData(const geometry::Path& path);

}  // namespace tsr::vector
