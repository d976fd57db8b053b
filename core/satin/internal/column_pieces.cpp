// The pieces the decomposition cuts: splitting a ring, how a cut's ends sit
// on the outline, and the measures the acceptance rules read.
#include <algorithm>
#include <cmath>

#include "geometry/ring.h"
#include "geometry/polyline.h"
#include "satin/internal/decomposition.h"
#include "satin/internal/line_walk.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// The angle lies between the cut and the outline at one end. Flags are set but never cleared, so
// one CutEnds gathers both ends of a piece.
void judgeEnd(Point end, Point cutTo, Point along, CutEnds& ends) {
  const double angle = angleDeg(geometry::subtract(cutTo, end), geometry::subtract(along, end));
  if (angle > kFlatEndDeg) {
    ends.anyFlat = true;
  } else if (angle > kButtEndDeg) {
    ends.anyButt = true;
  }
}

}  // namespace

// Both pieces contain both cut vertices, at their front and back. With six vertices, i = 1 and j =
// 4 give 1, 2, 3, 4 and 4, 5, 0, 1. Neighbouring vertices would leave a piece of two points and
// are refused.
std::optional<std::pair<Polyline, Polyline>> splitRing(const Polyline& ring, std::size_t i, std::size_t j) {
  const std::size_t n = ring.size();
  if (i == j || i >= n || j >= n) return std::nullopt;
  if (i > j) std::swap(i, j);
  Polyline first(ring.begin() + static_cast<std::ptrdiff_t>(i), ring.begin() + static_cast<std::ptrdiff_t>(j) + 1);
  Polyline second(ring.begin() + static_cast<std::ptrdiff_t>(j), ring.end());
  second.insert(second.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  if (first.size() < 3 || second.size() < 3) return std::nullopt;
  return std::make_pair(std::move(first), std::move(second));
}

// Takes the piece's first and last points as the ends of the cut, so it needs a piece in the order
// splitRing gives. Stepping along it as an open line keeps the walk on the old outline instead of
// the cut.
CutEnds cutEnds(const Polyline& piece) {
  CutEnds ends;
  if (piece.size() < 2) return ends;
  const geometry::Closure open = geometry::Closure::kOpen;
  judgeEnd(piece.front(), piece.back(), stepAlong(piece, open, 0, kEndReachMm, 1), ends);
  judgeEnd(piece.back(), piece.front(), stepAlong(piece, open, piece.size() - 1, kEndReachMm, -1), ends);
  return ends;
}

std::optional<std::size_t> vertexAt(const Polyline& ring, Point p) {
  for (std::size_t k = 0; k < ring.size(); ++k) {
    // The tolerance finds copies of the same point, not near ones. Where a bridged ring holds a
    // corner twice, the first copy is returned.
    if (geometry::distance(ring[k], p) <= 1e-9) return k;
  }
  return std::nullopt;
}

double PieceShape::longSide() const { return std::max(box.maxX - box.minX, box.maxY - box.minY); }
double PieceShape::shortSide() const { return std::min(box.maxX - box.minX, box.maxY - box.minY); }

// The area is positive whichever way the ring runs. The box follows the axes, so the sides of a
// slanted stroke are those of its box, not its real length and width.
PieceShape pieceShape(const Polyline& ring) {
  PieceShape shape;
  shape.area = std::abs(geometry::ringArea(ring));
  shape.perimeter = geometry::polylineLength(ring, geometry::Closure::kClosed);
  for (Point p : ring) geometry::extendBox(shape.box, p);
  return shape;
}

bool holdsHole(const Decomposition& state, const Polyline& ring) {
  for (const Polyline& hole : state.holes) {
    // One point stands for the whole hole, which assumes that a ring never cuts through a hole.
    if (!hole.empty() && geometry::pointInRing(hole[0], ring)) return true;
  }
  return false;
}

// Needs the corners in rising order of arc. With 1.5 mm, corners at 1.0 (80 degrees), 2.0 (95) and
// 3.2 (75) leave the one at 2.0: it replaces the first, and the third is then measured from it.
void mergeAlongRing(std::vector<ConcaveCorner>& corners, double ringTotal, double mergeMm) {
  std::vector<ConcaveCorner> kept;
  for (const ConcaveCorner& corner : corners) {
    if (!kept.empty() && corner.arc - kept.back().arc <= mergeMm) {
      if (corner.turnDeg > kept.back().turnDeg) kept.back() = corner;
      continue;
    }
    kept.push_back(corner);
  }
  // The last and first corners may be neighbours across the ring's start: on a 40 mm ring, 39.5
  // and 0.6 are 1.1 mm apart. The sharper takes the first place, so the first arc can then be the
  // largest.
  if (kept.size() > 1 && ringTotal - kept.back().arc + kept.front().arc <= mergeMm) {
    if (kept.back().turnDeg > kept.front().turnDeg) kept.front() = kept.back();
    kept.pop_back();
  }
  corners = std::move(kept);
}

std::optional<Ribbon> ringBand(const Polyline& ring, RibbonMode mode) {
  return ribbonRails(geometry::ringsPath({ring}), mode);
}

}  // namespace tsr::satin::internal
