// The shape parameter table: every parametric shape's parameters with their
// defaults and ranges, and the value a shape is built with.
#include <cmath>

#include "model/internal/json_fields.h"
#include "model/shape_params.h"

namespace tsr::model {

using internal::isFinite;
using internal::member;
using internal::numberOf;

namespace {

using Unit = ShapeParamUnit;

// The names and keys are views of string literals, so they stay valid for the whole run; a row
// built from temporary strings would leave them dangling.
struct ShapeRow {
  std::string_view shape;
  std::vector<ShapeParam> params;
};

// Built on the first call and kept until the program ends, so the pointers rowOf hands out stay
// valid.
const std::vector<ShapeRow>& table() {
  static const std::vector<ShapeRow> rows = {
      {"roundRect", {{"radius", 0.2, 0, 0.5, Unit::Fraction}}},
      {"pie", {{"sweep", 270, 1, 359, Unit::Degrees}}},
      {"trapezoid", {{"leftAngle", 70, 1, 90, Unit::Degrees}, {"rightAngle", 70, 1, 90, Unit::Degrees}}},
      {"polygon", {{"points", 6, 3, 24, Unit::Count}}},
      {"star", {{"points", 5, 3, 24, Unit::Count}, {"inner", 0.45, 0.05, 0.95, Unit::Fraction}}},
      {"donut", {{"inner", 0.55, 0.05, 0.95, Unit::Fraction}}},
      {"moon", {{"phase", 0.25, 0.01, 0.99, Unit::Fraction}}},
      {"heart", {{"notch", 0.24, 0, 0.65, Unit::Fraction}}},
      {"cross", {{"thickness", 0.34, 0.05, 0.9, Unit::Fraction}}},
      {"arrow", {{"thickness", 0.4, 0.05, 0.9, Unit::Fraction}, {"inner", 0.45, 0.05, 0.95, Unit::Fraction}}},
      {"drop",
       {{"curve", 0.3, 0, 1, Unit::Fraction},
        {"tipPosition", 0.5, 0.05, 0.95, Unit::Fraction},
        {"bend", 0, -1, 1, Unit::Fraction}}},
      // A thicker bubble would leave no room for its tail.
      {"bubble", {{"thickness", 0.22, 0.05, 0.5, Unit::Fraction}}},
      {"flower", {{"points", 6, 3, 24, Unit::Count}, {"inner", 0.42, 0.05, 0.95, Unit::Fraction}}},
  };
  return rows;
}

// Null means the shape has no row, which covers both unknown names and shapes without parameters,
// such as "rect". Callers turn it into an empty list or NaN.
const std::vector<ShapeParam>* rowOf(std::string_view shape) {
  for (const ShapeRow& row : table()) {
    if (row.shape == shape) return &row.params;
  }
  return nullptr;
}

// A trapezoid's slanted sides may lean only as far as its box allows.
ShapeParam bounded(std::string_view shape, ShapeParam param, const ShapeBox& box) {
  // Replaces the table's minimum of 1 for both angles and leaves the default alone. In a 10 by 20
  // box the minimum becomes 77 while the default stays 70, so shapeParamValue has to clamp
  // defaults too.
  if (shape == "trapezoid") param.min = trapezoidAngleBound(box.w, box.h);
  return param;
}

}  // namespace

std::vector<ShapeParam> shapeParams(std::string_view shape, const ShapeBox& box) {
  std::vector<ShapeParam> out;
  if (const auto* row = rowOf(shape)) {
    for (const ShapeParam& param : *row) out.push_back(bounded(shape, param, box));
  }
  return out;
}

std::string shapeParamLabel(std::string_view shape, std::string_view key) {
  // Donut and arrow share the key "inner" with the star but show it as something else, so they get
  // their own message keys.
  if (key == "inner" && shape == "donut") return "shape.hole";
  if (key == "inner" && shape == "arrow") return "shape.head";
  return "shape." + std::string(key);
}

double shapeParamValue(std::string_view shape, const ShapeBox& box, const Json& params, std::string_view key) {
  const auto* row = rowOf(shape);
  if (!row) return NAN;
  for (const ShapeParam& entry : *row) {
    if (entry.key != key) continue;
    const ShapeParam param = bounded(shape, entry, box);
    const Json* stored = member(params, key);
    // A stored value that is not a finite number counts as missing: the string "0.3" gives the
    // default.
    double value = isFinite(stored) ? numberOf(stored) : param.fallback;
    // Whole points round as the interface rounds: halves upwards.
    if (param.unit == Unit::Count) value = std::floor(value + 0.5);
    // Clamping follows rounding: 2.4 points round to 2 and are then raised to 3. The count limits
    // are whole, so the result stays whole.
    return internal::clampNumber(value, param.min, param.max);
  }
  return NAN;
}

std::string_view gripAxisName(GripAxis axis) {
  switch (axis) {
    case GripAxis::X: return "x";
    case GripAxis::Y: return "y";
    case GripAxis::Radial: return "radial";
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can warn
  // when a new axis is not handled above.
  return "x";
}

std::string_view shapeParamUnitName(ShapeParamUnit unit) {
  switch (unit) {
    case Unit::Count: return "count";
    case Unit::Fraction: return "fraction";
    case Unit::Degrees: return "degrees";
  }
  return "fraction";
}

}  // namespace tsr::model
