/*
 * Reads an edit from JSON into an EditMap and applies it to an object's JSON, then to the shape
 * spec behind that object. Single points go through mapEditPoint, while placements are composed
 * with the matrix from editMapAffine, so both must describe the same map. mapObjectForEdit runs
 * first; its result and the same map then go to shapeSpecAfterEdit, which reads the moved path and
 * params. The JSON passed in stays untouched, and changed copies are returned.
 */
#include "model/edit_transforms.h"

#include <cmath>
#include <string>
#include <string_view>

#include "common/js_math.h"
#include "geometry/path_json.h"
#include "geometry/symmetry.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/shape.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Path;
using geometry::Point;
using geometry::composeAffine;
using geometry::invertAffine;
using geometry::kIdentityAffine;
using geometry::pathFromJson;
using geometry::transformStitchParams;
using internal::affineJson;
using internal::affineOf;
using internal::failure;
using internal::finiteMember;
using internal::finiteOr;
using internal::isFinite;
using internal::isList;
using internal::isPoint;
using internal::isRecord;
using internal::member;
using internal::numberOf;
using internal::textMember;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSimilarityTolerance = 1e-7;

// fmod keeps the sign of the dividend, so a negative remainder is lifted by m: -90 with m 360
// gives -90, then 270. A value of -360 leaves -0.0, which is not below 0 and passes through;
// callers that store the result add 0.0 to turn it into plain zero.
double positiveMod(double value, double m) {
  const double r = std::fmod(value, m);
  return r < 0 ? r + m : r;
}

// Quarter turns are exact, so four of them give back the very coordinates.
std::pair<double, double> cosSin(double degrees) {
  // The equality tests rely on degrees already lying in [0, 360), as editMapFromJson leaves them:
  // -90 arrives here as 270 and 450 as 90.
  if (degrees == 0) return {1, 0};
  if (degrees == 90) return {0, 1};
  if (degrees == 180) return {-1, 0};
  if (degrees == 270) return {0, -1};
  const double r = degrees * kPi / 180;
  return {jsCos(r), jsSin(r)};
}

Result<Point> pointMember(const Json& raw, std::string_view key) {
  const Json* p = member(raw, key);
  if (!isPoint(p)) return failure("invalid edit map: " + std::string(key) + " must be {x, y} with finite numbers");
  return Point{numberOf(member(*p, "x")), numberOf(member(*p, "y"))};
}

Result<double> numberMember(const Json& raw, std::string_view key) {
  const Json* value = member(raw, key);
  if (!isFinite(value)) return failure("invalid edit map: " + std::string(key) + " must be a finite number");
  return numberOf(value);
}

// Adding 0.0 turns a negative zero into plain zero and changes no other number.
Json pointJson(Point p) {
  Json out = jsonRecord(2);
  out["x"] = p.x + 0.0;
  out["y"] = p.y + 0.0;
  return out;
}

// A value that is not a point comes back unchanged. A point is rebuilt from x and y alone, so
// other members it may have are dropped.
Json mappedPoint(const Json& raw, const EditMap& map) {
  if (!isPoint(&raw)) return raw;
  return pointJson(mapEditPoint(map, Point{numberOf(member(raw, "x")), numberOf(member(raw, "y"))}));
}

// Works on a copy of the JSON rather than on a parsed path, so members such as closed and smooth
// survive. Levels of an unexpected type are skipped.
Json mappedPath(const Json& path, const EditMap& map) {
  Json out = path;
  if (!out.contains("subpaths") || !out["subpaths"].is_array()) return out;
  for (Json& subpath : out["subpaths"]) {
    if (!subpath.is_object() || !subpath.contains("anchors") || !subpath["anchors"].is_array()) continue;
    for (Json& anchor : subpath["anchors"]) {
      if (!anchor.is_object()) continue;
      for (const char* key : {"p", "hIn", "hOut"}) {
        auto found = anchor.find(key);
        // A null handle is no object and stays null.
        if (found != anchor.end() && found->is_object()) *found = mappedPoint(*found, map);
      }
    }
  }
  return out;
}

// Row and quilt angles run in [0, 180): fill rows turn against the turn of
// the shape (their angle is read counter-clockwise on screen), quilt lines
// with it; a mirror reflects both.
std::optional<double> turnedAngle(std::string_view mode, double angle, const EditMap& map) {
  if (map.kind == EditMapKind::kRotate) {
    // With a turn of 30, a fill at 45 goes to 15 and a quilt at 10 to 40. A fill at 45 turned by
    // 270 gives -225, which wraps to 135.
    return positiveMod(mode == "fill" ? angle - map.degrees : angle + map.degrees, 180) + 0.0;
  }
  // One formula serves both mirror axes, because a line direction taken modulo 180 is negated by
  // either: 45 becomes 135, and 0 becomes 180, which wraps back to 0.
  if (map.kind == EditMapKind::kMirror) return positiveMod(180 - angle, 180) + 0.0;
  // For a move or a scale the caller leaves the stored angle alone.
  return std::nullopt;
}

// The mode inside the params decides what is mapped: the angle for fill and quilt, the guide curve
// and angle lines for fill only. Params of another mode are returned as they are.
Json mappedParams(const Json& params, const EditMap& map) {
  const std::string mode = textMember(params, "mode");
  if (mode != "fill" && mode != "quilt") return params;
  Json out = params;
  if (std::optional<double> angle = finiteMember(params, "angleDeg")) {
    if (std::optional<double> turned = turnedAngle(mode, *angle, map)) out["angleDeg"] = *turned;
  }
  if (mode != "fill") return out;
  if (const Json* curve = member(params, "guideCurve"); isList(curve)) {
    Json mapped = Json::array();
    for (const Json& p : *curve) mapped.push_back(mappedPoint(p, map));
    out["guideCurve"] = std::move(mapped);
  }
  if (const Json* lines = member(params, "fillAngleLines"); isList(lines)) {
    Json mapped = Json::array();
    for (const Json& line : *lines) {
      Json l = line;
      for (const char* end : {"start", "end"}) {
        // Only an end that is present is written, so a line lacking one does not gain a null
        // member.
        if (const Json* p = member(line, end)) l[end] = mappedPoint(*p, map);
      }
      mapped.push_back(std::move(l));
    }
    out["fillAngleLines"] = std::move(mapped);
  }
  return out;
}

Json placementOf(const Json& object) {
  return affineJson(affineOf(member(object, "stitchPlacement")).value_or(kIdentityAffine));
}

}  // namespace

// Checks run in order and the first failure gives the message; an unknown kind is therefore
// reported even when the pivot is missing too.
Result<EditMap> editMapFromJson(const Json& raw) {
  const std::string kind = textMember(raw, "kind");
  EditMap map;
  if (kind == "translate") {
    // The kind needs no assignment here, since a fresh EditMap is already a translate. A move also
    // needs no pivot.
    map.dx = TSR_TRY(numberMember(raw, "dx"));
    map.dy = TSR_TRY(numberMember(raw, "dy"));
    return map;
  }
  if (kind != "rotate" && kind != "scale" && kind != "mirror") {
    return failure("invalid edit map: kind must be translate, rotate, scale or mirror");
  }
  map.pivot = TSR_TRY(pointMember(raw, "pivot"));
  if (kind == "rotate") {
    map.kind = EditMapKind::kRotate;
    map.degrees = positiveMod(TSR_TRY(numberMember(raw, "degrees")), 360) + 0.0;
  } else if (kind == "scale") {
    map.kind = EditMapKind::kScale;
    map.sx = TSR_TRY(numberMember(raw, "sx"));
    map.sy = TSR_TRY(numberMember(raw, "sy"));
  } else {
    const std::string axis = textMember(raw, "axis");
    if (axis != "horizontal" && axis != "vertical") return failure("invalid edit map: axis must be horizontal or vertical");
    map.kind = EditMapKind::kMirror;
    (axis == "horizontal" ? map.sx : map.sy) = -1;
  }
  return map;
}

Point mapEditPoint(const EditMap& map, Point p) {
  switch (map.kind) {
    case EditMapKind::kTranslate:
      return {p.x + map.dx, p.y + map.dy};
    case EditMapKind::kRotate: {
      const auto [c, s] = cosSin(map.degrees);
      const double x = p.x - map.pivot.x;
      const double y = p.y - map.pivot.y;
      // A quarter turn about the origin takes (1, 2) to (-2, 1).
      return {map.pivot.x + (x * c - y * s), map.pivot.y + (x * s + y * c)};
    }
    case EditMapKind::kScale:
    case EditMapKind::kMirror:
      // A mirror is stored with one factor of -1, so it shares the scale formula; the pivot stays
      // fixed in both.
      return {map.pivot.x + (p.x - map.pivot.x) * map.sx, map.pivot.y + (p.y - map.pivot.y) * map.sy};
  }
  return p;
}

// The six numbers mean x' = a*x + c*y + e and y' = b*x + d*y + f.
Affine editMapAffine(const EditMap& map) {
  if (map.kind == EditMapKind::kTranslate) return {1, 0, 0, 1, map.dx, map.dy};
  double a = map.sx, b = 0, c = 0, d = map.sy;
  if (map.kind == EditMapKind::kRotate) {
    const auto [cosine, sine] = cosSin(map.degrees);
    a = d = cosine;
    b = sine;
    c = -sine;
  }
  const Point o = map.pivot;
  // The offset is chosen so that the pivot maps to itself. For a horizontal mirror about x = 2.5,
  // a is -1 and the offset 2.5 + 2.5 = 5, which takes x = 1 to 4.
  return {a, b, c, d, o.x - (a * o.x + c * o.y) + 0.0, o.y - (b * o.x + d * o.y) + 0.0};
}

bool isRigidEditMap(const EditMap& map) {
  if (map.kind != EditMapKind::kScale) return true;
  return std::abs(map.sx) == 1 && std::abs(map.sy) == 1;
}

std::optional<Similarity> editMapSimilarity(const EditMap& map) {
  const Affine m = editMapAffine(map);
  const double e1 = std::hypot(m[0], m[1]);
  const double e2 = std::hypot(m[2], m[3]);
  const double scale = std::max(e1, e2);
  // Written as a negated comparison so that a NaN length is refused as well. The dot product grows
  // with the square of the length, hence the squared scale in its tolerance.
  if (!(e1 > 1e-9) || std::abs(e1 - e2) > kSimilarityTolerance * scale ||
      std::abs(m[0] * m[2] + m[1] * m[3]) > kSimilarityTolerance * scale * scale) {
    return std::nullopt;
  }
  return Similarity{e1, m[0] * m[3] - m[1] * m[2] < 0};
}

Result<Json> mapObjectForEdit(const Json& object, const EditMap& map) {
  const Json* path = member(object, "path");
  if (!path) return failure("object has no path");
  // Parsed only to refuse an unreadable path; the mapping below works on the JSON itself.
  TSR_TRY(pathFromJson(*path));
  Json out = object;
  out["path"] = mappedPath(*path, map);
  if (const Json* params = member(object, "params"); isRecord(params)) out["params"] = mappedParams(*params, map);
  if (map.kind == EditMapKind::kRotate) {
    // A missing rotationDeg counts as 0, so a turn adds the member even when the result is 0.
    // Mirrors leave it alone.
    setObjectMember(out, "rotationDeg", positiveMod(finiteOr(object, "rotationDeg", 0) + map.degrees, 360) + 0.0);
  }
  const bool carried = member(object, "symmetry") || member(object, "stitchPlacement");
  if (!carried) return out;
  // Each stored entry is mapped by the mode in its own params, not by its key.
  if (const Json* byMode = member(object, "paramsByMode"); isRecord(byMode)) {
    for (auto& [mode, params] : out["paramsByMode"].items()) params = mappedParams(params, map);
  }
  if (isRigidEditMap(map)) {
    const Affine placed = affineOf(member(object, "stitchPlacement")).value_or(kIdentityAffine);
    // The map is the outer factor: it acts after the placement the object already had.
    setObjectMember(out, "stitchPlacement", affineJson(composeAffine(editMapAffine(map), placed)));
  } else if (member(object, "stitchPlacement")) {
    out["stitchPlacement"] = placementOf(object);
  }
  return out;
}

namespace {

Result<Path> pathOfObject(const Json& object) {
  const Json* path = member(object, "path");
  if (!path) return failure("object has no path");
  return pathFromJson(*path);
}

// Brings the moved object's params back into the shape's own coordinates by the inverse of the
// placement. Without a readable or invertible placement they are taken as they stand. guidePathId
// is copied from the object afterwards, whatever the transform did with it.
Json stitchFromObject(const Json& spec, const Json& moved) {
  const Json params = moved.value("params", Json::object());
  const std::optional<Affine> placement = affineOf(member(spec, "placement"));
  if (!placement) return params;
  Result<Affine> back = invertAffine(*placement);
  if (back.isError()) return params;
  Json stitch = transformStitchParams(params, back.value());
  if (const Json* guide = member(params, "guidePathId")) stitch["guidePathId"] = *guide;
  return stitch;
}

// The box moved, turned about its centre or scaled, or none when the shape
// cannot take the scale.
std::optional<Json> boxAfterEdit(const Json& spec, const EditMap& map) {
  Json out = spec;
  const Json* box = member(spec, "box");
  if (!isRecord(box)) return std::nullopt;
  const double x = finiteOr(*box, "x", 0), y = finiteOr(*box, "y", 0);
  const double w = finiteOr(*box, "w", 0), h = finiteOr(*box, "h", 0);
  Json& b = out["box"];
  if (map.kind == EditMapKind::kTranslate) {
    b["x"] = x + map.dx;
    b["y"] = y + map.dy;
  } else if (map.kind == EditMapKind::kRotate) {
    // The box stays unturned and only its centre moves. A 10 by 4 box at (0, 0) turned by 90 about
    // the origin has its centre go from (5, 2) to (-2, 5), so its corner lands at (-7, 3).
    const Point centre = mapEditPoint(map, Point{x + w / 2, y + h / 2});
    b["x"] = centre.x - w / 2;
    b["y"] = centre.y - h / 2;
    out["rotationDeg"] = positiveMod(finiteOr(spec, "rotationDeg", 0) + map.degrees, 360) + 0.0;
  } else {
    const bool squareTurn = positiveMod(finiteOr(spec, "rotationDeg", 0), 180) == 0;
    // The box is scaled along x and y but drawn turned by rotationDeg, so unequal factors fit only
    // when its sides still lie along those axes.
    if (map.sx < 0 || map.sy < 0 || (!squareTurn && map.sx != map.sy)) return std::nullopt;
    const Point corner = mapEditPoint(map, Point{x, y});
    b["x"] = corner.x;
    b["y"] = corner.y;
    b["w"] = w * map.sx;
    b["h"] = h * map.sy;
  }
  return out;
}

}  // namespace

std::optional<Json> shapeSpecAfterEdit(const Json& spec, const Json& moved, const EditMap& map) {
  Json out;
  const bool placed = affineOf(member(spec, "placement")) || member(moved, "symmetry");
  Result<Path> target = pathOfObject(moved);
  // Stays empty when the shape is not placed, the moved path does not read or no transform is
  // found; the branches below then decide by the kind of map.
  std::optional<Affine> onto =
      placed && !target.isError() ? pathTransform(shapePath(spec), target.value()) : std::nullopt;
  if (onto) {
    out = spec;
    out["placement"] = affineJson(composeAffine(*onto, affineOf(member(spec, "placement")).value_or(kIdentityAffine)));
  } else if (map.kind == EditMapKind::kMirror) {
    // A box cannot express a reflection, so the mirror goes into the placement and the box keeps
    // its numbers.
    out = spec;
    const Affine placement = affineOf(member(spec, "placement")).value_or(kIdentityAffine);
    out["placement"] = affineJson(composeAffine(editMapAffine(map), placement));
  } else {
    std::optional<Json> boxed = boxAfterEdit(spec, map);
    if (!boxed) return std::nullopt;
    out = std::move(*boxed);
  }
  // Must come after the branches and read out, not spec: the params are taken back through the new
  // placement.
  out["stitch"] = stitchFromObject(out, moved);
  // The reader puts members an edit added in the record's order.
  return readShapeSpec(out);
}

}  // namespace tsr::model
