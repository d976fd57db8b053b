// The outlines of a cloud of stitch points: the alpha shape over a Delaunay
// triangulation, and, where that finds nothing, marching squares over a
// coverage grid.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "machine/internal/median_step.h"
#include "machine/shape_recognition.h"

namespace tsr::machine {

using geometry::Point;
using geometry::Polyline;

namespace {

double ringAreaAbs(const Polyline& ring) { return std::abs(geometry::ringArea(ring)); }

void sortLargestFirst(std::vector<Polyline>& rings) {
  std::stable_sort(rings.begin(), rings.end(), [](const Polyline& a, const Polyline& b) { return ringAreaAbs(a) > ringAreaAbs(b); });
}

// A fixed tiny offset per point, so that no four points of a regular grid of
// stitches are exactly on one circle and the triangulation stays defined.
double jitter(double a, double b) {
  // Only the fraction of the product is used: v - floor(v) lies in [0, 1), so the offset stays
  // within 0.0005 either way and depends on nothing but the two arguments.
  const double v = jsSin(12.9898 * a + 78.233 * b) * 43758.5453;
  return (v - std::floor(v) - 0.5) * 0.001;
}

// v holds indices into the point list being triangulated. centre and radius2 describe the
// circumcircle and mean something only while hasCircle is true.
struct Triangle {
  std::size_t v[3];
  Point centre;
  double radius2 = 0;
  bool hasCircle = false;
};

Triangle makeTriangle(const std::vector<Point>& pts, std::size_t a, std::size_t b, std::size_t c) {
  Triangle t{{a, b, c}, {0, 0}, 0, false};
  const Point& p = pts[a];
  const Point& q = pts[b];
  const Point& r = pts[c];
  // d is four times the signed area, so a value near zero means three points on a line and no
  // circumcircle. For (0, 0), (2, 0), (0, 2) d is 8, the centre comes out as (1, 1) and radius2 as
  // 2.
  const double d = 2 * (p.x * (q.y - r.y) + q.x * (r.y - p.y) + r.x * (p.y - q.y));
  if (std::abs(d) < 1e-12) return t;
  const double p2 = p.x * p.x + p.y * p.y;
  const double q2 = q.x * q.x + q.y * q.y;
  const double r2 = r.x * r.x + r.y * r.y;
  t.centre = {(p2 * (q.y - r.y) + q2 * (r.y - p.y) + r2 * (p.y - q.y)) / d,
              (p2 * (r.x - q.x) + q2 * (p.x - r.x) + r2 * (q.x - p.x)) / d};
  const double dx = p.x - t.centre.x;
  const double dy = p.y - t.centre.y;
  t.radius2 = dx * dx + dy * dy;
  t.hasCircle = true;
  return t;
}

// Inserts the points one at a time (Bowyer–Watson): triangles whose circumcircle holds the new
// point are removed, and the hole is refilled with triangles fanning out from that point. The list
// is taken by value because helper corners are appended to it. It must not be empty, since pts[0]
// is read at once.
std::vector<Triangle> delaunay(std::vector<Point> pts) {
  const std::size_t n = pts.size();
  double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  const double cx = (minX + maxX) / 2;
  const double cy = (minY + maxY) / 2;
  double s = std::max(maxX - minX, maxY - minY);
  // The helper corners n, n + 1 and n + 2 form a triangle some twenty spans out that encloses all
  // the points. With a span of 0 the three would coincide, hence the replacement by 1.
  if (s == 0) s = 1;
  pts.push_back({cx - 20 * s, cy - s});
  pts.push_back({cx, cy + 20 * s});
  pts.push_back({cx + 20 * s, cy - s});
  std::vector<Triangle> triangles{makeTriangle(pts, n, n + 1, n + 2)};
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = pts[i];
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::vector<Triangle> kept;
    kept.reserve(triangles.size() + 2);
    for (const Triangle& t : triangles) {
      const double dx = p.x - t.centre.x;
      const double dy = p.y - t.centre.y;
      if (t.hasCircle && dx * dx + dy * dy <= t.radius2 * (1 + 1e-9)) {
        for (int e = 0; e < 3; ++e) edges.emplace_back(t.v[e], t.v[(e + 1) % 3]);
      } else {
        kept.push_back(t);
      }
    }
    std::map<std::pair<std::size_t, std::size_t>, int> uses;
    // An edge shared by two removed triangles lies inside the hole and must go; an edge used once
    // is part of its rim. Two removed neighbours give six edges, one of them counted twice, so
    // four rim edges and four new triangles remain.
    for (const auto& [a, b] : edges) ++uses[{std::min(a, b), std::max(a, b)}];
    for (const auto& [a, b] : edges) {
      if (uses[{std::min(a, b), std::max(a, b)}] == 1) kept.push_back(makeTriangle(pts, a, b, i));
    }
    triangles = std::move(kept);
  }
  // Once the triangles on helper corners are gone, the indices left are below n and valid for the
  // caller's own list.
  std::erase_if(triangles, [n](const Triangle& t) { return t.v[0] >= n || t.v[1] >= n || t.v[2] >= n; });
  return triangles;
}

// Boundary edges chained into loops of vertex indices.
std::vector<std::vector<std::size_t>> chainLoops(const std::vector<std::pair<std::size_t, std::size_t>>& edges) {
  std::unordered_map<std::size_t, std::vector<std::size_t>> at;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    at[edges[e].first].push_back(e);
    at[edges[e].second].push_back(e);
  }
  std::vector<bool> used(edges.size(), false);
  std::vector<std::vector<std::size_t>> loops;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (used[e]) continue;
    used[e] = true;
    const std::size_t start = edges[e].first;
    std::vector<std::size_t> loop{start};
    std::size_t previous = start;
    std::size_t current = edges[e].second;
    for (int steps = 0; current != start && steps < 100000; ++steps) {
      loop.push_back(current);
      std::optional<std::size_t> next;
      std::optional<std::size_t> any;
      // Where loops touch, several edges are free. The first that does not lead straight back to
      // the previous vertex is taken, and one leading back only when there is no other.
      for (std::size_t f : at[current]) {
        if (used[f]) continue;
        const std::size_t other = edges[f].first == current ? edges[f].second : edges[f].first;
        if (!any) any = f;
        if (other != previous) {
          next = f;
          break;
        }
      }
      if (!next) next = any;
      if (!next) break;
      used[*next] = true;
      previous = current;
      current = edges[*next].first == current ? edges[*next].second : edges[*next].first;
    }
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

// Triangulates the distinct points, keeps the triangles with a small enough circumcircle and
// chains the edges that only one of them uses. Loops around holes come back in the same list,
// unmarked.
std::vector<Polyline> alphaShape(std::span<const Point> points, double radius) {
  Polyline unique;
  std::map<std::pair<long long, long long>, bool> seen;
  for (const Point& p : points) {
    // Positions are rounded to hundredths and the first point of each rounded position wins: x
    // values of 0 and 0.001 both give key 0.
    const auto key = std::make_pair(static_cast<long long>(std::floor(p.x * 100 + 0.5)), static_cast<long long>(std::floor(p.y * 100 + 0.5)));
    if (seen.emplace(key, true).second) unique.push_back(p);
  }
  if (unique.size() < 3) return {};
  std::vector<Point> moved(unique.size());
  for (std::size_t k = 0; k < unique.size(); ++k) {
    const double kk = static_cast<double>(k);
    // Only the triangulation sees the moved points. The rings are built from unique by the same
    // index, so the offsets do not show in the outline.
    moved[k] = {unique[k].x + jitter(kk, 1), unique[k].y + jitter(kk, 2)};
  }
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (const Triangle& t : delaunay(moved)) {
    if (!t.hasCircle || std::sqrt(t.radius2) > radius) continue;
    for (int e = 0; e < 3; ++e) kept.emplace_back(t.v[e], t.v[(e + 1) % 3]);
  }
  std::map<std::pair<std::size_t, std::size_t>, int> uses;
  for (const auto& [a, b] : kept) ++uses[{std::min(a, b), std::max(a, b)}];
  std::vector<std::pair<std::size_t, std::size_t>> boundary;
  for (const auto& [a, b] : kept) {
    if (uses[{std::min(a, b), std::max(a, b)}] == 1) boundary.emplace_back(a, b);
  }
  std::vector<Polyline> polygons;
  for (const std::vector<std::size_t>& loop : chainLoops(boundary)) {
    Polyline ring;
    for (std::size_t v : loop) ring.push_back(unique[v]);
    polygons.push_back(std::move(ring));
  }
  sortLargestFirst(polygons);
  return polygons;
}

namespace {

struct Grid {
  double originX = 0, originY = 0, cell = 0, reach = 0;
  long columns = 0, rows = 0;
};

Grid sizeGrid(double minX, double minY, double width, double height, double cell, double reach) {
  // The margin of two reaches on each side keeps the covered region off the grid's border, so that
  // its outline can close. With width 10, cell 0.2 and reach 0.425, (10 + 1.7) / 0.2 = 58.5 gives
  // 59 + 2 = 61 columns.
  Grid g{minX - 2 * reach, minY - 2 * reach, cell, reach, 0, 0};
  g.columns = static_cast<long>(std::ceil((width + 4 * reach) / cell)) + 2;
  g.rows = static_cast<long>(std::ceil((height + 4 * reach) / cell)) + 2;
  return g;
}

}  // namespace

// Marks the cells near a point, shrinks the marked region by the same reach, so that gaps between
// rows stay filled while the edge moves back towards the outermost points, and traces the border
// with marching squares.
std::vector<Polyline> gridOutline(std::span<const Point> points) {
  if (points.empty()) return {};
  const double step = internal::medianStep(points, 1);
  double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (const Point& p : points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  Grid g = sizeGrid(minX, minY, maxX - minX, maxY - minY, 0.4 * step, 0.85 * step);
  // Coarser cells keep the longer side near 600. The reach must grow along, or a point could fall
  // between centres without covering one: at 1200 columns the cell doubles to 0.8 steps and the
  // reach rises from 0.85 to 0.96 steps.
  if (std::max(g.columns, g.rows) > 600) {
    const double cell = g.cell * static_cast<double>(std::max(g.columns, g.rows)) / 600;
    g = sizeGrid(minX, minY, maxX - minX, maxY - minY, cell, std::max(g.reach, 1.2 * cell));
  }
  const auto index = [&](long i, long j) { return static_cast<std::size_t>(j * g.columns + i); };
  const auto centre = [&](long i, long j) { return Point{g.originX + (i + 0.5) * g.cell, g.originY + (j + 0.5) * g.cell}; };
  std::vector<char> covered(static_cast<std::size_t>(g.columns * g.rows), 0);
  const long span = static_cast<long>(std::ceil(g.reach / g.cell)) + 1;
  for (const Point& p : points) {
    const long ci = static_cast<long>(std::floor((p.x - g.originX) / g.cell));
    const long cj = static_cast<long>(std::floor((p.y - g.originY) / g.cell));
    for (long j = std::max(0L, cj - span); j <= std::min(g.rows - 1, cj + span); ++j) {
      for (long i = std::max(0L, ci - span); i <= std::min(g.columns - 1, ci + span); ++i) {
        if (geometry::distance(centre(i, j), p) <= g.reach) covered[index(i, j)] = 1;
      }
    }
  }
  const double disc = g.reach / g.cell;
  const long discSpan = static_cast<long>(std::floor(disc));
  // The shrunken region needs its own array: clearing cells in covered would make cells tested
  // later lose more than one reach.
  std::vector<char> eroded(covered.size(), 0);
  for (long j = 0; j < g.rows; ++j) {
    for (long i = 0; i < g.columns; ++i) {
      if (!covered[index(i, j)]) continue;
      bool keep = true;
      for (long dj = -discSpan; dj <= discSpan && keep; ++dj) {
        for (long di = -discSpan; di <= discSpan && keep; ++di) {
          if (static_cast<double>(di * di + dj * dj) > disc * disc) continue;
          const long ii = i + di, jj = j + dj;
          keep = ii >= 0 && jj >= 0 && ii < g.columns && jj < g.rows && covered[index(ii, jj)];
        }
      }
      eroded[index(i, j)] = keep ? 1 : 0;
    }
  }
  // Crossing points are keyed by the cell edge they sit on, so neighbouring blocks share them.
  using Key = std::pair<long, long>;  // (2 × index + 0 horizontal / 1 vertical, row)
  std::map<Key, Point> crossings;
  std::vector<std::pair<Key, Key>> segments;
  // Indexed by the four corner bits, each row lists pairs of block edges to join, with -1 for
  // none. Edge 0 lies on row j, 1 at column i + 1, 2 on row j + 1 and 3 at column i. Bits 1 joins
  // edges 0 and 3, cutting off corner (i, j). The diagonal cases 5 and 10 cut off each corner
  // separately, so cells that touch only diagonally stay apart.
  constexpr int kCases[16][4] = {{-1, -1, -1, -1}, {0, 3, -1, -1}, {0, 1, -1, -1}, {1, 3, -1, -1}, {1, 2, -1, -1}, {0, 3, 1, 2},
                                 {0, 2, -1, -1},   {2, 3, -1, -1}, {2, 3, -1, -1}, {0, 2, -1, -1}, {0, 1, 2, 3},   {1, 2, -1, -1},
                                 {1, 3, -1, -1},   {0, 1, -1, -1}, {0, 3, -1, -1}, {-1, -1, -1, -1}};
  for (long j = 0; j + 1 < g.rows; ++j) {
    for (long i = 0; i + 1 < g.columns; ++i) {
      const int bits = (eroded[index(i, j)] ? 1 : 0) | (eroded[index(i + 1, j)] ? 2 : 0) | (eroded[index(i + 1, j + 1)] ? 4 : 0) |
                       (eroded[index(i, j + 1)] ? 8 : 0);
      const auto edgePoint = [&](int edge) {
        Key key;
        Point a, b;
        if (edge == 0) key = {2 * i, j}, a = centre(i, j), b = centre(i + 1, j);
        else if (edge == 1) key = {2 * (i + 1) + 1, j}, a = centre(i + 1, j), b = centre(i + 1, j + 1);
        else if (edge == 2) key = {2 * i, j + 1}, a = centre(i, j + 1), b = centre(i + 1, j + 1);
        else key = {2 * i + 1, j}, a = centre(i, j), b = centre(i, j + 1);
        // Cells are either in or out, so the crossing sits halfway between the two centres. Edge 1
        // of block i and edge 3 of block i + 1 give the same key, which is what links their
        // segments.
        crossings.emplace(key, Point{(a.x + b.x) / 2, (a.y + b.y) / 2});
        return key;
      };
      for (int s = 0; s < 4 && kCases[bits][s] >= 0; s += 2) segments.emplace_back(edgePoint(kCases[bits][s]), edgePoint(kCases[bits][s + 1]));
    }
  }
  std::map<Key, std::vector<std::size_t>> at;
  for (std::size_t s = 0; s < segments.size(); ++s) at[segments[s].first].push_back(s), at[segments[s].second].push_back(s);
  std::vector<bool> used(segments.size(), false);
  std::vector<Polyline> rings;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    const Key start = segments[s].first;
    Polyline ring{crossings[start]};
    Key current = segments[s].second;
    for (int steps = 0; current != start && steps < 200000; ++steps) {
      ring.push_back(crossings[current]);
      std::optional<std::size_t> next;
      // A crossing belongs to at most two blocks, and each uses it in one segment at most, so
      // there is no choice between several ways on.
      for (std::size_t f : at[current]) {
        if (!used[f]) {
          next = f;
          break;
        }
      }
      if (!next) break;
      used[*next] = true;
      current = segments[*next].first == current ? segments[*next].second : segments[*next].first;
    }
    if (ring.size() < 3) continue;
    // The first point is repeated so that the last side is simplified as well, and taken off again
    // afterwards. The tolerance of 0.9 cells flattens the stair steps of the grid.
    ring.push_back(ring.front());
    Polyline simple = simplifyPolyline(ring, 0.9 * g.cell);
    simple.pop_back();
    // Specks under two square steps are dropped; at a step of 0.5 that means an area below 0.5.
    if (simple.size() >= 3 && ringAreaAbs(simple) >= 2 * step * step) rings.push_back(std::move(simple));
  }
  sortLargestFirst(rings);
  return rings;
}

}  // namespace tsr::machine
