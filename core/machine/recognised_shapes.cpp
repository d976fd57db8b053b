// The design objects of recognised pieces: a running line's one subpath, a
// fill's closed outlines with its row angle and spacing.
#include "machine/recognised_shapes.h"

#include <cmath>
#include <numbers>

#include "common/js_round.h"
#include "machine/shape_recognition.h"
#include "model/design_object.h"
#include "model/stitch_params.h"
#include "plan/compile.h"

namespace tsr::machine {

using geometry::Point;
using geometry::Polyline;

namespace {

// Moves a point relative to the centre: with cx 10 and fx 0.5, x 14 becomes 10 + 4 * 0.5 = 12.
// Factors of 1 give the point back, whatever the centre.
Point scaled(Point p, const PieceScale& s) { return {s.cx + (p.x - s.cx) * s.fx, s.cy + (p.y - s.cy) * s.fy}; }

// Straight anchors at the points: a machine line has no curves to restore.
Json subpathThrough(const Polyline& points, bool closed, const PieceScale& scale) {
  Json anchors = Json::array();
  for (const Point& p : points) {
    const Point q = scaled(p, scale);
    anchors.push_back(Json{{"p", Json{{"x", q.x}, {"y", q.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return Json{{"closed", closed}, {"anchors", std::move(anchors)}};
}

// Starts from the model's defaults so that callers set only what they measured. Without defaults
// for the mode, the result holds the mode alone.
Json paramsOf(std::string_view mode) {
  std::optional<Json> params = model::defaultStitchParams(mode);
  return params ? std::move(*params) : Json{{"mode", std::string(mode)}};
}

// Draws a fresh id on each call, even when validation then rejects the object, so ids can have
// gaps.
Result<Json> newObject(const PieceOwner& owner, std::string_view fallbackName, Json subpaths, Json params, UuidSource& uuids) {
  Json raw{{"id", uuids.next()},
           {"name", owner.name.empty() ? std::string(fallbackName) : owner.name},
           {"colorId", owner.colorId},
           {"path", Json{{"subpaths", std::move(subpaths)}}},
           {"params", std::move(params)},
           {"visible", true},
           {"locked", false}};
  return model::validateDesignObject(raw, 0);
}

// The object with its stitches, or nothing when it stitches to nothing.
Result<std::optional<RecognisedShape>> stitched(Json object, const plan::SettingsSnapshot& settings) {
  std::vector<plan::StitchCommand> stitches = TSR_TRY(plan::compileObjectStitches(object, settings));
  // No stitches is a success without a value, which lets the caller try another shape. A compile
  // error is passed on as a failure instead.
  if (stitches.empty()) return std::optional<RecognisedShape>();
  return std::optional<RecognisedShape>(RecognisedShape{std::move(object), std::move(stitches)});
}

Result<std::optional<RecognisedShape>> lineShape(const Polyline& points, const PieceOwner& owner, const plan::SettingsSnapshot& settings,
                                                 UuidSource& uuids, const PieceScale& scale) {
  const std::optional<RunningLine> line = recogniseRunningLine(points);
  if (!line) return std::optional<RecognisedShape>();
  Json params = paramsOf("running");
  // The stitch length was measured on the unscaled points and is not scaled with the anchors, so a
  // resized line gets more or fewer stitches, not longer or shorter ones.
  params["stitchLenMm"] = line->stitchLenMm;
  if (line->bean) {
    params["bean"] = true;
    // The style is changed only if the defaults already have that key, so no new one is
    // introduced.
    if (params.contains("style")) params["style"] = "bean";
  }
  Json object = TSR_TRY(newObject(owner, "Linie", Json::array({subpathThrough(line->points, line->closed, scale)}), std::move(params), uuids));
  return stitched(std::move(object), settings);
}

}  // namespace

// Tries the shapes in a fixed order. Points with a spine go straight to the line and are never
// tested as a fill. Others are tried as a fill first, and as a line if no fill is found, its
// outline has too many points, or it compiles to no stitches.
Result<std::optional<RecognisedShape>> recogniseStitchPiece(std::span<const plan::StitchCommand> piece, const PieceOwner& owner,
                                                            const plan::SettingsSnapshot& settings, UuidSource& uuids,
                                                            const PieceScale& scale) {
  const Polyline points = stitchPoints(piece);
  if (findSpine(points)) return lineShape(points, owner, settings, uuids, scale);
  if (const std::optional<RecognisedFill> fill = recogniseFill(piece)) {
    std::size_t outlinePoints = 0;
    for (const Polyline& polygon : fill->boundary) outlinePoints += polygon.size();
    // Outline points are summed over all polygons and the comparison is strict: a piece of 40
    // points may have at most 29 outline points, since 0.75 * 40 = 30 already fails.
    if (static_cast<double>(outlinePoints) < kFillOutlineShare * static_cast<double>(points.size())) {
      Json params = paramsOf("fill");
      // Rows measured in the y-down frame turn the other way in the object's angle.
      const double degrees = jsRound(-fill->angleRad * 180 / std::numbers::pi);
      // Brings the angle into 0 up to but not including 180. The second fmod is needed because
      // fmod keeps the sign of its dividend: a measured 30 degrees is negated to -30, becomes 150
      // after adding 180, and stays 150. A measured -30 becomes 30, then 210, then 30.
      params["angleDeg"] = std::fmod(std::fmod(degrees, 180.0) + 180.0, 180.0);
      params["spacingMm"] = fill->spacingMm;
      params["maxStitchLenMm"] = 3;
      // The outline was measured from the stitches themselves, so it is used without an added
      // underlay or widening.
      params["underlay"] = "none";
      params["pullCompMm"] = 0;
      Json subpaths = Json::array();
      for (const Polyline& polygon : fill->boundary) subpaths.push_back(subpathThrough(polygon, true, scale));
      Json object = TSR_TRY(newObject(owner, "Fill", std::move(subpaths), std::move(params), uuids));
      std::optional<RecognisedShape> shape = TSR_TRY(stitched(std::move(object), settings));
      // An empty fill falls through to the line below, which draws a second id from uuids. A
      // failure has already returned by this point.
      if (shape) return shape;
    }
  }
  return lineShape(points, owner, settings, uuids, scale);
}

}  // namespace tsr::machine
