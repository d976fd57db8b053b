/*
 * Turns the stations of a prepared line into stitch ends on alternating sides, leaning them
 * towards the bisector near a corner. lineCorners finds the corners in arc order and shares out
 * the line between them. fannedStitches then takes the line's direction at each station, rotates
 * it by the nearest corner's share of the turn and lengthens the stitch to match. The corners must
 * come from the same PreparedLine as the stations, since they hold indexes and arc lengths into
 * it. splitAcross works on a finished run and needs no corners.
 */
#include "satin/internal/fanned_corners.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "common/js_math.h"
#include "geometry/polyline.h"
#include "geometry/travel_chain.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kCornerTurnDeg = 45;
constexpr double kLargestTurnDeg = 160;
constexpr double kAnchorMatchMm = 0.05;
constexpr double kAnchorTurnRad = 0.001;
constexpr double kInfluenceHalfWidths = 8;
constexpr double kSmoothVertexDeg = 20;

// The corner anchors by grid cell of the match distance, so a line of many
// vertices and many anchors finds each vertex's anchors among a few.
class AnchorGrid {
 public:
  explicit AnchorGrid(const Polyline& anchors) {
    for (Point a : anchors) {
      if (std::isfinite(a.x) && std::isfinite(a.y) && std::abs(a.x) < kLargest && std::abs(a.y) < kLargest) {
        m_cells[key(cell(a.x), cell(a.y))].push_back(a);
      }
    }
  }

  // Cells are as wide as the match distance, so an anchor that close lies in the point's own cell
  // or one of its eight neighbours.
  bool near(Point p) const {
    if (m_cells.empty()) return false;
    const long long cx = cell(p.x);
    const long long cy = cell(p.y);
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto found = m_cells.find(key(cx + dx, cy + dy));
        if (found == m_cells.end()) continue;
        for (Point a : found->second) {
          if (geometry::distance(p, a) <= kAnchorMatchMm) return true;
        }
      }
    }
    return false;
  }

 private:
  // Cells stay within 32 bits a side: beyond, coordinates are no design's.
  static constexpr double kLargest = 1e8;
  static long long cell(double v) { return static_cast<long long>(std::floor(v / kAnchorMatchMm)); }
  // With coordinates under 1e8 a cell number stays within 2e9, below 2^31, so no two cells holding
  // anchors share a key.
  static long long key(long long x, long long y) { return x * 4294967296LL + y; }
  std::unordered_map<long long, Polyline> m_cells;
};

// A corner reaches halfway to its neighbours, and on an open line the outer ones reach to the
// ends, up to the cap. On an open 30 mm line with corners at 4 and 10 mm and a cap of 12, the
// first gets 4 before and 3 after, the second 3 and 12. The corners must be sorted by arc.
void setInfluence(std::vector<LineCorner>& corners, const PreparedLine& line, double cap) {
  const std::size_t n = corners.size();
  const double total = line.length;
  for (std::size_t i = 0; i < n; ++i) {
    LineCorner& c = corners[i];
    if (line.closed() && n == 1) {
      c.before = c.after = total;
    } else if (line.closed()) {
      const double previous = i == 0 ? corners[n - 1].arc - total : corners[i - 1].arc;
      const double next = i + 1 == n ? corners[0].arc + total : corners[i + 1].arc;
      c.before = (c.arc - previous) / 2;
      c.after = (next - c.arc) / 2;
    } else {
      c.before = i == 0 ? c.arc : (c.arc - corners[i - 1].arc) / 2;
      c.after = i + 1 == n ? total - c.arc : (corners[i + 1].arc - c.arc) / 2;
    }
    c.before = std::min(c.before, cap);
    c.after = std::min(c.after, cap);
  }
}

// The line's direction at its vertices and along its segments: a gentle
// vertex takes the bisector of its two segments so the stitches turn
// smoothly through it; corners and sharper vertices keep each segment's own.
class LineDirections {
 public:
  // Keeps a reference to the line, which must outlive this object.
  LineDirections(const PreparedLine& line, const std::vector<LineCorner>& corners) : m_line(line) {
    const Polyline& walk = line.walk;
    for (std::size_t k = 0; k + 1 < walk.size(); ++k) {
      m_segments.push_back(geometry::normalize(geometry::subtract(walk[k + 1], walk[k])));
    }
    std::vector<bool> corner(walk.size(), false);
    for (const LineCorner& c : corners) corner[c.vertex] = true;
    const double agree = jsCos(kSmoothVertexDeg * kDegree);
    const std::size_t segments = m_segments.size();
    m_bisectors.assign(walk.size(), std::nullopt);
    for (std::size_t v = 0; v < walk.size(); ++v) {
      const bool end = v == 0 || v + 1 == walk.size();
      if (end && !line.closed()) continue;
      // The walk of a closed line ends on its first vertex again. Both entries take the same
      // bisector, so the direction does not jump at the seam.
      const std::size_t vertex = v + 1 == walk.size() ? 0 : v;
      if (corner[vertex]) continue;
      const Point in = m_segments[(vertex + segments - 1) % segments];
      const Point out = m_segments[vertex % segments];
      if (geometry::dot(in, out) >= agree) m_bisectors[v] = geometry::normalize(geometry::add(in, out));
    }
  }

  // Blends from the bisector at the segment's start to the one at its end, using the segment's own
  // direction where a vertex has none. Between a corner and a vertex bending by 10 degrees, the
  // direction swings by 5 degrees.
  Point at(double arc) const {
    const std::size_t k = segmentAtArc(m_line, arc);
    const Point start = m_bisectors[k].value_or(m_segments[k]);
    const Point end = m_bisectors[k + 1].value_or(m_segments[k]);
    const double len = m_line.arcs[k + 1] - m_line.arcs[k];
    const double t = len > 0 ? std::clamp((arc - m_line.arcs[k]) / len, 0.0, 1.0) : 0;
    const Point d = geometry::normalize(geometry::lerp(start, end, t));
    return geometry::length(d) > 0 ? d : m_segments[k];
  }

 private:
  const PreparedLine& m_line;
  std::vector<Point> m_segments;
  std::vector<std::optional<Point>> m_bisectors;
};

// The corner nearest to an arc length and the signed distance to it.
struct NearestCorner {
  const LineCorner* corner = nullptr;
  double offset = 0;  // arc minus the corner's, wrapped on closed lines
};

NearestCorner nearestCorner(const std::vector<LineCorner>& corners, const PreparedLine& line, double arc) {
  auto byArc = [](const LineCorner& c, double a) { return c.arc < a; };
  const std::size_t at = static_cast<std::size_t>(
      std::lower_bound(corners.begin(), corners.end(), arc, byArc) - corners.begin());
  NearestCorner best;
  auto consider = [&](std::size_t i) {
    double offset = arc - corners[i].arc;
    if (line.closed()) {
      // On a closed 100 mm line, arc 99 against a corner at 2 gives 97, which wraps to -3: the
      // stitch lies just before the corner.
      if (offset > line.length / 2) offset -= line.length;
      if (offset < -line.length / 2) offset += line.length;
    }
    if (!best.corner || std::abs(offset) < std::abs(best.offset)) best = {&corners[i], offset};
  };
  const std::size_t n = corners.size();
  if (at > 0) consider(at - 1);
  if (at < n) consider(at);
  if (line.closed()) {
    consider(0);
    consider(n - 1);
  }
  return best;
}

// How much of the corner's turn a stitch at this offset takes: all of it
// near the corner, easing off along a half cosine to nothing at the edge of
// the corner's reach.
double fanWeight(const LineCorner& corner, double offset, double spacing) {
  const double reach = offset < 0 ? corner.before : corner.after;
  if (reach == 0) return 0;
  // Turns up to 130 degrees get the full plateau, which shrinks to none at 160. For a 90 degree
  // corner at 0.4 mm spacing with a reach of 12 mm, stitches within 1.6 mm take the whole turn and
  // one 6.8 mm away takes half.
  const double full = std::clamp((kLargestTurnDeg - corner.turn / kDegree) / 30, 0.0, 1.0);
  // The 0.6 keeps the plateau shorter than the reach, so the division below is never by zero.
  const double j = std::min(4 * full * spacing, 0.6 * reach);
  const double r = std::abs(offset);
  if (r <= j) return 1;
  return 0.5 * (1 + jsCos(std::numbers::pi * std::min((r - j) / (reach - j), 1.0)));
}

}  // namespace

std::vector<LineCorner> lineCorners(const PreparedLine& line, double halfWidthMm, const Polyline& anchors) {
  if (!(halfWidthMm > 0)) return {};
  const AnchorGrid anchorGrid(anchors);
  std::vector<LineCorner> corners;
  for (const geometry::SharpCorner& c :
       geometry::sharpCorners(line.points, line.closure, kAnchorTurnRad / kDegree)) {
    if (!(c.turn > kAnchorTurnRad) || c.turn > kLargestTurnDeg * kDegree) continue;
    const std::size_t vertex = static_cast<std::size_t>(c.index);
    if (c.turn < kCornerTurnDeg * kDegree && !anchorGrid.near(line.points[vertex])) continue;
    corners.push_back({vertex, line.arcs[vertex], c.turn, c.s});
  }
  setInfluence(corners, line, kInfluenceHalfWidths * halfWidthMm);
  return corners;
}

Run fannedStitches(const PreparedLine& line, const std::vector<Station>& stations,
                   const std::vector<LineCorner>& corners, const FanOptions& options) {
  const LineDirections directions(line, corners);
  const double spacing = std::max(kSpacingFloorMm, options.spacingMm);
  const double shortest = 1 / options.miterRatio;
  Run run;
  run.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Station& station = stations[i];
    // A closed line's last station is its first again, leaving the start.
    const double arc = line.closed() && station.arc >= line.length ? 0 : station.arc;
    const NearestCorner near = nearestCorner(corners, line, arc);
    double rotation = 0;
    if (near.corner) {
      // Stitches before the corner turn with the line and those after it turn back, so both meet
      // on the bisector: at a 90 degree corner, 0 + 45 from one side and 90 - 45 from the other.
      // Offset zero counts as after, because segmentAtArc gives the outgoing segment there.
      const double towards = near.offset < 0 ? 1 : -1;
      rotation = towards * near.corner->sign * 0.5 * near.corner->turn * fanWeight(*near.corner, near.offset, spacing);
    }
    const Point across = geometry::perpendicular(geometry::rotate(directions.at(arc), rotation));
    // Dividing by the cosine keeps the column's width as the stitch leans: 1.5 mm becomes 2.12 at
    // 45 degrees. The floor holds it to miterRatio half widths.
    const double half = halfWidthAt(options.width, options.widthMm, station.position) /
                        std::max(jsCos(rotation), shortest);
    run.push_back(geometry::add(station.p, geometry::scale(across, i % 2 == 0 ? -half : half)));
  }
  return run;
}

Run splitAcross(const Run& run, double splitMm) {
  if (run.empty()) return run;
  const double split = std::max(splitMm, kMinSplitMm);
  const double margin = std::min(1.0, split / 3);
  Run out{run.front()};
  std::vector<double> cuts;
  for (std::size_t k = 0; k + 1 < run.size(); ++k) {
    const Point a = run[k];
    const Point b = run[k + 1];
    const double m = geometry::distance(a, b);
    if (m > split && std::isfinite(m)) {
      // Odd stitches cut half a lattice step along, so the cuts of
      // neighbouring stitches do not line up.
      cuts.assign(1, 0);
      const double first = k % 2 == 1 ? split / 2 : split;
      for (double at = first; at < m && cuts.size() < static_cast<std::size_t>(geometry::kMaxTravelParts); at += split) {
        // At a split of 3 the margin is 1 mm. An even stitch of 10 mm is cut at 3, 6 and 9; one of
        // 9.5 loses the cut at 9, which is 0.5 mm from its end.
        if (at >= margin && at <= m - margin) cuts.push_back(at);
      }
      cuts.push_back(m);
      for (std::size_t c = 1; c < cuts.size(); ++c) {
        // A piece left too long by a dropped cut is halved: the 3.5 mm from 6 to 9.5 gets a point
        // at 7.75.
        if (cuts[c] - cuts[c - 1] > split) out.push_back(geometry::lerp(a, b, (cuts[c - 1] + cuts[c]) / 2 / m));
        if (c + 1 < cuts.size()) out.push_back(geometry::lerp(a, b, cuts[c] / m));
      }
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace tsr::satin::internal
