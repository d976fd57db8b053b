// Symmetry axes as rigid transforms: the 2·count variants of an axis (count
// rotations about its centre, then count reflections), mapping a design
// object and the directions in its stitch parameters through one of them,
// and the wedge tests that keep a stroke inside one sector between two
// mirror lines.
//
//   SymmetryAxis axis{.center = {0, 0}, .angleDeg = 90, .count = 3};
//   std::vector<Affine> variants = TSR_TRY(symmetryTransforms(axis));
//   Json mirrored = transformObject(object, variants[3]);
//   bool inside = inSector(axis, 0, p);
#pragma once

#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/affine.h"
#include "geometry/point.h"

namespace tsr::geometry {

// Centre coordinates beyond this are refused: the transforms would lose
// all precision.
inline constexpr double kMaxSymmetryCentre = 10'000'000;
inline constexpr int kMaxSymmetryCount = 12;

struct SymmetryAxis {
  Point center{};
  double angleDeg = 0;
  // Kept as read so that a non-integer count can be refused by name.
  double count = 1;
};

// Fails with "invalid symmetry axis" or "invalid symmetry count".
Result<void> checkSymmetryAxis(const SymmetryAxis& axis);

// Variant 0 is the identity, 1 … count − 1 the rotations by 360°·s/count,
// count … 2·count − 1 the reflections across the lines at
// (angleDeg mod 180) + 180°·s/count through the centre.
Result<std::vector<Affine>> symmetryTransforms(const SymmetryAxis& axis);

// Only fill and quilt parameters carry directions; the others come back
// unchanged. A fill loses its guidePathId (the registry links it again).
Json transformStitchParams(const Json& params, const Affine& m);

// Path, rotationDeg, the params of every mode and stitchPlacement mapped by m.
Json transformObject(const Json& object, const Affine& m);

// The path record {subpaths: [...]} with every point and present handle mapped.
Json transformPathJson(const Json& path, const Affine& m);

// Signed distances of p to the boundary lines of sector k (one for count 1,
// two otherwise); p is inside when every one is at least −1e-7.
std::vector<double> sectorSides(const SymmetryAxis& axis, int k, Point p);
bool inSector(const SymmetryAxis& axis, int k, Point p);
Point clampToSector(const SymmetryAxis& axis, int k, Point p, double minDist = 0);
bool onSameBoundary(const SymmetryAxis& axis, int k, Point a, Point b);

// Which of the 2·count wedges between mirror lines holds p.
int symmetrySector(const SymmetryAxis& axis, Point p);

}  // namespace tsr::geometry
