/*
 * Derives other shapes from a filled outline and measures how well stitch runs serve it. One
 * function returns a smoothed copy of the outline, another opens a hole to the outside through a
 * narrow slit; both return null when the shape does not qualify, and neither changes its input.
 * The coverage grid samples the shape once and can then be asked about several sets of runs. The
 * figure eight check combines hole count, column decomposition and skeleton, with the cheapest
 * test first. Hole flags run parallel to the rings, so the two lists must keep the same order.
 */
#include "satin/satin_alternatives.h"

#include <algorithm>
#include <cmath>

#include "common/js_round.h"
#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "geometry/travel_routers.h"
#include "satin/column_decomposition.h"
#include "satin/internal/line_walk.h"
#include "satin/internal/measured_line.h"
#include "satin/internal/path_facts.h"
#include "satin/internal/ring_queries.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using internal::MeasuredLine;

namespace {

// Smoothing.
constexpr double kSmoothMinDiagonalMm = 4;
constexpr double kSmoothMaxMm = 0.3;
constexpr double kSmoothMinMm = 0.08;
constexpr double kSmoothDiagonalShare = 0.01;
constexpr double kSmoothWidthShare = 1.0 / 8;
constexpr double kSmoothLeastMm = 0.05;
constexpr double kSmoothStepMm = 0.05;
constexpr double kSmoothCornerDeg = 50;
constexpr double kSmoothCornerSpanMm = 0.5;
// A doubled skeleton (two branches side by side in one stroke) means the
// outline is already too ragged for smoothing to mend.
constexpr double kMaxParallelShare = 0.05;
// A ring of more samples (10 m of outline) is smoothed at a coarser step.
constexpr double kMaxSmoothSamples = 200000;
// The smoothed samples lie on straight stretches wherever the outline ran
// straight; thinned within this, the shape keeps a handful of points there
// instead of one every 0.05 mm, which every construction would walk.
constexpr double kSmoothThinMm = 0.005;

// Slits.
constexpr double kSlitCornerDeg = 70;
constexpr double kSlitCornerSpanMm = 0.5;
constexpr double kSlitCornerGapMm = 1.5;
constexpr double kSlitNearestMm = 0.6;
constexpr double kSlitFarthestMm = 6;
// Half the opening, so the slit is 0.3 mm wide where it meets either ring.
constexpr double kSlitHalfMm = 0.15;

// Coverage.
constexpr double kCoverageGridMm = 0.25;
// Beyond this many grid points (a shape of about 500 mm square) the grid
// grows coarser rather than the count.
constexpr double kMaxCoverageCells = 4e6;

// Figure eight.
constexpr double kEightSampleMm = 0.25;
// The search for crossings compares samples pair by pair, so this bounds it to about two million
// pairs.
constexpr double kMaxEightSamples = 2000;
constexpr double kEightTouchMm = 0.7;
constexpr double kEightApartMm = 8;
constexpr double kEightEndMm = 4;
constexpr double kEightLeastDeg = 35;
constexpr double kEightMostDeg = 145;

// How far the direction turns at `at`, coming from `before`, going on to
// `after`; 180 for a repeated point, which only ever marks a corner.
double turnDeg(Point before, Point at, Point after) {
  return internal::angleDeg(geometry::subtract(at, before), geometry::subtract(after, at));
}

// Odd depth is a hole: an outer ring has depth 0, its hole 1, an island in that hole 2 and so
// counts as filled again.
std::vector<bool> holeFlags(const std::vector<Polyline>& rings) {
  std::vector<bool> holes;
  for (int depth : internal::ringDepths(rings)) holes.push_back(depth % 2 == 1);
  return holes;
}

// The ring resampled evenly, each sample moved to the mean of its
// neighbours within the window; samples where the outline turns sharply
// stay, and no window reaches past them, so corners keep their points.
Polyline smoothRing(const Polyline& ring, double window, double step) {
  const double perimeter = geometry::polylineLength(ring, geometry::Closure::kClosed);
  step = std::max(step, perimeter / kMaxSmoothSamples);
  Polyline samples = geometry::resamplePolyline(ring, step, geometry::Closure::kClosed);
  // The closing sample goes because the indices below wrap round with % n, and a repeated first
  // point would weigh twice in the means.
  if (samples.size() > 1) samples.pop_back();
  const int n = static_cast<int>(samples.size());
  if (n < 3) return ring;
  const int span = std::max(1, static_cast<int>(jsRound(kSmoothCornerSpanMm / 2 / step)));
  std::vector<bool> corner(n);
  for (int i = 0; i < n; ++i) {
    corner[i] = turnDeg(samples[(i - span + n * 2) % n], samples[i], samples[(i + span) % n]) >= kSmoothCornerDeg;
  }
  // A window of 0.6 mm at a step of 0.05 reaches 6 samples each way. The limit of n / 2 keeps
  // windows inside the three laps summed below.
  const int reach = std::min(n / 2, std::max(1, static_cast<int>(jsRound(window / 2 / step))));
  std::vector<int> toCorner(n, reach);  // samples to the nearest corner either way
  // One pass runs forward and one backward, each for two laps so that a corner is also seen across
  // the start of the ring. With 100 samples and a corner at 0, the backward pass meets it at k =
  // 99 and gives sample 98 the distance 2 at k = 101.
  for (int pass = 0; pass < 2; ++pass) {
    int last = -1;
    for (int k = 0; k < 2 * n; ++k) {
      const int i = pass == 0 ? k % n : (2 * n - 1 - k) % n;
      if (corner[i]) last = k;
      if (last >= 0) toCorner[i] = std::min(toCorner[i], k - last);
    }
  }
  // Prefix sums over the ring laid out three times, so windows can wrap.
  std::vector<Point> sum(3 * n + 1);
  for (int k = 0; k < 3 * n; ++k) sum[k + 1] = geometry::add(sum[k], samples[k % n]);
  Polyline out(samples.size());
  for (int i = 0; i < n; ++i) {
    const int r = toCorner[i];
    // The window holds samples i - r to i + r, shifted one lap so that it never starts below 0.
    // The difference of two sums costs the same for any r. A corner has r = 0 and so stays where
    // it is, while a sample 3 away from it averages 7 samples, the corner being the last.
    const Point total = geometry::subtract(sum[n + i + r + 1], sum[n + i - r]);
    out[i] = geometry::scale(total, 1.0 / (2 * r + 1));
  }
  return geometry::simplifyRing(out, kSmoothThinMm);
}

double parallelShareOf(const Path& path) { return parallelSkeletonShare(skeletonBranches(path)); }

// Vertices of the ring where it turns by minDeg or more over the span, the
// sharpest first, at least gap apart along the ring; in ring order.
std::vector<double> ringCorners(const MeasuredLine& ring, double minDeg, double spanMm, double gapMm) {
  struct Corner {
    double arc, turn;
  };
  std::vector<Corner> found;
  for (std::size_t i = 0; i < ring.points().size(); ++i) {
    const double s = ring.arcOf(i);
    // The turn is taken between points half a span away on either side, not between neighbouring
    // vertices, so a corner drawn as several small bends within the span counts as one.
    const double turn = turnDeg(ring.atLength(s - spanMm / 2), ring.points()[i], ring.atLength(s + spanMm / 2));
    if (turn >= minDeg) found.push_back({s, turn});
  }
  std::stable_sort(found.begin(), found.end(), [](const Corner& a, const Corner& b) { return a.turn > b.turn; });
  std::vector<double> kept;
  // Going from the sharpest down, a corner is kept only if it is clear of those already kept, so a
  // cluster of vertices round one corner leaves its sharpest.
  for (const Corner& c : found) {
    const bool clear = std::all_of(kept.begin(), kept.end(), [&](double k) {
      const double d = std::abs(k - c.arc);
      // Distance is taken the shorter way round: on a ring of 100 mm, arcs 1 and 99 are 2 mm
      // apart, not 98.
      return std::min(d, ring.length() - d) >= gapMm;
    });
    if (clear) kept.push_back(c.arc);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The ring from arc `from` forward to arc `to`, both ends included.
void appendStretch(Polyline& out, const MeasuredLine& ring, double from, double to) {
  const double total = ring.length();
  // A stretch past the start of the ring continues into a second lap. From 30.15 to 29.85 on a
  // ring of 100 mm becomes 30.15 to 129.85: lap 0 supplies the vertices after 30.15 and lap 1
  // those before 29.85.
  if (to < from) to += total;
  out.push_back(ring.atLength(from));
  for (int lap = 0; lap < 2; ++lap) {
    for (std::size_t i = 0; i < ring.points().size(); ++i) {
      const double s = ring.arcOf(i) + lap * total;
      if (s > from && s < to) out.push_back(ring.points()[i]);
    }
  }
  out.push_back(ring.atLength(to));
}

// An infinite distance means that no hole was found, and ring then says nothing.
struct NearestHole {
  std::size_t ring = 0;
  Point point{};
  double distance = std::numeric_limits<double>::infinity();
};

NearestHole nearestHole(Point p, const std::vector<Polyline>& rings, const std::vector<bool>& holes) {
  NearestHole best;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (!holes[r]) continue;
    const internal::LinePosition at = MeasuredLine(rings[r], geometry::Closure::kClosed).nearest(p);
    if (at.distance < best.distance) best = {r, at.point, at.distance};
  }
  return best;
}

// The outer ring and the hole joined along a slit from the corner to the
// hole point: round the outer ring, across, round the hole the other way,
// and back across.
Polyline slitRing(const Polyline& outer, double cornerArc, Polyline hole, Point holePoint) {
  // The hole has to run against the outer ring. Then the two edges of the slit lie side by side;
  // with equal directions they would cross.
  if ((geometry::ringArea(hole) < 0) == (geometry::ringArea(outer) < 0)) std::reverse(hole.begin(), hole.end());
  const MeasuredLine o(outer, geometry::Closure::kClosed);
  const MeasuredLine h(hole, geometry::Closure::kClosed);
  // Measured only after the possible reversal, which changes the arc of every point; that is why
  // the caller passes a point and not an arc.
  const double holeArc = h.nearest(holePoint).t * h.length();
  Polyline joined;
  // Both stretches leave out 0.15 mm on each side of the slit. The step from the first stretch to
  // the second is one edge of the slit, and the closing of the ring is the other.
  appendStretch(joined, o, cornerArc + kSlitHalfMm, cornerArc - kSlitHalfMm);
  appendStretch(joined, h, holeArc + kSlitHalfMm, holeArc - kSlitHalfMm);
  return geometry::dedupePolyline(joined, geometry::Closure::kClosed);
}

// Stitches may run outside the box of the shape, so indices off the grid are dropped here.
void touch(std::vector<bool>& touched, int nx, int ny, int i, int j) {
  if (i >= 0 && j >= 0 && i < nx && j < ny) touched[static_cast<std::size_t>(j) * nx + i] = true;
}

// Hands back the step it used, since callers turn sample indices into millimetres with it: a line
// of 1000 mm is sampled at 0.5 mm, not 0.25.
Polyline evenSamples(const Polyline& points, geometry::Closure closure, double& step) {
  const double length = geometry::polylineLength(points, closure);
  step = std::max(kEightSampleMm, length / kMaxEightSamples);
  return geometry::resamplePolyline(points, step, closure);
}

// Looks for two samples far apart along the line that almost touch in the plane and whose
// directions differ clearly. Stretches that run side by side, the same way or opposite, fall
// outside the angle range. A pair with both samples near the ends is skipped, so a line that
// merely closes on itself does not count.
bool crossesItself(const SkeletonLine& line) {
  double step = 0;
  const Polyline s = evenSamples(line.points, line.closure, step);
  const int n = static_cast<int>(s.size());
  if (n < 3) return false;
  auto nearEnd = [&](int i) { return i * step <= kEightEndMm || (n - 1 - i) * step <= kEightEndMm; };
  auto direction = [&](int i) { return geometry::subtract(s[std::min(n - 1, i + 1)], s[std::max(0, i - 1)]); };
  const int apart = static_cast<int>(std::ceil(kEightApartMm / step));
  for (int i = 0; i < n; ++i) {
    for (int j = i + apart; j < n; ++j) {
      if (geometry::distance(s[i], s[j]) > kEightTouchMm || (nearEnd(i) && nearEnd(j))) continue;
      // Both directions are set at the same point, so the turn is the angle between the two
      // stretches.
      const double angle = turnDeg(geometry::subtract(s[i], direction(i)), s[i], geometry::add(s[i], direction(j)));
      if (angle >= kEightLeastDeg && angle <= kEightMostDeg) return true;
    }
  }
  return false;
}

}  // namespace

PathRef smoothedBandShape(const PathRef& path) {
  if (!path) return nullptr;
  const std::shared_ptr<internal::PathFacts> facts = internal::pathFacts(path);
  const internal::ShapeOutline& outline = *facts->outline;
  if (outline.rings.empty()) return nullptr;
  const double diagonal = geometry::distance({outline.box.minX, outline.box.minY}, {outline.box.maxX, outline.box.maxY});
  if (!(diagonal >= kSmoothMinDiagonalMm)) return nullptr;
  const double perimeter = internal::totalPerimeter(outline.rings);
  if (!(perimeter > 0)) return nullptr;
  const double width = 4 * internal::nestedArea(outline.rings) / perimeter;
  // A diagonal of 20 mm gives 0.2; a width of 1.2 lowers that to 0.15, for a window of 0.45 mm.
  // The width limit comes last and may undercut the floor of 0.08, and below a width of 0.4 the
  // result is under 0.05 and the shape is refused.
  const double f = std::min(std::min(kSmoothMaxMm, std::max(kSmoothMinMm, kSmoothDiagonalShare * diagonal)),
                            width * kSmoothWidthShare);
  if (f < kSmoothLeastMm || parallelShareOf(*path) > kMaxParallelShare) return nullptr;
  std::vector<Polyline> rings;
  for (const Polyline& ring : outline.rings) rings.push_back(smoothRing(ring, 3 * f, std::min(kSmoothStepMm, f / 4)));
  auto smoothed = std::make_shared<const Path>(geometry::ringsPath(rings));
  // Smoothing moves the outline and with it the skeleton, so the share is measured again on the
  // result.
  if (parallelShareOf(*smoothed) > kMaxParallelShare) return nullptr;
  return smoothed;
}

// Opens one hole per call, at the first corner in ring order that qualifies, not the sharpest or
// the nearest. Open subpaths are left out of the result.
PathRef bridgeHoleToOutline(const Path& path) {
  std::vector<Polyline> rings;
  for (const geometry::FlatPolyline& line : geometry::flattenPath(path, internal::kRingFlattenMm)) {
    if (line.closed && line.points.size() >= 3) rings.push_back(line.points);
  }
  const std::vector<bool> holes = holeFlags(rings);
  if (std::none_of(holes.begin(), holes.end(), [](bool h) { return h; })) return nullptr;
  const std::shared_ptr<const geometry::SegmentIndex> index = internal::ringIndex(rings);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (holes[r]) continue;
    const MeasuredLine outer(rings[r], geometry::Closure::kClosed);
    for (double arc : ringCorners(outer, kSlitCornerDeg, kSlitCornerSpanMm, kSlitCornerGapMm)) {
      const Point corner = outer.atLength(arc);
      const NearestHole hole = nearestHole(corner, rings, holes);
      if (hole.distance < kSlitNearestMm || hole.distance > kSlitFarthestMm) continue;
      // Distance alone is not enough: from an island, the way to the hole round it crosses empty
      // space.
      if (!geometry::segmentInsideIndex(corner, hole.point, *index)) continue;
      std::vector<Polyline> slit;
      for (std::size_t k = 0; k < rings.size(); ++k) {
        if (k == r) {
          // The joined ring takes the place of the outer one and already contains the hole, so the
          // hole's own ring must not be added again.
          slit.push_back(slitRing(rings[r], arc, rings[hole.ring], hole.point));
        } else if (k != hole.ring) {
          slit.push_back(rings[k]);
        }
      }
      return std::make_shared<const Path>(geometry::ringsPath(slit));
    }
  }
  return nullptr;
}

CoverageGrid::CoverageGrid(const std::vector<Polyline>& rings) {
  for (const Polyline& ring : rings) {
    for (Point p : ring) geometry::extendBox(m_box, p);
  }
  if (geometry::isEmptyBox(m_box)) return;
  m_step = kCoverageGridMm;
  // Counted in double before any cast, since a huge box would overflow an int. The step grows by
  // the square root because it acts on both axes: 16 million points double it to 0.5 mm and leave
  // about 4 million.
  const double cells = ((m_box.maxX - m_box.minX) / m_step + 1) * ((m_box.maxY - m_box.minY) / m_step + 1);
  if (!std::isfinite(cells)) return;
  if (cells > kMaxCoverageCells) m_step *= std::sqrt(cells / kMaxCoverageCells);
  m_nx = static_cast<int>((m_box.maxX - m_box.minX) / m_step) + 1;
  m_ny = static_cast<int>((m_box.maxY - m_box.minY) / m_step) + 1;
  const std::shared_ptr<const geometry::SegmentIndex> index = internal::ringIndex(rings);
  m_inside.assign(static_cast<std::size_t>(m_nx) * m_ny, false);
  for (int j = 0; j < m_ny; ++j) {
    for (int i = 0; i < m_nx; ++i) {
      if (!index->contains({m_box.minX + i * m_step, m_box.minY + j * m_step})) continue;
      m_inside[static_cast<std::size_t>(j) * m_nx + i] = true;
      ++m_insideCount;
    }
  }
}

double CoverageGrid::uncoveredPercent(const Runs& runs) const {
  // Without a grid point inside there is nothing to divide by, and the shape reads as fully
  // covered.
  if (!(m_insideCount > 0)) return 0;
  std::vector<bool> touched(m_inside.size(), false);
  for (const Polyline& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) {
      // Half a grid step between samples keeps a stitch from skipping grid points on its way. The
      // minimum of one part avoids dividing by zero on a stitch of no length.
      const double parts = std::ceil(geometry::distance(run[k - 1], run[k]) / (m_step / 2));
      const int count = std::max(1, static_cast<int>(std::min(parts, kMaxCoverageCells)));
      for (int q = 0; q <= count; ++q) {
        const Point p = geometry::lerp(run[k - 1], run[k], static_cast<double>(q) / count);
        const int i = static_cast<int>(jsRound((p.x - m_box.minX) / m_step));
        const int j = static_cast<int>(jsRound((p.y - m_box.minY) / m_step));
        // Each sample marks its grid point and the four beside it. A stitch along a grid row thus
        // covers three rows, and parallel stitches three rows apart, 0.75 mm at the usual step,
        // leave none bare.
        touch(touched, m_nx, m_ny, i, j);
        touch(touched, m_nx, m_ny, i - 1, j);
        touch(touched, m_nx, m_ny, i + 1, j);
        touch(touched, m_nx, m_ny, i, j - 1);
        touch(touched, m_nx, m_ny, i, j + 1);
      }
    }
  }
  double bare = 0;
  for (std::size_t k = 0; k < m_inside.size(); ++k) bare += m_inside[k] && !touched[k];
  return 100 * bare / m_insideCount;
}

// Builds the grid anew on each call; to compare several sets of runs on one shape, keep a
// CoverageGrid instead.
double uncoveredPercent(const std::vector<Polyline>& rings, const Runs& runs) {
  return CoverageGrid(rings).uncoveredPercent(runs);
}

bool figureEightShape(const PathRef& path) {
  if (!path) return false;
  const std::vector<Polyline>& rings = internal::pathFacts(path)->outline->rings;
  const std::vector<bool> holes = holeFlags(rings);
  if (std::count(holes.begin(), holes.end(), true) != 2) return false;
  const std::optional<std::vector<SatinColumn>> columns = decomposeIntoColumns(rings);
  if (!columns || columns->size() < 2) return false;
  // One column without a bridge is enough to rule the shape out. Only then is the skeleton worked
  // out, and a single line of it that crosses itself decides.
  if (!std::all_of(columns->begin(), columns->end(), [](const SatinColumn& c) { return c.bridged; })) return false;
  const std::vector<SkeletonLine> lines = skeletonBranches(*path);
  return std::any_of(lines.begin(), lines.end(), crossesItself);
}

// Only steps within a run count, not the gap from one run to the next; without a run of two points
// the result is 0.
double longestStitchOf(const Runs& runs) {
  double longest = 0;
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) longest = std::max(longest, geometry::distance(run[i - 1], run[i]));
  }
  return longest;
}

}  // namespace tsr::satin
