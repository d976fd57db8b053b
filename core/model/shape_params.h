// The parameters of the parametric shapes and the grips that edit them on
// the canvas. The table gives each shape's parameters in their order with
// their defaults and ranges (the trapezoid's angle range depends on the
// box); the grips sit on the shape where a parameter shows, and dragging
// one gives the parameter a new value.
//
//   for (const ShapeParam& p : shapeParams("star", box)) { ... }  // points, inner
//   double inner = shapeParamValue("star", box, params, "inner");
//   std::vector<ShapeGrip> grips = shapeHandles("star", box, params);
//   std::optional<double> next = shapeParamFromHandle("star", box, "inner", pointer, inner);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"
#include "model/shape.h"

namespace tsr::model {

// How a parameter is read and shown.
enum class ShapeParamUnit {
  Count,     // a whole number (the points of polygons, stars and flowers)
  Fraction,  // a share of the box, shown as a percentage
  Degrees,   // an angle in degrees
};

struct ShapeParam {
  std::string_view key;
  double fallback = 0;  // the value a shape without this parameter takes
  double min = 0;
  double max = 0;
  ShapeParamUnit unit = ShapeParamUnit::Fraction;
};

// The shape's parameters in table order, with the bounds the box allows;
// empty for shapes without parameters and for unknown names.
std::vector<ShapeParam> shapeParams(std::string_view shape, const ShapeBox& box);

// The message key that names a parameter of a shape.
std::string shapeParamLabel(std::string_view shape, std::string_view key);

// The value the shape is built with: the stored one when finite, else the
// default, clamped to the range (points rounded to a whole number). NaN
// for a key the shape does not have.
double shapeParamValue(std::string_view shape, const ShapeBox& box, const Json& params, std::string_view key);

// Which way a grip moves its parameter.
enum class GripAxis {
  X,       // left and right
  Y,       // up and down
  Radial,  // towards or away from the centre, or round it
};

struct ShapeGrip {
  std::string key;
  geometry::Point p;
  GripAxis axis = GripAxis::X;
  // The track the grip runs along, drawn as a hint.
  std::optional<std::pair<geometry::Point, geometry::Point>> guide;
};

// The grips of a shape in its box, in the shape's own frame.
std::vector<ShapeGrip> shapeHandles(std::string_view shape, const ShapeBox& box, const Json& params);

// The parameter value a grip dragged to `pointer` (in the box's frame)
// gives, clamped to its range; `previous` decides which turn an angle lies
// in. Nothing for a shape without that grip.
std::optional<double> shapeParamFromHandle(std::string_view shape, const ShapeBox& box, std::string_view key,
                                           geometry::Point pointer, double previous);

// The same for a stored shape record, in design coordinates: grips carried
// through the record's rotation and placement, and a pointer taken back
// through them before the value is read.
std::vector<ShapeGrip> shapeSpecHandles(const Json& spec);
std::optional<double> shapeSpecParamFromHandle(const Json& spec, std::string_view key, geometry::Point pointer);

std::string_view gripAxisName(GripAxis axis);
std::string_view shapeParamUnitName(ShapeParamUnit unit);

}  // namespace tsr::model
