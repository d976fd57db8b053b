/*
 * Cuts a path down to one sector around an axis, places the result under the axis's transforms and
 * merges the copies that touch into keyed components. joinedSymmetry is the entry point: it looks
 * in a cache held per source path and calls computeJoined on a miss. That checks the work limit,
 * clips with clipToSector, then sends closed shapes to closedComponents and open lines to
 * joinedLineComponents. Open lines are clipped analytically as cubic pieces, closed shapes by
 * polygon intersection. Keys are given out last, because their running numbers depend on the final
 * component order.
 */
#include "geometry/joined_symmetry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "common/cache_registry.h"
#include "common/js_math.h"
#include "common/js_number.h"
#include "geometry/cubic.h"
#include "geometry/graph.h"
#include "geometry/path_key.h"
#include "geometry/polygon_ops.h"
#include "geometry/polyline.h"
#include "geometry/region.h"

namespace tsr::geometry {
namespace {

constexpr double kPi = std::numbers::pi;
// Slack for joining, box and contact tests, as a distance. isSmoothJoint compares a cross product
// with it, so there the bound grows with the handle lengths.
constexpr double kOnLine = 1e-7;

Error joinedFailure(std::string key) { return Error{.message = std::move(key), .stage = "symmetry"}; }

struct Bezier {
  Point p0, p1, p2, p3;
};

Point at(const Bezier& c, double t) { return cubicPoint(c.p0, c.p1, c.p2, c.p3, t); }

// Without handles the control points sit at the thirds, so the parameter runs evenly along the
// straight line. If just one handle is missing, its control point falls back to its own anchor.
Bezier segmentOf(const Anchor& a, const Anchor& b) {
  if (!a.hOut && !b.hIn) return {a.p, lerp(a.p, b.p, 1.0 / 3), lerp(a.p, b.p, 2.0 / 3), b.p};
  return {a.p, a.hOut.value_or(a.p), b.hIn.value_or(b.p), b.p};
}

// The part of c between parameters t0 and t1.
Bezier portion(const Bezier& c, double t0, double t1) {
  auto right = splitCubic(c.p0, c.p1, c.p2, c.p3, t0)[1];
  // The right half after the first split runs from 0 to 1 again, so t1 must be rescaled: t0 = 0.25
  // and t1 = 0.75 give u = 0.5 / 0.75 = 2/3. The test for t0 >= 1 avoids dividing by zero.
  const double u = t0 >= 1 ? 0 : (t1 - t0) / (1 - t0);
  auto left = splitCubic(right[0], right[1], right[2], right[3], u)[0];
  return {left[0], left[1], left[2], left[3]};
}

Bezier mapBezier(const Bezier& c, const Affine& m) {
  return {applyAffine(m, c.p0), applyAffine(m, c.p1), applyAffine(m, c.p2), applyAffine(m, c.p3)};
}

double bezierLength(const Bezier& c) {
  Polyline points{c.p0};
  subdivideCubic(c.p0, c.p1, c.p2, c.p3, 0.01, points);
  return polylineLength(points);
}

// Roots in [0, 1] of the cubic Bézier with values s0 … s3.
std::vector<double> bezierRoots(double s0, double s1, double s2, double s3) {
  auto f = [&](double t) {
    const double u = 1 - t;
    return u * u * u * s0 + 3 * u * u * t * s1 + 3 * u * t * t * s2 + t * t * t * s3;
  };
  // The interval ends and the turning points split [0, 1] into stretches where f is monotonic, so
  // a stretch holds at most one crossing and bisection can't miss a pair of them.
  std::vector<double> candidates{0, 1};
  // Critical points: roots of a(1 − t)² + 2b(1 − t)t + ct² with a, b, c the differences.
  const double a = s1 - s0, b = s2 - s1, c = s3 - s2;
  // The same quadratic in powers of t. For values -1, -1, 1, 1 the differences are 0, 2, 0, giving
  // qa = -4, qb = 4, qc = 0 and turning points at 0 and 1; bisection between them then finds 0.5.
  const double qa = a - 2 * b + c, qb = 2 * (b - a), qc = a;
  if (std::abs(qa) > 1e-15) {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      for (double sign : {-1.0, 1.0}) candidates.push_back((-qb + sign * std::sqrt(disc)) / (2 * qa));
    }
  } else if (std::abs(qb) > 1e-15) {
    candidates.push_back(-qc / qb);
  }
  // Written as a negation so that NaN is dropped too; it would break the ordering that sort relies
  // on.
  std::erase_if(candidates, [](double t) { return !(t >= 0 && t <= 1); });
  std::sort(candidates.begin(), candidates.end());
  std::vector<double> roots;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Catches roots at the ends and places where the curve touches zero without changing sign,
    // which bisection can't see.
    if (std::abs(f(candidates[i])) <= 1e-10) roots.push_back(candidates[i]);
    if (i + 1 == candidates.size()) break;
    double lo = candidates[i], hi = candidates[i + 1];
    double flo = f(lo), fhi = f(hi);
    // An end that is already near zero was or will be recorded as a root itself, and equal signs
    // mean no crossing in this stretch.
    if (std::abs(flo) <= 1e-10 || std::abs(fhi) <= 1e-10 || (flo < 0) == (fhi < 0)) continue;
    // 48 halvings narrow the interval to at most 2^-48, about 4e-15.
    for (int step = 0; step < 48; ++step) {
      const double mid = (lo + hi) / 2;
      const double fm = f(mid);
      if ((fm < 0) == (flo < 0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
    }
    roots.push_back((lo + hi) / 2);
  }
  return roots;
}

struct Piece {
  Point a, b;
  std::optional<Point> c1, c2;  // none: straight
};

// Smooth needs both handles, in line with each other and pointing onward; the positive dot product
// rules out a cusp, where the line doubles back.
bool isSmoothJoint(const Anchor& anchor) {
  if (!anchor.hIn || !anchor.hOut) return false;
  const Point in = subtract(anchor.p, *anchor.hIn), out = subtract(*anchor.hOut, anchor.p);
  return std::abs(cross(in, out)) <= kOnLine && dot(in, out) > 0;
}

// An open subpath clipped to the sector: inside parts stay, outside parts
// fold onto the boundary as straight segments.
std::vector<Subpath> clipOpenSubpath(const Subpath& subpath, const SymmetryAxis& axis, int k) {
  // Works in two passes: cut the segments into pieces that lie inside or are folded onto the
  // boundary, then chain the pieces that meet into subpaths.
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < subpath.anchors.size(); ++i) {
    const Bezier c = segmentOf(subpath.anchors[i], subpath.anchors[i + 1]);
    std::vector<double> cuts{0, 1};
    const std::size_t sides = sectorSides(axis, k, c.p0).size();
    for (std::size_t s = 0; s < sides; ++s) {
      // The side values of the four control points serve as Bézier values, so their roots are the
      // parameters where the curve meets that boundary line. This holds as long as a side value is
      // affine in the point.
      const double s0 = sectorSides(axis, k, c.p0)[s], s1 = sectorSides(axis, k, c.p1)[s];
      const double s2 = sectorSides(axis, k, c.p2)[s], s3 = sectorSides(axis, k, c.p3)[s];
      for (double t : bezierRoots(s0, s1, s2, s3)) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
      const double t0 = cuts[j], t1 = cuts[j + 1];
      // Roots at 0 or 1, or shared by two boundaries at the centre, repeat a cut; the empty parts
      // between them are skipped.
      if (t1 - t0 <= 1e-10) continue;
      const Bezier part = portion(c, t0, t1);
      // Cuts are only accurate to rounding, so even the ends of inside parts are clamped. For
      // outside parts the clamp does the folding.
      const Point a = clampToSector(axis, k, part.p0), b = clampToSector(axis, k, part.p3);
      // The midpoint can stand for the whole part because the cuts were made where the curve
      // crosses a boundary.
      if (inSector(axis, k, at(c, (t0 + t1) / 2))) {
        pieces.push_back({a, b, part.p1, part.p2});
        continue;
      }
      auto straight = [&](Point from, Point to) {
        if (distance(from, to) > kOnLine) pieces.push_back({from, to, std::nullopt, std::nullopt});
      };
      // When the folded ends lie on different boundaries, the straight line between them would cut
      // through the sector, so the route follows the boundaries through the centre. With a count
      // of 1 the sector is a half-plane with a single straight edge, and no detour is needed.
      if (axis.count > 1 && !onSameBoundary(axis, k, a, b)) {
        straight(a, axis.center);
        straight(axis.center, b);
      } else {
        straight(a, b);
      }
    }
  }
  std::vector<Subpath> out;
  Subpath current;
  for (const Piece& piece : pieces) {
    // A gap wider than the tolerance starts a new subpath. A lone anchor is not a line, so fewer
    // than two anchors are dropped.
    if (current.anchors.empty() || distance(current.anchors.back().p, piece.a) > kOnLine) {
      if (current.anchors.size() >= 2) out.push_back(std::move(current));
      current = Subpath{.closed = false, .anchors = {Anchor{.p = piece.a}}};
    }
    // Neighbouring pieces share one anchor: the earlier piece has set its hIn, and this one sets
    // its hOut. Straight pieces leave the handle empty.
    current.anchors.back().hOut = piece.c1;
    current.anchors.push_back(Anchor{.p = piece.b, .hIn = piece.c2});
  }
  if (current.anchors.size() >= 2) out.push_back(std::move(current));
  // Flags are worked out afresh because cutting and folding can turn a smooth joint into a corner.
  // The first and last anchors lack a handle and so come out as not smooth.
  for (Subpath& s : out) {
    for (Anchor& anchor : s.anchors) anchor.smooth = isSmoothJoint(anchor);
  }
  return out;
}

// Rounds to a grid of 1e-6. Adding 0.0 turns a negative zero into a plain one: -0.0000002 rounds
// to -0 and comes out as 0.
double snap(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }

// Brings points that differ only by rounding error onto the same grid values before a boolean
// operation, so that shared edges match instead of leaving slivers.
Region snapRegion(const Region& region) {
  Region out = region;
  for (RegionPolygon& polygon : out) {
    for (Polyline& ring : polygon) {
      for (Point& p : ring) p = {snap(p.x), snap(p.y)};
    }
  }
  return out;
}

// Builds a finite polygon standing in for the unbounded sector, large enough to cover the source.
// Sectors are 180 / count degrees wide: with count 3, angle 0 and k = 2 this one runs from 120 to
// 180 degrees.
Region sectorRegion(const SymmetryAxis& axis, int k, const Path& source) {
  const double step = 180.0 / axis.count;
  const double alpha = (axis.angleDeg + step * k) * kPi / 180;
  const Point dA{jsCos(alpha), jsSin(alpha)};
  const Point dB{jsCos(alpha + step * kPi / 180), jsSin(alpha + step * kPi / 180)};
  const Box box = pathBox(source);
  double h = 1;
  for (Point corner : {Point{box.minX, box.minY}, Point{box.maxX, box.maxY}, Point{box.minX, box.maxY},
                       Point{box.maxX, box.minY}}) {
    if (std::isfinite(corner.x) && std::isfinite(corner.y)) h = std::max(h, distance(corner, axis.center));
  }
  // The triangle's far edge is nearer to the centre than its corners. At the widest angle here, 90
  // degrees for count 2, it lies at 4 × cos 45°, about 2.8 times the farthest box corner, so it
  // still clears the shape.
  h *= 4;
  const Point c = axis.center;
  Polyline ring;
  // With one axis the two directions are opposite and the triangle would be flat, so a rectangle
  // on one side of the line is used.
  if (axis.count == 1) {
    const Point n = perpendicular(dA);
    ring = {subtract(c, scale(dA, h)), add(c, scale(dA, h)), add(add(c, scale(dA, h)), scale(n, h)),
            add(subtract(c, scale(dA, h)), scale(n, h))};
  } else {
    ring = {c, add(c, scale(dA, h)), add(c, scale(dB, h))};
  }
  ring.push_back(ring.front());
  return Region{RegionPolygon{ring}};
}

bool pathInSector(const Path& path, const SymmetryAxis& axis, int k) {
  for (const Polyline& line : pathPolylines(path, 0.1)) {
    for (Point p : line) {
      if (!inSector(axis, k, p)) return false;
    }
  }
  return true;
}

Result<Path> clipClosed(const Path& closed, const SymmetryAxis& axis, int k) {
  // A shape that already fits is returned as it is, which keeps its anchors and curves and skips
  // the trip through polygons.
  if (closed.subpaths.empty() || pathInSector(closed, axis, k)) return closed;
  Result<Region> region = pathRegion(closed, 0.1);
  if (region.isError()) return joinedFailure("symmetry.joined.invalidRegion");
  Result<Region> clipped =
      combineRegions(BooleanOp::kIntersect, {snapRegion(region.value()), sectorRegion(axis, k, closed)});
  // Having nothing left in the sector is not a failure here; computeJoined reports it if the whole
  // clipped path turns out empty.
  if (clipped.isError() || clipped.value().empty()) return Path{};
  auto source = std::make_shared<const Path>(closed);
  std::optional<Path> back = regionToPath(clipped.value(), {.preserve = {source}, .minAreaMm2 = 1e-10});
  return back.value_or(Path{});
}

}  // namespace

// Open subpaths are clipped one by one, but closed ones are collected and clipped together, since
// a hole only has meaning along with its outer ring. In the result the open ones come first.
Result<Path> clipToSector(const Path& path, const SymmetryAxis& axis, int k) {
  TSR_TRY(checkSymmetryAxis(axis));
  // There are two sectors per axis line, so count 3 allows k from 0 to 5.
  if (k < 0 || k >= 2 * static_cast<int>(axis.count)) return joinedFailure("symmetry.joined.invalidRegion");
  Path closed, out;
  for (const Subpath& subpath : path.subpaths) {
    if (subpath.closed) {
      closed.subpaths.push_back(subpath);
      continue;
    }
    for (Subpath& s : clipOpenSubpath(subpath, axis, k)) out.subpaths.push_back(std::move(s));
  }
  Path region = TSR_TRY(clipClosed(closed, axis, k));
  for (Subpath& s : region.subpaths) {
    if (s.anchors.size() >= 3) out.subpaths.push_back(std::move(s));
  }
  return out;
}

namespace {

std::vector<int> sortedVariants(std::set<int> variants) { return {variants.begin(), variants.end()}; }

std::string variantsText(const std::vector<int>& variants) {
  std::string text;
  for (std::size_t i = 0; i < variants.size(); ++i) text += (i ? "." : "") + std::to_string(variants[i]);
  return text;
}

// Components with the same variant set are told apart by order: two that both join variants 0 and
// 1 become "0.1#0" and "0.1#1". Reordering the list would therefore change the keys.
void assignKeys(std::vector<JoinedComponent>& components) {
  std::map<std::string, int> running;
  for (JoinedComponent& c : components) {
    const std::string base = variantsText(c.variants);
    c.key = base + "#" + std::to_string(running[base]++);
  }
}

double pointSegmentDistance(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double len2 = dot(ab, ab);
  // Clamping keeps the nearest point within the segment; a segment of zero length is treated as
  // the point a.
  const double t = len2 > 0 ? std::clamp(dot(subtract(p, a), ab) / len2, 0.0, 1.0) : 0;
  return distance(p, add(a, scale(ab, t)));
}

bool boxesNear(const Box& a, const Box& b) {
  return a.minX <= b.maxX + kOnLine && b.minX <= a.maxX + kOnLine && a.minY <= b.maxY + kOnLine &&
         b.minY <= a.maxY + kOnLine;
}

// Tests only the points of a against the edges of b, so it isn't symmetric and the caller runs it
// in both directions. A corner resting on the middle of an edge is found in just one of them.
bool touches(const std::vector<Polyline>& a, const Box& boxB, const std::vector<Polyline>& b) {
  for (const Polyline& line : a) {
    for (Point p : line) {
      if (p.x < boxB.minX - kOnLine || p.x > boxB.maxX + kOnLine || p.y < boxB.minY - kOnLine ||
          p.y > boxB.maxY + kOnLine) {
        continue;
      }
      for (const Polyline& ring : b) {
        // The modulo adds the closing edge. If the ring repeats its first point, that edge has
        // zero length and does no harm.
        for (std::size_t i = 0; i < ring.size(); ++i) {
          if (pointSegmentDistance(p, ring[i], ring[(i + 1) % ring.size()]) <= kOnLine) return true;
        }
      }
    }
  }
  return false;
}

Result<std::vector<JoinedComponent>> closedComponents(const Path& clipped, const std::vector<Affine>& transforms) {
  Result<Region> region = pathRegion(clipped, 0.1);
  if (region.isError()) return joinedFailure("symmetry.joined.empty");
  // Canonical rings (outer positive, holes negative), which the conversion
  // back to paths expects.
  Result<Region> canonical = combineRegions(BooleanOp::kUnion, {snapRegion(region.value())});
  if (canonical.isError()) return joinedFailure("symmetry.joined.empty");
  const Region snapped = snapRegion(canonical.value());
  struct Item {
    int variant;
    Region region;
    PathRef source;
    std::vector<Polyline> flat;
    Box box;
  };
  std::vector<Item> items;
  for (std::size_t v = 0; v < transforms.size(); ++v) {
    auto source = std::make_shared<const Path>(mapPath(clipped, [&](Point p) { return applyAffine(transforms[v], p); }));
    // Polygons become separate items, so two islands of one variant can end up in different
    // components.
    for (const RegionPolygon& polygon : snapped) {
      RegionPolygon mapped = polygon;
      for (Polyline& ring : mapped) {
        for (Point& p : ring) p = applyAffine(transforms[v], p);
      }
      // A mirror turns every ring the other way round.
      if (transforms[v][0] * transforms[v][3] - transforms[v][1] * transforms[v][2] < 0) {
        for (Polyline& ring : mapped) std::reverse(ring.begin(), ring.end());
      }
      Region piece{mapped};
      std::optional<Path> path = regionToPath(piece, {.preserve = {source}, .minAreaMm2 = 1e-10});
      if (!path) continue;
      std::vector<Polyline> flat = pathPolylines(*path, 0.02);
      items.push_back({static_cast<int>(v), std::move(piece), source, std::move(flat), pathBox(*path, 0.02)});
    }
  }
  // Grouping is transitive: if A touches B and B touches C, the three form one component even when
  // A and C are apart. Pairs already in one group skip the costly contact test.
  DisjointSets groups(static_cast<int>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (groups.find(i) == groups.find(j) || !boxesNear(items[i].box, items[j].box)) continue;
      if (touches(items[i].flat, items[j].box, items[j].flat) || touches(items[j].flat, items[i].box, items[i].flat)) {
        groups.unite(i, j);
      }
    }
  }
  std::vector<JoinedComponent> out;
  std::vector<bool> done(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int root = groups.find(i);
    // The flag belongs to the group's root, not to item i, so a group is emitted once, at its
    // first member. That is why the inner loop may start at i, and why components come out in
    // order of their lowest variant.
    if (done[root]) continue;
    done[root] = true;
    std::vector<Region> operands;
    std::vector<PathRef> preserve;
    std::set<int> variants;
    for (std::size_t j = i; j < items.size(); ++j) {
      if (groups.find(j) != root) continue;
      // Snapped again because the transform has moved the points off the grid.
      operands.push_back(snapRegion(items[j].region));
      // Polygons of the same variant share one source, which is listed once.
      if (std::find(preserve.begin(), preserve.end(), items[j].source) == preserve.end()) {
        preserve.push_back(items[j].source);
      }
      variants.insert(items[j].variant);
    }
    Result<Region> merged = combineRegions(BooleanOp::kUnion, operands);
    if (merged.isError()) return joinedFailure("symmetry.joined.empty");
    std::optional<Path> path = regionToPath(snapRegion(merged.value()), {.preserve = preserve, .minAreaMm2 = 1e-10});
    if (!path) return joinedFailure("symmetry.joined.empty");
    out.push_back(JoinedComponent{.variants = sortedVariants(variants), .path = std::move(*path)});
  }
  return out;
}

}  // namespace

// The open method lives in joined_lines.cpp.
Result<std::vector<JoinedComponent>> joinedLineComponents(const Path& clipped, const SymmetryAxis& axis,
                                                          const std::vector<Affine>& transforms,
                                                          const std::optional<WidthProfile>& profile,
                                                          double defaultWidth);

namespace {

Result<JoinedResult> computeJoined(const Path& path, const SymmetryAxis& axis, int k,
                                   const std::optional<WidthProfile>& widthProfile, double defaultWidth);

// Results per source path (by its key), at most 8 per path; the editor asks
// again for the same path on every pointer move of a joined drawing.
struct JoinedCache {
  static constexpr std::size_t kPerPath = 8;
  static constexpr std::size_t kPaths = 64;
  std::map<std::string, std::vector<std::pair<std::string, JoinedResult>>> byPath;
};

// Holds the inputs other than the path, which is the outer key of the cache. The separators
// matter: without them, centres (1, 23) and (12, 3) would give the same text.
std::string joinedKey(const SymmetryAxis& axis, int k, const std::optional<WidthProfile>& profile, double width) {
  std::string key = formatNumber(axis.center.x) + "|" + formatNumber(axis.center.y) + "|" + formatNumber(axis.angleDeg) +
                    "|" + formatNumber(axis.count) + "|" + std::to_string(k) + "|" + formatNumber(width) + "|";
  if (profile) {
    for (const WidthProfilePoint& p : *profile) key += formatNumber(p.position) + ":" + formatNumber(p.widthMm) + ",";
  }
  return key;
}

}  // namespace

Result<JoinedResult> joinedSymmetry(const Path& path, const SymmetryAxis& axis, int k,
                                    const std::optional<WidthProfile>& widthProfile, double defaultWidth) {
  static const NamedTable<JoinedCache> table("geometry.joinedSymmetry");
  JoinedCache& cache = table.instance();
  const std::string source = pathKey(path);
  const std::string key = joinedKey(axis, k, widthProfile, defaultWidth);
  auto& entries = cache.byPath[source];
  for (const auto& [stored, result] : entries) {
    if (stored == key) return result;
  }
  // A failure returns here, before anything is stored, so failed requests are computed again.
  JoinedResult result = TSR_TRY(computeJoined(path, axis, k, widthProfile, defaultWidth));
  // The ninth set of inputs for a path discards the earlier eight rather than picking one to
  // evict.
  if (entries.size() >= JoinedCache::kPerPath) entries.clear();
  entries.emplace_back(key, result);
  if (cache.byPath.size() > JoinedCache::kPaths) {
    // entries refers into the map, so its content must be moved out before clear destroys it, and
    // entries must not be used afterwards. Only the current path's results survive.
    auto keep = std::move(entries);
    cache.byPath.clear();
    cache.byPath[source] = std::move(keep);
  }
  return result;
}

namespace {

Result<JoinedResult> computeJoined(const Path& path, const SymmetryAxis& axis, int k,
                                   const std::optional<WidthProfile>& widthProfile, double defaultWidth) {
  const std::vector<Affine> transforms = TSR_TRY(symmetryTransforms(axis));
  std::size_t anchors = 0;
  for (const Subpath& s : path.subpaths) anchors += s.anchors.size();
  // Checked before clipping, so oversized input costs almost nothing. With 6 transforms, 4,166
  // anchors pass (24,996) and 4,167 fail (25,002).
  if (anchors * transforms.size() > kMaxJoinedWork) return joinedFailure("symmetry.tooLarge");
  JoinedResult result;
  result.source = TSR_TRY(clipToSector(path, axis, k));
  if (result.source.subpaths.empty()) return joinedFailure("symmetry.joined.empty");
  const bool anyClosed = std::any_of(result.source.subpaths.begin(), result.source.subpaths.end(),
                                     [](const Subpath& s) { return s.closed; });
  const bool anyOpen = std::any_of(result.source.subpaths.begin(), result.source.subpaths.end(),
                                   [](const Subpath& s) { return !s.closed; });
  // The two kinds are merged by different methods and can't be mixed. The test looks at the
  // clipped path, so a closed shape lying wholly outside the sector doesn't count.
  if (anyClosed && anyOpen) return joinedFailure("symmetry.joined.unsupported");
  result.components = anyClosed ? TSR_TRY(closedComponents(result.source, transforms))
                                : TSR_TRY(joinedLineComponents(result.source, axis, transforms, widthProfile,
                                                               defaultWidth));
  // Too many components are reported under the same key as none.
  if (result.components.empty() || result.components.size() > kMaxJoinedComponents) {
    return joinedFailure("symmetry.joined.empty");
  }
  assignKeys(result.components);
  return result;
}

}  // namespace

}  // namespace tsr::geometry
