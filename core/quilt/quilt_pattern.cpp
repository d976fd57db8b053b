/*
 * Draws a repeating pattern as raw polylines over a box, in whole cells that reach at least one
 * cell past it on each side. quiltPattern clamps the size, lays a Grid of cell indexes over the
 * box and hands it to the generator for the name, or places one figure at each cell corner itself.
 * Two guards bound the work: a count checked before the loops start, and the points that
 * PatternLines adds up as lines arrive. Either one ends the whole pattern with tooLarge, so a
 * caller gets a complete pattern or an error, not a part of one.
 */
#include "quilt/quilt_pattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "quilt/quilt_error.h"

namespace tsr::quilt {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kWaveSamples = 32;
constexpr int kZigzagSamples = 4;
constexpr double kStarOuter = 0.5;
constexpr double kStarInner = 0.26;
constexpr int kStarPoints = 16;

// Collects the lines and counts their points against the limit as they
// come, so a pattern too fine stops early.
class PatternLines {
 public:
  // The points are counted before the test, so once a line is refused the total stays over the
  // limit and later lines are refused too. Callers must stop at the first false.
  bool add(Polyline line) {
    m_points += line.size();
    if (m_points > kMaxPatternPoints) return false;
    m_lines.push_back(std::move(line));
    return true;
  }
  std::vector<Polyline> release() { return std::move(m_lines); }

 private:
  std::vector<Polyline> m_lines;
  std::size_t m_points = 0;
};

// Cell indexes are held as doubles: a huge or NaN range then reaches countFits as it is, where a
// conversion to int would be undefined.
struct Grid {
  double o = 0;
  double col0 = 0, col1 = 0;  // inclusive
  double row0 = 0, row1 = 0;
  double columns() const { return col1 - col0 + 1; }
  double rows() const { return row1 - row0 + 1; }
};

// Box 0 … 30 by 0 … 20 with o = 10 gives columns −1 … 4 (six) and rows −1 … 3 (five). The spare
// cell on each side covers figures that are drawn around a corner rather than inside a cell.
Grid gridOver(const Box& box, double o) {
  return Grid{o, std::floor(box.minX / o) - 1, std::ceil(box.maxX / o) + 1, std::floor(box.minY / o) - 1,
              std::ceil(box.maxY / o) + 1};
}

// Must pass before a loop over the range starts. NaN does not fit either, and that is how a NaN
// size, which std::clamp lets through, ends as an error.
bool countFits(double count, double limit) { return std::isfinite(count) && count <= limit; }

Polyline closedPolygon(Point c, double r, int count, double phase = 0) {
  Polyline ring;
  ring.reserve(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k < count; ++k) {
    const double a = phase + 2 * kPi * k / count;
    ring.push_back({c.x + r * jsCos(a), c.y + r * jsSin(a)});
  }
  // A copy of the first point closes the ring exactly; computing the angle 2π again could miss it
  // by a rounding error.
  ring.push_back(ring.front());
  return ring;
}

// The point count grows with the square root of the size and is rounded up to a multiple. For
// windmills at o = 10, r is 7.07: π·√353.6 = 59.1, and the next multiple of 8 is 64. The multiple
// puts vertices where neighbouring circles meet: quarter turns for circles, 45° for windmills, 30°
// steps for circles3.
int circlePoints(double measure, double unit, int multiple) {
  return static_cast<int>(std::ceil(kPi * std::sqrt(measure / unit) / multiple)) * multiple;
}

Polyline star16(Point c, double o) {
  Polyline ring;
  for (int k = 0; k < kStarPoints; ++k) {
    // Even steps are the eight tips. Those at quarter turns reach o / 2 and so touch the tips of
    // the next star, whose centre is o away.
    const double r = (k % 2 == 0 ? kStarOuter : kStarInner) * o;
    const double a = 2 * kPi * k / kStarPoints;
    ring.push_back({c.x + r * jsCos(a), c.y + r * jsSin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

Point at(Point c, double o, double x, double y) { return {c.x + x * o, c.y + y * o}; }

// Draws one cell centred on c: the star, then for each cell edge its two outer pieces, a small
// diamond across its middle and two links to the star. The order of the star's points matters:
// point 2x faces corner x, and point 2x + 1 faces the edge from corner x to the next.
bool addStars2(PatternLines& out, Point c, double o) {
  const std::array<Point, 8> star = {Point{-0.4, -0.4}, Point{0, -1.0 / 6}, Point{0.4, -0.4}, Point{1.0 / 6, 0},
                                     Point{0.4, 0.4},   Point{0, 1.0 / 6},  Point{-0.4, 0.4}, Point{-1.0 / 6, 0}};
  Polyline figure;
  for (Point p : star) figure.push_back(at(c, o, p.x, p.y));
  figure.push_back(figure.front());
  // Passed as a copy, because the loop below still reads the figure's points.
  if (!out.add(figure)) return false;
  // Corners from the top left, clockwise on screen (y points down).
  const std::array<Point, 4> corners = {at(c, o, -0.5, -0.5), at(c, o, 0.5, -0.5), at(c, o, 0.5, 0.5),
                                        at(c, o, -0.5, 0.5)};
  for (std::size_t x = 0; x < 4; ++x) {
    const Point m = corners[x];
    const Point w = corners[(x + 1) % 4];
    const Point b = lerp(m, w, 0.5);
    const Point v = lerp(m, w, 0.4);
    const Point i = lerp(m, w, 0.6);
    const Point p = lerp(b, c, 0.2);
    // Mirrors p across the edge. With c = (0, 0), o = 10 and the top edge, b is (0, −5), p is (0,
    // −4) and q is (0, −6), in the cell above.
    const Point q = subtract(scale(b, 2), p);
    for (Polyline line : {Polyline{m, v}, Polyline{i, w}, Polyline{v, p, i, q, v}, Polyline{figure[2 * x], m},
                          Polyline{figure[2 * x + 1], p}}) {
      if (!out.add(std::move(line))) return false;
    }
  }
  return true;
}

bool addFigure(PatternLines& out, std::string_view pattern, Point c, double o) {
  if (pattern == "circles") return out.add(closedPolygon(c, o / 2, circlePoints(o, 0.04, 4)));
  if (pattern == "windmills") {
    const double r = o / std::numbers::sqrt2;
    return out.add(closedPolygon(c, r, circlePoints(r, 0.02, 8)));
  }
  if (pattern == "circles3") return out.add(closedPolygon(c, o, circlePoints(o, 0.02, 12)));
  if (pattern == "stars2") return addStars2(out, c, o);
  // Does not return on success: stars3 is this circle with the star below drawn into it. The
  // multiple of 8 gives the circle a vertex at each of the star's tips.
  if (pattern == "stars3" && !out.add(closedPolygon(c, o / 2, circlePoints(o, 0.04, 8)))) return false;
  return out.add(star16(c, o));
}

Result<std::vector<Polyline>> tooLarge() { return quiltError(kTooLarge); }

// A row costs two points however wide the box is, so only rows are limited: 125,000 rows make
// exactly the 250,000 points allowed.
Result<std::vector<Polyline>> linesPattern(const Grid& g) {
  if (!countFits(g.rows(), kMaxPatternLines)) return tooLarge();
  PatternLines out;
  for (double j = g.row0; j <= g.row1; ++j) {
    if (!out.add({{g.col0 * g.o, j * g.o}, {g.col1 * g.o, j * g.o}})) return tooLarge();
  }
  return out.release();
}

Result<std::vector<Polyline>> wavePattern(const Grid& g, bool waves) {
  const int n = waves ? kWaveSamples : kZigzagSamples;
  PatternLines out;
  for (double j = g.row0; j <= g.row1; ++j) {
    Polyline line;
    for (double k = g.col0; k <= g.col1; ++k) {
      for (int s = 0; s < n; ++s) {
        const double t = static_cast<double>(s) / n;
        // The zigzag starts at its low value: for o = 10 the four samples are −2.5, 0, 2.5 and 0.
        const double v = waves ? jsSin(2 * kPi * t) * g.o / 4 : (1 - 4 * std::abs(t - 0.5)) * g.o / 4;
        line.push_back({(k + t) * g.o, j * g.o + v});
      }
      // add sees a row only when it is finished, so a very wide row has to be stopped here while
      // it grows.
      if (line.size() > kMaxPatternPoints) return tooLarge();
    }
    // Samples stop short of t = 1, which is the next column's first point; the last column has no
    // next one, so its end is added here.
    line.push_back({(g.col1 + 1) * g.o, waves ? j * g.o : j * g.o - g.o / 4});
    if (!out.add(std::move(line))) return tooLarge();
  }
  return out.release();
}

Result<std::vector<Polyline>> trianglePattern(const Box& box, const Grid& g, bool centroids) {
  const double o = g.o;
  // Rows of equal-sided triangles are o·√3/2 high, not o, so the grid's rows do not apply and the
  // cells are counted again. At o = 10, a 20 mm high box takes rows −1 … 4.
  const double u = o * std::sqrt(3.0) / 2;
  const double d0 = std::floor(box.minY / u) - 1;
  const double d1 = std::ceil(box.maxY / u) + 1;
  if (!countFits((d1 - d0 + 1) * g.columns(), kMaxPatternCells)) return tooLarge();
  PatternLines out;
  for (double d = d0; d <= d1; ++d) {
    // fmod keeps the sign, so odd rows give 1 or −1; comparing with 0 treats both alike. The
    // half-cell shift makes the tips of one row meet the corners of the next.
    const double h = std::fmod(d, 2) == 0 ? 0.5 : 0;
    for (double k = g.col0; k <= g.col1; ++k) {
      const double x0 = (k + h) * o;
      const double y0 = d * u;
      for (const std::array<Point, 3>& t :
           {std::array<Point, 3>{Point{x0, y0}, Point{x0 + o, y0}, Point{x0 + o / 2, y0 + u}},
            std::array<Point, 3>{Point{x0 + o, y0}, Point{x0 + 1.5 * o, y0 + u}, Point{x0 + o / 2, y0 + u}}}) {
        if (!out.add({t[0], t[1], t[2], t[0]})) return tooLarge();
        if (!centroids) continue;
        const Point centre{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
        for (Point vertex : t) {
          if (!out.add({vertex, centre})) return tooLarge();
        }
      }
    }
  }
  return out.release();
}

Result<std::vector<Polyline>> honeycombPattern(const Box& box, const Grid& g) {
  // With this radius a hexagon is exactly o high, so rows are o apart while columns are only 1.5·r
  // apart.
  const double r = g.o / std::sqrt(3.0);
  const double step = 1.5 * r;
  const double k0 = std::floor(box.minX / step) - 2;
  const double count = std::ceil((box.maxX - box.minX) / step) + 4;
  if (!countFits(count * g.rows(), kMaxPatternCells)) return tooLarge();
  PatternLines out;
  for (double j = g.row0; j <= g.row1; ++j) {
    for (double k = k0; k < k0 + count; ++k) {
      // Odd columns move half a row, up for negative k and down for positive; as rows are o apart,
      // both land on the same lattice.
      const double m = std::fmod(k, 2);  // 0, 1 or −1, the sign of k
      if (!out.add(closedPolygon({k * step, j * g.o + m * g.o / 2}, r, 6))) return tooLarge();
    }
  }
  return out.release();
}

}  // namespace

Result<std::vector<Polyline>> quiltPattern(std::string_view pattern, double sizeMm, const Box& box) {
  const double o = std::clamp(sizeMm, kMinPatternSizeMm, kMaxPatternSizeMm);
  const Grid g = gridOver(box, o);
  if (pattern == "lines") return linesPattern(g);
  // At size 1 a 300 mm square box has 303 × 303 = 91,809 cells and is refused here, while its 303
  // rows pass as lines.
  if (!countFits(g.columns() * g.rows(), kMaxPatternCells)) return tooLarge();
  if (pattern == "waves" || pattern == "zigzag") return wavePattern(g, pattern == "waves");
  if (pattern == "triangles1" || pattern == "triangles2") return trianglePattern(box, g, pattern == "triangles2");
  if (pattern == "honeycomb") return honeycombPattern(box, g);
  PatternLines out;
  for (double j = g.row0; j <= g.row1; ++j) {
    for (double i = g.col0; i <= g.col1; ++i) {
      const Point corner{i * o, j * o};
      if (pattern == "diamonds") {
        const Point far{corner.x + o, corner.y + o};
        if (!out.add({corner, {far.x, corner.y}, far, {corner.x, far.y}, corner})) return tooLarge();
      } else if (!addFigure(out, pattern, corner, o)) {
        return tooLarge();
      }
    }
  }
  return out.release();
}

}  // namespace tsr::quilt
