// Curved gradient rows as pieces: one part's share of each row with its
// parameter along the gradient (a projection or the row's own length), how
// a part measures and cuts them, and the serpentines they are joined into.
// The curved-row split and the guide rows' density balance work on them.
#pragma once
#include <vector>

#include "fill/gradient_fill.h"

namespace tsr::fill::internal {

// One part's share of a curved row, each point with its parameter along
// the gradient.
struct RunPiece {
  int row = 0;
  geometry::Polyline pts{};
  std::vector<double> ts{};
  double edge = 0;  // the band edge this part's turns keep outside
  double t0() const { return ts.front(); }
  double t1() const { return ts.back(); }
};

geometry::Point pointAtParameter(const RunPiece& piece, std::size_t a, std::size_t b, double t);

// How one part measures and cuts curved rows.
struct CurvedSplit {
  geometry::Point dir{};    // along the rows, reversed with the gradient
  double from = 0, to = 0;  // the extent along dir
  GradientSpec spec{};
  double g = 0, seed = 0;
  GradientPart part = GradientPart::kPart1;
  RunParameter by = RunParameter::kProjection;
  RunPieces pieces = RunPieces::kSplit;
  double l = 0;
  GradientTravel travel{};
};

CurvedSplit curvedSplit(const CurvedRowSplit& split);
// A row oriented along the split's direction, with its parameters.
RunPiece orientedRow(const geometry::Polyline& run, int row, const CurvedSplit& c);
// The band a row is cut at: its own length's or the domain's extent.
GradientBand rowBand(const RunPiece& whole, const CurvedSplit& c);
// The band edge the part's turns keep outside.
double partEdge(const GradientBand& band, const CurvedSplit& c);
// The part's piece of every row (rows of at least two points), in row order.
std::vector<RunPiece> splitPieces(const Runs& runs, const CurvedSplit& c);
// The pieces joined into serpentines, backtracked and ordered.
Runs joinedRuns(const std::vector<RunPiece>& pieces, const CurvedSplit& c);

}  // namespace tsr::fill::internal
