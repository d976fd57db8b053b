// Boost.Polygon inserts every ring with the winding it is drawn with (outer
// rings count +1 inside, holes −1) and keeps what counts above 0; Boost.Geometry
// gets valid multipolygons. Both work on lattice points and give regions with
// outer rings of positive area and holes of negative area.
#include "geometry/polygon_ops.h"

// GCC reports Boost.Geometry's envelope state as maybe uninitialised when
// it inlines the validity check; the state is set before every read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Boost 1.74's Boost.Geometry still includes a header it has deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/polygon/polygon.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "geometry/internal/lattice.h"
#include "geometry/ring.h"

namespace tsr::geometry {
namespace {

namespace bp = boost::polygon;
namespace bg = boost::geometry;

using internal::LatticePoint;
using internal::LatticeRing;
using LatticeSet = bp::polygon_set_data<int>;
using LatticePolygon = bp::polygon_with_holes_data<int>;

// Boost.Geometry works in doubles. On integer coordinates it would skip its
// own rescaling (a third of its time), but it then places intersection
// points with a product of three coordinate differences in 64 bits, which
// overflows for edges longer than about 16 mm on the lattice, and on a
// coarser grid it leaves gaps between tiny pieces.
using GeoPoint = bg::model::d2::point_xy<double>;
using GeoPolygon = bg::model::polygon<GeoPoint, false, true>;
using GeoRegion = bg::model::multi_polygon<GeoPolygon>;

Error failed() { return Error{"polygon operation failed"}; }
Error tooManyPoints() { return Error{"too many points for polygon operations"}; }

std::size_t pointCount(const std::vector<Region>& operands) {
  std::size_t count = 0;
  for (const Region& region : operands) {
    for (const RegionPolygon& polygon : region) {
      for (const Polyline& ring : polygon) count += ring.size();
    }
  }
  return count;
}

bool inRangeOf(const Region& region) {
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& ring : polygon) {
      for (Point p : ring) {
        if (!(std::abs(p.x) <= kMaxBooleanCoordinateMm) ||
            !(std::abs(p.y) <= kMaxBooleanCoordinateMm)) {
          return false;
        }
      }
    }
  }
  return true;
}

Polyline closedWithArea(Polyline ring, double sign) {
  if (ringArea(ring) * sign < 0) std::reverse(ring.begin(), ring.end());
  if (!ring.empty()) ring.push_back(ring.front());
  return ring;
}
Polyline asOuterRing(Polyline ring) { return closedWithArea(std::move(ring), 1); }
Polyline asHole(Polyline ring) { return closedWithArea(std::move(ring), -1); }

// ---- lattice engine ----

void insertAsDrawn(LatticeSet& set, const LatticeRing& ring) {
  if (ring.size() < 3) return;
  set.insert_vertex_sequence(ring.begin(), ring.end(), bp::COUNTERCLOCKWISE, false);
}

Result<LatticeSet> latticeSet(const Region& region) {
  LatticeSet set;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& ring : polygon) {
      Polyline open = ring;
      if (open.size() > 1 && open.back() == open.front()) open.pop_back();
      insertAsDrawn(set, TSR_TRY(internal::toLattice(open)));
    }
  }
  return set;
}

Polyline fromLattice(const bp::polygon_data<int>& ring) {
  Polyline out;
  for (auto it = bp::begin_points(ring); it != bp::end_points(ring); ++it) {
    out.push_back({it->x() / kLatticeScale, it->y() / kLatticeScale});
  }
  if (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

Region regionOf(const LatticeSet& set) {
  std::vector<LatticePolygon> polygons;
  set.get(polygons);
  Region region;
  for (const LatticePolygon& polygon : polygons) {
    RegionPolygon& out = region.emplace_back();
    out.push_back(asOuterRing(fromLattice(polygon.self_)));
    for (const auto& hole : polygon.holes_) out.push_back(asHole(fromLattice(hole)));
  }
  return region;
}

void applyLattice(BooleanOp op, LatticeSet& result, const LatticeSet& operand) {
  using bp::operators::operator|=;
  using bp::operators::operator&=;
  using bp::operators::operator^=;
  using bp::operators::operator-=;
  switch (op) {
    case BooleanOp::kUnion: result |= operand; break;
    case BooleanOp::kIntersect: result &= operand; break;
    case BooleanOp::kExclude: result ^= operand; break;
    case BooleanOp::kDifference: result -= operand; break;
  }
}

Result<Region> combineLattice(BooleanOp op, const std::vector<Region>& operands) {
  LatticeSet result = TSR_TRY(latticeSet(operands[0]));
  if (op == BooleanOp::kUnion || op == BooleanOp::kDifference) {
    // One pass over all operands: a union counts every ring at once.
    LatticeSet rest;
    for (std::size_t i = 1; i < operands.size(); ++i) rest.insert(TSR_TRY(latticeSet(operands[i])));
    if (op == BooleanOp::kUnion) {
      result.insert(rest);
      result.clean();
    } else {
      applyLattice(op, result, rest);
    }
  } else {
    for (std::size_t i = 1; i < operands.size(); ++i) {
      applyLattice(op, result, TSR_TRY(latticeSet(operands[i])));
    }
  }
  return regionOf(result);
}

// ---- Boost.Geometry engine ----

GeoRegion geoRegion(const Region& region) {
  GeoRegion out;
  for (const RegionPolygon& polygon : region) {
    if (polygon.empty()) continue;
    GeoPolygon& p = out.emplace_back();
    for (Point q : polygon[0]) p.outer().push_back({q.x, q.y});
    for (std::size_t h = 1; h < polygon.size(); ++h) {
      auto& hole = p.inners().emplace_back();
      for (Point q : polygon[h]) hole.push_back({q.x, q.y});
    }
  }
  return out;
}

Polyline fromGeo(const bg::model::ring<GeoPoint, false, true>& ring) {
  Polyline out;
  for (const GeoPoint& p : ring) out.push_back({p.x(), p.y()});
  if (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

Region regionOf(const GeoRegion& multi) {
  Region region;
  for (const GeoPolygon& polygon : multi) {
    RegionPolygon& out = region.emplace_back();
    out.push_back(asOuterRing(fromGeo(polygon.outer())));
    for (const auto& hole : polygon.inners()) out.push_back(asHole(fromGeo(hole)));
  }
  return region;
}

GeoRegion applyGeo(BooleanOp op, const GeoRegion& a, const GeoRegion& b) {
  GeoRegion out;
  switch (op) {
    case BooleanOp::kUnion: bg::union_(a, b, out); break;
    case BooleanOp::kIntersect: bg::intersection(a, b, out); break;
    case BooleanOp::kExclude: bg::sym_difference(a, b, out); break;
    case BooleanOp::kDifference: bg::difference(a, b, out); break;
  }
  return out;
}

// Operands that Boost.Geometry accepts, or none when one of them is not a
// valid multipolygon.
int signOf(double value) { return (value > 0) - (value < 0); }

// A closed ring that turns left at every vertex, clearly (by more than
// 1e-9 radians), and whose edges change their x direction at most twice (a
// pentagram turns left everywhere too, but winds twice) is a convex
// polygon: valid without Boost.Geometry's general check, which costs a
// quarter of a union of discs.
bool isStrictlyConvex(const bg::model::ring<GeoPoint, false, true>& ring) {
  const std::size_t n = ring.size() - 1;
  if (ring.size() < 4 || !(ring.front().x() == ring.back().x() && ring.front().y() == ring.back().y())) {
    return false;
  }
  int changes = 0;
  int lastSign = 0;
  int firstSign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a{ring[i].x(), ring[i].y()};
    const Point b{ring[i + 1].x(), ring[i + 1].y()};
    const Point c{ring[(i + 2) % n].x(), ring[(i + 2) % n].y()};
    const Point ab = subtract(b, a);
    const Point bc = subtract(c, b);
    if (!(cross(ab, bc) > 1e-9 * length(ab) * length(bc))) return false;
    const int sign = signOf(ab.x);
    if (sign == 0) continue;
    if (firstSign == 0) firstSign = sign;
    if (lastSign != 0 && sign != lastSign) ++changes;
    lastSign = sign;
  }
  if (lastSign != firstSign) ++changes;
  return changes <= 2;
}

bool isValidGeo(const GeoRegion& region) {
  if (region.size() == 1 && region[0].inners().empty() && isStrictlyConvex(region[0].outer())) return true;
  return bg::is_valid(region);
}

std::optional<std::vector<GeoRegion>> validGeoRegions(const std::vector<Region>& operands) {
  std::vector<GeoRegion> inputs;
  inputs.reserve(operands.size());
  for (const Region& operand : operands) {
    inputs.push_back(geoRegion(operand));
    if (!isValidGeo(inputs.back())) return std::nullopt;
  }
  return inputs;
}

Result<Region> combineGeo(BooleanOp op, std::vector<GeoRegion> inputs) {
  try {
    if (op == BooleanOp::kUnion) {
      // Pairwise, so each union joins operands of similar size.
      while (inputs.size() > 1) {
        std::vector<GeoRegion> next;
        for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) {
          next.push_back(applyGeo(op, inputs[i], inputs[i + 1]));
        }
        if (inputs.size() % 2 == 1) next.push_back(std::move(inputs.back()));
        inputs = std::move(next);
      }
      return regionOf(inputs[0]);
    }
    GeoRegion result = inputs[0];
    for (std::size_t i = 1; i < inputs.size(); ++i) result = applyGeo(op, result, inputs[i]);
    return regionOf(result);
  } catch (const std::exception&) {
    return failed();
  }
}

}  // namespace

Result<Region> combineRegions(BooleanOp op, const std::vector<Region>& operands,
                              PolygonEngine engine) {
  if (operands.empty()) return Region{};
  for (const Region& operand : operands) {
    if (!inRangeOf(operand)) return Error{"polygon coordinates out of range"};
  }
  if (pointCount(operands) > kMaxBooleanPoints) return tooManyPoints();
  if (engine == PolygonEngine::kLattice) return combineLattice(op, operands);
  std::optional<std::vector<GeoRegion>> inputs = validGeoRegions(operands);
  if (inputs) {
    Result<Region> result = combineGeo(op, std::move(*inputs));
    // Boost.Geometry may still throw on valid operands whose intermediate
    // results touch themselves; the lattice takes those as they come.
    if (!result.isError() || engine == PolygonEngine::kGeometry) return result;
  } else if (engine == PolygonEngine::kGeometry) {
    return failed();
  }
  return combineLattice(op, operands);
}

bool regionInRange(const Region& region) { return inRangeOf(region); }

// Whether the loop turns at every vertex: no point on the line through its
// neighbours, so no spike or collinear point that the sweep would remove.
bool turnsEverywhere(const LatticeRing& loop) {
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    const LatticePoint& a = loop[(i + n - 1) % n];
    const LatticePoint& b = loop[i];
    const LatticePoint& c = loop[(i + 1) % n];
    const std::int64_t turn = static_cast<std::int64_t>(b.x() - a.x()) * (c.y() - b.y()) -
                              static_cast<std::int64_t>(b.y() - a.y()) * (c.x() - b.x());
    if (turn == 0) return false;
  }
  return true;
}

Result<Region> evenOddRegion(const std::vector<Polyline>& rings) {
  std::size_t points = 0;
  for (const Polyline& ring : rings) points += ring.size();
  if (points > kMaxBooleanPoints) return tooManyPoints();
  std::vector<LatticeRing> simple;
  for (const Polyline& ring : rings) {
    if (ring.size() < 3) continue;
    const LatticeRing snapped = TSR_TRY(internal::toLattice(ring));
    for (LatticeRing& loop : TSR_TRY(internal::simpleLoops(snapped))) simple.push_back(std::move(loop));
  }
  if (simple.empty()) return Region{};
  // The commonest shape, one ring that neither crosses nor touches itself,
  // is its own region: the sweep would only turn it the right way round.
  if (simple.size() == 1 && turnsEverywhere(simple[0])) {
    return Region{{asOuterRing(fromLattice(bp::polygon_data<int>(simple[0].begin(), simple[0].end())))}};
  }
  std::vector<LatticeSet> loops;
  for (const LatticeRing& loop : simple) {
    // Inserted as a polygon, a loop counts +1 inside whatever its direction.
    LatticeSet set;
    set.insert(bp::polygon_data<int>(loop.begin(), loop.end()));
    loops.push_back(std::move(set));
  }
  // Pairwise, so each exclusive or joins sets of similar size.
  while (loops.size() > 1) {
    std::vector<LatticeSet> next;
    for (std::size_t i = 0; i + 1 < loops.size(); i += 2) {
      applyLattice(BooleanOp::kExclude, loops[i], loops[i + 1]);
      next.push_back(std::move(loops[i]));
    }
    if (loops.size() % 2 == 1) next.push_back(std::move(loops.back()));
    loops = std::move(next);
  }
  return regionOf(loops[0]);
}

}  // namespace tsr::geometry
