// The work items of the redwork graph: straight pieces of the drawing's
// lines and flattened curves, with the fractions at which crossings, anchors
// and gap connectors cut them.
#pragma once

#include <optional>
#include <vector>

#include "geometry/cubic.h"
#include "geometry/path.h"

namespace tsr::line::internal {

inline constexpr double kSamePointMm = 1e-7;
inline constexpr double kCurveFlatnessMm = 0.01;
inline constexpr double kRedworkCornerDeg = 30;

struct PieceCut {
  double fraction = 0;
  std::optional<geometry::Point> point{};  // the exact point, when it is known
};

struct Piece {
  geometry::Point a;
  geometry::Point b;
  std::vector<PieceCut> cuts{{0, std::nullopt}, {1, std::nullopt}};
  bool connector = false;
  int curve = -1;  // index into the cubic list; −1 for a straight piece
  double t0 = 0;
  double t1 = 1;
};

// What a drawing contributes before the pieces are cut against each other.
struct DrawingPieces {
  std::vector<geometry::CubicPoints> cubics;
  std::vector<Piece> pieces;
  geometry::Polyline starts;   // first anchors of the usable subpaths
  geometry::Polyline corners;  // their corner anchors
};

// Usable subpaths as pieces: straight segments, and the cubics with exact
// duplicates and retraced stretches removed, flattened at 0.01 mm and cut
// where an anchor of the drawing lies on them.
DrawingPieces drawingPieces(const geometry::Path& path);

// Adds the cuts of every pair of pieces whose boxes overlap.
void cutPieces(std::vector<Piece>& pieces, const std::vector<geometry::CubicPoints>& cubics);

// Cubic helpers shared by the piece builders.
geometry::Point cubicAt(const geometry::CubicPoints& c, double t);
geometry::Point cubicDerivative(const geometry::CubicPoints& c, double t);
geometry::Point cubicSecondDerivative(const geometry::CubicPoints& c, double t);
// The cubic restricted to [t0, t1].
geometry::CubicPoints subCubic(const geometry::CubicPoints& c, double t0, double t1);

// Roots in [lo, hi] of the cubic polynomial c0 + c1·t + c2·t² + c3·t³,
// found between its critical points by 50 bisection steps; values within
// tolerance of zero count as roots.
std::vector<double> polynomialRoots(const std::array<double, 4>& coefficients, double lo,
                                    double hi, double tolerance);

// The power-basis coefficients of one coordinate of a cubic.
std::array<double, 4> cubicCoefficients(double p0, double p1, double p2, double p3);

}  // namespace tsr::line::internal
