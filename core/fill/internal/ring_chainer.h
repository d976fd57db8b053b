// Chains closed rings and open pieces into runs: a piece continues the
// current run when its start lies within the join distance of the run's end
// and the straight connector stays inside the shape; otherwise the run is
// finished and the piece starts the next one.
#pragma once
#include <cstddef>
#include <vector>

#include "fill/construction_support.h"
#include "geometry/segment_index.h"

namespace tsr::fill::internal {

class RingChainer {
 public:
  // The shape is the index of the rings that connectors must stay inside.
  RingChainer(const geometry::SegmentIndex& shape, double joinDistance, double stitchLength);

  // A closed ring (no repeated first point): rotated to start at its vertex
  // nearest the current end and closed again there.
  void addRing(const geometry::Polyline& ring);
  // Closed rings, taken greedily by the first point nearest the current end.
  void addRingSet(std::vector<geometry::Polyline> rings);
  // An open piece, oriented so that its nearer end comes first.
  void addOpen(geometry::Polyline piece);
  // The finished runs (the current one closed when it has two points).
  std::vector<geometry::Polyline> finish();

  std::size_t pointCount() const { return m_points; }
  bool hasCurrent() const { return !m_current.empty(); }

 private:
  void append(const geometry::Polyline& piece);

  const geometry::SegmentIndex& m_shape;
  double m_join;
  double m_step;
  std::vector<geometry::Polyline> m_done;
  geometry::Polyline m_current;
  std::size_t m_points = 0;
};

}  // namespace tsr::fill::internal
