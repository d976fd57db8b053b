#include "geometry/knife.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "geometry/cubic.h"
#include "geometry/polygon_ops.h"
#include "geometry/ring.h"
#include "geometry/region.h"

namespace tsr::geometry {
namespace {

constexpr double kBladeTolerance = 0.1;
// Curved segments of a line are crossed as polylines of this many pieces per
// millimetre of control polygon, within these bounds.
constexpr double kCurvePieceMm = 0.05;
constexpr int kMinCurvePieces = 16;
constexpr int kMaxCurvePieces = 400;
// Crossings this close to a segment's end, or to each other, are one.
constexpr double kEndEpsilon = 0.000001;
constexpr double kRepeatEpsilon = 0.0001;
// A slit that takes less than this from a piece did not reach it.
constexpr double kTouchAreaMm2 = 1e-9;

struct Blade {
  std::vector<Polyline> open;
  std::vector<Polyline> closed;
};

Blade bladeParts(const Path& blade) {
  Blade parts;
  for (const Subpath& subpath : blade.subpaths) {
    const std::size_t least = subpath.closed ? 3 : 2;
    if (subpath.anchors.size() < least) continue;
    Polyline line = dedupePolyline(subpathPolyline(subpath, kBladeTolerance));
    if (line.size() < 2) continue;
    (subpath.closed ? parts.closed : parts.open).push_back(std::move(line));
  }
  return parts;
}

// The pieces of a polyline inside the box (Liang–Barsky per segment).
std::vector<Polyline> clipToBox(const Polyline& line, const Box& box) {
  std::vector<Polyline> out;
  Polyline current;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1], b = line[i];
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {box.minX - a.x, box.minY - a.y};
    const double hi[2] = {box.maxX - a.x, box.maxY - a.y};
    bool inside = true;
    for (int k = 0; k < 2 && inside; ++k) {
      if (d[k] == 0) {
        inside = lo[k] <= 0 && hi[k] >= 0;
        continue;
      }
      double ta = lo[k] / d[k], tb = hi[k] / d[k];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      inside = t0 <= t1;
    }
    if (!inside) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current.clear();
      continue;
    }
    const Point from{a.x + d[0] * t0, a.y + d[1] * t0}, to{a.x + d[0] * t1, a.y + d[1] * t1};
    if (current.empty() || t0 > 0) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current = {from};
    }
    current.push_back(to);
    if (t1 < 1) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (current.size() >= 2) out.push_back(std::move(current));
  return out;
}

Region polygonOf(Polyline ring) {
  if (ringArea(ring) < 0) std::reverse(ring.begin(), ring.end());
  ring.push_back(ring.front());
  return {{std::move(ring)}};
}

// The slit along a line: a band around every segment and a square around
// every vertex, which covers the joints between the bands.
Result<Region> slitAlong(const Polyline& line) {
  std::vector<Region> pieces;
  const double d = kKnifeSlitMm;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Point p = line[i];
    pieces.push_back(polygonOf({{p.x - d, p.y - d}, {p.x + d, p.y - d}, {p.x + d, p.y + d}, {p.x - d, p.y + d}}));
    if (i == 0) continue;
    const Point a = line[i - 1];
    const double len = distance(a, p);
    if (len <= 1e-9) continue;
    const Point n{(p.y - a.y) / len * d, -(p.x - a.x) / len * d};
    pieces.push_back(polygonOf({add(a, n), add(p, n), subtract(p, n), subtract(a, n)}));
  }
  return combineRegions(BooleanOp::kUnion, pieces);
}

Box grownBox(const Path& shape) {
  Box box = pathBox(shape);
  const double grow = std::max(2.0, 0.05 * std::max(box.maxX - box.minX, box.maxY - box.minY));
  return {box.minX - grow, box.minY - grow, box.maxX + grow, box.maxY + grow};
}

// Every current piece cut by the blade's parts in turn; whether any was.
Result<bool> cutPieces(std::vector<Region>& pieces, const Path& shape, const Blade& blade) {
  bool changed = false;
  const Box reach = grownBox(shape);
  for (const Polyline& part : blade.open) {
    for (const Polyline& clipped : clipToBox(part, reach)) {
      const Region slit = TSR_TRY(slitAlong(clipped));
      for (Region& piece : pieces) {
        if (regionArea(TSR_TRY(combineRegions(BooleanOp::kIntersect, {piece, slit}))) < kTouchAreaMm2) continue;
        piece = TSR_TRY(combineRegions(BooleanOp::kDifference, {piece, slit}));
        changed = true;
      }
    }
  }
  for (const Polyline& part : blade.closed) {
    const Region area = TSR_TRY(ringsRegion({part}));
    std::vector<Region> next;
    for (Region& piece : pieces) {
      Region inside = TSR_TRY(combineRegions(BooleanOp::kIntersect, {piece, area}));
      Region outside = TSR_TRY(combineRegions(BooleanOp::kDifference, {piece, area}));
      if (regionArea(inside) < kKnifePieceAreaMm2 || regionArea(outside) < kKnifePieceAreaMm2) {
        next.push_back(std::move(piece));
        continue;
      }
      next.push_back(std::move(inside));
      next.push_back(std::move(outside));
      changed = true;
    }
    pieces = std::move(next);
  }
  return changed;
}

Result<KnifeCut> cutArea(const Path& shape, const Path& blade, const Blade& parts) {
  std::vector<Region> pieces = {TSR_TRY(pathRegion(shape))};
  if (!TSR_TRY(cutPieces(pieces, shape, parts))) return KnifeCut{false, {shape}};
  const RegionToPathOptions convert{{std::make_shared<const Path>(shape), std::make_shared<const Path>(blade)}};
  // Each polygon of a piece (an outer ring with its holes) is an island of
  // its own: the slit leaves islands 2 µm apart, which a test for touching
  // rings on the flattened paths would take for one.
  KnifeCut cut{true, {}};
  for (const Region& piece : pieces) {
    for (const RegionPolygon& polygon : piece) {
      if (std::optional<Path> island = regionToPath({polygon}, convert)) cut.pieces.push_back(std::move(*island));
    }
  }
  // Slivers are never pieces; a shape cut to nothing but slivers stays whole.
  if (cut.pieces.empty()) return KnifeCut{false, {shape}};
  return cut;
}

// Where segment a→b crosses segment c→d, as the parameter along a→b.
std::optional<double> crossing(Point a, Point b, Point c, Point d) {
  const Point r = subtract(b, a), s = subtract(d, c);
  const double denom = cross(r, s);
  if (denom == 0) return std::nullopt;
  const Point ac = subtract(c, a);
  const double t = cross(ac, s) / denom, u = cross(ac, r) / denom;
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return t;
}

// Parameters at which the segment from `from` to `to` crosses the blade.
std::vector<double> segmentCrossings(const Anchor& from, const Anchor& to, const Blade& blade) {
  const bool curved = from.hOut || to.hIn;
  const Point p1 = from.hOut.value_or(from.p), p2 = to.hIn.value_or(to.p);
  int n = 1;
  if (curved) {
    const double polygon = distance(from.p, p1) + distance(p1, p2) + distance(p2, to.p);
    n = std::clamp(static_cast<int>(std::ceil(polygon / kCurvePieceMm)), kMinCurvePieces, kMaxCurvePieces);
  }
  std::vector<double> out;
  Point previous = from.p;
  for (int k = 1; k <= n; ++k) {
    const Point next = curved ? cubicPoint(from.p, p1, p2, to.p, double(k) / n) : to.p;
    for (const std::vector<Polyline>* lines : {&blade.open, &blade.closed}) {
      for (const Polyline& line : *lines) {
        const std::size_t segments = lines == &blade.closed ? line.size() : line.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
          if (auto t = crossing(previous, next, line[i], line[(i + 1) % line.size()])) out.push_back((k - 1 + *t) / n);
        }
      }
    }
    previous = next;
  }
  std::sort(out.begin(), out.end());
  std::vector<double> kept;
  for (double t : out) {
    if (t < kEndEpsilon || t > 1 - kEndEpsilon) continue;
    if (!kept.empty() && t - kept.back() < kRepeatEpsilon) continue;
    kept.push_back(t);
  }
  return kept;
}

// The open subpath split at every crossing of the blade.
std::vector<Subpath> splitLine(const Subpath& subpath, const Blade& blade) {
  std::vector<Subpath> out(1);
  out.back().anchors.push_back(subpath.anchors.front());
  for (std::size_t i = 1; i < subpath.anchors.size(); ++i) {
    Anchor from = out.back().anchors.back();
    Anchor to = subpath.anchors[i];
    double done = 0;
    for (double t : segmentCrossings(subpath.anchors[i - 1], to, blade)) {
      // Split what is left of the segment at the crossing's place in it.
      const double local = (t - done) / (1 - done);
      done = t;
      Anchor cut{};
      if (from.hOut || to.hIn) {
        const auto halves = splitCubic(from.p, from.hOut.value_or(from.p), to.hIn.value_or(to.p), to.p, local);
        out.back().anchors.back().hOut = halves[0][1];
        cut = Anchor{halves[0][3], halves[0][2], std::nullopt, false};
        out.back().anchors.push_back(cut);
        from = Anchor{halves[1][0], std::nullopt, halves[1][1], false};
        to.hIn = halves[1][2];
      } else {
        cut = Anchor{{from.p.x + (to.p.x - from.p.x) * local, from.p.y + (to.p.y - from.p.y) * local}};
        out.back().anchors.push_back(cut);
        from = cut;
      }
      out.emplace_back();
      out.back().anchors.push_back(from);
    }
    out.back().anchors.push_back(to);
  }
  return out;
}

KnifeCut cutLine(const Path& shape, const Blade& blade) {
  KnifeCut cut;
  for (const Subpath& subpath : shape.subpaths) {
    if (subpath.anchors.empty()) continue;
    const std::vector<Subpath> parts = splitLine(subpath, blade);
    if (parts.size() > 1) cut.changed = true;
    for (const Subpath& part : parts) {
      if (part.anchors.size() >= 2) cut.pieces.push_back(Path{{part}});
    }
  }
  if (!cut.changed) return KnifeCut{false, {shape}};
  return cut;
}

}  // namespace

Result<KnifeCut> knifePath(const Path& shape, const Path& blade) {
  const Blade parts = bladeParts(blade);
  if (parts.open.empty() && parts.closed.empty()) return KnifeCut{false, {shape}};
  const bool area = std::any_of(shape.subpaths.begin(), shape.subpaths.end(), [](const Subpath& s) { return s.closed; });
  if (area) return cutArea(shape, blade, parts);
  return cutLine(shape, parts);
}

}  // namespace tsr::geometry
