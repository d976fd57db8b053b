#include "geometry/travel_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <unordered_map>

namespace tsr {
namespace {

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
  explicit NodeMerger(double tolerance) : m_tolerance(tolerance), m_cell(std::max(tolerance, 1e-9)) {}
  int nodeFor(std::vector<Point>& nodes, Point p) {
    const long long ci = cellOf(p.x), cj = cellOf(p.y);
    int best = -1;
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
      for (long long i = ci - 1; i <= ci + 1; ++i) {
        for (long long j = cj - 1; j <= cj + 1; ++j) {
          auto found = m_cells.find({i, j});
          if (found == m_cells.end()) continue;
          for (int node : found->second) {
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
    return std::isfinite(c) ? static_cast<long long>(std::clamp(c, -4e18, 4e18)) : 0;
  }
  double m_tolerance;
  double m_cell;
  std::map<std::pair<long long, long long>, std::vector<int>> m_cells;
};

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
    if (g.to[e] != g.from[e]) g.incident[g.to[e]].push_back(e);
  }
  auto other = [&](int e, int v) { return g.from[e] == v ? g.to[e] : g.from[e]; };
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
  std::vector<std::size_t> cursor(nodes, 0);
  auto nextEdge = [&](int v) {
    while (cursor[v] < g.incident[v].size() && walked[g.incident[v][cursor[v]]]) ++cursor[v];
    return cursor[v] < g.incident[v].size() ? g.incident[v][cursor[v]] : -1;
  };
  for (const std::vector<int>& piece : members) {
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
    while (true) {
      int e = nextEdge(at);
      if (e < 0) {
        // Travel back over the lines to the nearest node with work left.
        std::vector<double> dist(nodes, std::numeric_limits<double>::infinity());
        std::vector<int> via(nodes, -1);
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        dist[at] = 0;
        queue.push({0, at});
        int target = -1;
        while (!queue.empty()) {
          const auto [d, v] = queue.top();
          queue.pop();
          if (d > dist[v]) continue;
          if (nextEdge(v) >= 0) {
            target = v;
            break;
          }
          for (int edge : g.incident[v]) {
            const int w = other(edge, v);
            if (d + g.length[edge] < dist[w]) {
              dist[w] = d + g.length[edge];
              via[w] = edge;
              queue.push({dist[w], w});
            }
          }
        }
        if (target < 0) break;
        std::vector<int> back;
        for (int v = target; v != at;) {
          back.push_back(via[v]);
          v = other(via[v], v);
        }
        for (auto it = back.rbegin(); it != back.rend(); ++it) {
          appendOriented(walk, *chainable[*it], g.from[*it] == at);
          at = other(*it, at);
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

void appendTravel(Polyline& out, const Polyline& path, double step) {
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    double parts = step > 0 && std::isfinite(step) ? std::ceil(len / step) : 1;
    if (!(parts >= 1)) parts = 1;
    const long long n = static_cast<long long>(std::min<double>(parts, kMaxTravelParts));
    for (long long i = 1; i <= n; ++i) {
      out.push_back(i == n ? path[k] : lerp(path[k - 1], path[k], static_cast<double>(i) / n));
    }
  }
}

namespace {

struct Connector {
  const TravelRouter& router;
  double maxTravel;
  std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, std::optional<Polyline>>
      memo;

  const std::optional<Polyline>& path(Point a, Point b) {
    const auto key = std::make_pair(std::make_pair(a.x, a.y), std::make_pair(b.x, b.y));
    auto found = memo.find(key);
    if (found != memo.end()) return found->second;
    std::optional<Polyline> result;
    if (distance(a, b) <= maxTravel) {
      result = router(a, b);
      if (result && !(routeLength(*result) <= maxTravel)) result.reset();
    }
    return memo.emplace(key, std::move(result)).first->second;
  }
  bool connects(Point a, Point b) { return path(a, b).has_value(); }
};

using Chain = std::vector<Polyline>;

Chain reversedChain(const Chain& chain) {
  Chain out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.emplace_back(it->rbegin(), it->rend());
  return out;
}

bool fits(Connector& c, const Chain& target, std::size_t pos, const Chain& piece) {
  if (pos > 0 && !c.connects(target[pos - 1].back(), piece.front().front())) return false;
  if (pos < target.size() && !c.connects(piece.back().back(), target[pos].front())) return false;
  return true;
}

void splice(std::vector<Chain>& chains, std::size_t from, std::size_t into, std::size_t pos,
            Chain piece) {
  Chain& target = chains[into];
  target.insert(target.begin() + static_cast<std::ptrdiff_t>(pos), piece.begin(), piece.end());
  chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(from));
}

bool spliceExhaustive(std::vector<Chain>& chains, Connector& c) {
  for (std::size_t a = 0; a < chains.size(); ++a) {
    const Chain reversed = reversedChain(chains[a]);
    for (std::size_t t = 0; t < chains.size(); ++t) {
      if (t == a) continue;
      for (std::size_t pos = 0; pos <= chains[t].size(); ++pos) {
        for (const Chain* piece : std::initializer_list<const Chain*>{&chains[a], &reversed}) {
          if (!fits(c, chains[t], pos, *piece)) continue;
          splice(chains, a, t, pos, *piece);
          return true;
        }
      }
    }
  }
  return false;
}

bool spliceNearest(std::vector<Chain>& chains, Connector& c) {
  struct Candidate {
    double d;
    std::size_t chain, target, pos;
  };
  std::vector<Candidate> all;
  for (std::size_t a = 0; a < chains.size(); ++a) {
    const Point head = chains[a].front().front(), tail = chains[a].back().back();
    std::vector<Candidate> mine;
    for (std::size_t t = 0; t < chains.size(); ++t) {
      if (t == a) continue;
      const Chain& target = chains[t];
      for (std::size_t pos = 0; pos <= target.size(); ++pos) {
        double d = std::numeric_limits<double>::infinity();
        if (pos > 0) {
          const Point left = target[pos - 1].back();
          d = std::min({d, distance(left, head), distance(left, tail)});
        }
        if (pos < target.size()) {
          const Point right = target[pos].front();
          d = std::min({d, distance(right, head), distance(right, tail)});
        }
        if (d <= c.maxTravel) mine.push_back({d, a, t, pos});
      }
    }
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Candidate& x, const Candidate& y) { return x.d < y.d; });
    if (mine.size() > kSpliceCandidates) mine.resize(kSpliceCandidates);
    all.insert(all.end(), mine.begin(), mine.end());
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Candidate& x, const Candidate& y) { return x.d < y.d; });
  for (const Candidate& k : all) {
    const Chain reversed = reversedChain(chains[k.chain]);
    for (const Chain* piece : std::initializer_list<const Chain*>{&chains[k.chain], &reversed}) {
      if (!fits(c, chains[k.target], k.pos, *piece)) continue;
      splice(chains, k.chain, k.target, k.pos, *piece);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Polyline> connectRunsInside(const std::vector<Polyline>& runs,
                                        const std::vector<Polyline>& rings, double step,
                                        double maxTravel, std::optional<TravelRouter> router,
                                        KeepOrder keepOrder) {
  if (runs.size() <= 1) return runs;
  const TravelRouter route = router ? *router : insideRouter(rings);
  Connector c{route, maxTravel, {}};
  std::vector<Chain> chains;
  for (const Polyline& run : runs) {
    if (run.empty()) continue;
    if (!chains.empty() && c.connects(chains.back().back().back(), run.front())) {
      chains.back().push_back(run);
    } else {
      chains.push_back({run});
    }
  }
  if (keepOrder == KeepOrder::kNo) {
    while (chains.size() > 1) {
      const bool spliced = chains.size() <= kMaxExhaustiveChains ? spliceExhaustive(chains, c)
                                                                  : spliceNearest(chains, c);
      if (!spliced) break;
    }
  }
  std::vector<Polyline> out;
  for (const Chain& chain : chains) {
    Polyline joined = chain.front();
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const std::optional<Polyline>& travel = c.path(joined.back(), chain[k].front());
      if (travel) appendTravel(joined, *travel, step);
      joined.insert(joined.end(), chain[k].begin() + 1, chain[k].end());
    }
    out.push_back(std::move(joined));
  }
  return out;
}

}  // namespace tsr
