#include "fill/component_row_fill.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <unordered_map>

#include "fill/internal/inside_join.h"

namespace tsr::fill {
namespace {

struct Section {
  std::vector<RowSegment> segs;
  int comp = -1;
  bool done = false;
};

struct Link {
  std::size_t to;
  int pole;    // 0: this section's first row, 1: its last
  int toPole;
};

struct Node {
  std::size_t section;
  std::size_t seg;
};

class ComponentFill {
 public:
  ComponentFill(std::vector<Section> sections, std::shared_ptr<const SegmentIndex> index, double L,
                double spacing, double tol, const RowOffset& offset)
      : m_sections(std::move(sections)), m_index(std::move(index)), m_L(L), m_spacing(spacing),
        m_tol(tol), m_offset(offset) {}

  int linkAndGroup();
  Runs stitchAll(std::optional<Point> start, std::optional<Point> end, std::optional<int> firstComp);
  int endComponent(std::optional<Point> end) const;

 private:
  bool inside(Point a, Point b) const { return segmentInside(a, b, *m_index, m_tol); }
  std::optional<Polyline> travel(Point at, int atRow, std::size_t target, int pole, int side, CellGrid& grid);
  void stitchSection(Polyline& run, std::size_t s, int pole, int side);
  Polyline staircase(Point at, const std::vector<Node>& chain, Point entry) const;
  std::vector<bool> cutSections() const;
  bool freeNeighbourAt(std::size_t s, int pole) const;

  std::vector<Section> m_sections;
  std::vector<std::vector<Link>> m_links;
  std::unordered_map<int, std::vector<Node>> m_rows;  // row index → segments
  std::shared_ptr<const SegmentIndex> m_index;
  double m_L, m_spacing, m_tol;
  RowOffset m_offset;
  std::size_t m_visits = 0;
};

double overlapOf(const RowSegment& a, const RowSegment& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
}

int ComponentFill::linkAndGroup() {
  m_links.assign(m_sections.size(), {});
  std::unordered_map<int, std::vector<std::size_t>> byFirstRow;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    byFirstRow[m_sections[s].segs.front().row].push_back(s);
    for (std::size_t k = 0; k < m_sections[s].segs.size(); ++k) m_rows[m_sections[s].segs[k].row].push_back({s, k});
  }
  for (std::size_t a = 0; a < m_sections.size(); ++a) {
    const RowSegment& last = m_sections[a].segs.back();
    auto found = byFirstRow.find(last.row + 1);
    if (found == byFirstRow.end()) continue;
    for (std::size_t b : found->second) {
      const RowSegment& first = m_sections[b].segs.front();
      const double gap = std::max(0.0, -overlapOf(last, first));
      if (gap > 2 * m_L) continue;
      if (gap > 0) {
        const bool leftGap = first.x1 < last.x0;
        const Point p = leftGap ? Point{last.x0, last.y} : Point{last.x1, last.y};
        const Point q = leftGap ? Point{first.x1, first.y} : Point{first.x0, first.y};
        if (!inside(p, q)) continue;
      }
      m_links[a].push_back({b, 1, 0});
      m_links[b].push_back({a, 0, 1});
    }
  }
  int comps = 0;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    if (m_sections[s].comp >= 0) continue;
    std::vector<std::size_t> stack{s};
    m_sections[s].comp = comps;
    while (!stack.empty()) {
      const std::size_t t = stack.back();
      stack.pop_back();
      for (const Link& link : m_links[t]) {
        if (m_sections[link.to].comp < 0) {
          m_sections[link.to].comp = comps;
          stack.push_back(link.to);
        }
      }
    }
    ++comps;
  }
  return comps;
}

// Unvisited sections whose removal splits the unvisited link graph.
std::vector<bool> ComponentFill::cutSections() const {
  const std::size_t n = m_sections.size();
  std::vector<bool> cut(n, false);
  std::vector<int> order(n, -1), low(n, 0);
  int counter = 0;
  struct Frame {
    std::size_t v;
    std::size_t parent;
    std::size_t next = 0;
    int children = 0;
  };
  for (std::size_t root = 0; root < n; ++root) {
    if (m_sections[root].done || order[root] >= 0) continue;
    std::vector<Frame> stack{{root, n}};
    order[root] = low[root] = counter++;
    while (!stack.empty()) {
      Frame& f = stack.back();
      const auto& links = m_links[f.v];
      if (f.next < links.size()) {
        const std::size_t w = links[f.next++].to;
        if (m_sections[w].done || w == f.parent) continue;
        if (order[w] < 0) {
          order[w] = low[w] = counter++;
          ++f.children;
          stack.push_back({w, f.v});
        } else {
          low[f.v] = std::min(low[f.v], order[w]);
        }
        continue;
      }
      const Frame done = f;
      stack.pop_back();
      if (stack.empty()) {
        if (done.children > 1) cut[done.v] = true;
        continue;
      }
      Frame& up = stack.back();
      low[up.v] = std::min(low[up.v], low[done.v]);
      if (up.parent != n && low[done.v] >= order[up.v]) cut[up.v] = true;
    }
  }
  return cut;
}

bool ComponentFill::freeNeighbourAt(std::size_t s, int pole) const {
  for (const Link& link : m_links[s]) {
    if (link.pole == pole && !m_sections[link.to].done) return true;
  }
  return false;
}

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

std::optional<Polyline> ComponentFill::travel(Point at, int atRow, std::size_t target, int pole, int side,
                                              CellGrid& grid) {
  const Section& t = m_sections[target];
  const RowSegment& e = pole == 0 ? t.segs.front() : t.segs.back();
  const Point entry{side == 0 ? e.x0 : e.x1, e.y};
  const double direct = distance(at, entry);
  if (direct <= 2 * m_L && inside(at, entry) && (direct < kCrossingSkipBelowMm || !grid.crosses(at, entry))) {
    Polyline fine;
    internal::appendSubdivided(fine, at, entry, m_L);
    fine.push_back(entry);
    return fine;
  }
  if (m_visits > kMaxTravelVisits) return std::nullopt;
  // Breadth-first over rows not yet stitched, from the rows beside `at`.
  std::unordered_map<long long, long long> parent;
  auto key = [](const Node& n) { return static_cast<long long>(n.section) * 1000003LL + static_cast<long long>(n.seg); };
  std::deque<Node> queue;
  for (int r : {atRow - 1, atRow + 1, atRow}) {
    auto found = m_rows.find(r);
    if (found == m_rows.end()) continue;
    for (const Node& n : found->second) {
      if (m_sections[n.section].done) continue;
      const RowSegment& seg = m_sections[n.section].segs[n.seg];
      if (at.x < seg.x0 - m_L || at.x > seg.x1 + m_L) continue;
      if (parent.emplace(key(n), -1).second) queue.push_back(n);
    }
  }
  const Node goal{target, pole == 0 ? 0 : t.segs.size() - 1};
  std::unordered_map<long long, Node> nodeOf;
  bool reached = false;
  while (!queue.empty() && m_visits <= kMaxTravelVisits) {
    const Node n = queue.front();
    queue.pop_front();
    ++m_visits;
    nodeOf.emplace(key(n), n);
    if (n.section == goal.section && n.seg == goal.seg) {
      reached = true;
      break;
    }
    std::vector<Node> next;
    const Section& s = m_sections[n.section];
    if (n.seg > 0) next.push_back({n.section, n.seg - 1});
    if (n.seg + 1 < s.segs.size()) next.push_back({n.section, n.seg + 1});
    for (const Link& link : m_links[n.section]) {
      if (m_sections[link.to].done) continue;
      const bool atPole = link.pole == 0 ? n.seg == 0 : n.seg + 1 == s.segs.size();
      if (atPole) next.push_back({link.to, link.toPole == 0 ? 0 : m_sections[link.to].segs.size() - 1});
    }
    for (const Node& m : next) {
      if (parent.emplace(key(m), key(n)).second) {
        nodeOf.emplace(key(m), m);
        queue.push_back(m);
      }
    }
  }
  if (!reached) return std::nullopt;
  std::vector<Node> chain;
  for (long long k = key(goal); k != -1; k = parent[k]) chain.push_back(nodeOf.at(k));
  std::reverse(chain.begin(), chain.end());
  Polyline path = staircase(at, chain, entry);
  Point from = at;
  for (Point p : path) {
    if (!inside(from, p)) return std::nullopt;
    from = p;
  }
  Polyline fine;
  from = at;
  for (Point p : path) {
    internal::appendSubdivided(fine, from, p, m_L);
    if (distance(from, p) > 1e-9) fine.push_back(p);
    from = p;
  }
  if (fine.empty() || !(fine.back() == entry)) fine.push_back(entry);
  return fine;
}

void ComponentFill::stitchSection(Polyline& run, std::size_t s, int pole, int side) {
  const std::vector<RowSegment>& segs = m_sections[s].segs;
  bool leftToRight = side == 0;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const RowSegment& seg = segs[pole == 0 ? k : segs.size() - 1 - k];
    std::optional<RowJitter> jitter;
    if (m_offset.jitterMm > 0) jitter = RowJitter{seg.row, m_offset.jitterMm};
    const double phase = m_offset.phase ? m_offset.phase(seg.row, m_L) : 0;
    std::vector<double> xs = splitRowStitches(seg.x0, seg.x1, m_L, phase, jitter);
    if (!leftToRight) std::reverse(xs.begin(), xs.end());
    const Point first{xs.front(), seg.y};
    if (!run.empty()) {
      internal::appendSubdivided(run, run.back(), first, m_L);
      if (distance(run.back(), first) < 1e-9) run.pop_back();
    }
    for (double x : xs) run.push_back({x, seg.y});
    leftToRight = !leftToRight;
  }
  m_sections[s].done = true;
}

int ComponentFill::endComponent(std::optional<Point> end) const {
  int endComp = -1;
  if (end) {
    double best = std::numeric_limits<double>::infinity();
    for (const Section& s : m_sections) {
      for (const RowSegment* seg : {&s.segs.front(), &s.segs.back()}) {
        const double d = std::min(distance(*end, {seg->x0, seg->y}), distance(*end, {seg->x1, seg->y}));
        if (d < best) best = d, endComp = s.comp;
      }
    }
  }
  return endComp;
}

Runs ComponentFill::stitchAll(std::optional<Point> start, std::optional<Point> end,
                              std::optional<int> firstComp) {
  // The end component, when an end goal is set, is stitched last.
  const int endComp = endComponent(end);
  Runs runs;
  Polyline run;
  CellGrid grid(&run);
  int atRow = 0;
  int comp = -1;
  for (std::size_t placed = 0; placed < m_sections.size(); ++placed) {
    const std::optional<Point> at = run.empty() ? start : std::optional<Point>(run.back());
    bool compLeft = false;
    bool othersLeft = false;
    for (const Section& s : m_sections) {
      if (s.done) continue;
      if (s.comp == comp) compLeft = true;
      if (s.comp != endComp) othersLeft = true;
    }
    struct Candidate {
      double d;
      std::size_t s;
      int pole, side;
    };
    std::vector<Candidate> candidates;
    const std::vector<bool> cut = cutSections();
    std::size_t left = 0;
    for (const Section& s : m_sections) left += !s.done;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
      const Section& s = m_sections[i];
      if (s.done) continue;
      if (compLeft && s.comp != comp) continue;
      if (placed == 0 && firstComp && s.comp != *firstComp) continue;
      if (!compLeft && othersLeft && s.comp == endComp && endComp >= 0) continue;
      for (int pole = 0; pole < 2; ++pole) {
        const RowSegment& e = pole == 0 ? s.segs.front() : s.segs.back();
        for (int side = 0; side < 2; ++side) {
          const Point q{side == 0 ? e.x0 : e.x1, e.y};
          double d = at ? distance(*at, q) : static_cast<double>(i);
          if (cut[i]) d += 10'000'000;
          if (left > 1 && !freeNeighbourAt(i, 1 - pole)) d += 100'000;
          if (freeNeighbourAt(i, pole)) d += 50'000;
          candidates.push_back({d, i, pole, side});
        }
      }
    }
    if (candidates.empty()) break;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
    bool placedOne = false;
    if (!run.empty()) {
      for (std::size_t c = 0; c < std::min(candidates.size(), kCandidateSections); ++c) {
        auto path = travel(run.back(), atRow, candidates[c].s, candidates[c].pole, candidates[c].side, grid);
        if (!path) continue;
        run.insert(run.end(), path->begin(), path->end() - 1);
        stitchSection(run, candidates[c].s, candidates[c].pole, candidates[c].side);
        comp = m_sections[candidates[c].s].comp;
        placedOne = true;
        break;
      }
    }
    if (!placedOne) {
      if (run.size() >= 2) runs.push_back(std::move(run));
      run.clear();
      grid.reset(&run);
      const Candidate& c = candidates.front();
      stitchSection(run, c.s, c.pole, c.side);
      comp = m_sections[c.s].comp;
    }
    atRow = run.empty() ? 0 : static_cast<int>(std::lround((run.back().y - m_sections[0].segs[0].y) / m_spacing)) +
                                  m_sections[0].segs[0].row;
  }
  if (run.size() >= 2) runs.push_back(std::move(run));
  return runs;
}

}  // namespace

Result<Runs> componentRowFill(const RingsRef& rings, double angleDeg, double spacingMm,
                              double stitchLenMm, const RowOffset& offset, double pullCompMm,
                              double pullCompPct, const ComponentOptions& options) {
  const double spacing = std::max(kMinSpacingMm, std::isfinite(spacingMm) ? spacingMm : kMinSpacingMm);
  const double L = std::max(kMinStitchLenMm, std::isfinite(stitchLenMm) ? stitchLenMm : kMinStitchLenMm);
  const double z = std::max(0.0, pullCompMm), pct = std::max(0.0, pullCompPct);
  std::optional<RowFrame> frame = rowFrame(rings ? *rings : Rings{}, angleDeg);
  if (!frame) return Runs{};
  auto rows = TSR_TRY(rowSegments(frame->workRings, frame->workBox, spacing));
  double zmax = 0;
  for (auto& row : rows) {
    for (RowSegment& s : row) {
      const double w = z + (s.x1 - s.x0) * pct / 200;
      zmax = std::max(zmax, w);
      s.x0 -= w;
      s.x1 += w;
    }
  }
  auto work = std::make_shared<const Rings>(frame->workRings);
  auto index = segmentIndexFor(work);
  const double tol = zmax + kInsideToleranceMm;
  // Blocks split where an end jumps too far to serpentine cleanly.
  std::vector<Section> sections;
  const double never = std::max(2 * spacing, 0.8);
  for (const std::vector<RowSegment>& block : rowBlocks(rows)) {
    Section current;
    for (const RowSegment& seg : block) {
      if (!current.segs.empty()) {
        const RowSegment& prev = current.segs.back();
        auto jumps = [&](double a, double b) {
          const double d = std::abs(a - b);
          if (d > 2 * L) return true;
          if (d < never) return false;
          return !segmentInside({a, prev.y}, {b, seg.y}, *index, tol);
        };
        if (jumps(prev.x0, seg.x0) || jumps(prev.x1, seg.x1)) {
          sections.push_back(std::move(current));
          current = Section{};
        }
      }
      current.segs.push_back(seg);
    }
    if (!current.segs.empty()) sections.push_back(std::move(current));
    if (sections.size() > kMaxSections) return Runs{};
  }
  if (sections.empty()) return Runs{};
  const double theta = angleDeg * std::numbers::pi / 180;
  auto toWork = [&](std::optional<Point> p) -> std::optional<Point> {
    if (!p) return std::nullopt;
    return rotate(*p, theta, frame->centre);
  };
  ComponentFill fill(std::move(sections), index, L, spacing, tol, offset);
  const int comps = fill.linkAndGroup();
  if (options.info) options.info->comps = comps;
  if (options.firstComp) {
    const int first = *options.firstComp;
    if (first < 0 || first >= comps) return Runs{};
    if (comps > 1 && first == fill.endComponent(toWork(options.endNear))) return Runs{};
  }
  Runs runs = fill.stitchAll(toWork(options.startNear), toWork(options.endNear), options.firstComp);
  for (Polyline& run : runs) {
    for (Point& p : run) p = rotate(p, -theta, frame->centre);
  }
  return runs;
}

}  // namespace tsr::fill
