// The component row fill's sections: links between the end rows of
// sections that touch, the components they form, the sections whose
// stitching would split what is left, and the rows' places.
#include <algorithm>
#include <cmath>

#include "fill/internal/component_fill.h"

namespace tsr::fill::internal {

using geometry::Point;

namespace {

// Positive for a shared stretch, negative for a gap: 0..10 against 12..20 gives 10 - 12 = -2.
double overlapOf(const RowSegment& a, const RowSegment& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
}

}  // namespace

// Must run once, before anything that reads links, nodes or component numbers, as the node tables
// are appended to. Each section needs at least one row. Segments are numbered through all
// sections: with 3 and 2 rows, the first nodes are 0 and 3, and m_sectionOf holds 0, 0, 0, 1, 1.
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
    // Only a last row directly followed by another section's first row can link, so looking up row
    // + 1 avoids comparing all pairs.
    auto found = byFirstRow.find(last.row + 1);
    if (found == byFirstRow.end()) continue;
    for (std::size_t b : found->second) {
      const RowSegment& first = m_sections[b].segs.front();
      const double gap = std::max(0.0, -overlapOf(last, first));
      if (gap > 2 * m_set.L) continue;
      if (gap > 0) {
        // Step between the two facing ends; a gap is linked only if this straight step stays
        // inside.
        const bool leftGap = first.x1 < last.x0;
        const Point p = leftGap ? Point{last.x0, last.y} : Point{last.x1, last.y};
        const Point q = leftGap ? Point{first.x1, first.y} : Point{first.x0, first.y};
        if (!inside(p, q)) continue;
      }
      // Each link is stored from both sides, with the own pole first: 0 is the first row, 1 the
      // last.
      m_links[a].push_back({b, 1, 0, gap});
      m_links[b].push_back({a, 0, 1, gap});
    }
  }
  for (std::vector<Link>& links : m_links) {
    // Narrowest gap first; the stable sort keeps equal gaps in the order they were found.
    std::stable_sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.gap < y.gap; });
  }
  m_towardsGoal.assign(nodes, 0);
  m_seenIn.assign(nodes, 0);
  int comps = 0;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    if (m_sections[s].comp >= 0) continue;
    std::vector<std::size_t> stack{s};
    // Numbered when pushed, not when popped, so a section enters the stack only once.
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
  // order is the visiting number, low the smallest number reachable from a section's subtree by a
  // link back.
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
    // The parent n is no section's index and marks the root.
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
          // Update f before the push, which may reallocate the stack and leave f dangling.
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
        // A root cuts only if it has several subtrees, as nothing else joins them.
        if (done.children > 1) cut[done.v] = true;
        continue;
      }
      Frame& up = stack.back();
      low[up.v] = std::min(low[up.v], low[done.v]);
      // The subtree has no way round its parent. In a chain numbered 0, 1, 2 the last has low 2 >=
      // 1, so the middle one is a cut; a link from 2 back to 0 lowers it to 0 and it is not.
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

// Rounds to the nearest row, so callers needing exact positions must still compare y. With spacing
// 0.4 and row 3 at y 1.2, y 2.1 gives 2.25, rounded to 2, hence row 5.
int ComponentFill::rowOf(double y) const {
  const RowSegment& ref = m_sections[0].segs[0];
  return static_cast<int>(std::lround((y - ref.y) / m_set.spacing)) + ref.row;
}

// Side 0 is the left end and side 1 the right, at the widened row ends.
Point ComponentFill::entryPoint(std::size_t s, int pole, int side) const {
  const Section& t = m_sections[s];
  const RowSegment& e = pole == 0 ? t.segs.front() : t.segs.back();
  return {side == 0 ? e.x0 : e.x1, e.y};
}

}  // namespace tsr::fill::internal
