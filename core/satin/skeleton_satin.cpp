// The centerline construction of a closed shape: its skeleton lines
// prepared and ordered, each stitched as a column with its underlay, and
// the small dots across their narrow direction.
#include "satin/skeleton_satin.h"

#include <algorithm>
#include <limits>

#include "satin/internal/line_walk.h"
#include "satin/internal/skeleton_column.h"
#include "satin/internal/skeleton_support.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kUnderlayInsetMm = 0.4;
constexpr double kDoubledShare = 0.05;
// Compared twice: with one line's median in Stitcher::line, and with the whole shape's median to
// decide whether asDoubled extends the line ends.
constexpr double kRobustWidthMm = 1.15;
constexpr double kShortLineMm = 6.5;
constexpr double kShortLineShare = 0.55;
constexpr std::size_t kMaxClusters = 256;

bool isOpen(const SkeletonLine& line) { return line.closure == geometry::Closure::kOpen; }

// Pools the width samples of all lines before taking the median, so a line with many samples
// counts for more than one with few.
double medianOfAll(const SkeletonLines& lines) {
  std::vector<double> widths;
  for (const SkeletonLine& line : lines) widths.insert(widths.end(), line.widths.begin(), line.widths.end());
  return internal::median(widths);
}

// How a line is robust: when it is open and, unless forced, wider than
// 1.15 mm at its median.
enum class Robust {
  kNever,
  kWhenWide,
  kAlways,
};

// Collects the pieces of one shape: call line() in stitching order, then dots(), then take(). It
// keeps a reference to the rings, so they must outlive it.
class Stitcher {
 public:
  Stitcher(const std::vector<Polyline>& rings, double spacing, double underlaySpacing, model::SatinUnderlay underlay,
           PlannerContext* context)
      : m_rings(rings),
        m_outline(internal::outlineIndex(rings)),
        m_spacing(spacing),
        m_underlaySpacing(underlaySpacing),
        m_zigzag(underlay == model::SatinUnderlay::kZigzag || underlay == model::SatinUnderlay::kCenterZigzag),
        m_walk(underlay == model::SatinUnderlay::kCenterWalk || underlay == model::SatinUnderlay::kCenterZigzag),
        m_context(context) {}

  void line(const SkeletonLine& line, Robust robust) {
    // Recorded before any underlay is added, and also when there is none: with no underlay at all,
    // each group starts at 0.
    m_pieces.groupStarts.push_back(m_pieces.underlay.size());
    const double median = medianWidth(line);
    // Half the line's median width, or empty where the line is not robust. A closed line leaves it
    // empty even under kAlways.
    std::optional<double> half;
    if (isOpen(line) && (robust == Robust::kAlways || (robust == Robust::kWhenWide && median > kRobustWidthMm))) {
      half = median / 2;
    }
    // The zigzag goes in before the centre walk, so a line with both has them in that order within
    // its group.
    if (m_zigzag) {
      append(m_pieces.underlay, internal::stitchColumn(
                                    internal::skeletonColumnRungs(line, m_underlaySpacing, kUnderlayInsetMm, half, m_outline.get()),
                                    kUnderlayInsetMm, m_context)
                                    .run);
    }
    if (m_walk) append(m_pieces.underlay, centreWalkUnderlay(line.points, line.closure, m_rings));
    append(m_pieces.cover,
           internal::stitchColumn(internal::skeletonColumnRungs(line, m_spacing, 0, half, m_outline.get()), 0, m_context)
               .run);
  }

  void dots(const geometry::Path& path) {
    // Dots add cover only and open no group, so the cover can hold more runs than there are
    // groups.
    for (const Polyline& dot : smallDots(path)) append(m_pieces.cover, dotSatin(dot, m_spacing, m_context).run);
  }

  // Moves the pieces out, so it is called once, at the end.
  SatinPieces take() { return std::move(m_pieces); }

 private:
  static void append(Runs& runs, Run run) {
    // A run of fewer than two points makes no stitch and is dropped.
    if (run.size() >= 2) runs.push_back(std::move(run));
  }

  const std::vector<Polyline>& m_rings;
  std::shared_ptr<const geometry::SegmentIndex> m_outline;
  double m_spacing;
  double m_underlaySpacing;
  bool m_zigzag;
  bool m_walk;
  PlannerContext* m_context;
  SatinPieces m_pieces;
};

// Short lines go just before the long line nearest their midpoint, so a
// spur is stitched where the needle already is.
SkeletonLines stitchingOrder(const SkeletonLines& lines) {
  double longest = 0;
  for (const SkeletonLine& line : lines) longest = std::max(longest, lineLength(line));
  // With a longest line of 20 mm the limit is 6.5 mm; with one of 8 mm it is 4.4 mm. As the share
  // is below 1, the longest line never counts as short.
  const double shortBelow = std::min(kShortLineMm, kShortLineShare * longest);
  SkeletonLines shorts, longs;
  for (const SkeletonLine& line : lines) (lineLength(line) < shortBelow ? shorts : longs).push_back(line);
  if (shorts.empty() || longs.empty()) return orderLines(lines);
  longs = orderLines(longs);
  std::vector<SkeletonLines> before(longs.size());
  for (const SkeletonLine& line : shorts) {
    // Halfway by length along the line, not the middle sample.
    const Point mid = internal::pointAlong(line, lineLength(line) / 2);
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < longs.size(); ++i) {
      for (Point p : longs[i].points) {
        const double d = geometry::distance(p, mid);
        // The strict comparison leaves a tie with the earlier long line.
        if (d < best) {
          best = d;
          nearest = i;
        }
      }
    }
    // Shorts that share a long line keep their input order; only the long lines went through
    // orderLines.
    before[nearest].push_back(line);
  }
  SkeletonLines ordered;
  for (std::size_t i = 0; i < longs.size(); ++i) {
    ordered.insert(ordered.end(), before[i].begin(), before[i].end());
    ordered.push_back(longs[i]);
  }
  return ordered;
}

}  // namespace

SatinPieces skeletonSatin(const geometry::Path& path, double spacingMm, double underlaySpacingMm,
                          model::SatinUnderlay underlay, PlannerContext* context) {
  const std::vector<Polyline> rings = shapeRings(path);
  const SkeletonLines lines = removeDuplicateLines(skeletonBranches(path));
  Stitcher stitch(rings, spacingMm, underlaySpacingMm, underlay, context);
  const bool wide = medianOfAll(lines) > kRobustWidthMm;
  // Takes its lines by value because it alters them. Duplicates are removed after the ends are
  // extended, on the lines as they will be stitched.
  auto asDoubled = [&](SkeletonLines work) {
    if (wide) extendLineEnds(work, rings);
    for (const SkeletonLine& line : orderLines(removeDuplicateLines(std::move(work)))) stitch.line(line, Robust::kWhenWide);
  };
  // Enough parallel skeleton lines: they are stitched as they run, with no splitting or merging at
  // junctions.
  if (parallelSkeletonShare(lines) > kDoubledShare) {
    asDoubled(resampleLines(lines));
    return stitch.take();
  }
  const bool singleOpen = lines.size() == 1 && isOpen(lines[0]);
  // An open line whose ends almost meet: at a 2 mm median width, a gap under 4 mm counts. It is
  // then stitched without the robust half width, as a closed line would be.
  const bool nearlyClosed = singleOpen && geometry::distance(lines[0].points.front(), lines[0].points.back()) <
                                              2 * medianWidth(lines[0]);
  std::vector<CornerCluster> clusters = lines.size() > 1 ? junctionClusters(rings) : std::vector<CornerCluster>{};
  // Each cluster is a pass over every line: a traced outline with thousands
  // of corners is merged at its first ones only.
  if (clusters.size() > kMaxClusters) clusters.resize(kMaxClusters);
  SkeletonLines work;
  bool atJunctions = false;
  // Several lines without a junction cluster, or a single closed line, are split at bends; if
  // nothing splits, they are stitched as in the parallel case.
  if (clusters.empty() && !singleOpen) {
    BendSplit bends = splitAtBends(resampleLines(lines));
    if (!bends.split) {
      asDoubled(resampleLines(lines));
      stitch.dots(path);
      return stitch.take();
    }
    work = std::move(bends.lines);
  } else if (singleOpen) {
    work = resampleLines(lines);
  } else {
    // Sharp turns are split first, so that the redundancy check and the merge work on the separate
    // pieces around each cluster.
    work = removeRedundantPieces(resampleLines(splitAtSharpTurns(lines)), clusters);
    work = removeShortSpurs(mergeAtJunctions(std::move(work), clusters, rings));
    atJunctions = true;
  }
  extendLineEnds(work, rings);
  // Trimming has to follow the extension, which moves the ends it looks at.
  if (atJunctions) trimEndOverlaps(work);
  // The untouched skeleton lines are passed in again as the reference for what the prepared lines
  // leave open.
  work = fillGaps(removeDuplicateLines(std::move(work)), resampleLines(lines));
  for (const SkeletonLine& line : stitchingOrder(work)) stitch.line(line, nearlyClosed ? Robust::kNever : Robust::kAlways);
  stitch.dots(path);
  return stitch.take();
}

}  // namespace tsr::satin
