// The component row fill's travel from section to section: straight where
// the entry is near, else a staircase over rows still to stitch, thinned
// and shortened by chords that keep off the outline and the laid stitches.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "fill/internal/component_fill.h"
#include "fill/internal/inside_join.h"
#include "fill/run_thinning.h"
#include "geometry/polyline.h"

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

Polyline ComponentFill::staircase(Point at, const std::vector<Node>& chain, Point entry) const {
  const double m = kInnerRowMarginMm;
  Polyline path;
  auto clampInner = [m](double x, double x0, double x1) {
    return x1 - x0 > 2 * m ? std::clamp(x, x0 + m, x1 - m) : (x0 + x1) / 2;
  };
  const RowSegment* previous = nullptr;
  double x = at.x;
  for (const Node& node : chain) {
    const RowSegment& seg = m_sections[node.section].segs[node.seg];
    if (!previous) {
      x = clampInner(x, seg.x0, seg.x1);
      path.push_back({x, seg.y});
    } else {
      const double lo = std::max(previous->x0, seg.x0), hi = std::min(previous->x1, seg.x1);
      if (hi - lo > 2 * m) {
        const double nx = std::clamp(x, lo + m, hi - m);
        if (nx != x) path.push_back({nx, previous->y});
        x = nx;
      } else if (hi > lo) {
        x = (lo + hi) / 2;
        path.push_back({x, previous->y});
      } else {
        // Linked across a gap: along the nearer ends.
        const bool left = seg.x1 < previous->x0;
        path.push_back({left ? previous->x0 : previous->x1, previous->y});
        x = left ? seg.x1 : seg.x0;
      }
      path.push_back({x, seg.y});
    }
    previous = &seg;
  }
  path.push_back(entry);
  return path;
}

// Travel from `at` to the entry, `at` excluded and the entry included;
// none when it would leave the shape or cross laid stitches.
std::optional<Polyline> ComponentFill::travel(Point at, std::size_t target, int pole, int side) {
  const Point entry = entryPoint(target, pole, side);
  const double direct = distance(at, entry);
  auto connector = [&]() {
    Polyline fine;
    internal::appendSubdivided(fine, at, entry, m_set.L);
    fine.push_back(entry);
    return fine;
  };
  const bool clear = !crossesLaid(at, entry, m_set.crossTol);
  if (direct <= 2 * m_set.L && inside(at, entry) && clear) return connector();
  const Node goal{target, pole == 0 ? 0 : m_sections[target].segs.size() - 1};
  if (std::optional<Polyline> rows = travelOverRows(at, goal, entry)) return rows;
  if (clear && inside(at, entry)) return connector();
  return std::nullopt;
}

// Travel over rows not yet stitched: every row the goal row reaches through
// such rows and links is a place to step onto; the nearest ones (by the
// horizontal gap to the row plus the vertical distance) are tried in turn,
// each by a straight step onto the row and the staircase from there.
std::optional<Polyline> ComponentFill::travelOverRows(Point at, Node goal, Point entry) {
  if (m_visits > kMaxTravelVisits) return std::nullopt;
  const std::size_t search = ++m_search;
  const std::size_t none = m_towardsGoal.size();
  std::vector<Node>& queue = m_queue;
  std::vector<Reached>& reached = m_reached;
  queue.assign(1, goal);
  reached.clear();
  m_seenIn[nodeId(goal)] = search;
  m_towardsGoal[nodeId(goal)] = none;
  auto visit = [&](Node next, const Node& from) {
    const std::size_t id = nodeId(next);
    if (m_seenIn[id] == search) return;
    m_seenIn[id] = search;
    m_towardsGoal[id] = nodeId(from);
    queue.push_back(next);
  };
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const Node n = queue[head];
    ++m_visits;
    const Section& s = m_sections[n.section];
    const RowSegment& seg = s.segs[n.seg];
    const double gap = std::max(0.0, std::max(seg.x0 - at.x, at.x - seg.x1));
    const double d = gap + std::abs(seg.y - at.y);
    nearest = std::min(nearest, d);
    if (d <= nearest + kTravelRowReachMm) reached.push_back({d, head, n});
    if (n.seg > 0) visit({n.section, n.seg - 1}, n);
    if (n.seg + 1 < s.segs.size()) visit({n.section, n.seg + 1}, n);
    for (const Link& link : m_links[n.section]) {
      const bool atPole = link.pole == 0 ? n.seg == 0 : n.seg + 1 == s.segs.size();
      if (!atPole || m_sections[link.to].done) continue;
      visit({link.to, link.toPole == 0 ? 0 : m_sections[link.to].segs.size() - 1}, n);
    }
  }
  std::erase_if(reached, [&](const Reached& r) { return r.d > nearest + kTravelRowReachMm; });
  const std::size_t tried = std::min(reached.size(), kTravelCandidateRows);
  std::partial_sort(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(tried), reached.end(),
                    [](const Reached& a, const Reached& b) { return a.d < b.d || (a.d == b.d && a.order < b.order); });
  for (std::size_t k = 0; k < tried; ++k) {
    std::vector<Node> chain{reached[k].node};
    for (std::size_t id = m_towardsGoal[nodeId(chain.back())]; id != none; id = m_towardsGoal[id]) {
      const std::size_t section = m_sectionOf[id];
      chain.push_back({section, id - m_firstNode[section]});
    }
    m_visits += chain.size();
    const Polyline path = staircase(at, chain, entry);
    if (!inside(at, path.front()) || crossesLaid(at, path.front(), m_set.crossTol)) continue;
    bool legsInside = true;
    for (std::size_t p = 1; p < path.size() && legsInside; ++p) legsInside = inside(path[p - 1], path[p]);
    if (legsInside) return finishTravel(at, path, entry);
  }
  return std::nullopt;
}

// The travel's corners subdivided at the stitch length, thinned as the
// underlay is (chords crossing no laid stitch) and, unless disabled,
// shortened; `at` is dropped again at the end.
Polyline ComponentFill::finishTravel(Point at, const Polyline& path, Point entry) {
  const double L = m_set.L;
  Polyline fine{at};
  for (Point p : path) {
    internal::appendSubdivided(fine, fine.back(), p, L);
    if (distance(fine.back(), p) > 1e-9) fine.push_back(p);
  }
  if (!(fine.back() == entry)) fine.push_back(entry);
  fine = thinUnderlayRun(fine, [this](Point a, Point b) { return inside(a, b) && !crossesLaid(a, b); }, L);
  if (m_set.shortenTravel) fine = shortened(fine);
  fine.erase(fine.begin());
  return fine;
}

namespace {

// The row this y lies on exactly, or none.
int rowAt(double y, double refY, int refRow, double spacing, bool& onRow) {
  const double k = (y - refY) / spacing;
  const double r = std::round(k);
  onRow = std::abs(k - r) * spacing < 1e-6;
  return static_cast<int>(r) + refRow;
}

}  // namespace

// Whether ab crosses a fill stitch laid before: a stitched row between its
// ends, of the current run or a finished one. Travel and the short steps
// between rows lie over rows or at the outline and do not count, nor do
// rows as short as those steps or a crossing nearer than `nearStart` to a,
// where a connector leaves the row just stitched.
bool ComponentFill::crossesLaid(Point a, Point b, double nearStart) const {
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  if (y1 - y0 < 1e-9) return false;
  for (int r = rowOf(y0); r <= rowOf(y1); ++r) {
    auto found = m_rows.find(r);
    if (found == m_rows.end()) continue;
    for (const Node& n : found->second) {
      if (!m_sections[n.section].done) continue;
      const RowSegment& seg = m_sections[n.section].segs[n.seg];
      if (seg.y <= y0 + 1e-9 || seg.y >= y1 - 1e-9 || seg.x1 - seg.x0 < m_set.shortRow) continue;
      const double x = a.x + (b.x - a.x) * (seg.y - a.y) / (b.y - a.y);
      if (x > seg.x0 && x < seg.x1 && distance(a, {x, seg.y}) >= nearStart) return true;
    }
  }
  return false;
}

// How far ab runs along stitched rows: rows lie on fixed lines across the
// work frame, so only a leg along one of them can overlap them.
double ComponentFill::laidOverlap(Point a, Point b) const {
  if (std::abs(a.y - b.y) > 1e-9) return 0;
  bool onRow = false;
  const RowSegment& ref = m_sections[0].segs[0];
  const int r = rowAt(a.y, ref.y, ref.row, m_set.spacing, onRow);
  auto found = m_rows.find(r);
  if (!onRow || found == m_rows.end()) return 0;
  double overlap = 0;
  const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
  for (const Node& n : found->second) {
    if (!m_sections[n.section].done) continue;
    const RowSegment& seg = m_sections[n.section].segs[n.seg];
    overlap += std::max(0.0, std::min(hi, seg.x1) - std::max(lo, seg.x0));
  }
  return overlap;
}

double ComponentFill::laidOverlap(const Polyline& path, std::size_t from, std::size_t to) const {
  double overlap = 0;
  for (std::size_t k = from; k < to; ++k) overlap += laidOverlap(path[k], path[k + 1]);
  return overlap;
}

namespace {

// Length the path runs over itself along lines it passes more than once.
// Legs of the row travel are parallel or across the rows; other legs are
// chords, which run along nothing.
double selfOverlap(const Polyline& path) {
  std::map<std::pair<int, long long>, std::vector<std::pair<double, double>>> lines;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    const Point a = path[k], b = path[k + 1];
    if (std::abs(a.y - b.y) < 1e-9) {
      lines[{0, std::llround(a.y * 1e6)}].push_back(std::minmax(a.x, b.x));
    } else if (std::abs(a.x - b.x) < 1e-9) {
      lines[{1, std::llround(a.x * 1e6)}].push_back(std::minmax(a.y, b.y));
    }
  }
  double overlap = 0;
  for (auto& [line, spans] : lines) {
    std::sort(spans.begin(), spans.end());
    double reach = -std::numeric_limits<double>::infinity();
    for (const auto& [lo, hi] : spans) {
      overlap += std::max(0.0, std::min(hi, reach) - lo);
      reach = std::max(reach, hi);
    }
  }
  return overlap;
}

std::size_t shortStitches(const Polyline& path) {
  std::size_t n = 0;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) n += distance(path[k], path[k + 1]) < kShortStitchMm;
  return n;
}

}  // namespace

bool ComponentFill::chordFits(const Polyline& path, std::size_t i, std::size_t j, double along) {
  const Point a = path[i], b = path[j];
  const double chord = distance(a, b);
  if (chord >= along - kShortenGainMm) return false;
  if (std::ceil(chord / m_set.L) > static_cast<double>(j - i - 1)) return false;
  // Path points may lie on the outermost rows, nearer the outline than the
  // clearance: the chord keeps it from one clearance away from its ends on
  // (and is inside there; the ends are points of the path).
  if (chord <= 2 * kShortenClearanceMm) return false;
  const Point step = scale(subtract(b, a), kShortenClearanceMm / chord);
  if (!m_index->clearSegment(add(a, step), subtract(b, step), kShortenClearanceMm)) return false;
  if (crossesLaid(a, b)) return false;
  return laidOverlap(a, b) <= laidOverlap(path, i, j) + 1e-9;
}

// The travel path (both ends included) with stretches replaced by straight
// chords: from each kept point the farthest point ahead that a fitting chord
// reaches. Kept only when it is shorter without more points, short
// stitches or overlap.
Polyline ComponentFill::shortened(const Polyline& path) {
  const std::size_t n = path.size();
  if (n < kShortenMinPoints || n > kShortenMaxPoints) return path;
  Polyline out(path.begin(), path.begin() + kShortenKeptEnds);
  std::vector<double> along(n, 0);
  for (std::size_t k = 1; k < n; ++k) along[k] = along[k - 1] + distance(path[k - 1], path[k]);
  const std::size_t last = n - kShortenKeptEnds;
  std::size_t i = kShortenKeptEnds - 1;
  int tests = 0;
  while (i < last) {
    std::size_t reach = 0;
    for (std::size_t j = std::min(i + kShortenLookAhead, last); j >= i + 2 && tests < kShortenTests; --j) {
      ++tests;
      if (chordFits(path, i, j, along[j] - along[i])) {
        reach = j;
        break;
      }
    }
    if (reach == 0) {
      out.push_back(path[++i]);
      continue;
    }
    internal::appendSubdivided(out, path[i], path[reach], m_set.L);
    out.push_back(path[reach]);
    i = reach;
  }
  out.insert(out.end(), path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end());
  if (out.size() >= n) return path;
  if (shortStitches(out) > shortStitches(path)) return path;
  if (polylineLength(out) > along.back() - kShortenGainMm) return path;
  const double before = laidOverlap(path, 0, n - 1) + selfOverlap(path);
  const double after = laidOverlap(out, 0, out.size() - 1) + selfOverlap(out);
  return after <= before + 1e-9 ? out : path;
}

}  // namespace tsr::fill::internal
