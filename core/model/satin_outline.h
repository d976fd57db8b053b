// The outline of a satin with a width profile as drawing-path text, for the
// canvas to draw under the stitches:
//
//   "M x y L x y L x y Z M x y ... Z"   (one "M … Z" per outline ring)
//
//   std::optional<std::string> d = satinOutlinePathText(path, params);
#pragma once

#include <optional>
#include <string>

#include "common/js_json.h"
#include "geometry/width_profile.h"

namespace tsr::model {

// None when the object has no usable profile (or its path is unreadable).
std::optional<std::string> satinOutlinePathText(const Json& path, const Json& satinParams);

// The profile fields of satin params as the outline builder reads them;
// fields that break their rule are left at their defaults.
geometry::SatinProfileParams satinProfileParams(const Json& satinParams);

}  // namespace tsr::model
