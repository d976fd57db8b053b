// Parametric shapes: the shape table, the stored shape generator record
// (`ShapeSpec`) and its reader, the builder that turns a shape in a box into
// a closed Path of cubic anchors, and the rigid transform between two paths
// of equal structure.
//
//   std::optional<Json> spec = readShapeSpec(raw);   // nothing when unusable
//   Json path = shapePath(*spec);
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

bool isShapeName(std::string_view name);

// The stored record with unknown parameters dropped, or nothing for a spec
// without a usable shape, box, colour or name. `placement`, `pathStart` and
// `pathReversed` are checked by the project reader, which names the fault.
std::optional<Json> readShapeSpec(const Json& raw);

// Moon, diamond, pie or trapezoid, a heart with `notch`, or a drop with
// `curve`, `tipPosition` or `bend`: shapes older files cannot hold.
bool usesNewerShapes(const Json& spec);

}  // namespace tsr::model
