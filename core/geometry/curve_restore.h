// Restoring source Bézier curves on the rings of a boolean result.
//
// A boolean operation works on flattened rings; this puts the source
// path's own cubics (with their handles) back wherever a ring runs along
// them, and keeps straight edges elsewhere, such as next to a crossing.
//
//   std::vector<CurveChain> chains = curveChains(sources);
//   std::optional<Subpath> curved = restoreCurves(ring, chains, 0.1);
#pragma once
#include <optional>
#include <vector>

#include "geometry/box_tree.h"
#include "geometry/cubic.h"
#include "geometry/path.h"

namespace tsr::geometry {

// One subpath of a source path with at least two anchors, as cubics.
struct CurveChain {
  std::vector<CubicPoints> cubics;
  // Per segment the smooth flag of its start anchor.
  std::vector<bool> smooth;
  bool closed = false;
  // Per segment the box of its four control points.
  std::vector<Box> boxes;
};

// A missing handle is taken as the point a third of the way along the
// chord from its own anchor, so a straight segment is a straight cubic.
std::vector<CurveChain> curveChains(const std::vector<PathRef>& paths);

// Vertex-to-cubic matchings one restoration may try (each samples the cubic
// 25 times and narrows 10 times): this many, plus a few per ring vertex, so
// that only sources piled on one another make it give up.
inline constexpr std::size_t kMaxRestoreMatches = 500'000;
inline constexpr std::size_t kRestoreMatchesPerVertex = 8;

// The ring (unclosed) as a closed subpath made of pieces of the chains
// where it runs along them within tolerance, or none when no piece fits or
// the result strays from the ring by more than 1.5 × tolerance, or the
// matching would pass kMaxRestoreMatches.
std::optional<Subpath> restoreCurves(const Polyline& ring, const std::vector<CurveChain>& chains,
                                     double tolerance);

}  // namespace tsr::geometry
