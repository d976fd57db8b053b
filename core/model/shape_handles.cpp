// Where the parameter grips of a parametric shape sit and what dragging one
// sets, in the shape's box and, for a stored record, in design coordinates.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/affine.h"
#include "model/internal/json_fields.h"
#include "model/shape_params.h"

namespace tsr::model {

using geometry::Point;
using internal::isFinite;
using internal::member;
using internal::numberOf;

namespace {

constexpr double kPi = std::numbers::pi;

// The box with its centre and half sizes worked out once; grip positions and the readings taken
// from a pointer both use it.
struct Frame {
  double x, y, w, h, cx, cy, rx, ry;
  explicit Frame(const ShapeBox& b)
      : x(b.x), y(b.y), w(b.w), h(b.h), cx(b.x + b.w / 2), cy(b.y + b.h / 2), rx(b.w / 2), ry(b.h / 2) {}
  // The point at angle a (radians, from +x towards +y) on the ellipse scaled by s.
  Point on(double a, double s) const { return {cx + s * rx * jsCos(a), cy + s * ry * jsSin(a)}; }
  // How far the pointer is from the centre, with the ellipse as the unit.
  double radial(Point p) const { return jsHypot((p.x - cx) / rx, (p.y - cy) / ry); }
};

ShapeGrip grip(std::string_view key, Point p, GripAxis axis) { return ShapeGrip{std::string(key), p, axis, {}}; }
ShapeGrip guided(std::string_view key, Point p, GripAxis axis, Point from, Point to) {
  return ShapeGrip{std::string(key), p, axis, std::pair{from, to}};
}

double degrees(double radians) { return radians * 180 / kPi; }

void innerGrips(std::vector<ShapeGrip>& out, const Frame& f, std::string_view shape, const ShapeBox& box,
                const Json& params) {
  const double inner = shapeParamValue(shape, box, params, "inner");
  if (shape == "donut") {
    // The donut's grip sits on the right edge of the hole, on the horizontal centre line.
    out.push_back(grip("inner", {f.cx + f.rx * inner, f.cy}, GripAxis::Radial));
    return;
  }
  // Star and flower: the first valley after the top point.
  const double points = shapeParamValue(shape, box, params, "points");
  // Valleys lie half a step after the tips: with five points the first is 36 degrees past the top.
  out.push_back(grip("inner", f.on(-kPi / 2 + kPi / points, inner), GripAxis::Radial));
}

void dropGrips(std::vector<ShapeGrip>& out, const Frame& f, const ShapeBox& box, const Json& params) {
  const double tip = shapeParamValue("drop", box, params, "tipPosition");
  const double curve = shapeParamValue("drop", box, params, "curve");
  const double bend = shapeParamValue("drop", box, params, "bend");
  // Height of the round end's centre, where the curve grip rests at 0; at 1 it reaches the top of
  // the box.
  const double round = f.y + 2 * f.h / 3;
  out.push_back(guided("tipPosition", {f.x + f.w * tip, f.y}, GripAxis::X, {f.x + 0.05 * f.w, f.y},
                       {f.x + 0.95 * f.w, f.y}));
  out.push_back(guided("curve", {f.x, round - 2 * f.h / 3 * curve}, GripAxis::Y, {f.x, round}, {f.x, f.y}));
  // The grip reaches the box edge at a bend of 1 or -1, while the outline moves by at most 0.2 of
  // the width, so the grip does not stay on the outline.
  out.push_back(guided("bend", {f.cx + f.rx * bend, f.y + f.h / 3}, GripAxis::X, {f.x, f.y + f.h / 3},
                       {f.x + f.w, f.y + f.h / 3}));
}

// The pie's sweep: the pointer's angle from the top, clockwise, in the turn
// nearest the previous value, so a drag past the top keeps its direction.
double sweepFrom(const Frame& f, Point p, double previous) {
  // Dividing by the radii undoes the stretch of the ellipse, and adding 90 moves zero from the
  // right to the top.
  double a = degrees(jsAtan2((p.y - f.cy) / f.ry, (p.x - f.cx) / f.rx)) + 90;
  // Brings the angle into 0 to 360: a pointer at upper left reads -45 and becomes 315.
  a = std::fmod(std::fmod(a, 360) + 360, 360);
  // With a previous value of 350 and a pointer at 5 degrees, one turn is added and the result is
  // 365. The caller then clamps it instead of seeing a jump down to 5.
  if (std::isfinite(previous)) a += 360 * std::round((previous - a) / 360);
  return a;
}

// Undoes the positions computed in shapeHandles and its helpers, so the formulas there and here
// must change together. The result is not yet limited to the parameter's range.
double rawValue(std::string_view shape, const Frame& f, std::string_view key, Point p, double previous) {
  if (shape == "roundRect") return (p.x - f.x) / std::min(f.w, f.h);
  if (key == "inner" && (shape == "star" || shape == "flower" || shape == "donut")) return f.radial(p);
  if (shape == "heart") return (p.y - f.y) / f.h;
  if (shape == "drop") {
    if (key == "tipPosition") return (p.x - f.x) / f.w;
    // The height of the round centre reads 0 and the top of the box reads 1.
    if (key == "curve") return 1 - (p.y - f.y) / (2 * f.h / 3);
    return (p.x - f.cx) / f.rx;
  }
  if (shape == "pie") return sweepFrom(f, p, previous);
  if (shape == "trapezoid") {
    // Each angle is measured from its own side of the box; height 20 with a run of 20 reads 45
    // degrees.
    const double run = key == "leftAngle" ? p.x - f.x : f.x + f.w - p.x;
    return degrees(jsAtan2(f.h, run));
  }
  if (shape == "moon") return (1 - (p.x - f.cx) / f.rx) / 2;
  if (shape == "cross") return 2 * (p.x - f.cx) / f.w;
  // Thickness is read from the upper edge of the shaft, so it doubles the distance above the
  // centre line; the head length is read back from the tip on the right.
  if (shape == "arrow") return key == "thickness" ? 2 * (f.cy - p.y) / f.h : (f.x + f.w - p.x) / f.w;
  if (shape == "bubble") return (f.y + f.h - p.y) / f.h;
  return NAN;
}

std::optional<geometry::Affine> placementOf(const Json& spec) { return internal::affineOf(member(spec, "placement")); }

// A missing or non-finite rotation counts as none; the result is in radians.
double rotationOf(const Json& spec) {
  const Json* r = member(spec, "rotationDeg");
  return isFinite(r) ? numberOf(r) * kPi / 180 : 0;
}

const Json& paramsOf(const Json& spec) {
  // Static so that the returned reference stays valid after the call.
  static const Json none = Json::object();
  const Json* params = member(spec, "params");
  return params ? *params : none;
}

std::string shapeOf(const Json& spec) {
  const Json* shape = member(spec, "shape");
  return internal::isString(shape) ? internal::textOf(shape) : "";
}

}  // namespace

// Positions come from shapeParamValue, so a grip can be placed even when the record leaves its
// parameter out. A shape without a branch here, such as rect, gets an empty list.
std::vector<ShapeGrip> shapeHandles(std::string_view shape, const ShapeBox& box, const Json& params) {
  const Frame f(box);
  auto value = [&](std::string_view key) { return shapeParamValue(shape, box, params, key); };
  std::vector<ShapeGrip> out;
  if (shape == "roundRect") out.push_back(grip("radius", {f.x + value("radius") * std::min(f.w, f.h), f.y}, GripAxis::X));
  if (shape == "star" || shape == "flower" || shape == "donut") innerGrips(out, f, shape, box, params);
  if (shape == "heart") out.push_back(grip("notch", {f.cx, f.y + f.h * value("notch")}, GripAxis::Y));
  if (shape == "drop") dropGrips(out, f, box, params);
  // Sweep is counted from the top and angles from the right, hence the 90: a sweep of 270 puts the
  // grip at 180 degrees, on the left.
  if (shape == "pie") out.push_back(grip("sweep", f.on((value("sweep") - 90) * kPi / 180, 1), GripAxis::Radial));
  if (shape == "trapezoid") {
    // Height over tangent is how far the slanted side runs in: height 20 at 77 degrees gives about
    // 4.62.
    out.push_back(grip("leftAngle", {f.x + f.h / jsTan(value("leftAngle") * kPi / 180), f.y}, GripAxis::X));
    out.push_back(grip("rightAngle", {f.x + f.w - f.h / jsTan(value("rightAngle") * kPi / 180), f.y}, GripAxis::X));
  }
  // Phase 0 lies on the right edge, 0.5 at the centre and 1 on the left edge.
  if (shape == "moon") out.push_back(grip("phase", {f.cx + (1 - 2 * value("phase")) * f.rx, f.cy}, GripAxis::X));
  if (shape == "cross") out.push_back(grip("thickness", {f.cx + f.w * value("thickness") / 2, f.y}, GripAxis::X));
  if (shape == "arrow") {
    // Where the head begins: width 10 and inner 0.4 give 6 from the left. The thickness grip sits
    // halfway along the shaft before it.
    const double head = f.x + f.w * (1 - value("inner"));
    out.push_back(grip("thickness", {(f.x + head) / 2, f.cy - f.h * value("thickness") / 2}, GripAxis::Y));
    out.push_back(grip("inner", {head, f.cy}, GripAxis::X));
  }
  if (shape == "bubble") out.push_back(grip("thickness", {f.cx, f.y + f.h * (1 - value("thickness"))}, GripAxis::Y));
  return out;
}

std::optional<double> shapeParamFromHandle(std::string_view shape, const ShapeBox& box, std::string_view key,
                                           Point pointer, double previous) {
  // Only the keys are used here, so empty parameters are enough. A key without a grip, such as a
  // star's points, gives no value.
  const std::vector<ShapeGrip> grips = shapeHandles(shape, box, Json::object());
  if (std::none_of(grips.begin(), grips.end(), [&](const ShapeGrip& g) { return g.key == key; })) return std::nullopt;
  ShapeParam param;
  // The range is looked up for this box, since limits can depend on its size.
  for (const ShapeParam& p : shapeParams(shape, box)) {
    if (p.key == key) param = p;
  }
  const double raw = rawValue(shape, Frame(box), key, pointer, previous);
  // A box without width or height gives no reading; the value stays.
  const double value = std::isfinite(raw) ? raw : (std::isfinite(previous) ? previous : param.fallback);
  // The previous or default value is clamped too, so the result stays in range even when the
  // pointer gave no reading.
  return internal::clampNumber(value, param.min, param.max);
}

std::vector<ShapeGrip> shapeSpecHandles(const Json& spec) {
  const ShapeBox box = shapeSpecBox(spec);
  std::vector<ShapeGrip> grips = shapeHandles(shapeOf(spec), box, paramsOf(spec));
  const double angle = rotationOf(spec);
  const Point centre{box.x + box.w / 2, box.y + box.h / 2};
  const std::optional<geometry::Affine> placement = placementOf(spec);
  // Rotation about the box centre comes first, then the placement; shapeSpecParamFromHandle undoes
  // them in the opposite order.
  auto place = [&](Point p) {
    const Point turned = angle != 0 ? geometry::rotate(p, angle, centre) : p;
    return placement ? geometry::applyAffine(*placement, turned) : turned;
  };
  for (ShapeGrip& g : grips) {
    g.p = place(g.p);
    // The guide has to move with its grip. The axis is left alone and still refers to the
    // unrotated box.
    if (g.guide) g.guide = std::pair{place(g.guide->first), place(g.guide->second)};
  }
  return grips;
}

std::optional<double> shapeSpecParamFromHandle(const Json& spec, std::string_view key, Point pointer) {
  const ShapeBox box = shapeSpecBox(spec);
  const std::string shape = shapeOf(spec);
  Point p = pointer;
  // The placement was applied last, so it is undone first.
  if (const std::optional<geometry::Affine> placement = placementOf(spec)) {
    Result<geometry::Affine> inverse = geometry::invertAffine(*placement);
    // A flattened placement leaves no way back into the box.
    if (inverse.isError()) return std::nullopt;
    p = geometry::applyAffine(inverse.value(), p);
  }
  if (const double angle = rotationOf(spec); angle != 0) p = geometry::rotate(p, -angle, {box.x + box.w / 2, box.y + box.h / 2});
  // The stored value serves as the previous one: it picks the turn for a pie's sweep and is kept
  // when the pointer gives no reading.
  const double previous = shapeParamValue(shape, box, paramsOf(spec), key);
  return shapeParamFromHandle(shape, box, key, p, previous);
}

}  // namespace tsr::model
