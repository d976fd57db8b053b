// Cutting a closed shape such as a letter into satin columns: holes are
// bridged into the outline at necks, the outline is split between facing
// concave corners, and rays from single concave corners cut off the strokes
// that meet there. Nothing cut: no decomposition.
//
//   if (auto columns = decomposeIntoColumns(rings)) for (const SatinColumn& c : *columns) stitch(c.path);
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "satin/rails.h"
#include "satin/satin_types.h"

namespace tsr::satin {

struct SatinColumn {
  // The column's ring followed by the holes inside it.
  std::vector<geometry::Polyline> rings{};
  geometry::Path path{};
  double areaMm2 = 0;
  int butts = 0;  // square ends made by cuts
  bool bridged = false;
  bool rayCut = false;
};

struct ConcaveCorner {
  geometry::Point p{};
  std::size_t ring = 0;
  double arc = 0;  // position along the ring, mm
  double ringTotal = 0;
  double turnDeg = 0;
};

struct CornerCluster {
  geometry::Point center{};
  double r = 0;
  std::vector<ConcaveCorner> members{};
};

enum class HoleAware {
  kNo,
  kYes,  // a hole's corners count with its orientation reversed
};

// The columns of a shape given as rings (even-odd), or none when nothing
// is cut. Holes go with the column whose ring holds them.
std::optional<std::vector<SatinColumn>> decomposeIntoColumns(const std::vector<geometry::Polyline>& rings);

std::vector<CornerCluster> junctionClusters(const std::vector<geometry::Polyline>& rings,
                                            HoleAware holeAware = HoleAware::kNo, double maxTurnDeg = 110);

// The concave corners of every ring of 4 or more points that turn by 40
// degrees or more, one per 1.2 mm of arc (the sharper kept).
std::vector<ConcaveCorner> concaveCorners(const std::vector<geometry::Polyline>& rings,
                                          HoleAware holeAware = HoleAware::kNo);

// Whether rung satin over the band at this spacing keeps its widest rung
// within max(1.9 b, b + 1.5), b the band width: wider rungs mean the band's
// sides were paired across a bend or a bulge.
bool acceptableBand(const Ribbon& ribbon, double spacingMm);

}  // namespace tsr::satin
