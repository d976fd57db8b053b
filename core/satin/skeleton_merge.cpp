// Skeleton lines where strokes meet: merged across junctions, rid of
// redundant pieces and short spurs; and the gaps the preparation left,
// filled from the original lines.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_support.h"
#include "satin/skeleton_lines.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::End;

namespace {

constexpr double kJoinAcrossDeg = 140;
constexpr double kJoinNearMm = 0.3;
constexpr double kJoinAlongDeg = 40;
constexpr double kInsideStepMm = 0.3;
// Widths are compared up to this far beyond the cluster's circle when the trunk is chosen.
constexpr double kTrunkNearMm = 2;
constexpr double kExtendStepMm = 0.2;
constexpr double kTrunkOutlineMm = 0.3;
constexpr double kTrunkClearMm = 0.15;
constexpr int kMaxExtendSteps = 1000;
constexpr double kRedundantNearMm = 1;
constexpr double kRedundantMm = 0.4;
// About 26 degrees between unit directions; the sign is ignored, so lines running opposite ways
// count as parallel too.
constexpr double kParallelCos = 0.9;
constexpr double kShortestPieceMm = 1.5;
constexpr double kSpurMaxMm = 6;
constexpr double kSpurReferenceShare = 1.5;
constexpr double kSpurShare = 0.6;
constexpr double kSpurMarginMm = 0.1;
constexpr double kSpurOwnHalfShare = 0.6;
constexpr double kGapHalfShare = 0.9;
constexpr double kGapMinMm = 0.4;

bool isOpen(const SkeletonLine& line) { return line.closure == geometry::Closure::kOpen; }

double distanceToLine(Point p, const SkeletonLine& line) {
  const std::size_t n = line.points.size();
  // A single point has no segment, so the distance is taken to the point itself.
  if (n == 1) return geometry::distance(p, line.points[0]);
  double best = std::numeric_limits<double>::infinity();
  const std::size_t segments = isOpen(line) ? n - 1 : n;
  for (std::size_t k = 0; k < segments; ++k) {
    best = std::min(best, geometry::pointSegmentDistance(p, line.points[k], line.points[(k + 1) % n]));
  }
  return best;
}

// The parameter along ab where it crosses the circle, from inside a to
// outside b.
Point circleCrossing(Point a, Point b, Point c, double r) {
  const Point d = geometry::subtract(b, a);
  const Point f = geometry::subtract(a, c);
  // Solves for where a + t * d lies at distance r from c and returns that point. With a = c = (0,
  // 0), b = (2, 0) and r = 1 the terms are 4, 0 and -1, so t = 4 / 8 = 0.5 and the crossing is (1,
  // 0). The larger root is the way out of the circle, which is why a must be the inside point.
  const double qa = geometry::dot(d, d), qb = 2 * geometry::dot(f, d), qc = geometry::dot(f, f) - r * r;
  if (!(qa > 0)) return a;
  const double t = (-qb + std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc))) / (2 * qa);
  // Rounding could push t slightly past an end of the segment, so it is held to the segment.
  return geometry::lerp(a, b, std::clamp(t, 0.0, 1.0));
}

// A line's stretches outside the circle; their ends where the circle cut
// them are marked.
struct Piece {
  SkeletonLine line;
  bool cutStart = false;
  bool cutEnd = false;
};

std::vector<Piece> cutAtCircle(const SkeletonLine& line, Point c, double r) {
  const std::size_t n = line.points.size();
  std::vector<bool> inside(n);
  // A point exactly on the circle counts as outside.
  for (std::size_t k = 0; k < n; ++k) inside[k] = geometry::distance(line.points[k], c) < r;
  // An untouched line stays whole, with neither end marked; a ring stays closed.
  if (std::none_of(inside.begin(), inside.end(), [](bool b) { return b; })) return {{line}};
  // A ring is read from a point inside, so every stretch is an open one.
  std::size_t first = 0;
  if (!isOpen(line)) {
    while (!inside[first]) ++first;
  }
  // A ring visits its first inside point again at the end, so the last stretch outside is closed
  // off by a proper cut instead of being left hanging.
  const std::size_t count = isOpen(line) ? n : n + 1;
  std::vector<Piece> pieces;
  Piece current;
  for (std::size_t s = 0; s < count; ++s) {
    const std::size_t k = (first + s) % n;
    if (!inside[k]) {
      // Coming out of the circle, the stretch starts at the crossing. At s = 0 there is no
      // previous point: an open line that begins outside keeps its own end, unmarked.
      if (current.line.points.empty() && s > 0) {
        const std::size_t prev = (first + s - 1) % n;
        current.line.points.push_back(circleCrossing(line.points[prev], line.points[k], c, r));
        // The crossing borrows the width of its outside neighbour, so widths measured inside the
        // junction don't leak into the piece.
        current.line.widths.push_back(line.widths[k]);
        current.cutStart = true;
      }
      current.line.points.push_back(line.points[k]);
      current.line.widths.push_back(line.widths[k]);
      continue;
    }
    if (!current.line.points.empty()) {
      const std::size_t prev = (first + s - 1) % n;
      // The arguments swap places compared with the entry above, because circleCrossing wants the
      // inside point first and here that is the current one.
      current.line.points.push_back(circleCrossing(line.points[k], line.points[prev], c, r));
      current.line.widths.push_back(line.widths[prev]);
      current.cutEnd = true;
      pieces.push_back(std::move(current));
      // The next stretch must start without points and with both marks cleared.
      current = {};
    }
  }
  // What remains is the tail of an open line that ends outside, so its end is not marked. A line
  // lying wholly inside gives no piece at all and disappears here.
  if (!current.line.points.empty()) pieces.push_back(std::move(current));
  std::erase_if(pieces, [](const Piece& p) { return p.line.points.size() < 2; });
  return pieces;
}

bool segmentInside(const geometry::SegmentIndex& outline, Point a, Point b) {
  const double length = geometry::distance(a, b);
  // Both ends are tested as well as points at most 0.3 mm apart between them: 1 mm gives 4 steps
  // of 0.25 mm. At least one step keeps the division valid when a and b coincide.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / kInsideStepMm)));
  for (int i = 0; i <= steps; ++i) {
    if (!outline.contains(geometry::lerp(a, b, static_cast<double>(i) / steps))) return false;
  }
  return true;
}

// One cut end of a piece. The position also serves to find the end again after chaining, and
// inward is the direction in which the piece would run on into the cluster.
struct CutEnd {
  std::size_t piece;
  End end;
  Point p;
  Point inward;
};

// Walks an end on into the cluster in 0.2 mm steps while keepGoing allows.
void extendInward(SkeletonLine& line, End end, Point inward, const std::function<bool(Point, int)>& keepGoing) {
  // The tip is copied before anything is added, so each step is measured from the original end and
  // not from the point just inserted.
  const Point tip = end == End::kStart ? line.points.front() : line.points.back();
  const double w = end == End::kStart ? line.widths.front() : line.widths.back();
  for (int step = 1; step <= kMaxExtendSteps; ++step) {
    const Point next = geometry::add(tip, geometry::scale(inward, step * kExtendStepMm));
    // The point is judged before it is added, so a refused one never becomes part of the line. The
    // step limit ends the walk after 200 mm at the latest.
    if (!keepGoing(next, step)) break;
    if (end == End::kStart) {
      line.points.insert(line.points.begin(), next);
      line.widths.insert(line.widths.begin(), w);
    } else {
      line.points.push_back(next);
      line.widths.push_back(w);
    }
  }
}

double medianWidthNear(const SkeletonLine& line, Point c, double radius) {
  std::vector<double> widths;
  for (std::size_t k = 0; k < line.points.size(); ++k) {
    if (geometry::distance(line.points[k], c) <= radius) widths.push_back(line.widths[k]);
  }
  // With no point nearby the result is -1, which can't beat the starting trunk width of -1.
  return widths.empty() ? -1 : internal::median(widths);
}

// Cuts all lines at the cluster's circle, links the cut ends that continue each other, picks a
// trunk, and lets the ends left over grow towards it. The order matters: the trunk is chosen among
// the chained lines, and the remaining ends need a trunk to stop at.
SkeletonLines mergeAtCluster(const SkeletonLines& lines, const CornerCluster& cluster,
                             const geometry::SegmentIndex& outline) {
  std::vector<Piece> pieces;
  for (const SkeletonLine& line : lines) {
    for (Piece& piece : cutAtCircle(line, cluster.center, cluster.r)) pieces.push_back(std::move(piece));
  }
  std::vector<CutEnd> ends;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].cutStart) ends.push_back({i, End::kStart, pieces[i].line.points.front(), internal::endDirection(pieces[i].line, End::kStart)});
    if (pieces[i].cutEnd) ends.push_back({i, End::kEnd, pieces[i].line.points.back(), internal::endDirection(pieces[i].line, End::kEnd)});
  }
  struct Candidate {
    double angle;
    std::size_t a, b;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      // Linking the two ends of one piece would close it into a ring.
      if (ends[i].piece == ends[j].piece) continue;
      const double angle = internal::angleDeg(ends[i].inward, ends[j].inward);
      // The inward directions of two ends facing each other are opposite, so 180 degrees is a
      // perfectly straight passage and 140 allows a kink of 40.
      if (angle >= kJoinAcrossDeg) candidates.push_back({angle, i, j});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) { return x.angle > y.angle; });
  std::vector<bool> joined(ends.size(), false);
  internal::EndLinks links;
  for (const Candidate& c : candidates) {
    // The straightest pairs come first and each end is used once. A pair that fails the tests
    // below leaves both its ends free for a later candidate.
    if (joined[c.a] || joined[c.b]) continue;
    const CutEnd& a = ends[c.a];
    const CutEnd& b = ends[c.b];
    const Point across = geometry::subtract(b.p, a.p);
    // For ends this close the vector between them is too short, or even zero, to give a useful
    // direction, so the tests along it are not required.
    const bool near = geometry::distance(a.p, b.p) <= kJoinNearMm;
    // Nearly opposite directions are not enough, as two parallel strokes side by side have them as
    // well. The way across must also follow both ends within 40 degrees and stay inside the
    // outline.
    const bool straight = internal::angleDeg(across, a.inward) <= kJoinAlongDeg &&
                          internal::angleDeg(across, geometry::scale(b.inward, -1)) <= kJoinAlongDeg &&
                          segmentInside(outline, a.p, b.p);
    if (!near && !straight) continue;
    joined[c.a] = joined[c.b] = true;
    internal::linkEnds(links, a.piece, a.end, b.piece, b.end);
  }
  SkeletonLines plain;
  for (const Piece& piece : pieces) plain.push_back(piece.line);
  // Chained lines keep the order of their first piece; the unpaired ends
  // are found again on them by position.
  SkeletonLines merged = internal::chainLinked(plain, links);
  const double nearRadius = cluster.r + kTrunkNearMm;
  // A line is a trunk candidate only if one of its points lies inside the circle. The largest
  // median width near the cluster wins, and the earlier line on a tie.
  std::optional<std::size_t> trunk;
  double trunkWidth = -1;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const bool throughCluster = std::any_of(merged[i].points.begin(), merged[i].points.end(), [&](Point p) {
      return geometry::distance(p, cluster.center) < cluster.r;
    });
    if (!throughCluster) continue;
    const double w = medianWidthNear(merged[i], cluster.center, nearRadius);
    if (w > trunkWidth) {
      trunkWidth = w;
      trunk = i;
    }
  }
  auto findEnd = [&](const CutEnd& e) -> std::optional<std::pair<std::size_t, End>> {
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (!isOpen(merged[i]) || merged[i].points.empty()) continue;
      // Exact equality works because the position was copied from the piece's own end point. Once
      // an end has been extended it can no longer be found this way.
      if (merged[i].points.front() == e.p) return std::make_pair(i, End::kStart);
      if (merged[i].points.back() == e.p) return std::make_pair(i, End::kEnd);
    }
    return std::nullopt;
  };
  std::vector<std::size_t> unpaired;
  for (std::size_t e = 0; e < ends.size(); ++e) {
    if (!joined[e]) unpaired.push_back(e);
  }
  // Without a trunk the other ends would have nothing to reach, so the longest piece with an
  // unpaired end takes the role. It runs on until the next step would leave the outline or come
  // within 0.3 mm of it.
  if (!trunk && !unpaired.empty()) {
    const auto longest = std::max_element(unpaired.begin(), unpaired.end(), [&](std::size_t x, std::size_t y) {
      return lineLength(pieces[ends[x].piece].line) < lineLength(pieces[ends[y].piece].line);
    });
    const CutEnd end = ends[*longest];
    if (const auto at = findEnd(end)) {
      extendInward(merged[at->first], at->second, end.inward, [&](Point q, int) {
        return outline.contains(q) && outline.distance(q) >= kTrunkOutlineMm;
      });
      trunk = at->first;
    }
    // This end has been dealt with; left in the list, it would be looked up again at a position
    // where it no longer ends.
    unpaired.erase(longest);
  }
  for (std::size_t e : unpaired) {
    const auto at = findEnd(ends[e]);
    // The trunk is never extended towards itself.
    if (!at || (trunk && at->first == *trunk)) continue;
    // The end starts on the circle, where rounding may put the first step just outside. Leaving
    // the circle therefore stops the walk only after it has been inside.
    bool entered = false;
    extendInward(merged[at->first], at->second, ends[e].inward, [&](Point q, int) {
      const bool inCircle = geometry::distance(q, cluster.center) < cluster.r;
      if (entered && !inCircle) return false;
      entered = entered || inCircle;
      // Stops at the outline or within 0.15 mm of the trunk. With steps of 0.2 mm, a line stopped
      // by the trunk ends at most 0.35 mm from it.
      return outline.contains(q) && (!trunk || distanceToLine(q, merged[*trunk]) > kTrunkClearMm);
    });
  }
  return merged;
}

}  // namespace

SkeletonLines mergeAtJunctions(SkeletonLines lines, const std::vector<CornerCluster>& clusters,
                               const std::vector<Polyline>& rings) {
  const auto outline = internal::outlineIndex(rings);
  // Each cluster works on the result of the one before, so the pieces and joins made earlier are
  // what the next circle cuts.
  for (const CornerCluster& cluster : clusters) lines = mergeAtCluster(lines, cluster, *outline);
  return lines;
}

SkeletonLines removeRedundantPieces(SkeletonLines lines, const std::vector<CornerCluster>& clusters) {
  for (const CornerCluster& cluster : clusters) {
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // Going from longest to shortest means each line is compared only with what was kept of lines
    // at least as long, so of two lines running together the shorter one gives way. The result
    // comes out in this order too.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lineLength(lines[a]) > lineLength(lines[b]); });
    SkeletonLines kept;
    for (std::size_t index : order) {
      const SkeletonLine& line = lines[index];
      std::vector<bool> removed(line.points.size(), false);
      bool any = false;
      for (std::size_t k = 0; k < line.points.size(); ++k) {
        const Point p = line.points[k];
        if (geometry::distance(p, cluster.center) > cluster.r + kRedundantNearMm) continue;
        const Point d = internal::directionAt(line, k);
        for (const SkeletonLine& longer : kept) {
          for (std::size_t m = 0; m < longer.points.size() && !removed[k]; ++m) {
            // The distance is taken to the longer line's points, not to its segments, so both
            // lines should be densely sampled for the 0.4 mm to be meaningful.
            removed[k] = geometry::distance(p, longer.points[m]) <= kRedundantMm &&
                         std::abs(geometry::dot(d, internal::directionAt(longer, m))) > kParallelCos;
          }
          if (removed[k]) break;
        }
        any = any || removed[k];
      }
      // An untouched line is kept however short it is; the 1.5 mm limit applies only to the pieces
      // of a line that lost points.
      if (!any) {
        kept.push_back(line);
        continue;
      }
      std::size_t k = 0;
      while (k < line.points.size()) {
        while (k < line.points.size() && removed[k]) ++k;
        const std::size_t from = k;
        while (k < line.points.size() && !removed[k]) ++k;
        // A single point is no line, and at the end of the line the run may be empty.
        if (k - from < 2) continue;
        SkeletonLine piece = internal::stretch(line, from, k - 1);
        if (lineLength(piece) >= kShortestPieceMm) kept.push_back(std::move(piece));
      }
    }
    lines = std::move(kept);
  }
  return lines;
}

SkeletonLines removeShortSpurs(SkeletonLines lines) {
  std::vector<double> lengths(lines.size()), halves(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lengths[i] = lineLength(lines[i]);
    halves[i] = medianWidth(lines[i]) / 2;
  }
  std::vector<bool> drop(lines.size(), false);
  for (std::size_t s = 0; s < lines.size(); ++s) {
    const SkeletonLine& spur = lines[s];
    if (!isOpen(spur) || lengths[s] > kSpurMaxMm || spur.points.empty()) continue;
    for (std::size_t t = 0; t < lines.size() && !drop[s]; ++t) {
      // The reference must be at least half as long again as the spur, and 6 mm or more: a 4 mm
      // spur needs 6 mm, a 5 mm one needs 7.5. Two lines can therefore never drop each other.
      if (t == s || lengths[t] < std::max(kSpurReferenceShare * lengths[s], kSpurMaxMm)) continue;
      std::size_t along = 0;
      for (std::size_t k = 0; k < spur.points.size(); ++k) {
        // Reach is the reference's half width plus 0.1 mm plus 60 % of the spur's own half width.
        // A stroke 3 mm wide and a spur 1.5 mm wide give 1.5 + 0.1 + 0.45 = 2.05 mm, measured from
        // the stroke's middle line.
        const double reach = halves[t] + kSpurMarginMm + kSpurOwnHalfShare * spur.widths[k] / 2;
        if (distanceToLine(spur.points[k], lines[t]) <= reach) ++along;
      }
      drop[s] = along >= kSpurShare * static_cast<double>(spur.points.size());
    }
  }
  SkeletonLines out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!drop[i]) out.push_back(std::move(lines[i]));
  }
  return out;
}

SkeletonLines fillGaps(const SkeletonLines& prepared, const SkeletonLines& original) {
  SkeletonLines out = prepared;
  // Coverage is tested against points, so the prepared lines are resampled; otherwise the middle
  // of a long segment would look like a gap. The output keeps them as they were given.
  const SkeletonLines sampled = resampleLines(prepared);
  double widest = 0;
  for (const SkeletonLine& line : original) {
    for (double w : line.widths) widest = std::max(widest, w);
  }
  // The second value is the largest reach any query below can ask for, since interpolated widths
  // never exceed the widest original one.
  const internal::LinePoints points(sampled, std::max(kGapMinMm, kGapHalfShare * widest / 2));
  for (const SkeletonLine& line : resampleLines(original)) {
    std::vector<bool> covered(line.points.size(), false);
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      // Only the original line's width decides the reach, with a floor for thin strokes: a width
      // of 2 mm gives 0.9 mm, while 0.5 mm would give 0.225 and is raised to 0.4.
      const double reach = std::max(kGapHalfShare * line.widths[k] / 2, kGapMinMm);
      // One prepared point within reach is enough, whichever line it belongs to and whatever its
      // direction.
      points.near(line.points[k], reach, [&](std::size_t, std::size_t) { covered[k] = true; });
    }
    std::size_t k = 0;
    while (k < line.points.size()) {
      while (k < line.points.size() && covered[k]) ++k;
      const std::size_t from = k;
      while (k < line.points.size() && !covered[k]) ++k;
      if (k - from < 2) continue;
      SkeletonLine gap = internal::stretch(line, from, k - 1);
      // Gaps are added after the prepared lines and are not joined to them. Shorter ones are left
      // out, so a small break at a junction does not become a line of its own.
      if (lineLength(gap) >= kShortestPieceMm) out.push_back(std::move(gap));
    }
  }
  return out;
}

}  // namespace tsr::satin
