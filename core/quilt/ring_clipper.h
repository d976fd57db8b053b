// RingClipper: the pieces of polylines that lie inside a set of rings (the
// even-odd region), cut exactly where they cross or leave a ring edge.
//
//   RingClipper clip(rings);
//   for (const Polyline& piece : clip.pieces(line)) ...
//
// Parts running along an edge count as inside, so a pattern line lying on
// the outline is kept, and a piece runs on across segments while its
// points meet.
#pragma once
#include <vector>

#include "geometry/box_tree.h"
#include "geometry/path.h"
#include "geometry/segment_index.h"

namespace tsr::quilt {

inline constexpr double kClipTolerance = 1e-7;

class RingClipper {
 public:
  explicit RingClipper(std::vector<geometry::Polyline> rings);

  // Pieces of at least two points.
  std::vector<geometry::Polyline> pieces(const geometry::Polyline& line) const;
  // Whether the point is inside the rings or within the tolerance of an edge.
  bool holds(geometry::Point p) const;
  const geometry::SegmentIndex& index() const { return m_index; }

 private:
  std::vector<double> cuts(geometry::Point a, geometry::Point b) const;

  geometry::SegmentIndex m_index;
  // Its own tree of every edge: the index keeps one only for larger rings.
  std::vector<geometry::RingEdge> m_edges;
  geometry::BoxTree m_tree;
};

}  // namespace tsr::quilt
