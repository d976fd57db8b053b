// The polygon boolean operations over regions: the one adapter between the
// engine and the Boost polygon libraries.
//
// Two engines serve behind it, both on a 10 nm integer lattice. Boost.Polygon
// takes self-crossing and overlapping rings as they come; Boost.Geometry is
// several times faster but needs valid polygons. kAuto picks Boost.Geometry
// for operands that pass its validity check and falls back to Boost.Polygon
// for the others and whenever Boost.Geometry gives up.
//
//   Result<Region> merged = combineRegions(BooleanOp::kUnion, {a, b, c});
//   Result<Region> shape = evenOddRegion(rings);
#pragma once
#include <vector>

#include "common/result.h"
#include "geometry/region.h"

namespace tsr::geometry {

enum class BooleanOp {
  kUnion,       // everything covered by any operand
  kIntersect,   // what every operand covers
  kExclude,     // covered by an odd number of operands
  kDifference,  // the first operand minus all the others
};

enum class PolygonEngine {
  kAuto,      // Boost.Geometry where every operand is valid, else Boost.Polygon
  kLattice,   // Boost.Polygon
  kGeometry,  // Boost.Geometry alone; fails on invalid operands
};

// Lattice units per millimetre, and the largest |coordinate| in mm the
// operations take (beyond it the lattice products would overflow).
inline constexpr double kLatticeScale = 1e5;
inline constexpr double kMaxBooleanCoordinateMm = 1e4;
// The most ring points one operation takes over all its operands; beyond
// it the sweep's memory outgrows a WebAssembly heap.
inline constexpr std::size_t kMaxBooleanPoints = 4'000'000;

// The operation over all operands, in order. No operand gives the empty
// region; fails with "polygon coordinates out of range" for a coordinate
// that is not finite or beyond kMaxBooleanCoordinateMm, "too many points
// for polygon operations" beyond kMaxBooleanPoints, or "polygon operation
// failed" when an engine gives up. kAuto hands operands the float engine
// refuses or fails on to the lattice engine.
Result<Region> combineRegions(BooleanOp op, const std::vector<Region>& operands,
                              PolygonEngine engine = PolygonEngine::kAuto);

// Whether every coordinate of the region is finite and within
// kMaxBooleanCoordinateMm, so the operations can take it.
bool regionInRange(const Region& region);

// The even-odd region of rings (unclosed point lists of any orientation,
// self-crossing ones included); rings under three points are ignored.
// Fails as combineRegions does, and with "ring crosses itself too often"
// when splitting the rings at their crossings would outgrow the memory.
Result<Region> evenOddRegion(const std::vector<Polyline>& rings);

}  // namespace tsr::geometry
