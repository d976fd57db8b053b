/*
 * Breaks a path into the straight pieces and curve chords from which the graph is built.
 * drawingPieces first collects the cubics of the usable subpaths, because remainingIntervals
 * compares each with the earlier ones to find what is drawn twice. The parameter ranges left over
 * are flattened into chords that remember their cubic and range, which lets cutAtAnchors find an
 * anchor's exact place on the curve. Straight pieces are appended last. The curve index of a piece
 * refers to the cubic list returned beside it, so the two must stay together.
 */
#include "line/internal/redwork_pieces.h"

#include <algorithm>
#include <cmath>

#include "geometry/box_tree.h"
#include "geometry/polyline.h"
#include "geometry/segment_index.h"

namespace tsr::line::internal {

using geometry::Anchor;
using geometry::Box;
using geometry::CubicPoints;
using geometry::Point;
using geometry::Polyline;

namespace {

// Fifty halvings shrink a unit range to about 9e-16, close to the resolution of a double near 1.
constexpr int kBisectionSteps = 50;
constexpr int kAnchorNewtonSteps = 16;

bool isFinitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// One non-finite anchor or handle rejects the whole subpath, so later distance and box
// calculations do not meet NaN or infinity from it.
bool isUsableSubpath(const geometry::Subpath& subpath) {
  if (subpath.anchors.size() < 2) return false;
  return std::all_of(subpath.anchors.begin(), subpath.anchors.end(), [](const Anchor& a) {
    return isFinitePoint(a.p) && (!a.hIn || isFinitePoint(*a.hIn)) &&
           (!a.hOut || isFinitePoint(*a.hOut));
  });
}

double evaluate(const std::array<double, 4>& c, double t) {
  return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

// Compares control points in order, so callers reverse one cubic first if it runs the other way.
// When the control points agree within the tolerance, so do the curves at equal parameters.
bool nearlySame(const CubicPoints& a, const CubicPoints& b) {
  for (int k = 0; k < 4; ++k) {
    if (distance(a[k], b[k]) > kSamePointMm) return false;
  }
  return true;
}

CubicPoints reversed(const CubicPoints& c) { return {c[3], c[2], c[1], c[0]}; }

// A Bézier curve stays inside the hull of its control points, so this box encloses it, though
// often loosely.
Box controlBox(const CubicPoints& c) {
  Box box;
  for (Point p : c) extendBox(box, p);
  return box;
}

// Parameters at which point lies on the cubic, solved along the cubic's
// dominant axis and confirmed in both coordinates.
std::vector<double> parametersOfPoint(const CubicPoints& c, Point point) {
  const Box box = controlBox(c);
  // The wider axis is used because a cubic that hardly varies along the other would give a nearly
  // constant polynomial with no useful roots.
  const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
  std::array<double, 4> k = alongX ? cubicCoefficients(c[0].x, c[1].x, c[2].x, c[3].x)
                                   : cubicCoefficients(c[0].y, c[1].y, c[2].y, c[3].y);
  // Shifting the constant term turns "coordinate equals the point's" into a search for zeros.
  k[0] -= alongX ? point.x : point.y;
  std::vector<double> out;
  for (double t : polynomialRoots(k, 0, 1, 1e-12)) {
    if (distance(cubicAt(c, t), point) <= kSamePointMm) out.push_back(t);
  }
  return out;
}

using Interval = std::array<double, 2>;

void removeInterval(std::vector<Interval>& intervals, double from, double to) {
  std::vector<Interval> kept;
  for (const Interval& iv : intervals) {
    if (to <= iv[0] || from >= iv[1]) {
      kept.push_back(iv);
      continue;
    }
    if (from - iv[0] > 1e-12) kept.push_back({iv[0], from});
    if (iv[1] - to > 1e-12) kept.push_back({to, iv[1]});
  }
  intervals = std::move(kept);
}

// One shared point, given by its parameter on both cubics.
struct ParameterPair {
  double earlier;
  double later;
};

// The stretches of the later cubic that retrace the earlier one, found from
// the end points of each lying on the other.
void removeRetracedStretches(const CubicPoints& earlier, const CubicPoints& later,
                             std::vector<Interval>& laterIntervals) {
  std::vector<ParameterPair> pairs;
  // A shared stretch begins and ends at an end point of one of the cubics. If the later cubic
  // starts halfway along the earlier one and runs past its end, the pairs are (0.5, 0) and (1, u).
  for (double s : {0.0, 1.0}) {
    for (double u : parametersOfPoint(earlier, cubicAt(later, s))) pairs.push_back({u, s});
    for (double u : parametersOfPoint(later, cubicAt(earlier, s))) pairs.push_back({s, u});
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    for (std::size_t j = i + 1; j < pairs.size(); ++j) {
      const ParameterPair& p = pairs[i];
      const ParameterPair& q = pairs[j];
      // Two pairs at the same parameter enclose no stretch that could be compared.
      if (std::abs(p.earlier - q.earlier) < 1e-9 || std::abs(p.later - q.later) < 1e-9) continue;
      CubicPoints a = subCubic(earlier, std::min(p.earlier, q.earlier), std::max(p.earlier, q.earlier));
      // subCubic takes ascending parameters, so the direction is restored afterwards; both parts
      // then run from p to q.
      if (p.earlier > q.earlier) a = reversed(a);
      CubicPoints b = subCubic(later, std::min(p.later, q.later), std::max(p.later, q.later));
      if (p.later > q.later) b = reversed(b);
      // Meeting at both ends is not enough, since the curves may bulge differently in between.
      // Matching control points show that they coincide along the stretch.
      if (nearlySame(a, b)) {
        removeInterval(laterIntervals, std::min(p.later, q.later), std::max(p.later, q.later));
      }
    }
  }
}

// Per cubic the parameter intervals that remain once exact duplicates and
// retraced stretches of earlier cubics are taken out.
std::vector<std::vector<Interval>> remainingIntervals(const std::vector<CubicPoints>& cubics) {
  const std::size_t n = cubics.size();
  std::vector<std::vector<Interval>> intervals(n, {{0.0, 1.0}});
  std::vector<Box> boxes;
  for (const CubicPoints& c : cubics) boxes.push_back(growBox(controlBox(c), kSamePointMm));
  const geometry::BoxTree tree = geometry::BoxTree::build(boxes, 12);
  std::vector<bool> dropped(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<int> earlier;
    tree.visitOverlapping(boxes[i], [&](int j) {
      // The first cubic drawn keeps its stretch and later ones give way. A dropped cubic can be
      // left out because the one it duplicates is still compared.
      if (static_cast<std::size_t>(j) < i && !dropped[j]) earlier.push_back(j);
    });
    // Sorting makes the order of comparison independent of the tree's visiting order.
    std::sort(earlier.begin(), earlier.end());
    for (int j : earlier) {
      if (cubics[i] == cubics[j] || cubics[i] == reversed(cubics[j])) dropped[i] = true;
    }
    if (dropped[i]) {
      intervals[i].clear();
      continue;
    }
    for (int j : earlier) removeRetracedStretches(cubics[j], cubics[i], intervals[i]);
  }
  return intervals;
}

// With both handles within 0.01 mm of the chord, the curve between them is too, since it stays
// inside the hull of its control points.
bool isFlat(const CubicPoints& c) {
  return pointSegmentDistance(c[1], c[0], c[3]) <= kCurveFlatnessMm &&
         pointSegmentDistance(c[2], c[0], c[3]) <= kCurveFlatnessMm;
}

// Halves the curve until the chord is close enough or the depth limit is reached; at the limit the
// chord is taken even if it is not flat. Here t0 and t1 are parameters of the original cubic, not
// of the part, so the second half of 0 to 0.5 is stored as 0.25 to 0.5.
void flattenInterval(const CubicPoints& part, int curve, double t0, double t1, int depth,
                     std::vector<Piece>& out) {
  if (depth >= geometry::kMaxSubdivisionDepth || isFlat(part)) {
    Piece piece;
    piece.a = part[0];
    piece.b = part[3];
    piece.curve = curve;
    piece.t0 = t0;
    piece.t1 = t1;
    out.push_back(std::move(piece));
    return;
  }
  const auto halves = splitCubic(part[0], part[1], part[2], part[3], 0.5);
  const double tm = (t0 + t1) / 2;
  flattenInterval(halves[0], curve, t0, tm, depth + 1, out);
  flattenInterval(halves[1], curve, tm, t1, depth + 1, out);
}

// The exact parameter of an anchor near a curve piece, by Newton steps on
// the squared distance from the chord projection.
std::optional<double> anchorParameter(const CubicPoints& c, const Piece& piece, Point anchor) {
  const Point chord = subtract(piece.b, piece.a);
  const double chordSq = dot(chord, chord);
  // Starting guess from the anchor's position along the chord: with f = 0.4 on a piece from 0.25
  // to 0.5, t starts at 0.35. A chord of zero length gives no direction, so the middle is used.
  const double f = chordSq > 0 ? std::clamp(dot(subtract(anchor, piece.a), chord) / chordSq, 0.0, 1.0) : 0.5;
  double t = piece.t0 + f * (piece.t1 - piece.t0);
  for (int step = 0; step < kAnchorNewtonSteps; ++step) {
    const Point offset = subtract(cubicAt(c, t), anchor);
    const Point d1 = cubicDerivative(c, t);
    // Second derivative of half the squared distance; the step below divides the first derivative
    // by it.
    const double h = dot(d1, d1) + dot(offset, cubicSecondDerivative(c, t));
    if (h == 0 || !std::isfinite(h)) break;
    t -= dot(offset, d1) / h;
  }
  // Newton steps may wander into a neighbouring piece's range. The negated test also rejects NaN.
  if (!(t > piece.t0 && t < piece.t1)) return std::nullopt;
  // The steps can settle on a point that is merely closest, so the anchor must really lie on the
  // curve.
  if (!(distance(cubicAt(c, t), anchor) <= kSamePointMm)) return std::nullopt;
  return t;
}

void cutAtAnchors(std::vector<Piece>& pieces, const std::vector<CubicPoints>& cubics,
                  const Polyline& anchors) {
  std::vector<Box> boxes;
  // The curve can bulge from its chord by the flatness, so an anchor on it may lie outside the
  // plain chord box.
  for (const Piece& p : pieces) boxes.push_back(growBox(segmentBox(p.a, p.b), kCurveFlatnessMm));
  const geometry::BoxTree tree = geometry::BoxTree::build(boxes, 12);
  for (Point anchor : anchors) {
    tree.visitOverlapping({anchor.x, anchor.y, anchor.x, anchor.y}, [&](int index) {
      Piece& piece = pieces[index];
      if (piece.curve < 0) return;
      if (pointSegmentDistance(anchor, piece.a, piece.b) > kCurveFlatnessMm) return;
      // An anchor at an end of the piece already gets its node there.
      if (distance(anchor, piece.a) <= kSamePointMm || distance(anchor, piece.b) <= kSamePointMm) return;
      const auto t = anchorParameter(cubics[piece.curve], piece, anchor);
      // The fraction gives the order along the piece, while the stored anchor gives the exact
      // position for the node.
      if (t) piece.cuts.push_back({(*t - piece.t0) / (piece.t1 - piece.t0), anchor});
    });
  }
}

}  // namespace

Point cubicAt(const CubicPoints& c, double t) { return cubicPoint(c[0], c[1], c[2], c[3], t); }

// The weights add up to 3, so control points spaced evenly by 1 give a derivative of 3 at any t.
Point cubicDerivative(const CubicPoints& c, double t) {
  const double u = 1 - t;
  const Point a = scale(subtract(c[1], c[0]), 3 * u * u);
  const Point b = scale(subtract(c[2], c[1]), 6 * u * t);
  const Point d = scale(subtract(c[3], c[2]), 3 * t * t);
  return add(add(a, b), d);
}

Point cubicSecondDerivative(const CubicPoints& c, double t) {
  const Point a = add(subtract(c[2], scale(c[1], 2)), c[0]);
  const Point b = add(subtract(c[3], scale(c[2], 2)), c[1]);
  return add(scale(a, 6 * (1 - t)), scale(b, 6 * t));
}

CubicPoints subCubic(const CubicPoints& c, double t0, double t1) {
  CubicPoints part = c;
  if (t0 > 0) part = splitCubic(part[0], part[1], part[2], part[3], t0)[1];
  if (t1 < 1) {
    // After the first split the remainder runs from 0 to 1 again, so t1 is rescaled: for 0.25 to
    // 0.5 it becomes 0.25 / 0.75 = 1/3.
    const double local = t0 < 1 ? (t1 - t0) / (1 - t0) : 0;
    part = splitCubic(part[0], part[1], part[2], part[3], local)[0];
  }
  return part;
}

// Constant term first, the order evaluate and polynomialRoots expect. Values 0, 1, 2, 3 give {0,
// 3, 0, 0}, which is 3t.
std::array<double, 4> cubicCoefficients(double p0, double p1, double p2, double p3) {
  return {p0, 3 * (p1 - p0), 3 * (p0 - 2 * p1 + p2), p3 - p0 + 3 * (p1 - p2)};
}

// Between critical points the polynomial only rises or only falls, so a stretch holds at most one
// sign change and bisection cannot miss a second. Roots come out in ascending order. A polynomial
// that is zero throughout yields just lo and hi.
std::vector<double> polynomialRoots(const std::array<double, 4>& c, double lo, double hi,
                                    double tolerance) {
  std::vector<double> breaks{lo};
  // Critical points: c1 + 2·c2·t + 3·c3·t² = 0.
  const double qa = 3 * c[3], qb = 2 * c[2], qc = c[1];
  std::vector<double> critical;
  if (qa != 0) {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      const double r = std::sqrt(disc);
      critical = {(-qb - r) / (2 * qa), (-qb + r) / (2 * qa)};
    }
  } else if (qb != 0) {
    critical = {-qc / qb};
  }
  // A negative leading coefficient swaps the order of the two solutions.
  std::sort(critical.begin(), critical.end());
  for (double t : critical) {
    if (t > lo && t < hi) breaks.push_back(t);
  }
  breaks.push_back(hi);
  std::vector<double> roots;
  auto addRoot = [&](double t) {
    if (roots.empty() || std::abs(roots.back() - t) > 1e-12) roots.push_back(t);
  };
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    double a = breaks[i], b = breaks[i + 1];
    double fa = evaluate(c, a);
    const double fb = evaluate(c, b);
    if (std::abs(fa) <= tolerance) {
      addRoot(a);
      continue;
    }
    // A zero at the end of a stretch is left to the next stretch, where it is the start. That is
    // how a touching root is found: (t - 0.5)² has no sign change, but 0.5 is a critical point.
    if (std::abs(fb) <= tolerance || (fa < 0) == (fb < 0)) continue;
    for (int step = 0; step < kBisectionSteps; ++step) {
      const double m = (a + b) / 2;
      const double fm = evaluate(c, m);
      if ((fm < 0) == (fa < 0)) {
        a = m;
        fa = fm;
      } else {
        b = m;
      }
    }
    addRoot((a + b) / 2);
  }
  // hi starts no stretch, so it needs its own check.
  if (std::abs(evaluate(c, hi)) <= tolerance) addRoot(hi);
  return roots;
}

DrawingPieces drawingPieces(const geometry::Path& path) {
  DrawingPieces out;
  std::vector<Piece> straight;
  Polyline anchors;
  for (const geometry::Subpath& subpath : path.subpaths) {
    if (!isUsableSubpath(subpath)) continue;
    const std::vector<Anchor>& a = subpath.anchors;
    out.starts.push_back(a.front().p);
    const Polyline corners = cornerAnchors(subpath, kRedworkCornerDeg);
    out.corners.insert(out.corners.end(), corners.begin(), corners.end());
    // A closed subpath has one more segment, back to its first anchor: three anchors give three
    // segments instead of two.
    const std::size_t segments = subpath.closed ? a.size() : a.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Anchor& from = a[i];
      const Anchor& to = a[(i + 1) % a.size()];
      anchors.push_back(from.p);
      if (from.hOut || to.hIn) {
        // A missing handle falls back to its own anchor, so one handle is enough to make a segment
        // a cubic.
        out.cubics.push_back({from.p, from.hOut.value_or(from.p), to.hIn.value_or(to.p), to.p});
      } else if (distance(from.p, to.p) > kSamePointMm) {
        Piece piece;
        piece.a = from.p;
        piece.b = to.p;
        straight.push_back(std::move(piece));
      }
    }
    // The loop records only the anchors where segments start, which leaves out the last one of an
    // open subpath.
    if (!subpath.closed) anchors.push_back(a.back().p);
  }
  const auto intervals = remainingIntervals(out.cubics);
  for (std::size_t i = 0; i < out.cubics.size(); ++i) {
    for (const Interval& iv : intervals[i]) {
      flattenInterval(subCubic(out.cubics[i], iv[0], iv[1]), static_cast<int>(i), iv[0], iv[1], 0,
                      out.pieces);
    }
  }
  cutAtAnchors(out.pieces, out.cubics, anchors);
  out.pieces.insert(out.pieces.end(), straight.begin(), straight.end());
  return out;
}

}  // namespace tsr::line::internal
