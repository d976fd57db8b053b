// The constructions of the parametric shapes, in design coordinates with y
// pointing down: angles start at the top and grow clockwise on screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "common/js_math.h"
#include "geometry/path_json.h"
#include "geometry/symmetry.h"
#include "model/design_object.h"
#include "model/internal/json_fields.h"
#include "model/shape.h"
#include "model/shape_params.h"
#include "model/stitch_params.h"

namespace tsr::model {

using geometry::Anchor;
using geometry::Path;
using geometry::Point;
using geometry::Subpath;
using internal::isFinite;
using internal::isString;
using internal::member;
using internal::numberOf;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCircle = 0.5522847498;

double radians(double degrees) { return degrees * kPi / 180; }

// Leaves both handles unset, which pathPoints later skips; curved sets both, even when one lies on
// the anchor itself.
Anchor corner(Point p) { return Anchor{.p = p}; }
Anchor curved(Point p, Point in, Point out, bool smooth) {
  return Anchor{.p = p, .hIn = in, .hOut = out, .smooth = smooth};
}

Path closedPath(std::vector<Anchor> anchors) {
  Path path;
  path.subpaths.push_back(Subpath{.closed = true, .anchors = std::move(anchors)});
  return path;
}

struct Frame {
  double x, y, w, h, cx, cy, rx, ry;
  explicit Frame(const ShapeBox& b)
      : x(b.x), y(b.y), w(b.w), h(b.h), cx(b.x + b.w / 2), cy(b.y + b.h / 2), rx(b.w / 2), ry(b.h / 2) {}
  // The point at angle a on an ellipse round the box centre. Because y points down, 0 is the right
  // end, -kPi / 2 the top, and growing angles run clockwise.
  Point e(double a, double sx, double sy) const { return {cx + sx * jsCos(a), cy + sy * jsSin(a)}; }
};

// The shape's parameter values as the shape table reads them.
class Params {
 public:
  // Keeps a view of the name and a reference to the record, so both must outlive this object;
  // buildShape uses it only within its own call.
  Params(std::string_view shape, const ShapeBox& box, const Json& raw) : m_shape(shape), m_box(box), m_raw(raw) {}
  double get(std::string_view key) const { return shapeParamValue(m_shape, m_box, m_raw, key); }
  int points() const { return static_cast<int>(get("points")); }

 private:
  std::string_view m_shape;
  ShapeBox m_box;
  const Json& m_raw;
};

Path rectShape(const Frame& f) {
  return closedPath({corner({f.x, f.y}), corner({f.x + f.w, f.y}), corner({f.x + f.w, f.y + f.h}),
                     corner({f.x, f.y + f.h})});
}

Path roundRectShape(const Frame& f, const Params& p) {
  const double r = p.get("radius") * std::min(f.w, f.h);
  // At this size the two anchors of each corner would all but coincide, so four plain corners
  // stand in for eight.
  if (r <= 0.01) return rectShape(f);
  // The radius is a share of the shorter side: 0.25 in a 40 by 20 box gives r = 5 and k = 2.76.
  // Each anchor has one handle of length k towards the corner and one of length zero, which keeps
  // the sides straight.
  const double k = kCircle * r;
  const double x0 = f.x, y0 = f.y, x1 = f.x + f.w, y1 = f.y + f.h;
  auto a = [](Point pt, Point in, Point out) { return curved(pt, in, out, false); };
  return closedPath({
      a({x0 + r, y0}, {x0 + r - k, y0}, {x0 + r, y0}),
      a({x1 - r, y0}, {x1 - r, y0}, {x1 - r + k, y0}),
      a({x1, y0 + r}, {x1, y0 + r - k}, {x1, y0 + r}),
      a({x1, y1 - r}, {x1, y1 - r}, {x1, y1 - r + k}),
      a({x1 - r, y1}, {x1 - r + k, y1}, {x1 - r, y1}),
      a({x0 + r, y1}, {x0 + r, y1}, {x0 + r - k, y1}),
      a({x0, y1 - r}, {x0, y1 - r + k}, {x0, y1 - r}),
      a({x0, y0 + r}, {x0, y0 + r}, {x0, y0 + r - k}),
  });
}

std::vector<Anchor> ellipseAnchors(double cx, double cy, double rx, double ry) {
  const double kx = kCircle * rx, ky = kCircle * ry;
  return {
      curved({cx, cy - ry}, {cx - kx, cy - ry}, {cx + kx, cy - ry}, true),
      curved({cx + rx, cy}, {cx + rx, cy - ky}, {cx + rx, cy + ky}, true),
      curved({cx, cy + ry}, {cx + kx, cy + ry}, {cx - kx, cy + ry}, true),
      curved({cx - rx, cy}, {cx - rx, cy + ky}, {cx - rx, cy - ky}, true),
  };
}

Path moonShape(const Frame& f, const Params& p) {
  // Places the inner edge: phase 0.25 gives m = 0.5 and a crescent, 0.5 gives 0 and a straight
  // edge, 1 gives -1 and the full ellipse.
  const double m = 1 - 2 * p.get("phase");
  const double kx = kCircle * f.rx, ky = kCircle * f.ry;
  // For negative m the two handles at each tip point in opposite directions along one line;
  // otherwise they point the same way or one has no length, and the tip is sharp.
  const bool tipsSmooth = m < 0;
  return closedPath({
      curved({f.cx, f.y}, {f.cx + m * kx, f.y}, {f.cx + kx, f.y}, tipsSmooth),
      curved({f.x + f.w, f.cy}, {f.x + f.w, f.cy - ky}, {f.x + f.w, f.cy + ky}, true),
      curved({f.cx, f.y + f.h}, {f.cx + kx, f.y + f.h}, {f.cx + m * kx, f.y + f.h}, tipsSmooth),
      curved({f.cx + m * f.rx, f.cy}, {f.cx + m * f.rx, f.cy + ky}, {f.cx + m * f.rx, f.cy - ky}, true),
  });
}

Path trapezoidShape(const Frame& f, const Params& p) {
  const double left = radians(p.get("leftAngle"));
  const double right = radians(p.get("rightAngle"));
  // The angle is measured at the base, so 90 degrees gives almost no inset and 45 degrees insets
  // by the full height.
  auto inset = [&](double a) { return f.h / jsTan(a); };
  return closedPath({corner({f.x + inset(left), f.y}), corner({f.x + f.w - inset(right), f.y}),
                     corner({f.x + f.w, f.y + f.h}), corner({f.x, f.y + f.h})});
}

Path pieShape(const Frame& f, const Params& p) {
  const double s = radians(p.get("sweep"));
  // Splits the sweep into arcs of at most a quarter turn: 200 degrees takes three arcs of 66.7
  // degrees, with t about 0.40 as the handle length for a unit radius.
  const int n = static_cast<int>(std::ceil(s / (kPi / 2)));
  const double step = s / n;
  const double t = 4.0 / 3.0 * jsTan(step / 4);
  std::vector<Anchor> anchors{corner({f.cx, f.cy}), corner(f.e(-kPi / 2, f.rx, f.ry))};
  double a0 = -kPi / 2;
  for (int i = 0; i < n; ++i) {
    const double a1 = a0 + step;
    Anchor& previous = anchors.back();
    // Handles follow the ellipse's tangent at each end of the arc. This write has to come before
    // push_back, which may move the anchors and leave previous dangling.
    previous.hOut = add(previous.p, {-f.rx * jsSin(a0) * t, f.ry * jsCos(a0) * t});
    const Point end = f.e(a1, f.rx, f.ry);
    anchors.push_back(Anchor{.p = end, .hIn = add(end, {f.rx * jsSin(a1) * t, -f.ry * jsCos(a1) * t}),
                             .smooth = i + 1 < n});
    a0 = a1;
  }
  return closedPath(std::move(anchors));
}

Path ringShape(int corners, const std::function<Point(int)>& at) {
  std::vector<Anchor> anchors;
  for (int i = 0; i < corners; ++i) anchors.push_back(corner(at(i)));
  return closedPath(std::move(anchors));
}

Path heartShape(const Frame& f, const Params& p) {
  // Sets how deep the dip between the lobes lies: 0.24 in a box 100 high puts it 24 below the top,
  // with its handles at 10.
  const double n = p.get("notch");
  const double x = f.x, y = f.y, w = f.w, h = f.h, cx = f.cx, rx = f.rx;
  return closedPath({
      curved({cx, y + h}, {cx + 0.75 * rx, y + 0.72 * h}, {cx - 0.75 * rx, y + 0.72 * h}, false),
      curved({x, y + 0.34 * h}, {x, y + 0.52 * h}, {x, y + 0.14 * h}, true),
      curved({cx - 0.5 * rx, y}, {cx - 0.86 * rx, y}, {cx - 0.16 * rx, y}, true),
      curved({cx, y + n * h}, {cx - 0.16 * rx, y + n * h * 5 / 12}, {cx + 0.16 * rx, y + n * h * 5 / 12}, false),
      curved({cx + 0.5 * rx, y}, {cx + 0.16 * rx, y}, {cx + 0.86 * rx, y}, true),
      curved({x + w, y + 0.34 * h}, {x + w, y + 0.14 * h}, {x + w, y + 0.52 * h}, true),
  });
}

Path crossShape(const Frame& f, const Params& p) {
  const double t = p.get("thickness");
  // The share is taken per axis, so the arms differ in an oblong box: thickness 0.5 in a 60 by 30
  // box gives an upright 30 wide and a bar 15 high.
  const double a = f.w * t / 2, b = f.h * t / 2;
  const double x = f.x, y = f.y, w = f.w, h = f.h, cx = f.cx, cy = f.cy;
  return closedPath({corner({cx - a, y}), corner({cx + a, y}), corner({cx + a, cy - b}), corner({x + w, cy - b}),
                     corner({x + w, cy + b}), corner({cx + a, cy + b}), corner({cx + a, y + h}),
                     corner({cx - a, y + h}), corner({cx - a, cy + b}), corner({x, cy + b}), corner({x, cy - b}),
                     corner({cx - a, cy - b})});
}

Path arrowShape(const Frame& f, const Params& p) {
  const double b = f.h * p.get("thickness") / 2;
  const double hx = f.x + f.w * (1 - p.get("inner"));
  return closedPath({corner({f.x, f.cy - b}), corner({hx, f.cy - b}), corner({hx, f.y}), corner({f.x + f.w, f.cy}),
                     corner({hx, f.y + f.h}), corner({hx, f.cy + b}), corner({f.x, f.cy + b})});
}

Path bubbleShape(const Frame& f, const Params& p) {
  const double t = p.get("thickness");
  // The body is an ellipse above the tail: with t = 0.2 and a height of 100, pp is 40 and oy lies
  // 40 down, so the body ends at 80 and the tail tip reaches 100.
  const double pp = f.h * (1 - t) / 2, oy = f.y + pp;
  const double cx = f.cx, rx = f.rx, k = kCircle;
  return closedPath({
      curved({cx, oy - pp}, {cx - k * rx, oy - pp}, {cx + k * rx, oy - pp}, true),
      curved({cx + rx, oy}, {cx + rx, oy - k * pp}, {cx + rx, oy + k * pp}, true),
      curved({cx + 0.34 * rx, oy + 0.94 * pp}, {cx + 0.78 * rx, oy + 0.72 * pp}, {cx + 0.34 * rx, oy + 0.94 * pp},
             false),
      corner({f.x + 0.2 * f.w, f.y + f.h}),
      curved({cx - 0.3 * rx, oy + 0.95 * pp}, {cx - 0.3 * rx, oy + 0.95 * pp}, {cx - 0.72 * rx, oy + 0.78 * pp},
             false),
      curved({cx - rx, oy}, {cx - rx, oy + k * pp}, {cx - rx, oy - k * pp}, true),
  });
}

Path flowerShape(const Frame& f, const Params& p) {
  const int n = p.points();
  const double inner = p.get("inner");
  // One petal's angle. For five petals it is 72 degrees, with tips at the full radius starting
  // from the top and valleys halfway between them, at the share inner of that radius.
  const double s = 2 * kPi / n;
  std::vector<Anchor> anchors;
  for (int i = 0; i < n; ++i) {
    const double a = -kPi / 2 + i * s;
    anchors.push_back(curved(f.e(a, f.rx, f.ry), f.e(a - 0.42 * s, 0.94 * f.rx, 0.94 * f.ry),
                             f.e(a + 0.42 * s, 0.94 * f.rx, 0.94 * f.ry), true));
    const double v = a + s / 2, ix = inner * f.rx, iy = inner * f.ry;
    anchors.push_back(curved(f.e(v, ix, iy), f.e(v - 0.12 * s, 1.02 * ix, 1.02 * iy),
                             f.e(v + 0.12 * s, 1.02 * ix, 1.02 * iy), false));
  }
  return closedPath(std::move(anchors));
}

}  // namespace

// Drop and cloud are long enough for their own file.
Path dropShape(const ShapeBox& box, double curve, double tipPosition, double bend);
Path cloudShape(const ShapeBox& box);

double shapeRatio(std::string_view shape) {
  if (shape == "trapezoid") return 1.5;
  if (shape == "heart") return 1.1;
  if (shape == "arrow") return 1.6;
  if (shape == "drop") return 2.0 / 3.0;
  if (shape == "cloud") return 1.815;
  if (shape == "bubble") return 1.35;
  return 1;
}

double trapezoidAngleBound(double w, double h) {
  // Solves inset = 0.49 w for the angle and rounds up to a whole degree, which keeps the inset
  // below that limit: a 100 by 100 box gives 63.9, so 64, with an inset of 48.8. The tiny minimums
  // keep a box without size from giving atan2 two zeros.
  const double bound = std::ceil(jsAtan2(std::max(h, 1e-6), 0.49 * std::max(w, 1e-6)) * 180 / kPi);
  return std::min(90.0, std::max(1.0, bound));
}

// Picks the construction by name; a name that matches none of the tests, "rect" included, ends in
// the plain rectangle.
Path buildShape(std::string_view shape, const ShapeBox& box, const Json& raw) {
  const Frame f(box);
  const Params p(shape, box, raw);
  if (shape == "roundRect") return roundRectShape(f, p);
  if (shape == "ellipse") return closedPath(ellipseAnchors(f.cx, f.cy, f.rx, f.ry));
  if (shape == "moon") return moonShape(f, p);
  if (shape == "diamond") {
    return closedPath({corner({f.cx, f.y}), corner({f.x + f.w, f.cy}), corner({f.cx, f.y + f.h}), corner({f.x, f.cy})});
  }
  if (shape == "trapezoid") return trapezoidShape(f, p);
  if (shape == "pie") return pieShape(f, p);
  if (shape == "triangle") {
    return closedPath({corner({f.cx, f.y}), corner({f.x + f.w, f.y + f.h}), corner({f.x, f.y + f.h})});
  }
  if (shape == "polygon") {
    const int n = p.points();
    return ringShape(n, [&](int i) { return f.e(-kPi / 2 + i * 2 * kPi / n, f.rx, f.ry); });
  }
  if (shape == "star") {
    const int n = p.points();
    const double inner = p.get("inner");
    return ringShape(2 * n, [&](int i) {
      const double r = i % 2 == 0 ? 1 : inner;
      return f.e(-kPi / 2 + i * kPi / n, r * f.rx, r * f.ry);
    });
  }
  if (shape == "donut") {
    const double inner = p.get("inner");
    Path path = closedPath(ellipseAnchors(f.cx, f.cy, f.rx, f.ry));
    // Runs the same way round as the outer ring, so winding direction does not tell the hole from
    // the body.
    path.subpaths.push_back(
        Subpath{.closed = true, .anchors = ellipseAnchors(f.cx, f.cy, inner * f.rx, inner * f.ry)});
    return path;
  }
  if (shape == "heart") return heartShape(f, p);
  if (shape == "cross") return crossShape(f, p);
  if (shape == "arrow") return arrowShape(f, p);
  if (shape == "drop") {
    return dropShape(box, p.get("curve"), p.get("tipPosition"), p.get("bend"));
  }
  if (shape == "cloud") return cloudShape(box);
  if (shape == "bubble") return bubbleShape(f, p);
  if (shape == "flower") return flowerShape(f, p);
  return rectShape(f);
}

ShapeBox shapeSpecBox(const Json& spec) {
  const Json* box = member(spec, "box");
  auto num = [&](const char* key) {
    const Json* v = box ? member(*box, key) : nullptr;
    return isFinite(v) ? numberOf(v) : 0.0;
  };
  return {num("x"), num("y"), num("w"), num("h")};
}

namespace {

void reversePath(Path& path) {
  for (Subpath& subpath : path.subpaths) {
    std::reverse(subpath.anchors.begin(), subpath.anchors.end());
    // Each handle belongs to a direction of travel; without the swap the reversed order would bend
    // the curves differently.
    for (Anchor& anchor : subpath.anchors) std::swap(anchor.hIn, anchor.hOut);
  }
}

// Moves the start of one subpath to the anchor nearest the given point, with the lower index
// winning a tie. Rotation keeps the order, so a closed outline stays the same. An index that is
// negative or past the last subpath, or an unusable point, changes nothing.
void restartSubpath(Path& path, const Json& start) {
  const Json* sub = member(start, "sub");
  const Json* near = member(start, "near");
  if (!internal::isInteger(sub) || !internal::isPoint(near) || numberOf(sub) < 0 ||
      numberOf(sub) >= double(path.subpaths.size()))
    return;
  std::vector<Anchor>& anchors = path.subpaths[static_cast<std::size_t>(numberOf(sub))].anchors;
  const Point target{numberOf(member(*near, "x")), numberOf(member(*near, "y"))};
  std::size_t best = 0;
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    if (distance(anchors[i].p, target) < distance(anchors[best].p, target)) best = i;
  }
  std::rotate(anchors.begin(), anchors.begin() + static_cast<std::ptrdiff_t>(best), anchors.end());
}

}  // namespace

// The order of the steps matters. Reversing changes which anchor comes first, so restarting
// follows it, and the point in pathStart is compared with the rotated path before placement moves
// it.
Path shapePath(const Json& spec) {
  const ShapeBox box = shapeSpecBox(spec);
  const Json* shape = member(spec, "shape");
  const Json* params = member(spec, "params");
  Path path = buildShape(isString(shape) ? internal::textOf(shape) : "rect", box, params ? *params : Json());
  if (const Json* r = member(spec, "rotationDeg"); isFinite(r) && numberOf(r) != 0) {
    const Point centre{box.x + box.w / 2, box.y + box.h / 2};
    const double angle = radians(numberOf(r));
    path = mapPath(path, [&](Point p) { return rotate(p, angle, centre); });
  }
  if (internal::isTrue(member(spec, "pathReversed"))) reversePath(path);
  if (const Json* start = member(spec, "pathStart"); internal::isRecord(start)) restartSubpath(path, *start);
  if (auto placement = internal::affineOf(member(spec, "placement"))) {
    path = mapPath(path, [&](Point p) { return applyAffine(*placement, p); });
  }
  return path;
}

Result<Json> shapeObject(const Json& spec, const std::string& generatorId, const Json* existing, UuidSource& uuids) {
  Json raw = jsonRecord(12);
  raw["id"] = existing && isString(member(*existing, "id")) ? (*existing)["id"] : Json(uuids.next());
  raw["name"] = existing && isString(member(*existing, "name")) ? (*existing)["name"] : spec.value("name", Json(""));
  raw["path"] = pathToJson(shapePath(spec));
  raw["colorId"] = spec.value("colorId", Json(""));
  Json stitch = spec.contains("stitch") ? spec["stitch"] : Json();
  if (auto placement = internal::affineOf(member(spec, "placement"))) {
    Json mapped = geometry::transformStitchParams(stitch, *placement);
    // The guide reference is put back from the untransformed record, so mapping the parameters
    // cannot change which path is named.
    if (const Json* guide = member(stitch, "guidePathId")) mapped["guidePathId"] = *guide;
    stitch = std::move(mapped);
  }
  raw["params"] = std::move(stitch);
  // Visible unless the old object says false, locked only if it says true, so missing members give
  // a visible, unlocked object.
  raw["visible"] = existing ? !internal::isFalse(member(*existing, "visible")) : true;
  raw["locked"] = existing ? internal::isTrue(member(*existing, "locked")) : false;
  if (existing) internal::copyMember(raw, *existing, "groupId");
  raw["genId"] = generatorId;
  return validateDesignObject(raw, 0);
}

namespace {

// Lists each anchor followed by the handles it has, so equal indexes in two lists match only when
// both paths carry the same handles.
std::vector<Point> pathPoints(const Path& path) {
  std::vector<Point> points;
  for (const Subpath& subpath : path.subpaths) {
    for (const Anchor& anchor : subpath.anchors) {
      points.push_back(anchor.p);
      if (anchor.hIn) points.push_back(*anchor.hIn);
      if (anchor.hOut) points.push_back(*anchor.hOut);
    }
  }
  return points;
}

bool sameStructure(const Path& a, const Path& b) {
  if (a.subpaths.size() != b.subpaths.size()) return false;
  for (std::size_t i = 0; i < a.subpaths.size(); ++i) {
    if (a.subpaths[i].closed != b.subpaths[i].closed ||
        a.subpaths[i].anchors.size() != b.subpaths[i].anchors.size()) {
      return false;
    }
  }
  return true;
}

double snapInteger(double v) {
  const double nearest = std::round(v);
  // Adding 0.0 turns a negative zero into zero: -1e-13 rounds to -0.0 and comes back as 0.
  return std::abs(v - nearest) <= 1e-12 ? nearest + 0.0 : v;
}

}  // namespace

std::optional<geometry::Affine> pathTransform(const Path& a, const Path& b) {
  if (!sameStructure(a, b)) return std::nullopt;
  const std::vector<Point> pa = pathPoints(a), pb = pathPoints(b);
  if (pa.empty() || pa.size() != pb.size()) return std::nullopt;
  // Index 0 is the base point, so 0 also means not found. i becomes the first point apart from the
  // base and j the first off the line through both.
  std::size_t i = 0, j = 0;
  for (std::size_t n = 1; n < pa.size() && i == 0; ++n) {
    if (distance(pa[n], pa[0]) >= 1e-8) i = n;
  }
  // With all points in one place only a shift can be told, so the linear part stays the identity.
  geometry::Affine m = {1, 0, 0, 1, pb[0].x - pa[0].x, pb[0].y - pa[0].y};
  if (i != 0) {
    const Point u1 = subtract(pa[i], pa[0]), v1 = subtract(pb[i], pb[0]);
    for (std::size_t n = i + 1; n < pa.size() && j == 0; ++n) {
      if (std::abs(cross(u1, subtract(pa[n], pa[0]))) >= 1e-8) j = n;
    }
    if (j != 0) {
      const Point u2 = subtract(pa[j], pa[0]), v2 = subtract(pb[j], pb[0]);
      const double det = cross(u1, u2);
      if (!std::isfinite(det) || det == 0) return std::nullopt;
      // Two independent edges fix the linear part: Cramer's rule finds the matrix taking u1 to v1
      // and u2 to v2.
      m[0] = (v1.x * u2.y - v2.x * u1.y) / det;
      m[1] = (v1.y * u2.y - v2.y * u1.y) / det;
      m[2] = (v2.x * u1.x - v1.x * u2.x) / det;
      m[3] = (v2.y * u1.x - v1.y * u2.x) / det;
    } else {
      const double len2 = dot(u1, u1);
      // Points on one line leave the rest of the map open, so a turn with even scaling is chosen:
      // u1 = (2, 0) and v1 = (0, 4) give m[0] = 0 and m[1] = 2, a quarter turn at double size.
      m[0] = (v1.x * u1.x + v1.y * u1.y) / len2;
      m[1] = (v1.y * u1.x - v1.x * u1.y) / len2;
      m[2] = -m[1];
      m[3] = m[0];
    }
    m[4] = pb[0].x - m[0] * pa[0].x - m[2] * pa[0].y;
    m[5] = pb[0].y - m[1] * pa[0].x - m[3] * pa[0].y;
  }
  for (double& v : m) v = snapInteger(v);
  for (std::size_t n = 0; n < pa.size(); ++n) {
    // Tests the snapped matrix that is returned, against every point. The negated form also
    // rejects NaN, for which <= is false.
    if (!(distance(applyAffine(m, pa[n]), pb[n]) <= 1e-6)) return std::nullopt;
  }
  return m;
}

}  // namespace tsr::model
