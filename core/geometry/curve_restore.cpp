/*
 * Turns source paths into chains of cubics and puts stretches of those chains back onto a
 * flattened ring. restoreCurves fills the Restorer in a fixed order: the box tree, one match per
 * ring vertex, then one class per ring edge, where edge e runs from vertex e to the next.
 * Neighbouring edges of equal nonzero class become one piece cut from the chain, and the others
 * become straight cubics. A ring that follows a closed chain all round takes over the chain's
 * anchors, while a mixed result is flattened again and measured against the ring.
 */
#include "geometry/curve_restore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/segment_index.h"

namespace tsr::geometry {
namespace {

constexpr int kSamplesPerCubic = 24;
constexpr int kNarrowingSteps = 10;
constexpr double kPieceFlattenTolerance = 0.02;

struct Match {
  int chain = -1;  // −1: no chain point lies within the tolerance
  int segment = 0;
  double t = 0;
  double distance = std::numeric_limits<double>::infinity();
};

// Cubics with, per cubic, whether the anchor at its start is smooth.
struct Piece {
  std::vector<CubicPoints> cubics;
  std::vector<bool> smooth;
};

struct Restorer {
  const Polyline& ring;
  const std::vector<CurveChain>& chains;
  double tolerance;
  BoxTree tree;                                 // over every chain cubic, boxes grown
  // Filled in step with the boxes given to the tree, so an item number from the tree indexes this
  // list.
  std::vector<std::pair<int, int>> treeItems;  // (chain, segment) per tree item
  std::vector<Match> matches;
  // Per ring edge: 1 runs forward along a chain, −1 backward, 0 stays straight.
  std::vector<int> classes;
};

double distanceOnCubic(const CubicPoints& c, double t, Point p) {
  return distance(cubicPoint(c[0], c[1], c[2], c[3], t), p);
}

// Samples the cubic evenly, then narrows by thirds around the best sample. The distance along a
// cubic can have several minima, and narrowing alone could settle in the wrong one.
Match matchOnCubic(const CubicPoints& c, Point p) {
  int best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= kSamplesPerCubic; ++k) {
    const double gap = distanceOnCubic(c, static_cast<double>(k) / kSamplesPerCubic, p);
    if (gap < bestDistance) {
      bestDistance = gap;
      best = k;
    }
  }
  const double step = 1.0 / kSamplesPerCubic;
  double lo = std::max(0.0, best * step - step);
  double hi = std::min(1.0, best * step + step);
  for (int i = 0; i < kNarrowingSteps; ++i) {
    const double m1 = lo + (hi - lo) / 3;
    const double m2 = hi - (hi - lo) / 3;
    if (distanceOnCubic(c, m1, p) < distanceOnCubic(c, m2, p)) hi = m2;
    else lo = m1;
  }
  const double t = (lo + hi) / 2;
  const double narrowed = distanceOnCubic(c, t, p);
  // The midpoint of the bracket does not reach its ends, so for a vertex on an anchor the sample
  // at exactly 0 or 1 is normally closer and wins. The exact value matters: subCubic tests for it
  // to hand back unsplit cubics.
  if (narrowed <= bestDistance) return {0, 0, t, narrowed};
  return {0, 0, best * step, bestDistance};
}

// The vertex can be looked up as a bare point because buildTree has already grown the boxes by the
// tolerance. cubicsLeft is shared by the vertices of the ring and counts down once per cubic
// tried.
Match matchVertex(const Restorer& r, Point p, std::size_t& cubicsLeft) {
  Match best;
  r.tree.visitOverlapping({p.x, p.y, p.x, p.y}, [&](int item) {
    if (cubicsLeft == 0) return;
    --cubicsLeft;
    const auto [chain, segment] = r.treeItems[item];
    Match m = matchOnCubic(r.chains[chain].cubics[segment], p);
    // Ties (a vertex on the anchor two segments share) go to the first
    // chain and segment, whatever order the tree visits them in.
    const bool better = m.distance < best.distance ||
                        (m.distance == best.distance &&
                         std::pair(chain, segment) < std::pair(best.chain, best.segment));
    if (m.distance <= r.tolerance && better) {
      m.chain = chain;
      m.segment = segment;
      best = m;
    }
  });
  return best;
}

// Cuts at t0 first, so t1 has to be rescaled to the part that is left: for 0.25 to 0.75 the second
// cut is at 0.5 / 0.75 = 2/3. t0 must be below 1 or the division fails; extractPiece ensures it by
// skipping spans of 1e-12 or less.
CubicPoints subCubic(const CubicPoints& c, double t0, double t1) {
  if (t0 == 0 && t1 == 1) return c;
  const CubicPoints right = t0 == 0 ? c : splitCubic(c[0], c[1], c[2], c[3], t0)[1];
  const double rest = (t1 - t0) / (1 - t0);
  if (rest >= 1) return right;
  return splitCubic(right[0], right[1], right[2], right[3], rest)[0];
}

// The chain piece from a forward to b, crossing at most maxIntermediate
// whole segments; none when an open chain would have to wrap.
std::optional<Piece> extractPiece(const CurveChain& chain, const Match& a, const Match& b,
                                  int maxIntermediate) {
  const int count = static_cast<int>(chain.cubics.size());
  int last = b.segment;
  // b lies behind a, so the way forward passes the chain's start. On a closed chain of 4 cubics,
  // from segment 3 to segment 0, last becomes 4 and s % count visits 3, then 0.
  if (last < a.segment || (last == a.segment && b.t < a.t)) {
    if (!chain.closed) return std::nullopt;
    last += count;
  }
  if (last - a.segment - 1 > maxIntermediate) return std::nullopt;
  if (last == a.segment && !(b.t - a.t > 1e-12)) return std::nullopt;
  Piece piece;
  for (int s = a.segment; s <= last; ++s) {
    const double t0 = s == a.segment ? a.t : 0;
    const double t1 = s == last ? b.t : 1;
    // A match at the very end of a segment (t = 1) adds nothing from it; the piece then begins
    // with the next segment.
    if (!(t1 - t0 > 1e-12)) continue;
    const int segment = s % count;
    piece.smooth.push_back(!piece.cubics.empty() && chain.smooth[segment]);
    piece.cubics.push_back(subCubic(chain.cubics[segment], t0, t1));
  }
  if (piece.cubics.empty()) return std::nullopt;
  return piece;
}

CubicPoints reversedCubic(const CubicPoints& c) { return {c[3], c[2], c[1], c[0]}; }

// A reversed cubic starts where the original ended, which is the start of the cubic after it. With
// 3 cubics, output 1 is original 1 reversed and takes the flag of original 2. Output 0 starts at
// the open end, which has no flag.
Piece reversedPiece(const Piece& piece) {
  Piece out;
  const std::size_t k = piece.cubics.size();
  for (std::size_t j = 0; j < k; ++j) {
    out.cubics.push_back(reversedCubic(piece.cubics[k - 1 - j]));
    out.smooth.push_back(j > 0 && piece.smooth[k - j]);
  }
  return out;
}

Polyline flattenPiece(const Piece& piece) {
  Polyline points{piece.cubics.front()[0]};
  for (const CubicPoints& c : piece.cubics) {
    subdivideCubic(c[0], c[1], c[2], c[3], kPieceFlattenTolerance, points);
  }
  return points;
}

// Each flattened point must stay within 2 × tolerance of the line through p and q, and the length
// walked may exceed the edge by at most 4 × tolerance. The line has no ends, so the length test is
// what stops a piece that overshoots and comes back. With tolerance 0.1 and an edge of 1, the walk
// may reach 1.4.
bool pieceFitsEdge(const Piece& piece, Point p, Point q, double tolerance) {
  const Polyline points = flattenPiece(piece);
  const Point pq = subtract(q, p);
  const double edge = length(pq);
  double walked = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double off = edge == 0 ? distance(points[i], p)
                                 : std::abs(cross(subtract(points[i], p), pq)) / edge;
    if (off > 2 * tolerance) return false;
    if (i > 0) walked += distance(points[i - 1], points[i]);
  }
  return walked <= edge + 4 * tolerance;
}

// Both ends must match the same chain. On a short closed chain both ways round can pass the limit
// of 2 whole segments, so the fit to the edge decides, with forward tried first.
int classifyEdge(const Restorer& r, std::size_t e) {
  const std::size_t n = r.ring.size();
  const Match& a = r.matches[e];
  const Match& b = r.matches[(e + 1) % n];
  if (a.chain < 0 || a.chain != b.chain) return 0;
  const CurveChain& chain = r.chains[a.chain];
  const Point p = r.ring[e];
  const Point q = r.ring[(e + 1) % n];
  if (auto forward = extractPiece(chain, a, b, 2); forward && pieceFitsEdge(*forward, p, q, r.tolerance)) {
    return 1;
  }
  if (auto backward = extractPiece(chain, b, a, 2);
      backward && pieceFitsEdge(*backward, p, q, r.tolerance)) {
    return -1;
  }
  return 0;
}

void appendPiece(Piece& out, const Piece& piece) {
  out.cubics.insert(out.cubics.end(), piece.cubics.begin(), piece.cubics.end());
  out.smooth.insert(out.smooth.end(), piece.smooth.begin(), piece.smooth.end());
}

void appendStraight(Piece& out, Point p, Point q) {
  out.cubics.push_back({p, lerp(p, q, 1.0 / 3), lerp(p, q, 2.0 / 3), q});
  out.smooth.push_back(false);
}

Piece wholeChain(const CurveChain& chain, int direction) {
  Piece piece{chain.cubics, chain.smooth};
  if (direction > 0) return piece;
  Piece out;
  const std::size_t k = chain.cubics.size();
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t i = k - 1 - j;
    out.cubics.push_back(reversedCubic(chain.cubics[i]));
    // Reversed cubic i starts at the anchor that opens segment i + 1; the chain is closed, so the
    // last segment leads back to anchor 0.
    out.smooth.push_back(chain.smooth[(i + 1) % k]);
  }
  return out;
}

Piece walkRing(const Restorer& r) {
  const std::size_t n = r.ring.size();
  auto continues = [&](std::size_t e) {
    return r.classes[e] != 0 && r.classes[(e + n - 1) % n] == r.classes[e];
  };
  // Starts at an edge that is straight or begins a run, or a run across index 0 of the ring would
  // be cut in two. The search ends because restoreCurves has already handled the ring whose edges
  // share one nonzero class.
  std::size_t start = 0;
  while (continues(start)) ++start;
  Piece out;
  for (std::size_t k = 0; k < n;) {
    const std::size_t e = (start + k) % n;
    if (r.classes[e] == 0) {
      appendStraight(out, r.ring[e], r.ring[(e + 1) % n]);
      ++k;
      continue;
    }
    std::size_t runLength = 1;
    while (k + runLength < n && continues((e + runLength) % n)) ++runLength;
    const Match& first = r.matches[e];
    // Neighbouring edges share the match of their common vertex, so a run cannot change chains. A
    // run of 3 edges from edge 5 ends at vertex 8, modulo the ring size.
    const Match& last = r.matches[(e + runLength) % n];
    const CurveChain& chain = r.chains[first.chain];
    const int limit = static_cast<int>(chain.cubics.size()) + 1;
    std::optional<Piece> piece = r.classes[e] > 0 ? extractPiece(chain, first, last, limit)
                                                  : extractPiece(chain, last, first, limit);
    if (piece) {
      if (r.classes[e] < 0) piece = reversedPiece(*piece);
      piece->smooth.front() = false;
      appendPiece(out, *piece);
    } else {
      // A run whose two ends match the same spot gives no piece, so its ring edges are kept as
      // they are.
      for (std::size_t j = 0; j < runLength; ++j) {
        appendStraight(out, r.ring[(e + j) % n], r.ring[(e + j + 1) % n]);
      }
    }
    k += runLength;
  }
  return out;
}

// Anchor i joins cubic i − 1 to cubic i, wrapping at 0. Its point is the start of cubic i; where
// the previous cubic's end differs slightly, that end is dropped.
Subpath subpathOf(const Piece& piece) {
  const std::size_t k = piece.cubics.size();
  Subpath subpath{true, {}};
  for (std::size_t i = 0; i < k; ++i) {
    subpath.anchors.push_back(Anchor{.p = piece.cubics[i][0],
                                     .hIn = piece.cubics[(i + k - 1) % k][2],
                                     .hOut = piece.cubics[i][1],
                                     .smooth = piece.smooth[i]});
  }
  return subpath;
}

std::optional<Subpath> anchorsOf(const Piece& piece, const Polyline& ring, double tolerance) {
  if (piece.cubics.size() < 3) return std::nullopt;
  Subpath subpath = subpathOf(piece);
  const SegmentIndex index({ring});
  for (Point p : subpathPolyline(subpath, kPieceFlattenTolerance)) {
    if (!(index.distance(p) <= 1.5 * tolerance)) return std::nullopt;
  }
  return subpath;
}

bool isFinitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Boxes of non-finite points cannot be ordered in the search tree.
bool isFiniteSubpath(const Subpath& subpath) {
  return std::all_of(subpath.anchors.begin(), subpath.anchors.end(), [](const Anchor& a) {
    return isFinitePoint(a.p) && (!a.hIn || isFinitePoint(*a.hIn)) &&
           (!a.hOut || isFinitePoint(*a.hOut));
  });
}

void buildTree(Restorer& r) {
  std::vector<Box> boxes;
  for (std::size_t c = 0; c < r.chains.size(); ++c) {
    for (std::size_t s = 0; s < r.chains[c].cubics.size(); ++s) {
      boxes.push_back(growBox(r.chains[c].boxes[s], r.tolerance));
      r.treeItems.emplace_back(static_cast<int>(c), static_cast<int>(s));
    }
  }
  r.tree = BoxTree::build(boxes, kEdgeLeafSize);
}

}  // namespace

std::vector<CurveChain> curveChains(const std::vector<PathRef>& paths) {
  std::vector<CurveChain> chains;
  for (const PathRef& path : paths) {
    if (!path) continue;
    for (const Subpath& subpath : path->subpaths) {
      const std::size_t n = subpath.anchors.size();
      if (n < 2 || !isFiniteSubpath(subpath)) continue;
      CurveChain& chain = chains.emplace_back();
      chain.closed = subpath.closed;
      const std::size_t segments = subpath.closed ? n : n - 1;
      for (std::size_t i = 0; i < segments; ++i) {
        const Anchor& from = subpath.anchors[i];
        const Anchor& to = subpath.anchors[(i + 1) % n];
        const CubicPoints c{from.p, from.hOut.value_or(lerp(from.p, to.p, 1.0 / 3)),
                            to.hIn.value_or(lerp(to.p, from.p, 1.0 / 3)), to.p};
        Box box;
        // A cubic lies inside the hull of its control points, so this box cannot miss part of the
        // curve.
        for (Point p : c) extendBox(box, p);
        chain.cubics.push_back(c);
        chain.smooth.push_back(from.smooth);
        chain.boxes.push_back(box);
      }
    }
  }
  return chains;
}

std::optional<Subpath> restoreCurves(const Polyline& ring, const std::vector<CurveChain>& chains,
                                     double tolerance) {
  if (ring.size() < 3 || chains.empty()) return std::nullopt;
  Restorer r{ring, chains, tolerance, {}, {}, {}, {}};
  buildTree(r);
  bool anyMatch = false;
  std::size_t cubicsLeft = kMaxRestoreMatches + kRestoreMatchesPerVertex * ring.size();
  for (Point p : ring) {
    r.matches.push_back(matchVertex(r, p, cubicsLeft));
    anyMatch = anyMatch || r.matches.back().chain >= 0;
  }
  // Source cubics piled on one another (a path pasted many times over)
  // would make matching quadratic: past the budget the ring stays as it is.
  if (cubicsLeft == 0) return std::nullopt;
  if (!anyMatch) return std::nullopt;
  // Needs the full list of matches, since the last edge reads the match of vertex 0.
  for (std::size_t e = 0; e < ring.size(); ++e) r.classes.push_back(classifyEdge(r, e));
  // Nonzero classes all round also mean a single chain, because each such edge has the same chain
  // at both ends; matches[0] can then name it.
  const bool oneChain = std::all_of(r.classes.begin(), r.classes.end(),
                                    [&](int c) { return c != 0 && c == r.classes[0]; });
  if (oneChain) {
    // The ring is the chain itself: its own anchors, however few (a closed
    // two-anchor lens has two).
    const CurveChain& chain = chains[r.matches[0].chain];
    if (!chain.closed) return std::nullopt;
    return subpathOf(wholeChain(chain, r.classes[0]));
  }
  return anchorsOf(walkRing(r), ring, tolerance);
}

}  // namespace tsr::geometry
