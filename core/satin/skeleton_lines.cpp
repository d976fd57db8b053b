// Resampling, duplicate removal, sharp-turn and bend splits of skeleton
// lines, and the order they are stitched in.
#include "satin/skeleton_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/polyline.h"
#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_support.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::angleDeg;

namespace {

constexpr double kResampleMm = 0.3;
// Compared with a share of resampled points, so 8 points out of 10 inside another line's width are
// enough to make a line a candidate for removal.
constexpr double kDuplicateShare = 0.8;
// Lines with fewer points pass through splitAtPicked unchanged, so sparse lines need resampling
// first: an L given only as its three corners would not be split.
constexpr std::size_t kSplitMinPoints = 5;
constexpr double kSharpReachMm = 0.5;
constexpr double kSharpTurnDeg = 120;
constexpr double kSharpSpacingMm = 1;
// Each straight stretch beside a bend is 2.1 mm long, from 0.5 to 2.6 mm away from the point. The
// 1 mm of line around the point itself is not judged, which lets a slightly rounded corner still
// count as a bend.
constexpr double kBendFarMm = 2.6;
constexpr double kBendNearMm = 0.5;
constexpr double kBendDeg = 75;
constexpr double kStraightDeg = 20;
constexpr double kBendSpacingMm = 2;

bool isOpen(const SkeletonLine& line) { return line.closure == geometry::Closure::kOpen; }

// cover[i][j]: the share of line i's points lying within line j's half
// width of some point of j.
std::vector<std::vector<double>> coverShares(const SkeletonLines& sampled) {
  const std::size_t n = sampled.size();
  // The widest half width of all lines is the search radius below; a smaller one could miss points
  // whose own width reaches p.
  double halfMax = 0;
  for (const SkeletonLine& line : sampled) {
    for (double w : line.widths) halfMax = std::max(halfMax, w / 2);
  }
  const internal::LinePoints points(sampled, std::max(0.3, halfMax));
  std::vector<std::vector<double>> cover(n, std::vector<double>(n, 0));
  for (std::size_t i = 0; i < n; ++i) {
    // An empty line keeps its row of zeros, which also avoids dividing by zero points below.
    if (sampled[i].points.empty()) continue;
    std::vector<std::size_t> inside(n, 0);
    std::vector<std::size_t> by;
    for (Point p : sampled[i].points) {
      by.clear();
      points.near(p, halfMax, [&](std::size_t j, std::size_t k) {
        // The search radius is only an upper bound, so the exact test uses the half width at point
        // k. A line never covers itself: the diagonal stays 0.
        if (j != i && geometry::distance(p, sampled[j].points[k]) <= sampled[j].widths[k] / 2) by.push_back(j);
      });
      // Several points of j usually reach the same p. Without removing the repeats, p would count
      // more than once for j and the share could exceed 1.
      std::sort(by.begin(), by.end());
      by.erase(std::unique(by.begin(), by.end()), by.end());
      for (std::size_t j : by) ++inside[j];
    }
    for (std::size_t j = 0; j < n; ++j) {
      cover[i][j] = static_cast<double>(inside[j]) / static_cast<double>(sampled[i].points.size());
    }
  }
  return cover;
}

// Splits open lines at the points picked: strongest first, keeping the
// spacing along the line.
SkeletonLines splitAtPicked(const SkeletonLines& lines,
                            const std::function<std::vector<std::pair<double, std::size_t>>(const SkeletonLine&)>& score,
                            double spacingMm, bool* split) {
  SkeletonLines out;
  for (const SkeletonLine& line : lines) {
    if (!isOpen(line) || line.points.size() < kSplitMinPoints) {
      out.push_back(line);
      continue;
    }
    // Each candidate pairs a strength in degrees with a point index. The scores used here offer
    // only inner points, so every piece cut below has at least two points.
    std::vector<std::pair<double, std::size_t>> candidates = score(line);
    // Strongest first lets the clearest turn claim its place and suppress weaker candidates within
    // the spacing; equal strengths keep their order along the line.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::vector<double> arcs = internal::arcLengths(line);
    std::vector<std::size_t> cuts;
    for (const auto& candidate : candidates) {
      const std::size_t k = candidate.second;
      const bool apart = std::all_of(cuts.begin(), cuts.end(), [&](std::size_t c) {
        return std::abs(arcs[c] - arcs[k]) >= spacingMm;
      });
      if (apart) cuts.push_back(k);
    }
    // The cuts were accepted by strength, but the pieces have to be taken in order along the line.
    std::sort(cuts.begin(), cuts.end());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      // The cut point ends this piece and starts the next, so the pieces still touch and no length
      // is lost.
      out.push_back(internal::stretch(line, from, cut));
      from = cut;
    }
    out.push_back(internal::stretch(line, from, line.points.size() - 1));
    // The flag is only ever raised, so the caller must start it at false; it may be null when
    // nobody asks.
    if (!cuts.empty() && split) *split = true;
  }
  return out;
}

}  // namespace

double lineLength(const SkeletonLine& line) { return geometry::polylineLength(line.points, line.closure); }

double medianWidth(const SkeletonLine& line) { return internal::median(line.widths); }

SkeletonLine resampleLine(const SkeletonLine& line) {
  SkeletonLine out;
  out.closure = line.closure;
  const std::size_t n = line.points.size();
  // A closed line has one segment more than an open one, from the last point back to the first;
  // that segment gets inner points too, but the first point is not repeated at the end.
  const std::size_t segments = isOpen(line) ? (n > 0 ? n - 1 : 0) : n;
  for (std::size_t k = 0; k < n; ++k) {
    out.points.push_back(line.points[k]);
    out.widths.push_back(line.widths[k]);
    if (k >= segments) continue;
    const std::size_t next = (k + 1) % n;
    const double length = geometry::distance(line.points[k], line.points[next]);
    if (!(length > kResampleMm)) continue;
    // Dividing into inner + 1 parts keeps every step below 0.3 mm. A 1 mm segment gives
    // floor(3.33) = 3 inner points 0.25 mm apart; one of 0.31 mm gives a single point in its
    // middle.
    const int inner = static_cast<int>(std::floor(length / kResampleMm));
    for (int i = 1; i <= inner; ++i) {
      const double t = static_cast<double>(i) / (inner + 1);
      out.points.push_back(geometry::lerp(line.points[k], line.points[next], t));
      out.widths.push_back(line.widths[k] + (line.widths[next] - line.widths[k]) * t);
    }
  }
  return out;
}

SkeletonLines resampleLines(const SkeletonLines& lines) {
  SkeletonLines out;
  out.reserve(lines.size());
  for (const SkeletonLine& line : lines) out.push_back(resampleLine(line));
  return out;
}

SkeletonLines removeDuplicateLines(SkeletonLines lines) {
  const std::size_t n = lines.size();
  // Shares are measured on resampled copies so that sparse points don't distort them; the lines
  // returned are the ones passed in. The table is computed once, since removing a line changes
  // only which rows and columns still count.
  const std::vector<std::vector<double>> cover = coverShares(resampleLines(lines));
  std::vector<bool> alive(n, true);
  std::vector<double> length(n);
  for (std::size_t i = 0; i < n; ++i) length[i] = lineLength(lines[i]);
  // One line goes per round, because its removal may take away the very line that covered another
  // candidate. The partners are therefore chosen afresh among the lines still alive.
  for (std::size_t round = 0; round < n; ++round) {
    struct Candidate {
      double share;
      std::size_t line, by;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < n; ++i) {
      // Closed lines are never removed, but they can still be the line that covers an open one.
      if (!alive[i] || !isOpen(lines[i])) continue;
      std::optional<Candidate> best;
      for (std::size_t j = 0; j < n; ++j) {
        if (j != i && alive[j] && (!best || cover[i][j] > best->share)) best = Candidate{cover[i][j], i, j};
      }
      if (best && best->share >= kDuplicateShare) candidates.push_back(*best);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.share > b.share; });
    const auto removable = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
      // A candidate is spared when its partner lies at least as much inside it and is shorter, so
      // the partner goes instead. With shares of 1 both ways and lengths of 20 and 12 mm, the 12
      // mm line is removed. At equal lengths neither is spared, and the earlier one goes.
      return !(cover[c.by][c.line] >= c.share && length[c.line] > length[c.by]);
    });
    // Nothing has changed in this round, so further rounds would find the same candidates.
    if (removable == candidates.end()) break;
    alive[removable->line] = false;
  }
  SkeletonLines out;
  for (std::size_t i = 0; i < n; ++i) {
    if (alive[i]) out.push_back(std::move(lines[i]));
  }
  return out;
}

SkeletonLines splitAtSharpTurns(const SkeletonLines& lines) {
  auto score = [](const SkeletonLine& line) {
    const internal::LineWalk walk(line.points, geometry::Closure::kOpen);
    std::vector<std::pair<double, std::size_t>> picked;
    for (std::size_t k = 1; k + 1 < line.points.size(); ++k) {
      const double arc = walk.arcOf(k);
      // Nearer than 0.5 mm to an end, one of the two arms would run off the line and the angle
      // would mean nothing.
      if (arc < kSharpReachMm || arc > walk.total() - kSharpReachMm) continue;
      const Point p = line.points[k];
      // Both arms point away from p: on a straight line they are 180 degrees apart and the turn is
      // 0, a right angle turns by 90, and a line doubling back on itself approaches 180.
      const double turn = 180 - angleDeg(geometry::subtract(walk.at(arc - kSharpReachMm), p),
                                         geometry::subtract(walk.at(arc + kSharpReachMm), p));
      if (turn >= kSharpTurnDeg) picked.push_back({turn, k});
    }
    return picked;
  };
  return splitAtPicked(lines, score, kSharpSpacingMm, nullptr);
}

BendSplit splitAtBends(const SkeletonLines& lines) {
  // Checks that four equal parts of the stretch, about 0.5 mm each, stay within 20 degrees of its
  // chord. This keeps curves that turn steadily from passing as two straight strokes.
  auto straight = [](const internal::LineWalk& walk, double from, double to) {
    const Point chord = geometry::subtract(walk.at(to), walk.at(from));
    constexpr int kPieces = 4;
    for (int i = 0; i < kPieces; ++i) {
      const double a = from + (to - from) * i / kPieces, b = from + (to - from) * (i + 1) / kPieces;
      if (angleDeg(geometry::subtract(walk.at(b), walk.at(a)), chord) > kStraightDeg) return false;
    }
    return true;
  };
  auto score = [&](const SkeletonLine& line) {
    const internal::LineWalk walk(line.points, geometry::Closure::kOpen);
    std::vector<std::pair<double, std::size_t>> picked;
    for (std::size_t k = 1; k + 1 < line.points.size(); ++k) {
      const double arc = walk.arcOf(k);
      if (arc < kBendFarMm || arc > walk.total() - kBendFarMm) continue;
      if (!straight(walk, arc - kBendFarMm, arc - kBendNearMm) || !straight(walk, arc + kBendNearMm, arc + kBendFarMm)) {
        continue;
      }
      // Both directions follow the line forwards, so their angle is the bend itself, 0 when
      // straight, unlike the outward arms used for sharp turns. Points within 0.5 mm of a corner
      // may score like the corner; the spacing leaves one cut among them.
      const Point before = geometry::subtract(walk.at(arc - kBendNearMm), walk.at(arc - kBendFarMm));
      const Point after = geometry::subtract(walk.at(arc + kBendFarMm), walk.at(arc + kBendNearMm));
      const double bend = angleDeg(before, after);
      if (bend >= kBendDeg) picked.push_back({bend, k});
    }
    return picked;
  };
  BendSplit result;
  // Splits closer than the spacing would cut out a piece shorter than a
  // bend's own straight stretches.
  result.lines = splitAtPicked(lines, score, kBendSpacingMm + 1e-9, &result.split);
  return result;
}

std::vector<SkeletonLine> orderLines(std::vector<SkeletonLine> lines) {
  std::vector<SkeletonLine> ordered;
  if (lines.empty()) return ordered;
  std::vector<bool> taken(lines.size(), false);
  // The first line given is the start and keeps its direction, so the caller's choice of it shapes
  // the whole order. It must have points, because the next search begins at its end.
  ordered.push_back(lines[0]);
  taken[0] = true;
  for (std::size_t round = 1; round < lines.size(); ++round) {
    const SkeletonLine& last = ordered.back();
    // A closed line is stitched round to where it began, so the search goes on from its first
    // point.
    const Point at = isOpen(last) ? last.points.back() : last.points.front();
    std::optional<std::size_t> best;
    bool flip = false;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (taken[i] || lines[i].points.empty()) continue;
      const double toStart = geometry::distance(at, lines[i].points.front());
      // The strict comparison settles ties in favour of the earlier line, and of its start over
      // its end, so no line is reversed without a gain.
      if (toStart < bestDistance) {
        bestDistance = toStart;
        best = i;
        flip = false;
      }
      const double toEnd = geometry::distance(at, lines[i].points.back());
      // Only open lines may be entered from the back; the last point of a ring is no real end.
      if (isOpen(lines[i]) && toEnd < bestDistance) {
        bestDistance = toEnd;
        best = i;
        flip = true;
      }
    }
    // Only lines without points are left, and they are dropped from the result.
    if (!best) break;
    taken[*best] = true;
    ordered.push_back(flip ? internal::reversed(lines[*best]) : lines[*best]);
  }
  return ordered;
}

}  // namespace tsr::satin
