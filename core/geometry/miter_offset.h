// Mitred offsets of rings: insets of fills and travel corridors that keep
// sharp corners sharp, with the holes of a ring set moving the other way.
//
//   std::vector<bool> holes = ringHoleFlags(rings);
//   std::vector<Polyline> inset = offsetRings(rings, holes, -0.4);
#pragma once
#include <optional>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kMinMiterRingArea = 0.001;
// A mitred vertex moves at most this many times the distance.
inline constexpr double kMiterLimit = 4;

// Consecutive points within epsilon merged, and trailing points within
// epsilon of the first dropped.
Polyline cleanRing(const Polyline& points, double epsilon = 1e-9);

// Per ring whether it is a hole: more than half of up to five sample points
// lie inside an odd number of the other rings.
std::vector<bool> ringHoleFlags(const std::vector<Polyline>& rings);

// Every ring that is not a hole starts a polygon; a hole joins the smallest
// such ring holding its first point, and is dropped when none does.
std::vector<std::vector<Polyline>> groupRingsIntoPolygons(const std::vector<Polyline>& rings,
                                                          const std::vector<bool>& holeFlags);

// The ring grown by d (shrunk for negative d) whatever its orientation;
// none when it is too small, or the offset flips it or fails to change its
// area the right way.
std::optional<Polyline> miterOffsetRing(const Polyline& ring, double d);

// Outer rings moved by d and holes by −d; a shrunk result is clipped to the
// input rings.
std::vector<Polyline> offsetRings(const std::vector<Polyline>& rings,
                                  const std::vector<bool>& holeFlags, double d);

}  // namespace tsr::geometry
