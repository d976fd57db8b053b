// The editor's geometric edits of selected objects: a move, a turn about a
// pivot, a scale about a pivot or a mirror, applied to each object with
// what rides on its geometry (fill guide curves and angle lines, the row
// and quilt angles, the turn of the object, and for symmetric or placed
// objects the parameters of their other modes and their placement), and
// the shape generators of moved objects kept in step.
//
//   EditMap turn = TSR_TRY(editMapFromJson(R"({"kind": "rotate", "degrees": 90,
//                                               "pivot": {"x": 0, "y": 0}})"_json));
//   Json turned = TSR_TRY(mapObjectForEdit(object, turn));
//   std::optional<Json> shape = shapeSpecAfterEdit(spec, turned, turn);  // none: dissolve it
#pragma once

#include <optional>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/affine.h"
#include "geometry/point.h"

namespace tsr::model {

enum class EditMapKind {
  kTranslate,  // by (dx, dy)
  kRotate,     // by degrees about the pivot
  kScale,      // by (sx, sy) about the pivot; only the geometry changes
  kMirror,     // across the vertical (horizontal mirror) or horizontal line through the pivot
};

struct EditMap {
  EditMapKind kind = EditMapKind::kTranslate;
  double dx = 0, dy = 0;
  // In [0, 360).
  double degrees = 0;
  double sx = 1, sy = 1;
  geometry::Point pivot{};
};

// {kind "translate", dx, dy} | {kind "rotate", degrees, pivot} |
// {kind "scale", sx, sy, pivot} | {kind "mirror", axis "horizontal" |
// "vertical", pivot}. A mirror is read as a scale by −1 along one axis that
// turns the angles of the parameters as a mirror does. Fails with "invalid
// edit map" and what is wrong.
Result<EditMap> editMapFromJson(const Json& raw);

geometry::Point mapEditPoint(const EditMap& map, geometry::Point p);
geometry::Affine editMapAffine(const EditMap& map);
// Moves, turns and mirrors, and scales by ±1: the maps a rigid placement
// can be composed with.
bool isRigidEditMap(const EditMap& map);

// How the map scales and whether it reflects, when it is a similarity
// (the images e1, e2 of the unit vectors equally long within 1e-7
// relative, perpendicular within 1e-7 relative, longer than 1e-9).
struct Similarity {
  double scale = 1;
  bool reflects = false;
};
std::optional<Similarity> editMapSimilarity(const EditMap& map);

// The object after the map: its path (points and handles), the fill's
// guide curve and angle lines, the turn of its row and quilt angles and of
// rotationDeg, and, when it carries symmetry data or a stitch placement,
// the stored parameters of its other modes and the placement composed with
// the map (kept when the map is not rigid). Fails on a path that does not
// read.
Result<Json> mapObjectForEdit(const Json& object, const EditMap& map);

// The shape generator of an object the map moved (`moved` as the map left
// it), or none when the edit dissolves it. A placed shape (or one whose
// object is symmetric) composes the map from its built path to the moved
// path into its placement; otherwise a move shifts its box, a turn adds to
// its rotation and carries the box centre along, a scale scales the box
// about the pivot (refused for a negative factor, or unequal factors on a
// shape turned by other than a multiple of 180°) and a mirror composes with
// its placement. Its stitch parameters are taken again from the object,
// back through the placement when it has one.
std::optional<Json> shapeSpecAfterEdit(const Json& spec, const Json& moved, const EditMap& map);

}  // namespace tsr::model
