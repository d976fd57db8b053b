// The working state of the column decomposition and its steps: bridging
// holes and splitting between paired corners, ray cuts from single
// corners, and the fix-ups of upright strokes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/segment_index.h"
#include "satin/column_decomposition.h"

namespace tsr::satin::internal {

// Open loops of the decomposition stop here: a traced outline can have
// thousands of concave corners, and each cut costs a pass over its ring.
inline constexpr std::size_t kMaxClusters = 256;
inline constexpr std::size_t kMaxRayCorners = 256;

// The outline is read this far from a cut's end to judge the angle there:
// flat above 148 degrees, a butt above 45.
inline constexpr double kEndReachMm = 0.5;
inline constexpr double kFlatEndDeg = 148;
inline constexpr double kButtEndDeg = 45;
// No cut leaves a piece smaller than this share of the outer area.
inline constexpr double kSmallestPieceShare = 0.04;

struct WorkColumn {
  geometry::Polyline ring{};
  int butts = 0;
  bool bridged = false;
  bool rayCut = false;
  // Whether the ring is a strict band that rung satin covers; asked once
  // per ring, for every corner on it.
  std::optional<bool> coveredBand{};
  std::optional<double> extent{};  // the longer side of the ring's box
};

struct Decomposition {
  std::vector<geometry::Polyline> rings{};  // every usable ring of the shape
  std::shared_ptr<const geometry::SegmentIndex> shape{};
  std::vector<bool> isHole{};  // per ring
  double outerArea = 0;
  std::vector<WorkColumn> columns{};
  std::vector<geometry::Polyline> holes{};  // not yet joined into a column
  std::vector<geometry::Point> used{};      // ends of the cuts made so far
  bool cut = false;
};

// How the ends of a cut sit on a piece: flat where the cut continues the
// outline (above 148 degrees), square (a butt) where it meets it at more
// than 45 degrees.
struct CutEnds {
  bool anyFlat = false;
  bool anyButt = false;
};

// The two pieces of a ring split at vertices i and j (each with the cut as
// its closing edge), or none when one would have fewer than 3 points.
std::optional<std::pair<geometry::Polyline, geometry::Polyline>> splitRing(const geometry::Polyline& ring,
                                                                          std::size_t i, std::size_t j);
// The ends of a piece whose closing edge is the cut.
CutEnds cutEnds(const geometry::Polyline& piece);
// The index of the ring's vertex at p, if it has one.
std::optional<std::size_t> vertexAt(const geometry::Polyline& ring, geometry::Point p);

struct PieceShape {
  double area = 0;
  double perimeter = 0;
  geometry::Box box{};
  double longSide() const;
  double shortSide() const;
  bool elongated() const { return longSide() >= 2 * shortSide(); }
};
PieceShape pieceShape(const geometry::Polyline& ring);

// Whether a hole not yet joined lies inside the ring.
bool holdsHole(const Decomposition& state, const geometry::Polyline& ring);

// Keeps one corner per stretch of mergeMm of arc, the sharper, round the
// ring's seam as well; the corners come in order of arc.
void mergeAlongRing(std::vector<ConcaveCorner>& corners, double ringTotal, double mergeMm);

// The strict or loose band of a lone ring, if it is one.
std::optional<Ribbon> ringBand(const geometry::Polyline& ring, RibbonMode mode);

void bridgeAndSplitAtClusters(Decomposition& state);
void cutAtRays(Decomposition& state);
void fixUprightStrokes(Decomposition& state);

}  // namespace tsr::satin::internal
