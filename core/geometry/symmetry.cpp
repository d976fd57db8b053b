/*
 * Builds the maps of a symmetry with `count` mirror lines through a centre, carries stored JSON
 * objects through such a map, and places points in the sectors between the lines.
 * symmetryTransforms checks the axis first, while the sector functions take it as given. Sector k
 * starts at angleDeg plus k steps of 180 / count degrees, and the sector functions share that
 * numbering. The JSON functions work on copies and pass through fields they don't handle, with
 * transformObject calling the path and parameter ones.
 */
#include "geometry/symmetry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tsr::geometry {
namespace {

constexpr double kPi = std::numbers::pi;
// Compared with the cross product of a unit direction and an offset, so it is a distance from the
// line in coordinate units.
constexpr double kOnLine = 1e-7;

// Entries this close to 0, 1 or −1 are those values: cos(π/2) is not 0 in
// floating point, and an exact mirror keeps keys and comparisons stable.
double snapUnit(double v) {
  for (double target : {0.0, 1.0, -1.0}) {
    if (std::abs(v - target) <= 1e-14) return target + 0.0;
  }
  return v;
}

// Builds x' = a·x + c·y + e and y' = b·x + d·y + f, with the shift chosen so that the centre maps
// to itself. The entries are snapped first, so that the shift is worked out from the exact values.
Affine aboutCentre(double a, double b, double c, double d, Point centre) {
  a = snapUnit(a);
  b = snapUnit(b);
  c = snapUnit(c);
  d = snapUnit(d);
  return {a, b, c, d, centre.x - a * centre.x - c * centre.y, centre.y - b * centre.x - d * centre.y};
}

// fmod keeps the sign of its first argument, hence the second pass: -30 modulo 180 gives -30, then
// 150. The result lies in [0, modulus) for a positive modulus.
double positiveMod(double value, double modulus) { return std::fmod(std::fmod(value, modulus) + modulus, modulus); }

// Gives null for a missing key or a non-object, so callers can test once. The pointer refers into
// `record` and lasts only while that is unchanged.
const Json* field(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto found = record.find(key);
  return found == record.end() ? nullptr : &*found;
}

bool isFiniteNumber(const Json* value) { return value && value->is_number() && std::isfinite(value->get<double>()); }

Json mapPoint(const Json& point, const Affine& m) {
  const Json* x = field(point, "x");
  const Json* y = field(point, "y");
  // A point without two finite coordinates is returned as it came.
  if (!isFiniteNumber(x) || !isFiniteNumber(y)) return point;
  const Point p = applyAffine(m, {x->get<double>(), y->get<double>()});
  Json out = point;
  // Adding 0.0 turns -0 into 0, so that a mirrored 0 is not stored as -0.
  out["x"] = p.x + 0.0;
  out["y"] = p.y + 0.0;
  return out;
}

// The angle through m, folded into [0, 180); `turned` says it landed in
// [180, 360) before folding.
double foldedAngle(const Affine& m, double degrees, bool* turned = nullptr) {
  double e = transformAngle(m, degrees);
  // Pulls near misses onto the boundary before the test. An angle of 180 less a rounding error
  // would otherwise fold to almost 180 with `turned` false, instead of to 0 with `turned` true.
  if (std::abs(e - 180) <= 1e-9) e = 180;
  if (std::abs(e) <= 1e-9 || std::abs(e - 360) <= 1e-9) e = 0;
  if (turned) *turned = e >= 180;
  return positiveMod(e, 180) + 0.0;
}

bool isModeOf(const Json& params, const char* mode) {
  const Json* value = field(params, "mode");
  return value && value->is_string() && value->get_ref<const std::string&>() == mode;
}

// The unit directions of a sector's two boundary lines. With a single axis they are opposite, so
// the sector is a half-plane with one boundary.
struct SectorFrame {
  Point dA, dB;
  bool single;
};

// With count 3 and angle 0, sector 1 runs from 60 to 120 degrees.
SectorFrame sectorFrame(const SymmetryAxis& axis, int k) {
  const double step = 180.0 / axis.count;
  const double alpha = (axis.angleDeg + step * k) * kPi / 180;
  const double beta = alpha + step * kPi / 180;
  return {{jsCos(alpha), jsSin(alpha)}, {jsCos(beta), jsSin(beta)}, axis.count == 1};
}

}  // namespace

Result<void> checkSymmetryAxis(const SymmetryAxis& axis) {
  if (!std::isfinite(axis.angleDeg) || !std::isfinite(axis.center.x) || !std::isfinite(axis.center.y) ||
      std::abs(axis.center.x) > kMaxSymmetryCentre || std::abs(axis.center.y) > kMaxSymmetryCentre) {
    return Error{.message = "invalid symmetry axis"};
  }
  // Written as a negated condition so that a NaN count fails too. Passing it makes the later cast
  // to int exact.
  if (!(axis.count >= 1 && axis.count <= kMaxSymmetryCount && std::trunc(axis.count) == axis.count)) {
    return Error{.message = "invalid symmetry count"};
  }
  return {};
}

// Gives 2 × count maps in a fixed order: the identity, the other rotations, then the reflections.
Result<std::vector<Affine>> symmetryTransforms(const SymmetryAxis& axis) {
  TSR_TRY(checkSymmetryAxis(axis));
  const int count = static_cast<int>(axis.count);
  std::vector<Affine> out;
  out.reserve(2 * count);
  out.push_back(kIdentityAffine);
  for (int s = 1; s < count; ++s) {
    const double phi = 2 * kPi * s / count;
    out.push_back(aboutCentre(jsCos(phi), jsSin(phi), -jsSin(phi), jsCos(phi), axis.center));
  }
  for (int s = 0; s < count; ++s) {
    // A reflection uses twice the angle of its mirror line. For one axis at 90 degrees theta is
    // 180 degrees, which gives a = -1 and d = 1: x is mirrored about the centre and y is kept.
    const double theta = 2 * (positiveMod(axis.angleDeg, 180) * kPi / 180 + kPi * s / count);
    out.push_back(aboutCentre(jsCos(theta), jsSin(theta), jsSin(theta), -jsCos(theta), axis.center));
  }
  return out;
}

Json transformStitchParams(const Json& params, const Affine& m) {
  const bool fill = isModeOf(params, "fill");
  if (!fill && !isModeOf(params, "quilt")) return params;
  Json out = params;
  bool turned = false;
  if (const Json* angle = field(params, "angleDeg"); isFiniteNumber(angle)) {
    out["angleDeg"] = foldedAngle(m, angle->get<double>(), &turned);
  }
  if (!fill) return out;
  // Folding the angle to a half turn loses its direction, which a gradient depends on. When 30
  // degrees becomes 210 it is stored as 30 again, so the gradient's direction is flipped instead.
  if (const Json* gradient = field(params, "gradient"); gradient && gradient->is_object() && turned) {
    Json& g = out["gradient"];
    if (const Json* reversed = field(*gradient, "reversed"); reversed && reversed->is_boolean() && reversed->get<bool>()) {
      // Unreversed is stored as an absent key, so flipping twice gives back an object without it.
      g.erase("reversed");
    } else {
      g["reversed"] = true;
    }
  }
  if (const Json* angle = field(params, "patternAngleDeg"); isFiniteNumber(angle)) {
    out["patternAngleDeg"] = foldedAngle(m, angle->get<double>());
  }
  if (const Json* lines = field(params, "fillAngleLines"); lines && lines->is_array()) {
    Json mapped = Json::array();
    for (const Json& line : *lines) {
      Json l = line;
      for (const char* end : {"start", "end"}) {
        if (const Json* p = field(line, end)) l[end] = mapPoint(*p, m);
      }
      mapped.push_back(std::move(l));
    }
    out["fillAngleLines"] = std::move(mapped);
  }
  if (const Json* curve = field(params, "guideCurve"); curve && curve->is_array()) {
    Json mapped = Json::array();
    for (const Json& p : *curve) mapped.push_back(mapPoint(p, m));
    out["guideCurve"] = std::move(mapped);
  }
  // Dropped from every fill, even under the identity; the mapped guideCurve stays. Quilt
  // parameters have returned above and keep theirs.
  out.erase("guidePathId");
  return out;
}

Json transformPathJson(const Json& path, const Affine& m) {
  const Json* subpaths = field(path, "subpaths");
  if (!subpaths || !subpaths->is_array()) return path;
  Json out = path;
  Json& outSubpaths = out["subpaths"];
  for (Json& subpath : outSubpaths) {
    if (!subpath.is_object() || !subpath.contains("anchors") || !subpath["anchors"].is_array()) continue;
    for (Json& anchor : subpath["anchors"]) {
      if (!anchor.is_object()) continue;
      // Handles go through the full map, shift included, so they are treated as positions and not
      // as offsets from the anchor.
      for (const char* key : {"p", "hIn", "hOut"}) {
        auto found = anchor.find(key);
        if (found != anchor.end() && found->is_object()) *found = mapPoint(*found, m);
      }
    }
  }
  return out;
}

Json transformObject(const Json& object, const Affine& m) {
  Json out = object;
  const Json* rotation = field(object, "rotationDeg");
  // Always written; a missing or non-finite rotation counts as 0.
  out["rotationDeg"] = transformAngle(m, isFiniteNumber(rotation) ? rotation->get<double>() : 0) + 0.0;
  if (const Json* path = field(object, "path")) out["path"] = transformPathJson(*path, m);
  if (const Json* params = field(object, "params")) out["params"] = transformStitchParams(*params, m);
  if (const Json* byMode = field(object, "paramsByMode"); byMode && byMode->is_object()) {
    // Each entry's own "mode" field decides how it is treated, not the key it is stored under.
    for (auto& [mode, params] : out["paramsByMode"].items()) params = transformStitchParams(params, m);
  }
  Affine placement = kIdentityAffine;
  if (const Json* stored = field(object, "stitchPlacement"); stored && stored->is_array() && stored->size() == 6) {
    for (std::size_t i = 0; i < 6; ++i) placement[i] = (*stored)[i].is_number() ? (*stored)[i].get<double>() : NAN;
  }
  // The stored placement is combined with m rather than replaced, so repeated transforms add up. A
  // missing one, or one without six entries, counts as the identity.
  const Affine composed = composeAffine(m, placement);
  Json list = Json::array();
  for (double v : composed) list.push_back(v + 0.0);
  out["stitchPlacement"] = std::move(list);
  return out;
}

// Signed distances from the boundary lines, positive on the inner side. With count 2, angle 0 and
// the centre at the origin, (3, 2) gives 2 and 3 for sector 0. One axis gives one entry, so
// callers must go by the size.
std::vector<double> sectorSides(const SymmetryAxis& axis, int k, Point p) {
  const SectorFrame f = sectorFrame(axis, k);
  const Point v = subtract(p, axis.center);
  if (f.single) return {cross(f.dA, v)};
  return {cross(f.dA, v), cross(v, f.dB)};
}

bool inSector(const SymmetryAxis& axis, int k, Point p) {
  for (double side : sectorSides(axis, k, p)) {
    // The slack lets a point on a shared line belong to both neighbouring sectors.
    if (side < -kOnLine) return false;
  }
  return true;
}

Point clampToSector(const SymmetryAxis& axis, int k, Point p, double minDist) {
  const SectorFrame f = sectorFrame(axis, k);
  const Point v = subtract(p, axis.center);
  auto project = [&](Point d) {
    double t = dot(v, d);
    // A wedge is bounded by rays, so projections behind the centre stop at it. A single axis is
    // bounded by the whole line and needs no stop.
    if (!f.single) t = std::max(0.0, t);
    return add(axis.center, scale(d, t));
  };
  const Point a = project(f.dA);
  const Point b = project(f.dB);
  const Point nearest = distance(p, a) <= distance(p, b) ? a : b;
  // Inner points within minDist of the edge are pulled onto it as well. In the quadrant from 0 to
  // 90 degrees about the origin, (5, 0.3) with minDist 0.5 becomes (5, 0), and the outer point
  // (-2, 3) becomes (0, 3).
  if (inSector(axis, k, p) && distance(p, nearest) > minDist) return p;
  return nearest;
}

bool onSameBoundary(const SymmetryAxis& axis, int k, Point a, Point b) {
  const std::vector<double> sa = sectorSides(axis, k, a);
  const std::vector<double> sb = sectorSides(axis, k, b);
  for (std::size_t i = 0; i < sa.size(); ++i) {
    // Both points must be near the same line, hence the shared index. The whole line counts, also
    // beyond the centre.
    if (std::abs(sa[i]) < kOnLine && std::abs(sb[i]) < kOnLine) return true;
  }
  return false;
}

int symmetrySector(const SymmetryAxis& axis, Point p) {
  const double count = std::max(1.0, axis.count);
  const double angle = jsAtan2(p.y - axis.center.y, p.x - axis.center.x) - axis.angleDeg * kPi / 180;
  // Sectors are numbered 0 to 2 × count - 1 around the full turn. With count 2 and angle 0, a
  // point at 135 degrees falls in sector 1. The clamp below catches a quotient rounded up to 2 ×
  // count.
  const double sector = std::floor(positiveMod(angle, 2 * kPi) / (kPi / count));
  return static_cast<int>(std::clamp(sector, 0.0, 2 * count - 1));
}

}  // namespace tsr::geometry
