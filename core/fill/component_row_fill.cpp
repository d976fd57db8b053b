#include "fill/component_row_fill.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "fill/fill_underlay.h"
#include "fill/internal/inside_join.h"
#include "geometry/polyline.h"

namespace tsr::fill {
namespace {

constexpr double kCutSectionWeight = 10'000'000;
constexpr double kReservedEndWeight = 1'000'000;
constexpr double kNoFreeExitWeight = 100'000;
constexpr double kFreeEntryWeight = 50'000;

struct Section {
  std::vector<RowSegment> segs;
  int comp = -1;
  bool done = false;
};

struct Link {
  std::size_t to;
  int pole;    // 0: this section's first row, 1: its last
  int toPole;
  double gap;  // how far the facing rows miss each other
};

struct Node {
  std::size_t section;
  std::size_t seg;
};

// A row the travel search reached: how far from the current point, in the
// order of the search.
struct Reached {
  double d;
  std::size_t order;
  Node node;
};

struct Candidate {
  double d;
  std::size_t s;
  int pole;
  int side = -1;  // 0: the first row starts at its left end; -1: by the side rule
};

// One section stitched, with what is needed to take it back.
struct Placement {
  Candidate entry;
  std::size_t runSize = 0;  // the current run's size before
  bool newRun = false;      // the section began a new run
  bool pushed = false;      // ... and the previous run went to the finished ones
  int comp = -1;            // the component being stitched before
  Polyline travel{};        // the travel put before the section
};

// Where the end goal lies: the section, the pole and the side nearest it.
struct EndSpot {
  std::size_t section = 0;
  int pole = 0, side = 0;
  int comp = -1;
};

struct FillSettings {
  double L = 0, spacing = 0, tol = 0;
  double crossTol = 0;  // connectors may cross rows this near their start
  double shortRow = 0;  // rows shorter than this are crossed freely
  RowOffset offset;
  double theta = 0;  // work frame = design rotated by theta about centre
  Point centre;
  CorridorWalk corridor;
  bool coarseOrder = false, reserveEnd = false, shortenTravel = true;
};

class ComponentFill {
 public:
  ComponentFill(std::vector<Section> sections, std::shared_ptr<const SegmentIndex> index, FillSettings settings)
      : m_sections(std::move(sections)), m_index(std::move(index)), m_set(std::move(settings)) {}

  int linkAndGroup();
  std::optional<EndSpot> endSpot(std::optional<Point> end) const;
  Runs stitchAll(std::optional<Point> start, std::optional<Point> end, std::optional<int> firstComp);

 private:
  bool inside(Point a, Point b) const { return segmentInside(a, b, *m_index, m_set.tol); }
  std::vector<Candidate> candidates();
  int chooseComponent(std::optional<Point> at) const;
  bool placeByTravel(const std::vector<Candidate>& candidates);
  bool place(const Candidate& c);
  void placeNewRun(const Candidate& c);
  void stitchPlaced(const Placement& placement);
  void undo(const Placement& placement);
  bool retryPrevious();
  bool placeByCorridor(const std::vector<Candidate>& candidates);
  std::optional<Polyline> travel(Point at, std::size_t target, int pole, int side);
  std::optional<Polyline> travelOverRows(Point at, Node goal, Point entry);
  Polyline finishTravel(Point at, const Polyline& path, Point entry);
  void stitchSection(Polyline& run, std::size_t s, int pole, int side);
  Polyline staircase(Point at, const std::vector<Node>& chain, Point entry) const;
  std::size_t nodeId(const Node& n) const { return m_firstNode[n.section] + n.seg; }
  std::vector<bool> cutSections() const;
  bool freeNeighbourAt(std::size_t s, int pole) const;
  int rowOf(double y) const;
  Point entryPoint(std::size_t s, int pole, int side) const;
  std::optional<Point> currentPoint() const;
  Candidate resolved(const Candidate& c) const;
  int sideByRule(std::size_t s, int pole) const;
  int exitSide(std::size_t s, int side) const;
  bool reservedSection(std::size_t s) const;
  bool reservedPole(const Candidate& c) const;

  // Travel shortening.
  Polyline shortened(const Polyline& path);
  bool chordFits(const Polyline& path, std::size_t i, std::size_t j, double along);
  bool crossesLaid(Point a, Point b, double nearStart = 0) const;
  double laidOverlap(Point a, Point b) const;
  double laidOverlap(const Polyline& path, std::size_t from, std::size_t to) const;

  std::vector<Section> m_sections;
  std::vector<std::vector<Link>> m_links;
  int m_comps = 0;
  std::unordered_map<int, std::vector<Node>> m_rows;  // row index → segments
  // The travel search's rows: node id = first id of its section + its index.
  std::vector<std::size_t> m_firstNode;
  std::vector<std::size_t> m_sectionOf;
  std::vector<std::size_t> m_towardsGoal;  // next node on the way to the search's goal
  std::vector<std::size_t> m_seenIn;       // the search that reached the node last
  std::size_t m_search = 0;
  std::vector<Node> m_queue;
  std::vector<Reached> m_reached;
  std::shared_ptr<const SegmentIndex> m_index;
  FillSettings m_set;
  std::size_t m_visits = 0;
  std::size_t m_retries = 0;
  std::size_t m_walks = 0;

  // The stitching state.
  Runs m_runs;
  Polyline m_run;
  int m_comp = -1;
  std::size_t m_placed = 0;
  std::optional<Point> m_start;
  std::optional<EndSpot> m_end;
  std::optional<int> m_firstComp;
  std::optional<Placement> m_last;
};

double overlapOf(const RowSegment& a, const RowSegment& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
}

int ComponentFill::linkAndGroup() {
  m_links.assign(m_sections.size(), {});
  std::unordered_map<int, std::vector<std::size_t>> byFirstRow;
  std::size_t nodes = 0;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    m_firstNode.push_back(nodes);
    nodes += m_sections[s].segs.size();
    m_sectionOf.resize(nodes, s);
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
      if (gap > 2 * m_set.L) continue;
      if (gap > 0) {
        const bool leftGap = first.x1 < last.x0;
        const Point p = leftGap ? Point{last.x0, last.y} : Point{last.x1, last.y};
        const Point q = leftGap ? Point{first.x1, first.y} : Point{first.x0, first.y};
        if (!inside(p, q)) continue;
      }
      m_links[a].push_back({b, 1, 0, gap});
      m_links[b].push_back({a, 0, 1, gap});
    }
  }
  for (std::vector<Link>& links : m_links) {
    std::stable_sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.gap < y.gap; });
  }
  m_towardsGoal.assign(nodes, 0);
  m_seenIn.assign(nodes, 0);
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
  m_comps = comps;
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

int ComponentFill::rowOf(double y) const {
  const RowSegment& ref = m_sections[0].segs[0];
  return static_cast<int>(std::lround((y - ref.y) / m_set.spacing)) + ref.row;
}

Point ComponentFill::entryPoint(std::size_t s, int pole, int side) const {
  const Section& t = m_sections[s];
  const RowSegment& e = pole == 0 ? t.segs.front() : t.segs.back();
  return {side == 0 ? e.x0 : e.x1, e.y};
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

// The row this y lies on exactly, or none.
int rowAt(double y, double refY, int refRow, double spacing, bool& onRow) {
  const double k = (y - refY) / spacing;
  const double r = std::round(k);
  onRow = std::abs(k - r) * spacing < 1e-6;
  return static_cast<int>(r) + refRow;
}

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

void ComponentFill::stitchSection(Polyline& run, std::size_t s, int pole, int side) {
  const std::vector<RowSegment>& segs = m_sections[s].segs;
  const double L = m_set.L;
  bool leftToRight = side == 0;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const RowSegment& seg = segs[pole == 0 ? k : segs.size() - 1 - k];
    std::vector<double> xs =
        splitRowStitches(seg.x0, seg.x1, L, m_set.offset.at(seg.row, L), m_set.offset.jitterOf(seg.row));
    if (!leftToRight) std::reverse(xs.begin(), xs.end());
    const Point first{xs.front(), seg.y};
    if (!run.empty()) {
      internal::appendSubdivided(run, run.back(), first, L);
      if (distance(run.back(), first) < 1e-9) run.pop_back();
    }
    for (double x : xs) run.push_back({x, seg.y});
    leftToRight = !leftToRight;
  }
  m_sections[s].done = true;
}

std::optional<EndSpot> ComponentFill::endSpot(std::optional<Point> end) const {
  if (!end) return std::nullopt;
  EndSpot spot;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    for (int pole = 0; pole < 2; ++pole) {
      for (int side = 0; side < 2; ++side) {
        const double d = distance(*end, entryPoint(s, pole, side));
        if (d < best) best = d, spot = {s, pole, side, m_sections[s].comp};
      }
    }
  }
  return spot;
}

std::optional<Point> ComponentFill::currentPoint() const {
  return m_run.empty() ? m_start : std::optional<Point>(m_run.back());
}

bool ComponentFill::reservedSection(std::size_t s) const {
  return m_set.reserveEnd && m_end && s == m_end->section;
}

// The side the last row of the section ends on when its first row starts
// on `side`: rows alternate, so it depends on the row count.
int ComponentFill::exitSide(std::size_t s, int side) const {
  return m_sections[s].segs.size() % 2 == 1 ? 1 - side : side;
}

// The side the section's first row starts on, entered at `pole`: the
// reserved end section ends on the goal's side; the very first section
// starts nearest the start goal; otherwise the last row leads out towards
// the nearest linked section still to stitch at the other pole, and
// without one the first row starts nearest the current point.
int ComponentFill::sideByRule(std::size_t s, int pole) const {
  if (reservedSection(s)) return exitSide(s, m_end->side);
  auto nearerSide = [&](Point to) {
    return distance(to, entryPoint(s, pole, 1)) < distance(to, entryPoint(s, pole, 0)) ? 1 : 0;
  };
  if (m_placed == 0 && m_start) return nearerSide(*m_start);
  const Section& section = m_sections[s];
  const RowSegment& last = pole == 0 ? section.segs.back() : section.segs.front();
  double nearest = std::numeric_limits<double>::infinity();
  int out = -1;
  for (const Link& link : m_links[s]) {
    if (link.pole == pole && section.segs.size() > 1) continue;
    if (m_sections[link.to].done) continue;
    const Section& ahead = m_sections[link.to];
    const RowSegment& facing = link.toPole == 0 ? ahead.segs.front() : ahead.segs.back();
    const Point middle{(facing.x0 + facing.x1) / 2, facing.y};
    for (int side = 0; side < 2; ++side) {
      const double d = distance(middle, {side == 0 ? last.x0 : last.x1, last.y});
      if (d < nearest) nearest = d, out = side;
    }
  }
  if (out >= 0) return exitSide(s, out);
  if (const std::optional<Point> at = currentPoint()) return nearerSide(*at);
  return 0;
}

// The candidate with its start side settled (the reserved end section's is
// always the goal's).
Candidate ComponentFill::resolved(const Candidate& c) const {
  Candidate out = c;
  if (out.side < 0 || reservedSection(c.s)) out.side = sideByRule(c.s, c.pole);
  return out;
}

// Whether the entry is the goal's pole of the reserved end section, which
// is entered at its other pole so that it ends at the goal.
bool ComponentFill::reservedPole(const Candidate& c) const {
  return reservedSection(c.s) && c.pole == m_end->pole && m_sections[c.s].segs.size() > 1;
}

// The next component: among those not done (the end component only last;
// in the first step only the requested one) the nearest to the current
// point; the first in order when there is none.
int ComponentFill::chooseComponent(std::optional<Point> at) const {
  const std::size_t comps = static_cast<std::size_t>(m_comps);
  std::vector<double> nearest(comps, std::numeric_limits<double>::infinity());
  std::vector<bool> open(comps, false);
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const Section& section = m_sections[s];
    const std::size_t c = static_cast<std::size_t>(section.comp);
    if (section.done) continue;
    open[c] = true;
    if (!at) continue;
    if (m_set.coarseOrder) {
      if (std::isfinite(nearest[c])) continue;  // its first section decides
      const RowSegment& first = section.segs.front();
      nearest[c] = distance(*at, {(first.x0 + first.x1) / 2, first.y});
    } else {
      for (int pole = 0; pole < 2; ++pole) {
        for (int side = 0; side < 2; ++side) nearest[c] = std::min(nearest[c], distance(*at, entryPoint(s, pole, side)));
      }
    }
  }
  const int endComp = m_end ? m_end->comp : -1;
  bool others = false;
  for (std::size_t c = 0; c < open.size(); ++c) others = others || (open[c] && static_cast<int>(c) != endComp);
  int best = -1;
  for (std::size_t c = 0; c < open.size(); ++c) {
    if (!open[c]) continue;
    if (others && static_cast<int>(c) == endComp) continue;
    if (m_placed == 0 && m_firstComp && static_cast<int>(c) != *m_firstComp) continue;
    if (best < 0 || nearest[c] < nearest[static_cast<std::size_t>(best)]) best = static_cast<int>(c);
  }
  return best;
}

std::vector<Candidate> ComponentFill::candidates() {
  const std::optional<Point> at = currentPoint();
  bool compLeft = false;
  for (const Section& s : m_sections) compLeft = compLeft || (!s.done && s.comp == m_comp);
  const int comp = compLeft ? m_comp : chooseComponent(at);
  std::vector<Candidate> out;
  if (comp < 0) return out;
  const std::vector<bool> cut = cutSections();
  std::size_t left = 0;
  for (const Section& s : m_sections) left += !s.done && s.comp == comp;
  for (std::size_t i = 0; i < m_sections.size(); ++i) {
    const Section& s = m_sections[i];
    if (s.done || s.comp != comp) continue;
    const bool reserved = m_set.reserveEnd && m_end && m_end->section == i;
    for (int pole = 0; pole < 2; ++pole) {
      if (reservedPole({0, i, pole})) continue;
      const RowSegment& row = pole == 0 ? s.segs.front() : s.segs.back();
      double d = at ? distance(*at, {(row.x0 + row.x1) / 2, row.y}) : static_cast<double>(i);
      if (cut[i]) d += kCutSectionWeight;
      if (reserved && left > 1) d += kReservedEndWeight;
      if (left > 1 && !freeNeighbourAt(i, 1 - pole)) d += kNoFreeExitWeight;
      if (freeNeighbourAt(i, pole)) d += kFreeEntryWeight;
      out.push_back({d, i, pole});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  return out;
}

void ComponentFill::stitchPlaced(const Placement& placement) {
  m_run.insert(m_run.end(), placement.travel.begin(), placement.travel.end());
  const Candidate& c = placement.entry;
  stitchSection(m_run, c.s, c.pole, c.side);
  m_comp = m_sections[c.s].comp;
  ++m_placed;
  m_last = placement;
}

// The section entered through travel from the current run's end: at its
// first point, or else stitched backwards from its last point.
bool ComponentFill::place(const Candidate& c) {
  if (m_run.empty()) return false;
  Candidate entry = resolved(c);
  auto path = travel(m_run.back(), entry.s, entry.pole, entry.side);
  if (!path && !reservedSection(entry.s)) {
    const Candidate backwards{entry.d, entry.s, 1 - entry.pole, exitSide(entry.s, entry.side)};
    path = travel(m_run.back(), backwards.s, backwards.pole, backwards.side);
    if (path) entry = backwards;
  }
  if (!path) return false;
  Placement placement{.entry = entry, .runSize = m_run.size(), .comp = m_comp};
  placement.travel.assign(path->begin(), path->end() - 1);
  stitchPlaced(placement);
  return true;
}

bool ComponentFill::placeByTravel(const std::vector<Candidate>& candidates) {
  for (std::size_t c = 0; c < std::min(candidates.size(), kCandidateSections); ++c) {
    if (place(candidates[c])) return true;
  }
  return false;
}

void ComponentFill::placeNewRun(const Candidate& c) {
  Placement placement{.entry = resolved(c), .newRun = true, .pushed = m_run.size() >= 2, .comp = m_comp};
  if (placement.pushed) m_runs.push_back(std::move(m_run));
  m_run.clear();
  stitchPlaced(placement);
}

void ComponentFill::undo(const Placement& placement) {
  m_sections[placement.entry.s].done = false;
  m_comp = placement.comp;
  --m_placed;
  if (placement.newRun) {
    m_run.clear();
    if (placement.pushed) {
      m_run = std::move(m_runs.back());
      m_runs.pop_back();
    }
  } else {
    m_run.resize(placement.runSize);
  }
  m_last.reset();
}

// Where no candidate can be reached, the previous section may be stitched
// from another entry so that the next one can: first from the opposite
// side, then from the other pole on either side. Without success the
// previous placement comes back as it was.
bool ComponentFill::retryPrevious() {
  if (!m_last || m_retries >= kMaxPlacementRetries) return false;
  ++m_retries;
  const Placement previous = *m_last;
  undo(previous);
  const Candidate was = previous.entry;
  const Candidate others[] = {{was.d, was.s, was.pole, 1 - was.side},
                              {was.d, was.s, 1 - was.pole, 0},
                              {was.d, was.s, 1 - was.pole, 1}};
  for (const Candidate& asked : others) {
    const Candidate other = resolved(asked);
    if (other.pole == was.pole && other.side == was.side) continue;
    if (reservedPole(other)) continue;
    bool placed = false;
    if (previous.newRun) {
      placeNewRun(other);
      placed = true;
    } else {
      placed = place(other);
    }
    if (!placed) continue;
    const Placement retried = *m_last;
    if (placeByTravel(candidates())) return true;
    undo(retried);
  }
  if (previous.newRun) {
    placeNewRun(was);
  } else {
    stitchPlaced(previous);
  }
  return false;
}

// Travel through the corridor walk to one of the first candidates, the
// walk's path taken as it is.
bool ComponentFill::placeByCorridor(const std::vector<Candidate>& candidates) {
  if (!m_set.corridor || m_run.empty()) return false;
  for (std::size_t k = 0; k < std::min(candidates.size(), kCorridorCandidates); ++k) {
    if (m_walks >= kMaxCorridorWalks) return false;
    ++m_walks;
    const Candidate c = resolved(candidates[k]);
    const Point entry = entryPoint(c.s, c.pole, c.side);
    auto toDesign = [&](Point p) { return rotate(p, -m_set.theta, m_set.centre); };
    std::optional<Polyline> path = m_set.corridor(toDesign(m_run.back()), toDesign(entry));
    if (!path || path->size() < 2) continue;
    Placement placement{.entry = c, .runSize = m_run.size(), .comp = m_comp};
    for (std::size_t p = 1; p + 1 < path->size(); ++p) placement.travel.push_back(rotate((*path)[p], m_set.theta, m_set.centre));
    stitchPlaced(placement);
    return true;
  }
  return false;
}

Runs ComponentFill::stitchAll(std::optional<Point> start, std::optional<Point> end,
                              std::optional<int> firstComp) {
  m_start = start;
  m_end = endSpot(end);
  m_firstComp = firstComp;
  // Every round stitches one more section: a retry takes one back and adds two.
  for (std::size_t round = 0; round <= m_sections.size() && m_placed < m_sections.size(); ++round) {
    const std::vector<Candidate> next = candidates();
    if (next.empty()) break;
    if (placeByTravel(next)) continue;
    if (!m_run.empty() && retryPrevious()) continue;
    if (placeByCorridor(next)) continue;
    placeNewRun(next.front());
  }
  if (m_run.size() >= 2) m_runs.push_back(std::move(m_run));
  return std::move(m_runs);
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
  FillSettings settings{.L = L, .spacing = spacing, .tol = tol,
                        .crossTol = std::min(kComponentCrossingToleranceMm, never), .shortRow = never,
                        .offset = offset, .theta = theta,
                        .centre = frame->centre, .corridor = options.corridor,
                        .coarseOrder = options.coarseOrder, .reserveEnd = options.reserveEnd,
                        .shortenTravel = options.shortenTravel};
  ComponentFill fill(std::move(sections), index, std::move(settings));
  const int comps = fill.linkAndGroup();
  if (options.info) options.info->comps = comps;
  if (options.firstComp) {
    const int first = *options.firstComp;
    if (first < 0 || first >= comps) return Runs{};
    const std::optional<EndSpot> end = fill.endSpot(toWork(options.endNear));
    if (comps > 1 && end && first == end->comp) return Runs{};
  }
  Runs runs = fill.stitchAll(toWork(options.startNear), toWork(options.endNear), options.firstComp);
  for (Polyline& run : runs) {
    for (Point& p : run) p = rotate(p, -theta, frame->centre);
  }
  return runs;
}

}  // namespace tsr::fill
