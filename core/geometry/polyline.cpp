/*
 * Turns polylines and subpaths into needle points and derives directions, corners and inset rings
 * from them. The path for a running stitch starts in runningPoints, which flattens the subpath,
 * takes its corners from cornerAnchors and passes both to resampleWithCorners; that cuts the line
 * at the corners and sends the pieces to even or curvature-following resampling. The functions
 * keep no state and return new lines. Closed lines come in two forms: pointTangents expects the
 * first point repeated at the end, while the other functions that take a closure add or wrap the
 * closing segment themselves.
 */
#include "geometry/polyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "common/js_round.h"

namespace tsr::geometry {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Segments shorter than this count as having no direction, so they are not normalised or judged
// for a turn.
constexpr double kTinyLength = 1e-9;

Polyline withFirstAppended(const Polyline& points) {
  Polyline line = points;
  if (!line.empty()) line.push_back(line.front());
  return line;
}

// Distance of p from the infinite line through a and b, or from a when the
// two coincide.
double lineDistance(Point p, Point a, Point b) {
  const Point ab = subtract(b, a);
  const double len = length(ab);
  if (len == 0) return distance(p, a);
  // The cross product is the area of the parallelogram on ab and ap; divided by the base length it
  // leaves the height, which is the distance.
  return std::abs(cross(subtract(p, a), ab)) / len;
}

// Tests just the vertices strictly between the two ends, so a chord between neighbours cannot
// stray.
bool strayPastDeviation(const Polyline& points, std::size_t from, std::size_t to, double maxDev) {
  for (std::size_t k = from + 1; k < to; ++k) {
    if (lineDistance(points[k], points[from], points[to]) > maxDev) return true;
  }
  return false;
}

// The unit direction of a segment, or nothing for one shorter than 1e-9.
std::optional<Point> unitDirection(Point from, Point to) {
  const Point d = subtract(to, from);
  if (length(d) < kTinyLength) return std::nullopt;
  return normalize(d);
}

// A finite maxDev selects the curvature-following walk, which has no use for rounding. The choice
// is made here because dynamicResample, given an infinite maxDev, would fall back to even spacing
// without passing the rounding on.
Polyline resampleOpenPiece(const Polyline& piece, double step, double maxDev,
                           StepRounding rounding) {
  if (std::isfinite(maxDev)) return dynamicResample(piece, step, maxDev);
  return resamplePolyline(piece, step, Closure::kOpen, rounding);
}

}  // namespace

double polylineLength(const Polyline& points, Closure closure) {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
  if (closure == Closure::kClosed && points.size() > 1) total += distance(points.back(), points[0]);
  return total;
}

Polyline resamplePolyline(const Polyline& points, double step, Closure closure,
                          StepRounding rounding) {
  if (points.empty()) return {};
  // With the first point appended, the closing segment is walked like the others, and the length
  // below is taken as that of an open line.
  const Polyline line = closure == Closure::kClosed ? withFirstAppended(points) : points;
  const double total = polylineLength(line);
  // Written as !(step > 0) so that a NaN step ends here together with zero and negative ones.
  if (total == 0 || !(step > 0)) return {line.front()};
  const double ratio = total / step;
  // At least one stitch, however large the step. For length 10 and step 4 the ratio 2.5 becomes 3
  // stitches, spaced 10 / 3 = 3.33.
  const double count =
      std::max(1.0, rounding == StepRounding::kUp ? std::ceil(ratio) : jsRound(ratio));
  const double spacing = total / count;
  // A line of infinite length, or a step too small for the count to be a
  // number, has no even spacing: the walk below would never advance.
  if (!std::isfinite(total) || !(spacing > 0)) return {line.front(), line.back()};
  Polyline out{line.front()};
  double walked = 0;
  double next = spacing;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double len = distance(line[i - 1], line[i]);
    // A repeated point would make the division by len below a division by zero.
    if (len == 0) continue;
    // The 1e-9 lets a point through that rounding has put just past the segment's end, and t is
    // capped at 1 to keep it on the segment. The size test stops the walk at count + 1 points, the
    // start included.
    while (next <= walked + len + 1e-9 && out.size() <= count) {
      const double t = std::min(1.0, (next - walked) / len);
      out.push_back(lerp(line[i - 1], line[i], t));
      next += spacing;
    }
    walked += len;
  }
  // Adds the end point if accumulated rounding left the walk short of it. A last point within 1e-6
  // is kept as it is, which avoids a tiny extra stitch.
  if (distance(out.back(), line.back()) > 1e-6) out.push_back(line.back());
  return out;
}

// Greedy walk: from vertex a, l moves forward until the chord to the next vertex would be too long
// or stray too far, then l becomes the new a. As l starts at a + 1, every round advances and the
// loop ends.
Polyline dynamicResample(const Polyline& points, double step, double maxDev, double minChord) {
  if (points.size() < 2) return points;
  if (!std::isfinite(maxDev)) return resamplePolyline(points, step);
  const double reach = std::max(0.1, step);
  // Chords shorter than this are not tested for deviation. Capping it at reach keeps the test in
  // play when the step is below minChord.
  const double hugFrom = std::min(minChord, reach);
  const std::size_t n = points.size();
  Polyline out{points[0]};
  std::size_t a = 0;
  while (a + 1 < n) {
    std::size_t l = a + 1;
    while (l + 1 < n) {
      const double chord = distance(points[a], points[l + 1]);
      if (chord > reach) break;
      if (chord >= hugFrom && strayPastDeviation(points, a, l + 1, maxDev)) break;
      ++l;
    }
    // A single segment longer than reach has no vertex to stop on, so it is divided. The count
    // rounds to nearest, so parts can exceed the step: 10 at step 3 gives three of 3.33. The first
    // point of the split is already in out.
    if (l == a + 1 && distance(points[a], points[l]) > reach) {
      const Polyline split = resamplePolyline({points[a], points[l]}, reach);
      out.insert(out.end(), split.begin() + 1, split.end());
    } else {
      out.push_back(points[l]);
    }
    a = l;
  }
  return out;
}

Polyline resampleWithCorners(const Polyline& points, const Polyline& corners, double step,
                             Closure closure, double maxDev, StepRounding rounding) {
  if (points.size() < 2) return {};
  const Polyline line = closure == Closure::kClosed ? withFirstAppended(points) : points;
  auto isCorner = [&](Point p) {
    return std::any_of(corners.begin(), corners.end(),
                       [&](Point c) { return distance(p, c) <= 1e-6; });
  };
  std::vector<std::size_t> cuts;
  if (!corners.empty()) {
    // The ends of the line are left out because resampling keeps them anyway, including a corner
    // on the start of a closed line.
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
      if (isCorner(line[i])) cuts.push_back(i);
    }
  }
  if (cuts.empty()) {
    if (std::isfinite(maxDev)) return dynamicResample(line, step, maxDev);
    // Passes points and not line, since resamplePolyline appends the closing point itself.
    return resamplePolyline(points, step, closure, rounding);
  }
  cuts.push_back(line.size() - 1);
  Polyline out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // Neighbouring pieces share their corner: it ends one and starts the next, so later pieces
    // drop their first point. A closed square with cuts at vertices 1 and 2 gives the pieces 0 to
    // 1, 1 to 2 and 2 to 4.
    const Polyline piece(line.begin() + from, line.begin() + cut + 1);
    const Polyline sampled = resampleOpenPiece(piece, step, maxDev, rounding);
    out.insert(out.end(), sampled.begin() + (out.empty() ? 0 : 1), sampled.end());
    from = cut;
  }
  return out;
}

Polyline cornerAnchors(const Subpath& subpath, double cornerDeg) {
  const std::vector<Anchor>& anchors = subpath.anchors;
  const std::size_t n = anchors.size();
  if (n < 3) return {};
  const double limit = jsCos(cornerDeg * kDegree);
  Polyline corners;
  for (std::size_t i = 0; i < n; ++i) {
    if (!subpath.closed && (i == 0 || i == n - 1)) continue;
    const Anchor& prev = anchors[(i + n - 1) % n];
    const Anchor& next = anchors[(i + 1) % n];
    const Anchor& here = anchors[i];
    // The arriving direction comes from the nearest control point before the anchor: its own
    // handle, else the neighbour's handle, else the neighbour itself. The leaving direction
    // mirrors this.
    const Point from = here.hIn ? *here.hIn : prev.hOut ? *prev.hOut : prev.p;
    const Point to = here.hOut ? *here.hOut : next.hIn ? *next.hIn : next.p;
    const Point in = subtract(here.p, from);
    const Point out = subtract(to, here.p);
    if (length(in) <= kTinyLength || length(out) <= kTinyLength) continue;
    // The cosine falls as the turn grows, so a dot product at or above the limit means a turn of
    // at most cornerDeg. A right angle gives 0, below cos 30° = 0.87, and passes as a corner.
    if (dot(normalize(in), normalize(out)) >= limit) continue;
    if (distance(prev.p, here.p) < 0.5 || distance(next.p, here.p) < 0.5) continue;
    corners.push_back(here.p);
  }
  return corners;
}

// Corners are judged on the anchors and handles, then found again by position: resampleWithCorners
// cuts where the flattened line has a vertex within 1e-6 of a corner.
Polyline runningPoints(const Subpath& subpath, double step, double tolerance, double cornerDeg,
                       double maxDev) {
  const Closure closure = subpath.closed ? Closure::kClosed : Closure::kOpen;
  return resampleWithCorners(dedupePolyline(subpathPolyline(subpath, tolerance), closure),
                             cornerAnchors(subpath, cornerDeg), step, closure, maxDev);
}

Polyline beanStitch(const Polyline& points) {
  if (points.empty()) return {};
  Polyline out{points[0]};
  for (std::size_t k = 1; k < points.size(); ++k) {
    out.push_back(points[k]);
    out.push_back(points[k - 1]);
    out.push_back(points[k]);
  }
  return out;
}

Polyline removeSpikes(const Polyline& points, Closure closure, double angleDeg, double minLen) {
  const double limit = jsCos(angleDeg * kDegree);
  auto isSpike = [&](Point before, Point here, Point after) {
    const Point in = subtract(here, before);
    const Point out = subtract(after, here);
    const double inLen = length(in);
    const double outLen = length(out);
    if (inLen <= kTinyLength || outLen <= kTinyLength) return false;
    // For 160 degrees the limit is about -0.94, so the sides must run nearly opposite ways. One
    // short side is enough.
    return dot(in, out) / (inLen * outLen) <= limit && std::min(inLen, outLen) < minLen;
  };
  // Vertices are kept on a stack: a vertex is judged once its successor
  // arrives, and removing it lets its predecessor be judged again, so the
  // first spike of the line always goes first without rescanning from the
  // start after every removal.
  Polyline line;
  line.reserve(points.size());
  for (Point p : points) {
    line.push_back(p);
    while (line.size() >= 3 && isSpike(line[line.size() - 3], line[line.size() - 2], line.back())) {
      line.erase(line.end() - 2);
    }
  }
  // The closing step below reads the first and last vertex as neighbours. If the first point were
  // repeated at the end, the side between them would have zero length and neither would be judged
  // a spike.
  if (closure == Closure::kOpen) return line;
  // The two vertices next to the closing segment.
  bool removed = true;
  while (removed && line.size() >= 3) {
    removed = false;
    const std::size_t n = line.size();
    if (isSpike(line[n - 1], line[0], line[1])) {
      line.erase(line.begin());
      removed = true;
    } else if (isSpike(line[n - 2], line[n - 1], line[0])) {
      line.pop_back();
      removed = true;
    }
  }
  return line;
}

std::vector<TangentPoint> pointTangents(const Polyline& points, Closure closure) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  if (n == 1) return {{points[0], {1, 0}}};
  std::vector<std::optional<Point>> directions(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) directions[i] = unitDirection(points[i], points[i + 1]);
  const bool closed = closure == Closure::kClosed;
  std::vector<TangentPoint> out;
  out.reserve(n);
  Point previous{1, 0};
  for (std::size_t i = 0; i < n; ++i) {
    // On a closed line the last point repeats the first, so the segment arriving at point 0 is the
    // last one, n - 2, and the one leaving the last point is 0. Both copies get the same tangent.
    std::optional<Point> in = i > 0 ? directions[i - 1] : closed ? directions[n - 2] : std::nullopt;
    std::optional<Point> out_ = i + 1 < n ? directions[i] : closed ? directions[0] : std::nullopt;
    Point tangent = previous;
    if (in && out_) {
      const Point sum = add(*in, *out_);
      // Two opposite directions cancel and have no bisector, so the outgoing one is taken. With
      // neither direction known, the previous tangent carries over, starting from {1, 0}.
      tangent = length(sum) < kTinyLength ? *out_ : normalize(sum);
    } else if (in || out_) {
      tangent = in ? *in : *out_;
    }
    out.push_back({points[i], tangent});
    previous = tangent;
  }
  return out;
}

std::vector<SharpCorner> sharpCorners(const Polyline& points, Closure closure,
                                      double minTurnDeg) {
  const std::size_t n = points.size();
  if (n < 3) return {};
  const bool closed = closure == Closure::kClosed;
  std::vector<SharpCorner> corners;
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    const auto d1 = unitDirection(points[(i + n - 1) % n], points[i]);
    const auto d2 = unitDirection(points[i], points[(i + 1) % n]);
    if (!d1 || !d2) continue;
    // Rounding can push the dot product of two unit vectors slightly past 1, where the arc cosine
    // is NaN; hence the clamp.
    const double turn = jsAcos(std::clamp(dot(*d1, *d2), -1.0, 1.0));
    if (turn < minTurnDeg * kDegree) continue;
    corners.push_back({static_cast<int>(i), turn, cross(*d1, *d2) >= 0 ? 1 : -1, *d1, *d2});
  }
  return corners;
}

Polyline insetRingMiter(const Polyline& ring, double d) {
  const std::size_t n = ring.size();
  if (n < 3) return ring;
  double twiceArea = 0;
  for (std::size_t i = 0; i < n; ++i) twiceArea += cross(ring[i], ring[(i + 1) % n]);
  // The sign of the shoelace sum flips the normals for a ring that runs the other way round, so a
  // positive d moves inwards for both orientations.
  const double orientation = twiceArea >= 0 ? 1 : -1;
  Polyline out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Point u = normalize(subtract(ring[i], ring[(i + n - 1) % n]));
    Point w = normalize(subtract(ring[(i + 1) % n], ring[i]));
    // Next to a repeated point one side has no direction and borrows the other's. With neither,
    // the vertex stays where it is.
    if (length(u) == 0) u = w;
    if (length(w) == 0) w = u;
    if (length(u) == 0) {
      out.push_back(ring[i]);
      continue;
    }
    const Point a = scale(perpendicular(u), orientation);
    const Point b = scale(perpendicular(w), orientation);
    const Point sum = add(a, b);
    // The normals cancel where the ring doubles back on itself; the vertex then moves by d along
    // the first normal.
    if (length(sum) < 1e-9) {
      out.push_back(add(ring[i], scale(a, d)));
      continue;
    }
    const Point c = normalize(sum);
    // Dividing by the cosine between bisector and normal puts both sides at distance d. At a right
    // angle with d = 1 the vertex moves 1 / 0.707 = 1.41, from (0, 0) to (1, 1) in a square. The
    // floor of 0.25 limits the move to 4 * d.
    out.push_back(add(ring[i], scale(c, d / std::max(dot(c, a), 0.25))));
  }
  return out;
}

}  // namespace tsr::geometry
