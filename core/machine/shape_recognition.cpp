// Recognising running lines and row fills in plain stitches: the spine of a
// back-and-forth line, the measured line, the fill's rows and its outline.
#include "machine/shape_recognition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/ring.h"
#include "machine/internal/median_step.h"

namespace tsr::machine {

using geometry::Point;
using geometry::Polyline;

using internal::medianStep;

namespace {

constexpr double kPi = std::numbers::pi;

double shoelace(std::span<const Point> ring) { return geometry::ringArea(Polyline(ring.begin(), ring.end())); }

// A row sewn to the left and one sewn to the right have the same direction, so angles are folded
// into [0, π): π becomes 0 and -π/2 becomes π/2.
double foldHalfTurn(double a) {
  while (a < 0) a += kPi;
  while (a >= kPi) a -= kPi;
  return a;
}

}  // namespace

Polyline stitchPoints(std::span<const plan::StitchCommand> commands) {
  Polyline points;
  for (const plan::StitchCommand& c : commands) {
    if (c.cmd == plan::StitchCmd::kStitch) points.push_back({c.x, c.y});
  }
  return points;
}

// Walks a cursor along the spine found so far: a point near the cursor, or near one of the three
// spine points on either side of it, belongs to the spine, and any other point is appended.
std::optional<Spine> findSpine(std::span<const Point> points) {
  if (points.size() < 6) return std::nullopt;
  const double radius = std::min(0.5, 0.4 * medianStep(points, 1));
  const auto near = [&](const Point& a, const Point& b) { return geometry::distance(a, b) <= radius; };
  Spine out;
  out.spine.push_back(points[0]);
  std::size_t cursor = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point& p = points[i];
    if (near(p, out.spine[cursor])) continue;
    bool moved = false;
    // Only close neighbours are searched, so a line that crosses itself much later is not pulled
    // back to the earlier part. The test k <= cursor keeps the unsigned subtraction from wrapping.
    for (std::size_t k = 1; k <= 3 && k <= cursor && !moved; ++k) {
      if (near(p, out.spine[cursor - k])) cursor -= k, moved = true;
    }
    for (std::size_t k = 1; k <= 3 && cursor + k < out.spine.size() && !moved; ++k) {
      if (near(p, out.spine[cursor + k])) cursor += k, moved = true;
    }
    if (moved) continue;
    out.spine.push_back(p);
    cursor = out.spine.size() - 1;
  }
  // Ten needle points sewn there, back and there again give 28 points on a spine of 10, so 2.8.
  out.multiplier = static_cast<double>(points.size()) / static_cast<double>(out.spine.size());
  if (out.spine.size() < 2 || out.multiplier < kSpineMultiplier) return std::nullopt;
  return out;
}

std::optional<RunningLine> recogniseRunningLine(std::span<const Point> points) {
  RunningLine line;
  if (std::optional<Spine> spine = findSpine(points)) {
    line.points = std::move(spine->spine);
    line.bean = spine->multiplier >= kBeanMultiplier;
  } else {
    line.points.assign(points.begin(), points.end());
  }
  if (line.points.size() < 2) return std::nullopt;
  const double r = medianStep(line.points, 3);
  line.stitchLenMm = std::clamp(r, 1.0, 5.0);
  const double gap = geometry::distance(line.points.back(), line.points.front());
  // The step r is used unclamped here. With r = 2 a gap up to 3 closes the line, and below 1 the
  // last point merely repeats the first and is dropped, which still leaves at least three points.
  line.closed = line.points.size() >= 4 && gap <= 1.5 * r;
  if (line.closed && gap < 0.5 * r) line.points.pop_back();
  return line;
}

Polyline convexHull(std::span<const Point> points) {
  Polyline sorted(points.begin(), points.end());
  std::sort(sorted.begin(), sorted.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() < 3) return sorted;
  const auto turn = [](const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  Polyline hull(2 * sorted.size());
  std::size_t k = 0;
  for (const Point& p : sorted) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The way back starts at the second last point, since the last one already ends the first chain,
  // and lower stops it from removing points of that chain. It arrives at the first point again,
  // which the resize cuts off. Points all on one line leave just two.
  for (std::size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
    hull[k++] = sorted[i];
  }
  hull.resize(k - 1);
  return hull;
}

// Finds the strongest one-degree bin by thread length, then averages the moves within 15 degrees
// of its middle. Points that do not move at all give the middle of bin 0, half a degree.
double dominantAngle(std::span<const Point> points) {
  std::vector<double> bins(180, 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point d = geometry::subtract(points[i], points[i - 1]);
    const double len = geometry::length(d);
    if (len <= 1e-6) continue;
    const double degrees = foldHalfTurn(jsAtan2(d.y, d.x)) * 180 / kPi;
    bins[std::min<std::size_t>(179, static_cast<std::size_t>(std::floor(degrees)))] += len;
  }
  std::size_t peak = 0;
  double best = -1;
  for (std::size_t b = 0; b < 180; ++b) {
    // Neighbours count half, so a direction split across two bins can still win. The indices wrap
    // because 179 and 0 degrees are adjacent.
    const double score = bins[b] + 0.5 * bins[(b + 179) % 180] + 0.5 * bins[(b + 1) % 180];
    if (score > best) best = score, peak = b;
  }
  const double theta = (static_cast<double>(peak) + 0.5) * kPi / 180;
  double sumCos = 0;
  double sumSin = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point d = geometry::subtract(points[i], points[i - 1]);
    const double len = geometry::length(d);
    if (len <= 1e-6) continue;
    const double a = foldHalfTurn(jsAtan2(d.y, d.x));
    double off = a - theta;
    while (off > kPi / 2) off -= kPi;
    while (off < -kPi / 2) off += kPi;
    if (std::abs(off) > 15 * kPi / 180) continue;
    // Doubling the angle makes the two ends of the half turn meet: 1 and 179 degrees become 2 and
    // 358 and average to 0, where a plain mean would give 90.
    sumCos += len * jsCos(2 * a);
    sumSin += len * jsSin(2 * a);
  }
  if (sumCos == 0 && sumSin == 0) return theta;
  return foldHalfTurn(0.5 * jsAtan2(sumSin, sumCos));
}

std::vector<Polyline> fillBoundary(std::span<const Point> all, double hullArea, double diameter) {
  Polyline points;
  // The division rounds up, so at most 4000 points remain: 10000 points give k = 3 and leave 3334.
  const std::size_t k = all.size() > 4000 ? (all.size() + 3999) / 4000 : 1;
  for (std::size_t i = 0; i < all.size(); i += k) points.push_back(all[i]);
  double typical = points.empty() ? 0 : std::sqrt(hullArea / static_cast<double>(points.size()));
  if (!(typical > 0)) typical = medianStep(points, 1);
  std::optional<Polyline> taken;
  std::optional<Polyline> first;
  // The radius grows until the largest polygon holds 80 percent of the summed area, so that the
  // shape no longer falls into pieces. If no radius gets there, the first outline found is used.
  for (const double factor : {2.2, 3.0, 4.2, 6.0}) {
    std::vector<Polyline> polygons = alphaShape(points, std::max(0.6, typical * factor));
    if (polygons.empty() || polygons.front().size() < 3) continue;
    if (!first) first = polygons.front();
    double total = 0;
    for (const Polyline& p : polygons) total += std::abs(shoelace(p));
    if (std::abs(shoelace(polygons.front())) >= 0.8 * total) {
      taken = std::move(polygons.front());
      break;
    }
  }
  if (!taken) taken = std::move(first);
  if (taken) {
    const double whole = hullArea == 0 ? 1 : hullArea;
    // A small shape whose outline already fills most of its hull takes the hull itself, computed
    // from all the points rather than the thinned ones.
    if (diameter > 0 && diameter < 6 && std::abs(shoelace(*taken)) >= 0.8 * whole) {
      Polyline hull = convexHull(all);
      if (hull.size() >= 3) return {std::move(hull)};
    }
    return {std::move(*taken)};
  }
  std::vector<Polyline> rings = gridOutline(points);
  if (!rings.empty() && rings.front().size() >= 3) return rings;
  Polyline hull = convexHull(all);
  if (hull.size() >= 3) return {std::move(hull)};
  return {};
}

std::optional<RecognisedFill> recogniseFill(std::span<const plan::StitchCommand> commands, std::size_t minimumPoints) {
  std::size_t bestBegin = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < commands.size();) {
    if (commands[i].cmd != plan::StitchCmd::kStitch) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < commands.size() && commands[j].cmd == plan::StitchCmd::kStitch) ++j;
    // Only a strictly longer run replaces the best, so the first of equal runs wins.
    if (j - i > bestLength) bestBegin = i, bestLength = j - i;
    i = j;
  }
  if (bestLength < minimumPoints || bestLength == 0) return std::nullopt;
  const Polyline run = stitchPoints(commands.subspan(bestBegin, bestLength));
  const Polyline hull = convexHull(run);
  const double area = hull.size() < 3 ? 0 : std::abs(shoelace(hull));
  if (hull.size() < 3 || area < 0.8) return std::nullopt;
  double thread = 0;
  for (std::size_t i = 1; i < run.size(); ++i) thread += geometry::distance(run[i - 1], run[i]);
  double diameter = 0;
  // The two points farthest apart are hull corners, so comparing only these is enough.
  for (std::size_t i = 0; i < hull.size(); ++i) {
    for (std::size_t j = i + 1; j < hull.size(); ++j) diameter = std::max(diameter, geometry::distance(hull[i], hull[j]));
  }
  // A straight line sewn out and back has only about twice its diameter in thread, so it does not
  // pass as a fill.
  if (diameter <= 0 || thread / diameter < 4.5) return std::nullopt;
  std::vector<Polyline> boundary = fillBoundary(run, area, diameter);
  if (boundary.empty() || boundary.front().size() < 3) return std::nullopt;
  RecognisedFill fill;
  // Rows a distance s apart cover about thread length times s, so 50 square millimetres with 125
  // mm of thread give 0.4.
  fill.spacingMm = thread == 0 ? 0.5 : std::clamp(area / thread, 0.2, 2.0);
  fill.angleRad = dominantAngle(run);
  fill.boundary = std::move(boundary);
  return fill;
}

Polyline simplifyPolyline(std::span<const Point> points, double tolerance) {
  if (points.size() < 3) return Polyline(points.begin(), points.end());
  const Point a = points.front();
  const Point b = points.back();
  const Point ab = geometry::subtract(b, a);
  const double abLength = geometry::length(ab);
  std::size_t farthest = 0;
  double far = -1;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Point ap = geometry::subtract(points[i], a);
    // On a closed ring both ends coincide and there is no chord, so the distance to that point is
    // used.
    const double d = abLength <= 1e-9 ? geometry::length(ap) : std::abs(geometry::cross(ab, ap)) / abLength;
    if (d > far) far = d, farthest = i;
  }
  if (far <= tolerance) return {a, b};
  Polyline left = simplifyPolyline(points.subspan(0, farthest + 1), tolerance);
  const Polyline right = simplifyPolyline(points.subspan(farthest), tolerance);
  // The split point ends the left part and starts the right one, so one copy goes.
  left.pop_back();
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

}  // namespace tsr::machine
