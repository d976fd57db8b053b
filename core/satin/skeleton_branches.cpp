// The skeleton lines of a satin shape: the raster skeleton's branches
// joined at junctions, cached per path; the small dots the skeleton misses;
// and how much of the skeleton runs doubled.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "common/cache_registry.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"
#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_support.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::End;

namespace {

constexpr double kSatinSkeletonPxPerMm = 8;
constexpr double kEndClusterMm = 0.7;
// Two ends count as one stroke running on when their directions are at least this far apart; 180
// degrees is dead straight.
constexpr double kStraightOnDeg = 100;
constexpr double kJunctionNearMm = 0.5;
constexpr double kJunctionFarMm = 2.5;
constexpr double kPullBackInsideMm = 0.6;
constexpr double kShortestKeptMm = 1;
constexpr double kDotExtentMm = 12;
constexpr double kParallelReach = 0.55;
// A cosine of 0.9 allows about 26 degrees between the directions.
constexpr double kParallelCos = 0.9;

// Names one end of a line by the line's index, so it stays valid only while no line is added or
// removed.
struct LineEnd {
  std::size_t line;
  End end;
};

Point endPoint(const SkeletonLine& line, End end) { return end == End::kStart ? line.points.front() : line.points.back(); }

// The median width of a line's points between 0.5 and 2.5 mm from an end:
// how wide the stroke is just off the junction.
std::optional<double> widthOffEnd(const SkeletonLine& simplified, End end) {
  // The raster's branches are simplified: their points lie far apart where
  // the stroke runs straight, so the widths are read on the line resampled.
  const SkeletonLine line = resampleLine(simplified);
  const std::vector<double> arcs = internal::arcLengths(line);
  const double total = arcs.empty() ? 0 : arcs.back();
  std::vector<double> widths;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    // The distance is counted from the chosen end. A line shorter than 0.5 mm has no point in the
    // range, and the width is then unknown.
    const double from = end == End::kStart ? arcs[k] : total - arcs[k];
    if (from >= kJunctionNearMm && from <= kJunctionFarMm) widths.push_back(line.widths[k]);
  }
  if (widths.empty()) return std::nullopt;
  return internal::median(widths);
}

// Pulls an end that meets a stroke crossing it back to 0.6 mm inside that
// stroke, the widths near the new end kept to its own.
void pullBack(SkeletonLine& line, End end, double amount, double junctionWidth) {
  // Written as a negation so that NaN is refused along with zero and negative amounts. A line that
  // would keep less than 1 mm stays whole.
  if (!(amount > 0) || lineLength(line) - amount < kShortestKeptMm) return;
  line = internal::cutBack(line, end, amount);
  const std::vector<double> arcs = internal::arcLengths(line);
  const double total = arcs.back();
  // Read after the cut, so it is the width at the new end. Nearby widths are only ever lowered to
  // it, which keeps the crossing stroke's breadth out of this line.
  const double cap = end == End::kStart ? line.widths.front() : line.widths.back();
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const double from = end == End::kStart ? arcs[k] : total - arcs[k];
    if (from <= junctionWidth) line.widths[k] = std::min(line.widths[k], cap);
  }
}

// Pairs the ends of one cluster, the straightest continuation first, and pulls those left over
// back from the stroke that passes through. Points and widths change in place, but links are only
// recorded, so the line indexes hold for the clusters still to come.
void joinCluster(SkeletonLines& lines, const std::vector<LineEnd>& ends, Point centre, internal::EndLinks& links) {
  struct Candidate {
    double angle;
    std::size_t a, b;  // indexes into ends
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      // Both ends of one line can meet in a cluster; they are not paired with each other.
      if (ends[i].line == ends[j].line) continue;
      const double angle = internal::angleDeg(internal::endDirection(lines[ends[i].line], ends[i].end),
                                              internal::endDirection(lines[ends[j].line], ends[j].end));
      if (angle >= kStraightOnDeg) candidates.push_back({angle, i, j});
    }
  }
  // Stable, so equal angles keep the order of the ends and the pairing is repeatable.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.angle > y.angle; });
  std::vector<bool> paired(ends.size(), false);
  std::optional<double> junctionWidth;
  for (const Candidate& c : candidates) {
    if (paired[c.a] || paired[c.b]) continue;
    paired[c.a] = paired[c.b] = true;
    const LineEnd& a = ends[c.a];
    const LineEnd& b = ends[c.b];
    // The straightest pair with a measurable width sets the junction's width, and the wider of its
    // two sides counts. A later pair is asked only if the earlier ones were too short to measure.
    if (!junctionWidth) {
      const std::optional<double> wa = widthOffEnd(lines[a.line], a.end);
      const std::optional<double> wb = widthOffEnd(lines[b.line], b.end);
      if (wa || wb) junctionWidth = std::max(wa.value_or(0), wb.value_or(0));
    }
    // Ends further apart than this are not linked but remain paired, so neither is pulled back.
    if (geometry::distance(endPoint(lines[a.line], a.end), endPoint(lines[b.line], b.end)) <= internal::kSameEndMm) {
      internal::linkEnds(links, a.line, a.end, b.line, b.end);
    }
  }
  // No pair, or none that could be measured, means no known stroke to pull back from.
  if (!junctionWidth) return;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (paired[i]) continue;
    SkeletonLine& line = lines[ends[i].line];
    // With a stroke 4 mm wide, an end on the centre goes back 4 / 2 - 0.6 = 1.4 mm, and one
    // already 0.5 mm away only 0.9 mm. A 1 mm stroke gives a negative amount, and the end stays.
    const double amount =
        *junctionWidth / 2 - kPullBackInsideMm - geometry::distance(endPoint(line, ends[i].end), centre);
    pullBack(line, ends[i].end, amount, *junctionWidth);
  }
}


SkeletonLinesRef computeBranches(const geometry::Path& path) {
  auto rings = std::make_shared<const std::vector<Polyline>>(shapeRings(path));
  const geometry::SkeletonRef branches = geometry::rasterSkeleton(rings, {kSatinSkeletonPxPerMm, geometry::kSkeletonPruneMinMm});
  return std::make_shared<const SkeletonLines>(joinAtJunctions(branches ? *branches : std::vector<geometry::SkeletonBranch>{}));
}

// The fixed part gives even an empty result a weight in the cache: 10 points weigh 304, none 64.
std::size_t linesWeight(const SkeletonLinesRef& lines) {
  std::size_t points = 0;
  for (const SkeletonLine& line : *lines) points += line.points.size();
  return points * 24 + 64;
}

}  // namespace

// Works in three steps that must keep their order: copy the usable branches, cluster and join
// their open ends, then chain the linked lines. Chaining comes last because clusters and links
// refer to lines by index.
SkeletonLines joinAtJunctions(const std::vector<geometry::SkeletonBranch>& branches) {
  SkeletonLines lines;
  for (const geometry::SkeletonBranch& branch : branches) {
    // Later steps read a width for every point by the same index, so a branch whose counts differ
    // is left out.
    if (branch.points.size() < 2 || branch.widths.size() != branch.points.size()) continue;
    lines.push_back({branch.points, branch.widths, branch.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen});
  }
  // Open ends within 0.7 mm of a cluster's running mean join it.
  struct Cluster {
    Point centre;
    std::vector<LineEnd> ends;
  };
  std::vector<Cluster> clusters;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].closure == geometry::Closure::kClosed) continue;
    for (End end : {End::kStart, End::kEnd}) {
      const Point p = endPoint(lines[i], end);
      // Takes the first cluster in reach, not the nearest, so the result depends on the order of
      // the branches.
      auto cluster = std::find_if(clusters.begin(), clusters.end(),
                                  [&](const Cluster& c) { return geometry::distance(c.centre, p) <= kEndClusterMm; });
      if (cluster == clusters.end()) {
        clusters.push_back({p, {{i, end}}});
        continue;
      }
      const double n = static_cast<double>(cluster->ends.size());
      // The mean moves with each end. Ends at 0 and 0.6 mm give 0.3, so a third at 0.9 still
      // joins, and the centre becomes 0.5.
      cluster->centre = geometry::scale(geometry::add(geometry::scale(cluster->centre, n), p), 1 / (n + 1));
      cluster->ends.push_back({i, end});
    }
  }
  internal::EndLinks links;
  for (const Cluster& cluster : clusters) {
    // A lone end is free and keeps its full length.
    if (cluster.ends.size() >= 2) joinCluster(lines, cluster.ends, cluster.centre, links);
  }
  return internal::chainLinked(lines, links);
}

namespace {

// Shared by the path's content: the driver, the planner and the style
// decision each ask for the same shape's skeleton.
SkeletonLinesRef branchesByContent(const geometry::Path& path, const std::string& key) {
  static const NamedLruCache<SkeletonLinesRef> byContent("satin.skeletonBranches.content");
  if (std::optional<SkeletonLinesRef> hit = byContent.get(key)) return *hit;
  SkeletonLinesRef lines = computeBranches(path);
  byContent.set(key, lines, linesWeight(lines));
  return lines;
}

}  // namespace

// Open lines enclose nothing and fewer than three points make no ring, so both are dropped;
// callers may rely on each ring having a first point.
std::vector<Polyline> shapeRings(const geometry::Path& path) {
  std::vector<Polyline> rings;
  for (const geometry::FlatPolyline& line : geometry::flattenPath(path, 0.05)) {
    if (line.closed && line.points.size() >= 3) rings.push_back(line.points);
  }
  return rings;
}

// Looks the path up by identity first, which spares making the content key, and then by content,
// so equal paths in different records share one result. A null path gives an empty list, never a
// null reference.
SkeletonLinesRef skeletonBranches(const geometry::PathRef& path) {
  if (!path) return std::make_shared<const SkeletonLines>();
  static const NamedIdentityCache<geometry::Path, SkeletonLinesRef> byRecord(
      "satin.skeletonBranches.record", [](const SkeletonLinesRef& lines) { return lines ? linesWeight(lines) : 0; });
  if (SkeletonLinesRef* hit = byRecord.find(path)) return *hit;
  SkeletonLinesRef lines = branchesByContent(*path, geometry::pathKey(path));
  byRecord.emplace(path) = lines;
  return lines;
}

// Returns a copy of the cached lines, which the caller may change freely.
std::vector<SkeletonLine> skeletonBranches(const geometry::Path& path) {
  return *branchesByContent(path, geometry::pathKey(path));
}

// On a miss this computes and caches the whole skeleton, so asking for the lines afterwards is
// cheap while the entry lasts.
bool hasSkeletonBranches(const geometry::Path& path) { return !branchesByContent(path, geometry::pathKey(path))->empty(); }

std::vector<Polyline> smallDots(const geometry::Path& path) {
  const std::vector<Polyline> rings = shapeRings(path);
  const SkeletonLinesRef lines = branchesByContent(path, geometry::pathKey(path));
  std::vector<Polyline> dots;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    int depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      // Counts the rings around this one, judged by its first point alone. An odd depth is a hole:
      // in a ring shape the outer outline has depth 0 and the inner one 1, while an island within
      // would have 2.
      if (i != j && geometry::pointInRing(rings[i][0], rings[j])) ++depth;
    }
    if (depth % 2) continue;
    geometry::Box box;
    for (Point p : rings[i]) geometry::extendBox(box, p);
    if (std::max(box.maxX - box.minX, box.maxY - box.minY) > kDotExtentMm) continue;
    // One skeleton point within the ring is enough to show that the skeleton covers it.
    const bool holdsSkeleton = std::any_of(lines->begin(), lines->end(), [&](const SkeletonLine& line) {
      return std::any_of(line.points.begin(), line.points.end(),
                         [&](Point p) { return geometry::pointInRing(p, rings[i]); });
    });
    if (!holdsSkeleton) dots.push_back(rings[i]);
  }
  return dots;
}

// Samples every second point of the resampled lines and gives the fraction that has another line
// close by in nearly the same direction. Two doubled lines both count, so a shape made only of
// such a pair gives 1.
double parallelSkeletonShare(const std::vector<SkeletonLine>& lines) {
  const SkeletonLines sampled = resampleLines(lines);
  double widest = 0;
  for (const SkeletonLine& line : sampled) {
    for (double w : line.widths) widest = std::max(widest, w);
  }
  // The index is made for the largest reach any point will ask for, with a floor of 0.3 when the
  // widths are tiny or there are none.
  const internal::LinePoints points(sampled, std::max(0.3, kParallelReach * widest));
  std::size_t samples = 0, parallel = 0;
  for (std::size_t i = 0; i < sampled.size(); ++i) {
    const SkeletonLine& line = sampled[i];
    for (std::size_t k = 0; k < line.points.size(); k += 2) {
      ++samples;
      const Point p = line.points[k];
      const Point d = internal::directionAt(line, k);
      const double reach = kParallelReach * line.widths[k];
      bool found = false;
      points.near(p, reach, [&](std::size_t j, std::size_t m) {
        // Points of the same line are passed over, so a line that folds back along itself does not
        // count as doubled. Once a match is found, the remaining neighbours are ignored.
        if (found || j == i || m % 2) return;
        // The absolute value lets lines running in opposite directions count as parallel.
        found = std::abs(geometry::dot(d, internal::directionAt(sampled[j], m))) > kParallelCos;
      });
      if (found) ++parallel;
    }
  }
  // Without samples the share is 0 instead of a division by zero.
  return samples ? static_cast<double>(parallel) / static_cast<double>(samples) : 0;
}

}  // namespace tsr::satin
