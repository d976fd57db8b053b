/*
 * Joins loose polylines into fewer, longer ones in two ways. chainPolylines treats lines as edges
 * of a graph whose nodes are their merged ends, and walks each connected piece in one go, going
 * back over lines already drawn where it gets stuck. connectRunsInside keeps the runs apart in
 * chains and links them by paths asked from a router: first in input order, then, if allowed, by
 * splicing whole chains into gaps of others. One Connector serves both of its stages, so a route
 * found while testing is reused when the final polylines are written.
 */
#include "geometry/travel_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "geometry/graph.h"

namespace tsr::geometry {
namespace {

// Edge e stands for the e-th chainable line, with from at its first point and to at its last. Both
// can be the same node: with tolerance 1 and a node at 0, ends at −0.8 and 0.8 are too far apart
// to call the line closed, yet both merge into that node.
struct ChainGraph {
  std::vector<Point> nodes;
  std::vector<std::vector<int>> incident;  // per node, edges in line order
  std::vector<int> from, to;               // per edge its end nodes
  std::vector<double> length;
};

// Ends merged within tolerance, first come first served; a grid of cells of
// the tolerance keeps this local.
class NodeMerger {
 public:
  // A cell is never narrower than the tolerance, so a match can lie no further than one cell away.
  // The floor of 1e-9 avoids a division by zero at tolerance 0, where just identical points merge.
  explicit NodeMerger(double tolerance) : m_tolerance(tolerance), m_cell(std::max(tolerance, 1e-9)) {}
  int nodeFor(std::vector<Point>& nodes, Point p) {
    const long long ci = cellOf(p.x), cj = cellOf(p.y);
    int best = -1;
    // A point with a NaN or infinite coordinate matches nothing and becomes a node of its own.
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
      for (long long i = ci - 1; i <= ci + 1; ++i) {
        for (long long j = cj - 1; j <= cj + 1; ++j) {
          auto found = m_cells.find({i, j});
          if (found == m_cells.end()) continue;
          for (int node : found->second) {
            // The lowest node index wins, not the nearest node: with tolerance 1 and nodes at 0
            // and 1.5, a point at 0.9 goes to the one at 0. A node keeps the position of its first
            // point, so merging does not make it drift.
            if (distance(nodes[node], p) <= m_tolerance && (best < 0 || node < best)) best = node;
          }
        }
      }
    }
    if (best >= 0) return best;
    nodes.push_back(p);
    m_cells[{ci, cj}].push_back(static_cast<int>(nodes.size()) - 1);
    return static_cast<int>(nodes.size()) - 1;
  }

 private:
  long long cellOf(double v) const {
    const double c = std::floor(v / m_cell);
    // The clamp keeps the cast within long long and leaves room for the ± 1 of the neighbour
    // search.
    return std::isfinite(c) ? static_cast<long long>(std::clamp(c, -4e18, 4e18)) : 0;
  }
  double m_tolerance;
  double m_cell;
  std::map<std::pair<long long, long long>, std::vector<int>> m_cells;
};

// Adds a line from the end where the walk stands. Its first point is dropped because the walk
// already ends at the same node, though the two points may differ slightly within the merging. The
// line must not be empty.
void appendOriented(Polyline& walk, const Polyline& line, bool forward) {
  if (walk.empty()) walk.push_back(forward ? line.front() : line.back());
  if (forward) {
    walk.insert(walk.end(), line.begin() + 1, line.end());
  } else {
    walk.insert(walk.end(), line.rbegin() + 1, line.rend());
  }
}

}  // namespace

std::vector<Polyline> chainPolylines(const std::vector<Polyline>& lines, double tolerance) {
  std::vector<const Polyline*> chainable, aside;
  for (const Polyline& line : lines) {
    // Closed lines and those with fewer than two points are set aside and come out unchanged after
    // the walks. The size test comes first because front and back need a point.
    const bool usable = line.size() >= 2 && !(distance(line.front(), line.back()) <= tolerance);
    (usable ? chainable : aside).push_back(&line);
  }
  std::vector<Polyline> out;
  if (chainable.size() <= 1) {
    for (const Polyline* line : chainable) out.push_back(*line);
    for (const Polyline* line : aside) out.push_back(*line);
    return out;
  }
  ChainGraph g;
  NodeMerger merger(tolerance);
  for (const Polyline* line : chainable) {
    g.from.push_back(merger.nodeFor(g.nodes, line->front()));
    g.to.push_back(merger.nodeFor(g.nodes, line->back()));
    double len = 0;
    for (std::size_t k = 1; k < line->size(); ++k) len += distance((*line)[k - 1], (*line)[k]);
    g.length.push_back(len);
  }
  const int nodes = static_cast<int>(g.nodes.size());
  const int edges = static_cast<int>(chainable.size());
  g.incident.resize(nodes);
  for (int e = 0; e < edges; ++e) {
    g.incident[g.from[e]].push_back(e);
    // A line with both ends at one node is listed there once, so that scans of the node meet it a
    // single time.
    if (g.to[e] != g.from[e]) g.incident[g.to[e]].push_back(e);
  }
  auto other = [&](int e, int v) { return g.from[e] == v ? g.to[e] : g.from[e]; };
  // Splits the graph into connected pieces by a depth-first search. Scanning s upwards orders the
  // pieces by their lowest node, and sorting the members makes the choice of a start independent
  // of the order of the search.
  std::vector<int> label(nodes, -1);
  std::vector<std::vector<int>> members;
  for (int s = 0; s < nodes; ++s) {
    if (label[s] >= 0) continue;
    const int piece = static_cast<int>(members.size());
    members.emplace_back();
    std::vector<int> stack{s};
    label[s] = piece;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      members[piece].push_back(v);
      for (int e : g.incident[v]) {
        const int w = other(e, v);
        if (label[w] < 0) {
          label[w] = piece;
          stack.push_back(w);
        }
      }
    }
    std::sort(members[piece].begin(), members[piece].end());
  }
  std::vector<bool> walked(edges, false);
  // A walked line never becomes unwalked, so each cursor moves just forwards and all scans
  // together stay linear. nextEdge gives the unwalked line of lowest index at the node, or −1.
  std::vector<std::size_t> cursor(nodes, 0);
  auto nextEdge = [&](int v) {
    while (cursor[v] < g.incident[v].size() && walked[g.incident[v][cursor[v]]]) ++cursor[v];
    return cursor[v] < g.incident[v].size() ? g.incident[v][cursor[v]] : -1;
  };
  for (const std::vector<int>& piece : members) {
    // A trail that uses each line once has to begin at a node with an odd number of lines if there
    // is one. For A–B, B–C, C–D that is A, and nothing is retraced; a start at B would have to
    // come back.
    int start = -1;
    for (int v : piece) {
      if (g.incident[v].size() % 2 == 1) {
        start = v;
        break;
      }
    }
    if (start < 0) start = piece.front();
    if (nextEdge(start) < 0 && g.incident[start].empty()) continue;
    Polyline walk;
    int at = start;
    // With lines A–B, B–C and B–D the walk reaches C and is stuck, retraces B–C to B, then takes
    // B–D, giving A B C B D.
    while (true) {
      int e = nextEdge(at);
      if (e < 0) {
        // Travel back over the lines to the nearest node with work left.
        auto arcs = [&](int v, auto&& arc) {
          for (int edge : g.incident[v]) arc(other(edge, v), g.length[edge], edge);
        };
        // The search may use walked lines, and edge lengths make the goal the nearest by travel,
        // not by number of lines. The current node cannot be the goal, since it has just run out
        // of work.
        const ShortestPaths back =
            shortestPaths(nodes, at, arcs, {.isGoal = [&](int v) { return nextEdge(v) >= 0; }});
        // No node in reach has an unwalked line, so this piece is finished.
        if (back.goal == kNoNode) break;
        for (int edge : back.edgePath(back.goal)) {
          // The direction is read from at before at moves on; swapping these two lines would
          // append each line backwards.
          appendOriented(walk, *chainable[edge], g.from[edge] == at);
          at = other(edge, at);
        }
        continue;
      }
      walked[e] = true;
      appendOriented(walk, *chainable[e], g.from[e] == at);
      at = other(e, at);
    }
    if (!walk.empty()) out.push_back(std::move(walk));
  }
  for (const Polyline* line : aside) out.push_back(*line);
  return out;
}

// Appends a route without its first point, which out is expected to end with already. Segments are
// cut into equal parts no longer than step, up to the limit on parts: a length of 5 with step 2
// gives three parts of 5/3.
void appendTravel(Polyline& out, const Polyline& path, double step) {
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    double parts = step > 0 && std::isfinite(step) ? std::ceil(len / step) : 1;
    // Catches a zero length, where ceil gives 0, and NaN, so that the end point of each segment is
    // still written.
    if (!(parts >= 1)) parts = 1;
    const long long n = static_cast<long long>(std::min<double>(parts, kMaxTravelParts));
    for (long long i = 1; i <= n; ++i) {
      // The last part copies the end point itself, so rounding in lerp cannot shift it.
      out.push_back(i == n ? path[k] : lerp(path[k - 1], path[k], static_cast<double>(i) / n));
    }
  }
}

namespace {

struct PairHash {
  std::size_t operator()(const std::array<double, 4>& k) const {
    std::size_t h = 0;
    for (double v : k) h = h * 1000003u ^ std::hash<double>{}(v);
    return h;
  }
};

// Answers whether and how two points can be linked, remembering refusals as well as routes. The
// key has a direction: a to b and b to a are asked separately. The router is held by reference and
// must outlive this object.
struct Connector {
  const TravelRouter& router;
  double maxTravel;
  std::unordered_map<std::array<double, 4>, std::optional<Polyline>, PairHash> memo;

  const std::optional<Polyline>& path(Point a, Point b) {
    static const std::optional<Polyline> kNone;
    // Too far for any path: no need to ask the router or remember it.
    if (!(distance(a, b) <= maxTravel)) return kNone;
    const std::array<double, 4> key{a.x, a.y, b.x, b.y};
    auto found = memo.find(key);
    if (found != memo.end()) return found->second;
    std::optional<Polyline> result = router(a, b);
    // Points close together can still need a long way round, so the route itself is measured too.
    // Writing the test as a negated <= also refuses a length of NaN.
    if (result && !(routeLength(*result) <= maxTravel)) result.reset();
    // The reference handed out stays valid while more routes are added, because unordered_map does
    // not move its elements when it grows.
    return memo.emplace(key, std::move(result)).first->second;
  }
  bool connects(Point a, Point b) { return path(a, b).has_value(); }
};

using Chain = std::vector<Polyline>;

// Both the order of the runs and the points within each are reversed: A→B, C→D becomes D→C, B→A.
Chain reversedChain(const Chain& chain) {
  Chain out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.emplace_back(it->rbegin(), it->rend());
  return out;
}

// Whether the chain, unchanged or reversed, fits at pos of target: only its
// two end points matter, so no reversed copy is made to find out.
bool fits(Connector& c, const Chain& target, std::size_t pos, const Chain& piece, bool reversed) {
  const Point first = reversed ? piece.back().back() : piece.front().front();
  const Point last = reversed ? piece.front().front() : piece.back().back();
  // Going in between two runs replaces their link by two new ones, so both must exist. At either
  // end of the target there is one neighbour and one link to test.
  if (pos > 0 && !c.connects(target[pos - 1].back(), first)) return false;
  if (pos < target.size() && !c.connects(last, target[pos].front())) return false;
  return true;
}

// Points hashed into cells of one size, each with a tag.
template <typename Tag>
class PointGrid {
 public:
  explicit PointGrid(double cell) : m_cell(cell) {}
  void add(Point p, Tag tag) {
    if (const auto key = keyOf(p)) m_cells[*key].push_back({p, tag});
  }
  // Every entry in the 3 × 3 cells around p.
  template <typename Visit>
  void near(Point p, Visit&& visit) const {
    // Entries are found by cell alone, so a visitor that needs a limit must measure the distance
    // itself. Points beyond 1e9 cells, or with NaN, find nothing, just as add leaves them out.
    const double ci = std::floor(p.x / m_cell), cj = std::floor(p.y / m_cell);
    if (!(std::fabs(ci) < 1e9 && std::fabs(cj) < 1e9)) return;
    for (long long i = static_cast<long long>(ci) - 1; i <= static_cast<long long>(ci) + 1; ++i) {
      for (long long j = static_cast<long long>(cj) - 1; j <= static_cast<long long>(cj) + 1; ++j) {
        auto found = m_cells.find(i * 4000000007LL + j);
        if (found == m_cells.end()) continue;
        for (const auto& [q, tag] : found->second) visit(q, tag);
      }
    }
  }

 private:
  std::optional<long long> keyOf(Point p) const {
    const double i = std::floor(p.x / m_cell), j = std::floor(p.y / m_cell);
    if (!(std::fabs(i) < 1e9 && std::fabs(j) < 1e9)) return std::nullopt;
    // Both indices stay below 1e9 in size, so the factor of about 4e9 keeps different cells on
    // different keys and the largest key, near 4e18, still fits in long long.
    return static_cast<long long>(i) * 4000000007LL + static_cast<long long>(j);
  }
  double m_cell;
  std::unordered_map<long long, std::vector<std::pair<Point, Tag>>> m_cells;
};

// Splices chains into each other until none fits anywhere. Chains keep
// stable ids in their original order, so that "first" among chains and
// targets means the same as positions in the shrinking list would. A
// splice changes only the target (and removes the piece), so every test
// whose chains are both unchanged since it failed is not repeated.
class Splicer {
 public:
  Splicer(std::vector<Chain> chains, Connector& c)
      : m_chains(std::move(chains)), m_alive(m_chains.size(), true),
        m_version(m_chains.size(), 0), m_lists(m_chains.size()),
        m_listValid(m_chains.size(), false), m_left(m_chains.size()), m_c(c),
        m_cell(std::max(c.maxTravel, 1e-3)) {
    // Gives each run a number that it keeps for good. For live chains m_ids maps chain and index
    // to the run, and m_chainOf and m_posOf map back; splice has to keep the two directions in
    // step.
    for (std::size_t t = 0; t < m_chains.size(); ++t) {
      std::vector<int>& ids = m_ids.emplace_back();
      for (std::size_t i = 0; i < m_chains[t].size(); ++i) {
        ids.push_back(static_cast<int>(m_chainOf.size()));
        m_chainOf.push_back(t);
        m_posOf.push_back(i);
      }
    }
    m_flipped.assign(m_chainOf.size(), false);
    buildSlotGrid();
  }

  std::vector<Chain> run() {
    // Each splice removes one chain, so the loop ends. A large set starts with nearest and changes
    // to exhaustive once few enough chains are left. The chains are moved out afterwards, so run
    // can be called just once.
    while (m_left > 1) {
      const bool spliced = m_left <= kMaxExhaustiveChains ? exhaustive() : nearest();
      if (!spliced) break;
    }
    std::vector<Chain> out;
    for (std::size_t id = 0; id < m_chains.size(); ++id) {
      if (m_alive[id]) out.push_back(std::move(m_chains[id]));
    }
    return out;
  }

 private:
  // A position of a target, named by the runs on either side of it (−1 at
  // an end) so that it keeps its identity while other runs go in elsewhere.
  struct Candidate {
    // The distance sets the order of trying and does not promise a fit. Ties fall back to chain,
    // target and position, which keeps the result reproducible.
    double d;
    std::size_t chain, target, pos;
    int left, right;
    bool failed = false;
    bool operator<(const Candidate& o) const {
      if (d != o.d) return d < o.d;
      if (chain != o.chain) return chain < o.chain;
      if (target != o.target) return target < o.target;
      return pos < o.pos;
    }
  };
  // A run end in the grid of slot neighbours: which run, and whether it was
  // the run's first point when the grid was built.
  struct Slot {
    int run;
    bool front;
  };
  // The position next to that end now: before the run for its first point,
  // after it for its last.
  std::pair<std::size_t, std::size_t> slotNow(const Slot& slot) const {
    // Reversing a run swaps the meaning of its ends. A slot stored as the front of a run now at
    // index 2 means position 2, but position 3 once the run has been flipped.
    const bool front = slot.front != m_flipped[slot.run];
    return {m_chainOf[slot.run], m_posOf[slot.run] + (front ? 0 : 1)};
  }

  int leftOf(std::size_t t, std::size_t pos) const { return pos > 0 ? m_ids[t][pos - 1] : -1; }
  int rightOf(std::size_t t, std::size_t pos) const {
    return pos < m_ids[t].size() ? m_ids[t][pos] : -1;
  }

  // The candidate's position as it is now, or none when its neighbours no
  // longer meet there.
  std::optional<std::size_t> currentPos(const Candidate& k) const {
    // The candidate is stale if its target was spliced away, its left run belongs to another
    // chain, or another run now follows the left one. The stored pos is not used, since insertions
    // further forward shift it.
    if (!m_alive[k.target]) return std::nullopt;
    const std::vector<int>& ids = m_ids[k.target];
    std::size_t pos = 0;
    if (k.left >= 0) {
      if (m_chainOf[k.left] != k.target) return std::nullopt;
      pos = m_posOf[k.left] + 1;
    }
    if (rightOf(k.target, pos) != k.right || (pos == 0 && ids.empty())) return std::nullopt;
    return pos;
  }

  bool fitsAt(std::size_t piece, std::size_t target, std::size_t pos, bool reversed) {
    return fits(m_c, m_chains[target], pos, m_chains[piece], reversed);
  }

  void splice(std::size_t piece, std::size_t target, std::size_t pos, bool reversed) {
    // Read before the insertion, to tell afterwards whether the target got a new end.
    const Point oldHead = m_chains[target].front().front(), oldTail = m_chains[target].back().back();
    Chain moved = reversed ? reversedChain(m_chains[piece]) : std::move(m_chains[piece]);
    std::vector<int> movedIds = m_ids[piece];
    if (reversed) {
      std::reverse(movedIds.begin(), movedIds.end());
      // Toggled, not set: a run that is reversed twice faces its first way again.
      for (int id : movedIds) m_flipped[id] = !m_flipped[id];
    }
    Chain& into = m_chains[target];
    into.insert(into.begin() + static_cast<std::ptrdiff_t>(pos), moved.begin(), moved.end());
    std::vector<int>& ids = m_ids[target];
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(pos), movedIds.begin(), movedIds.end());
    // Runs behind the insertion have shifted and the moved ones have changed chain, so the whole
    // target is renumbered.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      m_chainOf[ids[i]] = target;
      m_posOf[ids[i]] = i;
    }
    m_alive[piece] = false;
    m_lists[piece].clear();
    ++m_version[target];
    --m_left;
    // The target's own candidates depend on its two outer ends, so an insertion in the middle
    // leaves its list usable.
    if (!(into.front().front() == oldHead) || !(into.back().back() == oldTail)) m_listValid[target] = false;
    // Comes last because it reads the updated chains and ids to describe the new gaps.
    offerNewPositions(target, pos, moved.size());
  }

  // Built once: run ends never move, only the chain and position they
  // stand at, which slotNow reads.
  void buildSlotGrid() {
    for (std::size_t t = 0; t < m_chains.size(); ++t) {
      for (std::size_t i = 0; i < m_chains[t].size(); ++i) {
        m_slots.add(m_chains[t][i].front(), {m_ids[t][i], true});
        m_slots.add(m_chains[t][i].back(), {m_ids[t][i], false});
      }
    }
  }

  // Every (chain, target, position) in order; only positions with a
  // neighbour within maxTravel of one of the chain's ends can fit, so the
  // others are not tried.
  bool exhaustive() {
    if (!(m_c.maxTravel >= 0)) return false;
    const PointGrid<Slot>& slots = m_slots;
    std::vector<std::pair<std::size_t, std::size_t>> near;
    for (std::size_t a = 0; a < m_chains.size(); ++a) {
      if (!m_alive[a]) continue;
      const Point head = m_chains[a].front().front(), tail = m_chains[a].back().back();
      near.clear();
      auto consider = [&](Point p, const Slot& slot) {
        const auto [target, pos] = slotNow(slot);
        if (target == a) return;
        if (std::min(distance(p, head), distance(p, tail)) <= m_c.maxTravel) {
          near.push_back({target, pos});
        }
      };
      slots.near(head, consider);
      slots.near(tail, consider);
      // A gap can be reported by the runs on both sides and from both ends of the chain. Sorting
      // removes the repeats and restores the order by target, then position.
      std::sort(near.begin(), near.end());
      near.erase(std::unique(near.begin(), near.end()), near.end());
      for (std::size_t k = 0; k < near.size();) {
        const std::size_t t = near[k].first;
        const long long key = static_cast<long long>(a) * static_cast<long long>(m_chains.size()) +
                              static_cast<long long>(t);
        // A splice raises the target's version, so a remembered failure counts just while both
        // chains are as they were when it was recorded.
        const std::pair<int, int> stamp{m_version[a], m_version[t]};
        const auto found = m_failedPairs.find(key);
        const bool known = found != m_failedPairs.end() && found->second == stamp;
        for (; k < near.size() && near[k].first == t; ++k) {
          if (known) continue;
          // The unreversed chain is tried first and wins when both directions fit.
          for (bool reversed : {false, true}) {
            if (!fitsAt(a, t, near[k].second, reversed)) continue;
            splice(a, t, near[k].second, reversed);
            return true;
          }
        }
        // Reached when no listed position of this target took the chain in either direction.
        m_failedPairs[key] = stamp;
      }
    }
    return false;
  }

  std::optional<Candidate> candidateAt(std::size_t a, std::size_t t, std::size_t pos) const {
    const Point head = m_chains[a].front().front(), tail = m_chains[a].back().back();
    // Takes the smallest distance from the neighbours of the gap to either end of the chain. If
    // the left one is 3 and 7 away and the right one 5 and 2, d is 2. Above maxTravel no link can
    // exist, so there is no candidate.
    double d = std::numeric_limits<double>::infinity();
    if (pos > 0) {
      const Point p = m_chains[t][pos - 1].back();
      d = std::min({d, distance(p, head), distance(p, tail)});
    }
    if (pos < m_chains[t].size()) {
      const Point p = m_chains[t][pos].front();
      d = std::min({d, distance(p, head), distance(p, tail)});
    }
    if (!(d <= m_c.maxTravel)) return std::nullopt;
    return Candidate{d, a, t, pos, leftOf(t, pos), rightOf(t, pos)};
  }

  // Sorted, one entry per position, the 16 nearest.
  static void trim(std::vector<Candidate>& list) {
    std::sort(list.begin(), list.end());
    std::vector<Candidate> kept;
    for (const Candidate& k : list) {
      if (kept.size() == kSpliceCandidates) break;
      // Gaps are compared by their neighbouring runs, because the pos of an older entry may be out
      // of date. The list is sorted, so the nearest entry of a gap is the one kept.
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Candidate& o) {
        return o.target == k.target && o.left == k.left && o.right == k.right;
      });
      if (!seen) kept.push_back(k);
    }
    list = std::move(kept);
  }

  // The 16 positions nearest to the chain's ends, within maxTravel.
  void buildList(std::size_t a) {
    std::vector<std::pair<std::size_t, std::size_t>> near;
    auto consider = [&](Point, const Slot& slot) {
      const auto at = slotNow(slot);
      if (at.first != a) near.push_back(at);
    };
    m_slots.near(m_chains[a].front().front(), consider);
    m_slots.near(m_chains[a].back().back(), consider);
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::vector<Candidate>& list = m_lists[a];
    // This also forgets which candidates failed; testing them again is cheap, as the Connector
    // remembers the routes.
    list.clear();
    for (const auto& [target, pos] : near) {
      if (std::optional<Candidate> k = candidateAt(a, target, pos)) list.push_back(*k);
    }
    trim(list);
    m_listValid[a] = true;
  }

  // Positions pos … pos + count of target are new: chains whose ends lie
  // near them may now have nearer candidates.
  void offerNewPositions(std::size_t target, std::size_t pos, std::size_t count) {
    PointGrid<std::size_t> ends(m_cell);
    for (std::size_t a = 0; a < m_chains.size(); ++a) {
      // Chains without a valid list are left out, since nearest builds theirs from scratch before
      // using it.
      if (!m_alive[a] || !m_listValid[a] || a == target) continue;
      ends.add(m_chains[a].front().front(), a);
      ends.add(m_chains[a].back().back(), a);
    }
    std::vector<std::size_t> touched;
    for (std::size_t i = pos; i < pos + count; ++i) {
      for (Point p : {m_chains[target][i].front(), m_chains[target][i].back()}) {
        ends.near(p, [&](Point q, std::size_t a) {
          if (distance(p, q) <= m_c.maxTravel) touched.push_back(a);
        });
      }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (std::size_t a : touched) {
      std::vector<Candidate>& list = m_lists[a];
      // Inserting count runs makes count + 1 gaps, hence the inclusive end: two runs inserted at 3
      // give positions 3, 4 and 5.
      for (std::size_t k = pos; k <= pos + count; ++k) {
        if (std::optional<Candidate> c = candidateAt(a, target, k)) list.push_back(*c);
      }
      trim(list);
    }
  }

  bool nearest() {
    if (!(m_c.maxTravel >= 0)) return false;
    // The lists are sorted: a heap of each chain's next untried candidate
    // gives all candidates nearest first without sorting them all.
    using Entry = std::pair<std::size_t, std::size_t>;  // chain, index in its list
    // The standard heap keeps its largest element on top, so the comparison is turned round to
    // bring up the nearest candidate.
    auto later = [&](const Entry& x, const Entry& y) {
      return m_lists[y.first][y.second] < m_lists[x.first][x.second];
    };
    std::vector<Entry> heap;
    // A chain has at most one entry in the heap; its next candidate goes in after the current one
    // has failed.
    auto pushNext = [&](std::size_t a, std::size_t k) {
      while (k < m_lists[a].size() && m_lists[a][k].failed) ++k;
      if (k < m_lists[a].size()) {
        heap.push_back({a, k});
        std::push_heap(heap.begin(), heap.end(), later);
      }
    };
    for (std::size_t a = 0; a < m_chains.size(); ++a) {
      if (!m_alive[a]) continue;
      if (!m_listValid[a]) buildList(a);
      pushNext(a, 0);
    }
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      const auto [a, index] = heap.back();
      heap.pop_back();
      Candidate& k = m_lists[a][index];
      const std::optional<std::size_t> pos = currentPos(k);
      if (!pos) {
        // Its neighbours moved: the list is rebuilt and offered afresh.
        buildList(a);
        pushNext(a, 0);
        continue;
      }
      for (bool reversed : {false, true}) {
        if (!fitsAt(a, k.target, *pos, reversed)) continue;
        // The splice clears the list that k refers to, so k must not be used after it.
        splice(a, k.target, *pos, reversed);
        return true;
      }
      // Kept for later calls: the same ends between the same two runs would be refused again.
      k.failed = true;
      pushNext(a, index + 1);
    }
    return false;
  }

  std::vector<Chain> m_chains;
  std::vector<bool> m_alive;
  std::vector<int> m_version;
  std::vector<std::vector<Candidate>> m_lists;
  std::vector<bool> m_listValid;
  std::size_t m_left;
  Connector& m_c;
  double m_cell;
  std::unordered_map<long long, std::pair<int, int>> m_failedPairs;
  std::vector<std::vector<int>> m_ids;  // per chain its runs' ids in order
  std::vector<std::size_t> m_chainOf;   // per run id
  std::vector<std::size_t> m_posOf;     // per run id, its index in its chain
  std::vector<bool> m_flipped;          // per run id, reversed since the grid was built
  // Built from m_cell, which therefore has to be declared before it.
  PointGrid<Slot> m_slots{m_cell};
};

}  // namespace

std::vector<Polyline> connectRunsInside(const std::vector<Polyline>& runs,
                                        const std::vector<Polyline>& rings, double step,
                                        double maxTravel, std::optional<TravelRouter> router,
                                        KeepOrder keepOrder) {
  if (runs.size() <= 1) return runs;
  // Kept in a local variable because the Connector refers to it until the end of the function.
  const TravelRouter route = router ? *router : insideRouter(rings);
  Connector c{route, maxTravel, {}};
  std::vector<Chain> chains;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    // The first pass keeps the input order: a run extends the latest chain or starts a new one.
    // Empty runs are dropped, so each chain and run has the points that later code reads without
    // checking.
    if (!chains.empty() && c.connects(chains.back().back().back(), run.front())) {
      chains.back().push_back(run);
    } else {
      chains.push_back({run});
    }
  }
  if (keepOrder == KeepOrder::kNo && chains.size() <= kMaxSpliceChains) {
    chains = Splicer(std::move(chains), c).run();
  }
  std::vector<Polyline> out;
  for (const Chain& chain : chains) {
    Polyline joined = chain.front();
    for (std::size_t k = 1; k < chain.size(); ++k) {
      // A link that kept its direction is found in the memo. One inside a reversed chain is a new
      // key and is asked for here.
      const std::optional<Polyline>& travel = c.path(joined.back(), chain[k].front());
      if (travel) appendTravel(joined, *travel, step);
      // The run's first point is left out, as the end of the travel stands for it.
      joined.insert(joined.end(), chain[k].begin() + 1, chain[k].end());
    }
    out.push_back(std::move(joined));
  }
  return out;
}

}  // namespace tsr::geometry
