// The cuts of step "pairs of pieces": where two pieces of the drawing cross
// or touch, both are cut so the graph gets a node there.
#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/box_tree.h"
#include "line/internal/redwork_pieces.h"

namespace tsr::line::internal {

using geometry::CubicPoints;
using geometry::Point;

namespace {

constexpr int kCurveNewtonSteps = 32;
constexpr double kConvergedStep = 1e-13;
// The two sine limits compare curve directions: below kNearlyParallelSine a crossing is tried
// again as a touching contact, and a contact is accepted only at or below kTangentialSine.
constexpr double kTangentialSine = 1e-10;
constexpr double kNearlyParallelSine = 1e-5;
constexpr double kDistinctParameter = 1e-9;

// Cuts are appended in the order they are found, neither sorted along the piece nor freed of
// duplicates. Clamping brings hits that lie slightly past an end back to that end.
void addCut(Piece& piece, double fraction, Point point) {
  piece.cuts.push_back({std::clamp(fraction, 0.0, 1.0), point});
}

// Turns a parameter of the whole curve into a fraction of this piece: with t0 = 0.25 and t1 = 0.5,
// t = 0.3 gives 0.2. It needs t0 and t1 to differ.
double curveFraction(const Piece& piece, double t) { return (t - piece.t0) / (piece.t1 - piece.t0); }

// Straight pieces, and pieces the curve tests leave undecided: a crossing
// cuts both (snapped to an end lying within 1e-7), collinear overlapping
// pieces cut each other at their end points.
void cutAsLines(Piece& p, Piece& q) {
  const Point r = subtract(p.b, p.a);
  const Point s = subtract(q.b, q.a);
  const double lenR = length(r), lenS = length(s);
  if (lenR == 0 || lenS == 0) return;
  const double denom = cross(r, s);
  const Point ac = subtract(q.a, p.a);
  // Dividing by both lengths would give the sine of the angle, so the test for parallel pieces
  // does not depend on how long they are.
  if (std::abs(denom) > 1e-12 * lenR * lenS) {
    const double t = cross(ac, s) / denom;
    const double u = cross(ac, r) / denom;
    // The tolerance is a distance, so it is turned into a fraction of each piece; the longer the
    // piece, the smaller the fraction.
    const double et = kSamePointMm / lenR, eu = kSamePointMm / lenS;
    if (t < -et || t > 1 + et || u < -eu || u > 1 + eu) return;
    Point at = lerp(p.a, p.b, std::clamp(t, 0.0, 1.0));
    // Near an end the exact end point is used, with p's ends tried before q's. Both pieces receive
    // the same point, so they meet in one node.
    if (t <= et) at = p.a;
    else if (t >= 1 - et) at = p.b;
    else if (u <= eu) at = q.a;
    else if (u >= 1 - eu) at = q.b;
    addCut(p, t, at);
    addCut(q, u, at);
    return;
  }
  // Parallel pieces touch only if they share a line, which the distance of q.a from p's line
  // decides.
  if (std::abs(cross(ac, r)) / lenR > kSamePointMm) return;
  auto cutAtEnds = [](Piece& line, const Piece& other) {
    const Point d = subtract(line.b, line.a);
    const double lenSq = dot(d, d);
    for (Point end : {other.a, other.b}) {
      const double f = dot(subtract(end, line.a), d) / lenSq;
      // Only ends strictly inside cut the other piece. For p from 0 to 10 and q from 4 to 14 on
      // one line, p is cut at 0.4 and q at 0.6.
      if (f > 0 && f < 1) addCut(line, f, end);
    }
  };
  cutAtEnds(p, q);
  cutAtEnds(q, p);
}

// A curve piece against a straight one. False when the curve lies along the
// line, which the line test then decides.
bool cutCurveAndLine(Piece& curvePiece, const CubicPoints& cubic, Piece& line) {
  const Point d = subtract(line.b, line.a);
  const double len = length(d);
  if (len == 0) return true;
  const double tolerance = kSamePointMm * len;
  const CubicPoints part = subCubic(cubic, curvePiece.t0, curvePiece.t1);
  // A cubic stays within the hull of its control points, so if all four lie close to the line, the
  // whole piece does.
  const bool alongLine = std::all_of(part.begin(), part.end(), [&](Point p) {
    return std::abs(cross(d, subtract(p, line.a))) <= kSamePointMm * len;
  });
  if (alongLine) return false;
  const auto xs = cubicCoefficients(cubic[0].x, cubic[1].x, cubic[2].x, cubic[3].x);
  const auto ys = cubicCoefficients(cubic[0].y, cubic[1].y, cubic[2].y, cubic[3].y);
  std::array<double, 4> signedDistance{};
  // Combining the x and y coefficients gives the curve's signed distance from the line as a cubic
  // in t; its roots are the crossings with the endless line, and f then tells whether they fall on
  // the piece.
  for (int k = 0; k < 4; ++k) signedDistance[k] = (d.x * ys[k] - d.y * xs[k]) / len;
  signedDistance[0] -= (d.x * line.a.y - d.y * line.a.x) / len;
  for (double t : polynomialRoots(signedDistance, curvePiece.t0, curvePiece.t1, tolerance)) {
    Point at = cubicAt(cubic, t);
    const double f = dot(subtract(at, line.a), d) / (len * len);
    const double e = kSamePointMm / len;
    if (f < -e || f > 1 + e) continue;
    // Hits just beyond an end are moved onto the end point itself.
    if (f <= 0) at = line.a;
    if (f >= 1) at = line.b;
    addCut(curvePiece, curveFraction(curvePiece, t), at);
    addCut(line, f, at);
  }
  return true;
}

// Holds references into the cubics list, so it must not outlive it. s runs over s0 to s1 on curve
// a, u over u0 to u1 on curve b.
struct CurvePair {
  const CubicPoints& a;
  const CubicPoints& b;
  double s0, s1, u0, u1;
};

struct Solution {
  double s;
  double u;
};

double tangentSine(const CurvePair& c, double s, double u) {
  const Point ta = normalize(cubicDerivative(c.a, s));
  const Point tb = normalize(cubicDerivative(c.b, u));
  return std::abs(cross(ta, tb));
}

double gapAt(const CurvePair& c, double s, double u) {
  return distance(cubicAt(c.a, s), cubicAt(c.b, u));
}

// Newton on C1(s) = C2(u).
std::optional<Solution> solveCrossing(const CurvePair& c, double s, double u) {
  for (int step = 0; step < kCurveNewtonSteps; ++step) {
    const Point f = subtract(cubicAt(c.a, s), cubicAt(c.b, u));
    const Point da = cubicDerivative(c.a, s);
    const Point db = cubicDerivative(c.b, u);
    const double det = -cross(da, db);
    // Parallel tangents make the system singular; solveFromSeed then goes on to solveContact.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    // [da, −db] · [ds, du] = −f
    const double ds = (-f.x * -db.y + db.x * -f.y) / det;
    const double du = (da.x * -f.y - da.y * -f.x) / det;
    // Clamping keeps the search inside both pieces. If it gets stuck at a bound while the curves
    // are still apart, the gap test after the loop rejects the result.
    const double ns = std::clamp(s + ds, c.s0, c.s1);
    const double nu = std::clamp(u + du, c.u0, c.u1);
    const bool done = std::abs(ns - s) + std::abs(nu - u) < kConvergedStep;
    s = ns;
    u = nu;
    if (done) break;
  }
  // The gap decides, not whether the steps converged; written with a negation, the test also turns
  // down NaN.
  if (!(gapAt(c, s, u) <= kSamePointMm)) return std::nullopt;
  return Solution{s, u};
}

// Newton on the squared distance, for contacts where the curves touch
// without crossing and the plain system is singular.
std::optional<Solution> solveContact(const CurvePair& c, double s, double u) {
  for (int step = 0; step < kCurveNewtonSteps; ++step) {
    const Point f = subtract(cubicAt(c.a, s), cubicAt(c.b, u));
    const Point da = cubicDerivative(c.a, s), db = cubicDerivative(c.b, u);
    const Point dda = cubicSecondDerivative(c.a, s), ddb = cubicSecondDerivative(c.b, u);
    // gs and gu are the slopes of half the squared distance, and hss, huu and hsu its second
    // derivatives. The search finds a stationary point, which may be far from any contact, so the
    // caller has to check gap and angle.
    const double gs = dot(f, da), gu = -dot(f, db);
    const double hss = dot(da, da) + dot(f, dda);
    const double huu = dot(db, db) - dot(f, ddb);
    const double hsu = -dot(da, db);
    const double det = hss * huu - hsu * hsu;
    if (det == 0 || !std::isfinite(det)) break;
    const double ns = std::clamp(s - (huu * gs - hsu * gu) / det, c.s0, c.s1);
    const double nu = std::clamp(u - (hss * gu - hsu * gs) / det, c.u0, c.u1);
    const bool done = std::abs(ns - s) + std::abs(nu - u) < kConvergedStep;
    s = ns;
    u = nu;
    if (done) break;
  }
  return Solution{s, u};
}

// A clear crossing is taken as it is. Where the curves are nearly parallel the crossing's
// parameters are poorly determined, so a contact that passes its own tests replaces it, and
// otherwise the crossing stands.
std::optional<Solution> solveFromSeed(const CurvePair& c, double s, double u) {
  const auto crossing = solveCrossing(c, s, u);
  if (crossing) {
    if (tangentSine(c, crossing->s, crossing->u) > kNearlyParallelSine) return crossing;
    const auto contact = solveContact(c, crossing->s, crossing->u);
    if (contact && gapAt(c, contact->s, contact->u) <= kCurveFlatnessMm &&
        tangentSine(c, contact->s, contact->u) <= kTangentialSine) {
      return contact;
    }
    return crossing;
  }
  const auto contact = solveContact(c, s, u);
  if (contact && gapAt(c, contact->s, contact->u) <= kSamePointMm &&
      tangentSine(c, contact->s, contact->u) <= kTangentialSine) {
    return contact;
  }
  return std::nullopt;
}

// Newton finds one solution per start, so several starts are offered: the chords' crossing if
// there is one nearby, the closest pairing of a chord end with the other chord, and the middle of
// both pieces.
std::vector<Solution> curveSeeds(const Piece& p, const Piece& q, const CurvePair& c) {
  std::vector<Solution> seeds;
  const Point r = subtract(p.b, p.a), s = subtract(q.b, q.a);
  const double denom = cross(r, s);
  if (denom != 0) {
    const Point ac = subtract(q.a, p.a);
    const double alpha = cross(ac, s) / denom, beta = cross(ac, r) / denom;
    // The margin of a tenth allows for curves that cross although their chords just miss. With s0
    // = 0.5 and s1 = 0.75, alpha = 0.4 starts at 0.6, and alpha = 1.05 is held at 0.75.
    if (alpha >= -0.1 && alpha <= 1.1 && beta >= -0.1 && beta <= 1.1) {
      seeds.push_back({std::clamp(c.s0 + alpha * (c.s1 - c.s0), c.s0, c.s1),
                       std::clamp(c.u0 + beta * (c.u1 - c.u0), c.u0, c.u1)});
    }
  }
  auto project = [](Point x, Point a, Point b) {
    const Point d = subtract(b, a);
    const double lenSq = dot(d, d);
    return lenSq > 0 ? std::clamp(dot(subtract(x, a), d) / lenSq, 0.0, 1.0) : 0.0;
  };
  struct EndSeed { double dist; Solution seed; };
  std::optional<EndSeed> best;
  auto consider = [&](double dist, Solution seed) {
    if (!best || dist < best->dist) best = EndSeed{dist, seed};
  };
  for (double e : {0.0, 1.0}) {
    const Point pe = lerp(p.a, p.b, e);
    const double fq = project(pe, q.a, q.b);
    consider(distance(pe, lerp(q.a, q.b, fq)), {c.s0 + e * (c.s1 - c.s0), c.u0 + fq * (c.u1 - c.u0)});
    const Point qe = lerp(q.a, q.b, e);
    const double fp = project(qe, p.a, p.b);
    consider(distance(qe, lerp(p.a, p.b, fp)), {c.s0 + fp * (c.s1 - c.s0), c.u0 + e * (c.u1 - c.u0)});
  }
  seeds.push_back(best->seed);
  seeds.push_back({(c.s0 + c.s1) / 2, (c.u0 + c.u1) / 2});
  return seeds;
}

void cutCurves(Piece& p, Piece& q, const std::vector<CubicPoints>& cubics) {
  const CurvePair c{cubics[p.curve], cubics[q.curve], p.t0, p.t1, q.t0, q.t1};
  std::vector<Solution> found;
  for (const Solution& seed : curveSeeds(p, q, c)) {
    const auto solution = solveFromSeed(c, seed.s, seed.u);
    if (!solution) continue;
    // Different seeds often lead to the same crossing; it counts as known only when both
    // parameters agree.
    const bool known = std::any_of(found.begin(), found.end(), [&](const Solution& f) {
      return std::abs(f.s - solution->s) <= kDistinctParameter &&
             std::abs(f.u - solution->u) <= kDistinctParameter;
    });
    if (!known) found.push_back(*solution);
  }
  for (const Solution& f : found) {
    // The two curve points may differ by the permitted gap, so both pieces are cut at the point
    // halfway between them.
    const Point at = lerp(cubicAt(c.a, f.s), cubicAt(c.b, f.u), 0.5);
    addCut(p, curveFraction(p, f.s), at);
    addCut(q, curveFraction(q, f.u), at);
  }
}

// A negative curve index marks a straight piece. Two pieces of the same curve are compared by
// their chords, as is a curve piece that lies along a straight one.
void cutPair(Piece& p, Piece& q, const std::vector<CubicPoints>& cubics) {
  const bool pCurve = p.curve >= 0, qCurve = q.curve >= 0;
  if (pCurve && qCurve && p.curve != q.curve) return cutCurves(p, q, cubics);
  if (pCurve && !qCurve && cutCurveAndLine(p, cubics[p.curve], q)) return;
  if (qCurve && !pCurve && cutCurveAndLine(q, cubics[q.curve], p)) return;
  cutAsLines(p, q);
}

}  // namespace

void cutPieces(std::vector<Piece>& pieces, const std::vector<CubicPoints>& cubics) {
  std::vector<geometry::Box> boxes;
  boxes.reserve(pieces.size());
  for (const Piece& p : pieces) {
    // A curve piece bows away from its chord, so its box is grown by the flatness instead of the
    // point tolerance.
    boxes.push_back(growBox(segmentBox(p.a, p.b), p.curve >= 0 ? kCurveFlatnessMm : kSamePointMm));
  }
  const geometry::BoxTree tree = geometry::BoxTree::build(boxes, 12);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<int> later;
    tree.visitOverlapping(boxes[i], [&](int j) {
      // Taking only later pieces handles each pair once and leaves out the piece itself.
      if (static_cast<std::size_t>(j) > i) later.push_back(j);
    });
    // Sorting makes the order of the cuts independent of how the tree is walked.
    std::sort(later.begin(), later.end());
    for (int j : later) cutPair(pieces[i], pieces[j], cubics);
  }
}

}  // namespace tsr::line::internal
