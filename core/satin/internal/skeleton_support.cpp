/*
 * Measures, trims and joins skeleton lines, whose points and widths are parallel lists that every
 * edit here changes together. Positions along a line are arc lengths from its first point, while
 * stroke widths are checked by casting rays from the line to the outline index. LinePoints sorts
 * the points of many lines into square cells for radius searches. For joining, linkEnds records
 * which ends belong together, and chainLinked then follows these links to build whole chains.
 */
#include "satin/internal/skeleton_support.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "satin/internal/line_walk.h"

namespace tsr::satin::internal {

using geometry::Point;
using geometry::Polyline;

namespace {

// Rays that measure a stroke's width reach this far beyond it.
constexpr double kCrossReachShare = 1.5;
constexpr double kCrossReachMm = 0.8;
constexpr double kCentredShare = 0.4;
constexpr double kCentredMm = 0.2;
constexpr double kCentredWidening = 1.7;
constexpr double kCentredWideningMm = 0.5;

}  // namespace

// Entry k is the length from the first point to point k, so the list starts at 0; the closing edge
// of a closed line is not included.
std::vector<double> arcLengths(const SkeletonLine& line) {
  std::vector<double> arcs(line.points.size(), 0);
  for (std::size_t k = 1; k < line.points.size(); ++k) {
    arcs[k] = arcs[k - 1] + geometry::distance(line.points[k - 1], line.points[k]);
  }
  return arcs;
}

// Builds a new walk on each call; for many positions on one line, make the walk once and use the
// overload below.
Point pointAlong(const SkeletonLine& line, double arc, double* width) {
  return pointAlong(line, LineWalk(line.points, geometry::Closure::kOpen), arc, width);
}

// The walk must come from this line's own points, since its segment number indexes them. Width may
// be null, and is left untouched when the line is empty.
Point pointAlong(const SkeletonLine& line, const LineWalk& walk, double arc, double* width) {
  const Polyline& p = line.points;
  if (p.empty()) return {};
  double share = 0;
  const std::size_t k = walk.segmentAt(arc, &share);
  const std::size_t next = std::min(k + 1, p.size() - 1);
  // Width is interpolated like the point: from 1.0 to 1.4 at a share of 0.25 it is 1.1.
  if (width) *width = line.widths[k] + (line.widths[next] - line.widths[k]) * share;
  return geometry::lerp(p[k], p[next], share);
}

// Points out of the line at the given end, measured over reach so that a small kink at the tip
// counts for little.
Point endDirection(const SkeletonLine& line, End end, double reach) {
  const Polyline& p = line.points;
  if (p.size() < 2) return {1, 0};
  const double length = lineLength(line);
  const double from = end == End::kStart ? std::min(reach, length) : std::max(0.0, length - reach);
  const Point tip = end == End::kStart ? p.front() : p.back();
  Point d = geometry::normalize(geometry::subtract(tip, pointAlong(line, from)));
  // The tip and the point at reach can coincide, as with a reach of 0; the chord between the
  // line's two ends then stands in.
  if (d.x == 0 && d.y == 0) {
    d = geometry::normalize(end == End::kStart ? geometry::subtract(p.front(), p.back())
                                               : geometry::subtract(p.back(), p.front()));
  }
  return d;
}

Point directionAt(const SkeletonLine& line, std::size_t k) {
  const Polyline& p = line.points;
  const std::size_t n = p.size();
  if (n < 2) return {1, 0};
  const bool closed = line.closure == geometry::Closure::kClosed;
  // At the ends of an open line the point stands in for its missing neighbour, which leaves a
  // one-sided chord; a closed line wraps round instead.
  const Point before = k > 0 ? p[k - 1] : (closed ? p[n - 1] : p[k]);
  const Point after = k + 1 < n ? p[k + 1] : (closed ? p[0] : p[k]);
  Point d = geometry::normalize(geometry::subtract(after, before));
  if (d.x == 0 && d.y == 0) d = {1, 0};
  return d;
}

// Both from and to are included, and a to beyond the last point is clipped. The closure is not
// carried over.
SkeletonLine stretch(const SkeletonLine& line, std::size_t from, std::size_t to) {
  SkeletonLine out;
  for (std::size_t k = from; k <= to && k < line.points.size(); ++k) {
    out.points.push_back(line.points[k]);
    out.widths.push_back(line.widths[k]);
  }
  return out;
}

SkeletonLine reversed(SkeletonLine line) {
  std::reverse(line.points.begin(), line.points.end());
  std::reverse(line.widths.begin(), line.widths.end());
  return line;
}

SkeletonLine cutBack(const SkeletonLine& line, End end, double amount) {
  // Cutting the far end is cutting the start of the reversed line, turned back afterwards.
  if (end == End::kEnd) return reversed(cutBack(reversed(line), End::kStart, amount));
  const std::vector<double> arcs = arcLengths(line);
  SkeletonLine out;
  double width = 0;
  const Point start = pointAlong(line, amount, &width);
  out.points.push_back(start);
  out.widths.push_back(width);
  for (std::size_t k = 0; k < line.points.size(); ++k) {
    // The margin keeps a point standing right at the cut from appearing twice. With points at arcs
    // 0, 1, 2 and 3, cutting 1.5 leaves 1.5, 2 and 3; cutting the full length or more leaves the
    // cut point alone.
    if (arcs[k] > amount + 1e-9) {
      out.points.push_back(line.points[k]);
      out.widths.push_back(line.widths[k]);
    }
  }
  return out;
}

CrossRays crossRays(const geometry::SegmentIndex& outline, Point p, Point normal, double reach) {
  return {firstRayHit(outline, p, normal, reach), firstRayHit(outline, p, geometry::scale(normal, -1), reach)};
}

double crossReach(double w) { return kCrossReachShare * w + kCrossReachMm; }

// Starts from the expected width w, and returns it unchanged when either ray finds no outline.
// Otherwise the measured width is capped, more generously when the point sits near the middle. For
// w = 2, rays of 1.0 and 1.4 are centred and give 2.4, while rays of 0.3 and 3.0 are not and give
// 2.
double measuredWidth(const geometry::SegmentIndex& outline, Point p, Point direction, double w) {
  const CrossRays rays = crossRays(outline, p, geometry::perpendicular(direction), crossReach(w));
  if (!rays.plus || !rays.minus) return w;
  const double across = *rays.plus + *rays.minus;
  const bool centred = std::abs(*rays.plus - *rays.minus) <= kCentredShare * across + kCentredMm;
  return std::min(across, centred ? kCentredWidening * w + kCentredWideningMm : w);
}

double freeRay(const geometry::SegmentIndex& outline, Point p, Point direction, double reach) {
  return firstRayHit(outline, p, direction, reach).value_or(reach);
}

// Keeps a pointer to lines, which must outlive this object and stay unchanged. The minimum cell
// size keeps the divisions below from dividing by zero.
LinePoints::LinePoints(const SkeletonLines& lines, double cellMm) : m_lines(&lines), m_cell(std::max(cellMm, 0.05)) {
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (std::size_t k = 0; k < lines[l].points.size(); ++k) {
      const Point p = lines[l].points[k];
      // A value that is not finite has no cell number, and converting it to an integer would be
      // undefined.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      m_entries.push_back({static_cast<long long>(std::floor(p.x / m_cell)),
                           static_cast<long long>(std::floor(p.y / m_cell)), l, k});
    }
  }
  // near relies on the order by column and then row for its binary search; line and point settle
  // ties, so visits come in a fixed order.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return a.cx != b.cx ? a.cx < b.cx : (a.cy != b.cy ? a.cy < b.cy : (a.line != b.line ? a.line < b.line : a.point < b.point));
  });
  if (!m_entries.empty()) {
    m_minCx = m_entries.front().cx;
    m_maxCx = m_entries.back().cx;
  }
}

void LinePoints::near(Point p, double radius, const std::function<void(std::size_t, std::size_t)>& visit) const {
  // Written as a negation so that a NaN radius is refused as well as a negative one.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(radius >= 0)) return;
  // Clamped to the occupied columns, so a wide radius costs no empty scans.
  const long long x0 = std::max(m_minCx, static_cast<long long>(std::floor((p.x - radius) / m_cell)));
  const long long x1 = std::min(m_maxCx, static_cast<long long>(std::floor((p.x + radius) / m_cell)));
  const long long y0 = static_cast<long long>(std::floor((p.y - radius) / m_cell));
  const long long y1 = static_cast<long long>(std::floor((p.y + radius) / m_cell));
  for (long long cx = x0; cx <= x1; ++cx) {
    // Jumps to the first entry of this column at row y0 or above; from there the rows ascend until
    // y1 is passed.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(cx, y0),
                               [](const Entry& e, const std::pair<long long, long long>& key) {
                                 return e.cx != key.first ? e.cx < key.first : e.cy < key.second;
                               });
    for (; it != m_entries.end() && it->cx == cx && it->cy <= y1; ++it) {
      const Point q = (*m_lines)[it->line].points[it->point];
      // The cells cover a square around p, so the real distance still has to be checked; a point
      // exactly at the radius counts.
      if (geometry::distance(p, q) <= radius) visit(it->line, it->point);
    }
  }
}

// Stored in both directions, so that chainLinked can follow the link from either line. An end
// holds one link: a later call replaces its entry.
void linkEnds(EndLinks& links, std::size_t a, End aEnd, std::size_t b, End bEnd) {
  links[{a, static_cast<int>(aEnd)}] = {b, static_cast<int>(bEnd)};
  links[{b, static_cast<int>(bEnd)}] = {a, static_cast<int>(aEnd)};
}

namespace {

// Appends a piece to a chain: its first point is dropped where it stands on
// the chain's end, else the gap gets points every 0.3 mm at most.
void appendPiece(SkeletonLine& chain, const SkeletonLine& piece) {
  // Neither the chain nor the piece may be empty here.
  const Point from = chain.points.back();
  const Point to = piece.points.front();
  const double gap = geometry::distance(from, to);
  std::size_t first = 0;
  if (gap <= kSameEndMm) {
    first = 1;
  } else {
    // A gap of 1 mm gives ceil(3.33) - 1 = 3 inner points, 0.25 mm apart, with widths running
    // evenly between the two ends.
    const int inner = static_cast<int>(std::ceil(gap / 0.3)) - 1;
    const double w0 = chain.widths.back(), w1 = piece.widths.front();
    for (int i = 1; i <= inner; ++i) {
      const double t = static_cast<double>(i) / (inner + 1);
      chain.points.push_back(geometry::lerp(from, to, t));
      chain.widths.push_back(w0 + (w1 - w0) * t);
    }
  }
  chain.points.insert(chain.points.end(), piece.points.begin() + static_cast<std::ptrdiff_t>(first), piece.points.end());
  chain.widths.insert(chain.widths.end(), piece.widths.begin() + static_cast<std::ptrdiff_t>(first), piece.widths.end());
}

}  // namespace

SkeletonLines chainLinked(const SkeletonLines& lines, const EndLinks& links) {
  SkeletonLines out;
  std::vector<bool> used(lines.size(), false);
  auto linkOf = [&](std::size_t line, End end) -> std::optional<std::pair<std::size_t, End>> {
    auto it = links.find({line, static_cast<int>(end)});
    if (it == links.end()) return std::nullopt;
    return std::make_pair(it->second.first, static_cast<End>(it->second.second));
  };
  auto other = [](End end) { return end == End::kStart ? End::kEnd : End::kStart; };
  auto chainFrom = [&](std::size_t first, End freeEnd) {
    // The line is turned so that its free end comes first, since pieces are only ever added at the
    // back.
    SkeletonLine chain = freeEnd == End::kStart ? lines[first] : reversed(lines[first]);
    used[first] = true;
    End far = other(freeEnd);
    std::size_t current = first;
    for (std::size_t step = 0; step < lines.size(); ++step) {
      const auto next = linkOf(current, far);
      if (!next) break;
      // Coming back to the free end the chain started from makes it a loop; a single line whose
      // two ends are linked closes this way too. Meeting a used line otherwise just ends the
      // chain.
      if (used[next->first]) {
        if (next->first == first && next->second == freeEnd) chain.closure = geometry::Closure::kClosed;
        break;
      }
      appendPiece(chain, next->second == End::kStart ? lines[next->first] : reversed(lines[next->first]));
      used[next->first] = true;
      current = next->first;
      // The line was entered at next->second, so the walk leaves it by the opposite end.
      far = other(next->second);
    }
    // A closed line returns to its first point by itself, so a last point standing on it would be
    // a duplicate.
    if (chain.closure == geometry::Closure::kClosed && chain.points.size() > 1 &&
        geometry::distance(chain.points.front(), chain.points.back()) <= kSameEndMm) {
      chain.points.pop_back();
      chain.widths.pop_back();
    }
    out.push_back(std::move(chain));
  };
  // Lines with an unlinked end go first, so that open chains start at a true end and not somewhere
  // in their middle.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (used[i] || lines[i].closure == geometry::Closure::kClosed || lines[i].points.empty()) continue;
    if (!linkOf(i, End::kStart)) {
      chainFrom(i, End::kStart);
    } else if (!linkOf(i, End::kEnd)) {
      chainFrom(i, End::kEnd);
    }
  }
  // The unused lines left are closed already, and copied as they are, or linked at both ends,
  // where any start will do.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (used[i] || lines[i].points.empty()) continue;
    if (lines[i].closure == geometry::Closure::kClosed) {
      out.push_back(lines[i]);
      used[i] = true;
    } else {
      chainFrom(i, End::kStart);
    }
  }
  return out;
}

// The rings are copied into shared storage, so the caller's vector need not outlive the index.
std::shared_ptr<const geometry::SegmentIndex> outlineIndex(const std::vector<Polyline>& rings) {
  return geometry::segmentIndexFor(std::make_shared<const std::vector<Polyline>>(rings));
}

}  // namespace tsr::satin::internal
