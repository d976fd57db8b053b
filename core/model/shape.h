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

#include "common/uuid.h"
#include "geometry/affine.h"
#include "geometry/path.h"

namespace tsr::model {

struct ShapeBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// The box of a stored shape record (missing or non-finite sides read as 0).
ShapeBox shapeSpecBox(const Json& spec);

// The natural width-to-height ratio of a shape (1 for an unknown name).
double shapeRatio(std::string_view shape);

// The smallest trapezoid side angle (degrees) the box allows: each slanted
// side stays inset by less than 0.49 of the width.
double trapezoidAngleBound(double w, double h);

// The shape in its box as one closed subpath (two for the donut).
// Parameters outside their ranges are clamped, missing ones take their
// defaults; params may be any record (or null).
geometry::Path buildShape(std::string_view shape, const ShapeBox& box, const Json& params);

// The generator's path: built, rotated about the box centre, reversed,
// restarted and placed as the shape record says.
geometry::Path shapePath(const Json& spec);

// The generator's one object. `existing` is the object it replaces (its id,
// name, visibility, lock and group stay), or null for a new one.
Result<Json> shapeObject(const Json& spec, const std::string& generatorId, const Json* existing, UuidSource& uuids);

// The affine mapping path a onto path b point for point (anchors, then the
// handles present), when one exists and is exact within 1e-6.
std::optional<geometry::Affine> pathTransform(const geometry::Path& a, const geometry::Path& b);

}  // namespace tsr::model
