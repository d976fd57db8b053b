// Queries of a shape's rings that the column constructions ask many times
// per column: the nearest outline point, the crossings of a straight line
// with the outline, and how far a point lies outside. All go through the
// rings' segment index, so a query reads only the edges near it.
//
//   lineCrossings(index, centre, direction, cuts);
//   geometry::Point onOutline = nearestRingPoint(index, sample);
#pragma once

#include <memory>
#include <vector>

#include "geometry/segment_index.h"
#include "satin/satin_types.h"

namespace tsr::satin::internal {

// The index of a copy of the rings (shared by content with geometry's).
std::shared_ptr<const geometry::SegmentIndex> ringIndex(const std::vector<geometry::Polyline>& rings);

// The index of the context's rings, made on the first query.
const geometry::SegmentIndex& contextIndex(const PlannerContext& context);

// The point of the rings' edges nearest to p; p itself for no edge.
geometry::Point nearestRingPoint(const geometry::SegmentIndex& index, geometry::Point p);

// The parameters s, unsorted, at which origin + s × direction meets an
// edge of the rings (edges parallel to the line are left to their
// neighbours), in place of what crossings held. For a unit direction they
// are distances.
void lineCrossings(const geometry::SegmentIndex& index, geometry::Point origin, geometry::Point direction,
                   std::vector<double>& crossings);

// 0 inside the even-odd rings, else the distance to the outline.
double outsideBy(const geometry::SegmentIndex& index, geometry::Point p);

}  // namespace tsr::satin::internal
