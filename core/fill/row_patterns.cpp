/*
 * Lays out decorative fills as runs of stitch points on top of rowFill. The simpler patterns
 * differ just in the phase each row's stitch grid starts at, crosshatching overlays two row fills,
 * and satin removes points at the turns. Meander and chevron take straight rows through further
 * steps: bend them sideways, cut them at the outline, then join the pieces by walking along the
 * ring. Rings are closed implicitly, with an edge from the last point back to the first. Anything
 * random is a hash of row or stitch numbers, so equal input gives equal stitches.
 */
#include "fill/row_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "common/js_round.h"
#include "fill/component_row_fill.h"
#include "fill/gradient_fill.h"
#include "geometry/miter_offset.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kPi = std::numbers::pi;
double deg(double radians) { return radians * 180 / kPi; }
double rad(double degrees) { return degrees * kPi / 180; }
// std::fmod keeps the sign of a, so a negative remainder is lifted by m: -1 modulo 4 gives 3. This
// lets rows with negative numbers and steps use the same formulas; m must be positive.
double positiveMod(double a, double m) {
  const double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}

// The floors keep spacing and stitch length above zero, which the divisions by s and S further
// down rely on.
double spacingOf(const FillParams& p) { return std::max(kMinSpacingMm, p.spacingMm); }
double stitchOf(const FillParams& p) { return std::max(kMinStitchLenMm, p.maxStitchLenMm); }

// Slant offset per row for a slant angle in degrees, clamped to 8 … 172.
double slantStep(double spacing, double angle) {
  // The clamp keeps the tangent away from zero at 0 and 180 degrees, which bounds the step to
  // about 7.1 spacings. Angles above 90 give a negative step, which callers wrap with positiveMod.
  const double clamped = std::clamp(angle, 8.0, 172.0);
  return spacing / jsTan(rad(clamped));
}

// The phase is a fraction of L hashed from the row number, so a row keeps its phase from run to
// run. The jitter is handed on as a length in mm.
RowOffset randomOffset(double jitter) {
  return {[](int row, double L) { return rowHash(row, 0) * L; }, jitter};
}

}  // namespace

// Pairs a function from row number and stitch length to the row's grid phase with a jitter length.
// The lambdas capture by value because they outlive this call.
RowOffset rowOffsetPattern(const FillParams& params) {
  const double s = spacingOf(params);
  const double S = stitchOf(params);
  switch (params.pattern) {
    case FillPattern::kBrick:
      // An odd negative row gives a remainder of -1, which is also not 0, so the alternation holds
      // on both sides of row 0.
      return {[](int row, double L) { return row % 2 == 0 ? 0.0 : L / 2; }, 0};
    case FillPattern::kDiagonal: {
      // The natural diagonal shifts S / 6 per row, which repeats after six rows. With s = 0.4 and
      // S = 3 its angle is atan(0.8), about 38.7 degrees, so the step is 0.5. With s = 0.05 and S
      // = 4 it is about 4.3 degrees, so slantStep takes over at 8 degrees and shifts about 0.36
      // instead of 0.67.
      const double a = deg(jsAtan(6 * s / S));
      const double d = (a >= 8 && a <= 172) ? S / 6 : slantStep(s, a);
      return {[d](int row, double L) { return positiveMod(row * d, L); }, 0};
    }
    case FillPattern::kRandom:
      return randomOffset(0.25 * S);
    case FillPattern::kLanes: {
      // Wrapping to a half turn makes 190 the same lane direction as 10, and -30 the same as 150.
      const double a = positiveMod(params.patternAngleDeg.value_or(30), 180);
      const double d = slantStep(s, a);
      return {[d](int row, double L) { return positiveMod(row * d, L); }, 0};
    }
    case FillPattern::kWave:
      return {[s](int row, double L) {
                // The phase follows a sine of the distance across the rows, with a wavelength of
                // 3.5 mm, and stays between 0 and L. At s = 0.5 one wave takes 7 rows.
                return (0.5 + 0.5 * jsSin(row * 2 * kPi * s / std::max(0.1, 3.5))) * L;
              },
              0};
    case FillPattern::kTile: {
      // The period counts rows and need not be whole; at least two rows are kept so the phase
      // still alternates at wide spacing. At s = 0.3 it is 4 rows, and the triangle below gives
      // phases 0, L / 2, L, L / 2.
      const double period = std::max(2.0, 1.2 / std::max(0.01, s));
      return {[period](int row, double L) {
                const double i = positiveMod(row, period) / period;
                return (i < 0.5 ? 2 * i : 2 * (1 - i)) * L;
              },
              0};
    }
    default:
      return standardRowOffset();
  }
}

// Picks a stitch length, no longer than S, that is a whole multiple or a whole fraction of the row
// spacing, so that one phase fits all crossing rows. With s = 5 and S = 3 it is 5 / 2 = 2.5. With
// s = 0.4 and S = 3 it is three rows, 1.2 mm, the first multiple of at least 1 mm; with S = 1 that
// is too long and two rows, 0.8, are used. Needs s above 0.
double crosshatchStep(double s, double S) {
  if (s > S) return s / std::ceil(s / S);
  double k = std::max(1.0, std::ceil(1 / s));
  if (k * s > S) k = std::max(1.0, std::floor(S / s));
  return k * s;
}

// Lays two row fills 90 degrees apart with the same split length U. Each layer's phase is computed
// from the other's first row, so the needle points of one layer fall on the rows of the other.
Result<Runs> crosshatchFill(const RingsRef& rings, const FillParams& params) {
  const double s = spacingOf(params);
  const double S = stitchOf(params);
  const double U = crosshatchStep(s, S);
  const double a1 = params.angleDeg;
  const double a2 = params.angleDeg + 90;
  geometry::Box box;
  for (const Polyline& ring : *rings) {
    for (Point p : ring) extendBox(box, p);
  }
  // Without points the box has no centre to rotate about, so this must come before c is computed.
  if (isEmptyBox(box)) return Runs{};
  const Point c{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
  // The lowest y of the outline once turned by b degrees about c; the first row of that layer is
  // taken to lie half a spacing above it.
  auto minRotatedY = [&](double b) {
    double minY = std::numeric_limits<double>::infinity();
    for (const Polyline& ring : *rings) {
      for (Point p : ring) minY = std::min(minY, rotate(p, rad(b), c).y);
    }
    return minY;
  };
  // The x, in the frame of a, of the first row's point of the frame of b.
  auto phase = [&](double a, double b) {
    // The row is taken back to design coordinates and then into the frame of a. As the frames are
    // 90 degrees apart, the row is a vertical line there, so the x chosen for this point does not
    // affect the result.
    const Point first{c.x, minRotatedY(b) + s / 2};
    const Point design = rotate(first, -rad(b), c);
    return positiveMod(rotate(design, rad(a), c).x, U);
  };
  const double z = std::max(0.0, params.pullCompMm);
  const double p = std::max(0.0, params.pullCompPct);
  Runs out = TSR_TRY(rowFill(rings, a1, s, S,
                             {.offset = constantRowOffset(phase(a1, a2)), .pullCompMm = z,
                              .pullCompPct = p, .splitLenMm = U}));
  Runs second = TSR_TRY(rowFill(rings, a2, s, S,
                                {.offset = constantRowOffset(phase(a2, a1)), .pullCompMm = z,
                                 .pullCompPct = p, .splitLenMm = U}));
  // The second layer goes after the first, so its stitches lie on top.
  out.insert(out.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return out;
}

// The smaller of the two limits that are present, finite and above zero: 7 and 5 give 5. If
// neither qualifies the result is empty, which means that rows are not split.
std::optional<double> satinSplitLength(const FillParams& params, double maxSatinStitchMm) {
  std::optional<double> best;
  for (std::optional<double> v : {std::optional(maxSatinStitchMm), params.satinSplitMm}) {
    if (v && std::isfinite(*v) && *v > 0) best = best ? std::min(*best, *v) : *v;
  }
  // Satin stitches are fill stitches: never below the stitch length floor.
  if (best) best = std::max(*best, kMinStitchLenMm);
  return best;
}

// Fills with plain rows, split or whole, and then thins the turns of each run so that the rows
// become a zigzag.
Result<Runs> satinPatternFill(const RingsRef& rings, const FillParams& params,
                              double maxSatinStitchMm) {
  const std::optional<double> Ls = satinSplitLength(params, maxSatinStitchMm);
  RowFillOptions options;
  options.pullCompMm = std::max(0.0, params.pullCompMm);
  options.pullCompPct = std::max(0.0, params.pullCompPct);
  if (Ls) {
    options.offset = randomOffset(0.25 * *Ls);
    options.splitLenMm = *Ls;
  } else {
    // No split: every row is one stitch from edge to edge.
    options.offset = constantRowOffset(0);
    options.splitLenMm = std::numeric_limits<double>::max();
  }
  Runs runs = TSR_TRY(rowFill(rings, params.angleDeg, params.spacingMm, params.maxStitchLenMm, options));
  auto index = segmentIndexFor(rings);
  // Without a split length the limit is infinite, so the length test in satinTurnDrop rejects no
  // turn.
  const double limit = Ls.value_or(std::numeric_limits<double>::infinity());
  for (Polyline& run : runs) run = satinTurnDrop(run, *index, limit);
  return runs;
}

// Removes the second point of each short turn between two long stitches. Rows (0,0) (10,0)
// (10,0.4) (0,0.4) (0,0.8) (10,0.8) become (0,0) (10,0) (0,0.4) (10,0.8). The first two points and
// the last one stay.
Polyline satinTurnDrop(const Polyline& run, const geometry::SegmentIndex& index, double splitLen) {
  const std::size_t n = run.size();
  if (n < 5) return run;
  std::vector<bool> marked(n, false);
  for (std::size_t k = 2; k + 2 <= n; ++k) {
    if (k + 1 >= n) break;
    const double turn = distance(run[k - 1], run[k]);
    const double shorter = std::min(distance(run[k - 2], run[k - 1]), distance(run[k], run[k + 1]));
    // A step counts as a turn when it is at most half of both neighbouring stitches. Two points in
    // a row can therefore not both be marked unless their steps have zero length, so each merged
    // stitch ends on points that stay.
    if (turn > 0.5 * shorter) continue;
    // The merged stitch must still respect the split length and stay inside the outline; otherwise
    // the turn keeps both its points.
    if (distance(run[k - 1], run[k + 1]) > splitLen) continue;
    if (!segmentInside(run[k - 1], run[k + 1], index)) continue;
    marked[k] = true;
  }
  Polyline out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!marked[i]) out.push_back(run[i]);
  }
  return out.size() < 2 ? run : out;
}

// Inserts points into stitches longer than Ls and leaves the others as they are. The original
// points all stay, in order.
Runs splitLongStitches(const Runs& runs, double Ls) {
  Runs out;
  long long counter = 0;
  for (const Polyline& run : runs) {
    Polyline next;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i > 0) {
        const double len = distance(run[i - 1], run[i]);
        if (len > Ls) {
          // The stitch number stands in for a row number when seeding phase and jitter. It counts
          // short stitches too and runs on across runs; the remainder keeps it within int.
          const int row = static_cast<int>(counter % 1000000000);
          std::vector<double> at = splitRowStitches(0, len, Ls, rowHash(row, 0) * Ls,
                                                    RowJitter{row, 0.25 * Ls});
          // The first and last positions are the stitch's own ends, which the outer loop adds, so
          // just the inner ones go in here.
          for (std::size_t k = 1; k + 1 < at.size(); ++k) next.push_back(lerp(run[i - 1], run[i], at[k] / len));
        }
        ++counter;
      }
      next.push_back(run[i]);
    }
    out.push_back(std::move(next));
  }
  return out;
}

namespace {

// Gives a repeatable fraction for a pair of numbers. Subtracting the floor, not truncating, keeps
// it from going negative when the sine is negative.
double hashH(double i, double j) {
  const double v = jsSin(i * 127.1 + j * 311.7) * 43758.5453;
  return v - std::floor(v);
}

// Chevron rows: collinear interior points go, and a point comes in wherever
// the along-row coordinate crosses a multiple of half the wavelength.
Polyline chevronPoints(const Polyline& run, Point dir, double m) {
  Polyline thin;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (i > 0 && i + 1 < run.size()) {
      const Point u = subtract(run[i], thin.back());
      const Point v = subtract(run[i + 1], run[i]);
      const double chord = distance(thin.back(), run[i + 1]);
      // The cross product divided by the chord is the point's distance from the line through its
      // neighbours, so this drops points within 1e-6 mm of it. The dot test keeps points where the
      // run doubles back.
      if (std::abs(cross(u, v)) <= 1e-6 * chord && dot(u, v) > 0) continue;
    }
    thin.push_back(run[i]);
  }
  Polyline out;
  const double half = m / 2;
  for (std::size_t i = 0; i < thin.size(); ++i) {
    if (i > 0) {
      const double xa = dot(thin[i - 1], dir), xb = dot(thin[i], dir);
      // A step square to the rows crosses no multiple, and xb - xa below would be a division by
      // zero.
      if (xa != xb) {
        const double lo = std::min(xa, xb), hi = std::max(xa, xb);
        // Takes the multiples strictly between the ends. With half = 2 and a span from 1 to 6, k
        // runs from 1 to 2, giving 2 and 4; 6 is the end point itself. These are the places where
        // the triangle wave in meanderShaping has its corners.
        const long long kFirst = static_cast<long long>(std::floor(lo / half)) + 1;
        const long long kLast = static_cast<long long>(std::ceil(hi / half)) - 1;
        // A row crosses at most (length / half) multiples; bounded by the
        // row fill's own stitch bound.
        std::vector<double> ts;
        for (long long k = kFirst; k <= kLast && ts.size() < 1000000; ++k) ts.push_back((k * half - xa) / (xb - xa));
        // When the run goes towards smaller x, rising k gives falling t, so the points must be put
        // back in travel order.
        std::sort(ts.begin(), ts.end());
        for (double t : ts) {
          if (t > 1e-9 && t < 1 - 1e-9) out.push_back(lerp(thin[i - 1], thin[i], t));
        }
      }
    }
    out.push_back(thin[i]);
  }
  return out;
}

// A place on an outline: edge e runs from point e to the next one, wrapping at the end, and t is
// the fraction along it. A ring of -1 means no edge was found.
struct RingHit {
  int ring = -1;
  int edge = -1;
  double t = 0;
};

// The ring edge that the segment ab crosses at parameter s.
RingHit hitAt(const Rings& rings, Point a, Point b, double s) {
  const Point p = lerp(a, b, s);
  RingHit best;
  double bestD = std::numeric_limits<double>::infinity();
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (std::size_t e = 0; e < rings[r].size(); ++e) {
      const Point c = rings[r][e], d = rings[r][(e + 1) % rings[r].size()];
      const double dd = pointSegmentDistance(p, c, d);
      // The nearest edge wins, and on a tie the earlier one, so a crossing at a shared corner
      // always reports the same edge.
      if (dd < bestD) {
        bestD = dd;
        const Point cd = subtract(d, c);
        const double l2 = dot(cd, cd);
        best = {static_cast<int>(r), static_cast<int>(e), l2 > 0 ? std::clamp(dot(subtract(p, c), cd) / l2, 0.0, 1.0) : 0};
      }
    }
  }
  return best;
}

// The ring's points strictly between two hits, the shorter way round.
Polyline outlineBetween(const Polyline& ring, RingHit from, RingHit to, Point fromP, Point toP) {
  const std::size_t n = ring.size();
  const std::size_t ef = static_cast<std::size_t>(from.edge), et = static_cast<std::size_t>(to.edge);
  auto walk = [&](bool forward) {
    // Counts the ring points passed on the way. On a ring of 4 from edge 3 to edge 1, forward
    // passes points 0 and 1, backward 3 and 2.
    std::size_t k = forward ? (et + n - ef) % n : (ef + n - et) % n;
    // With both hits on one edge the count is 0, which is right if the target lies ahead. If it
    // lies behind, the way in this direction goes once around the whole ring.
    if (k == 0 && (forward ? to.t < from.t : to.t > from.t)) k = n;
    Polyline pts;
    double len = 0;
    Point last = fromP;
    for (std::size_t j = 1; j <= k; ++j) {
      const Point v = forward ? ring[(ef + j) % n] : ring[(ef + n + 1 - j) % n];
      len += distance(last, v);
      last = v;
      pts.push_back(v);
    }
    len += distance(last, toP);
    return std::pair{pts, len};
  };
  auto [f, fl] = walk(true);
  auto [b, bl] = walk(false);
  return fl <= bl ? f : b;
}

}  // namespace

// Keeps the parts of the run inside the rings. Where the run leaves and comes back through the
// same ring, the two parts are joined along that ring; otherwise a new piece starts. Afterwards
// long stitches are divided evenly.
Runs clipToOutline(const Polyline& run, const Rings& rings, double L) {
  Runs out;
  Polyline current;
  std::optional<RingHit> exit;
  Point exitPoint;
  auto ringsRef = std::make_shared<const Rings>(rings);
  auto index = segmentIndexFor(ringsRef);
  auto addPoint = [&](Point p) {
    if (current.empty() || distance(current.back(), p) > 1e-9) current.push_back(p);
  };
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    const Point a = run[i], b = run[i + 1];
    std::vector<double> cuts = index->segmentCuts(a, b);
    std::vector<double> inner;
    for (double c : cuts) {
      // Crossings at the very ends of a stitch are ignored, as they would make spans of almost no
      // length. The spans below need the cuts in ascending order.
      if (c > 1e-6 && c < 1 - 1e-6) inner.push_back(c);
    }
    std::vector<double> params{0};
    params.insert(params.end(), inner.begin(), inner.end());
    params.push_back(1);
    for (std::size_t k = 0; k + 1 < params.size(); ++k) {
      const double t0 = params[k], t1 = params[k + 1];
      // No crossing lies within a span, so its midpoint decides for all of it.
      bool inside = index->contains(lerp(a, b, (t0 + t1) / 2));
      const bool interior = k > 0 && k + 2 < params.size();
      // A span between two crossings that is shorter than 0.2 mm counts as outside, so grazing a
      // corner leaves no tiny piece. The first and last spans are exempt because they continue in
      // the neighbouring stitches.
      if (inside && interior && (t1 - t0) * distance(a, b) < 0.2) inside = false;
      const Point p0 = lerp(a, b, t0), p1 = lerp(a, b, t1);
      if (inside) {
        if (current.empty() && exit && t0 > 0) {
          // Re-entry: through the ring we left by, walk along it.
          RingHit entry = hitAt(rings, a, b, t0);
          if (entry.ring == exit->ring && !out.empty()) {
            // The last finished piece is reopened and continued along the outline, so the detour
            // does not cause a cut.
            current = std::move(out.back());
            out.pop_back();
            Polyline along = outlineBetween(rings[static_cast<std::size_t>(entry.ring)], *exit, entry, exitPoint, p0);
            for (Point q : along) {
              if (distance(q, current.back()) > 0.3) addPoint(q);
            }
            // An outline point closer than 0.3 mm to the entry is replaced by it, which avoids a
            // tiny stitch there. The size test protects the piece's first point.
            if (current.size() > 1 && distance(current.back(), p0) < 0.3) current.back() = p0;
          }
        }
        addPoint(p0);
        addPoint(p1);
        exit.reset();
      } else if (!current.empty()) {
        // At t0 = 0 the run was already outside from its own point, with no crossing to walk from,
        // so exit stays empty and the next entry starts a new piece.
        if (t0 > 0) {
          exit = hitAt(rings, a, b, t0);
          exitPoint = p0;
        }
        if (current.size() >= 2) out.push_back(std::move(current));
        // After the move the content of current is unspecified, and a single point was never
        // moved, so it must be emptied either way.
        current.clear();
      }
    }
  }
  if (current.size() >= 2) out.push_back(std::move(current));
  for (Polyline& piece : out) {
    Polyline fine;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (i > 0) {
        const double d = distance(piece[i - 1], piece[i]);
        // The slack keeps a stitch that is a rounding error over L from being halved. With L = 3,
        // a length of 3.002 stays whole and 7 becomes three stitches of about 2.33.
        if (d > 1.001 * L) {
          const int steps = static_cast<int>(std::ceil(d / L));
          for (int s = 1; s < steps; ++s) fine.push_back(lerp(piece[i - 1], piece[i], static_cast<double>(s) / steps));
        }
      }
      fine.push_back(piece[i]);
    }
    piece = std::move(fine);
  }
  return out;
}

// Moves each point sideways by a wave of its position along the row, then cuts the result at clip.
// Since the shift is square to the row, the position along it is unchanged.
Runs meanderShaping(const Runs& runs, const RingsRef& clip, double angleDeg, double s,
                    FillPattern pattern, double Lm) {
  // The row number below is found by dividing by the spacing, so a spacing near zero returns the
  // runs unshaped.
  if (std::abs(s) < 1e-6) return runs;
  const double theta = rad(angleDeg);
  const double a = jsCos(theta), b = -jsSin(theta);
  const bool chevron = pattern == FillPattern::kChevron;
  const double as = std::abs(s);
  // True for spacings below about 1.67 mm, where waves in proportion to the spacing would be
  // shorter than 4 mm.
  const bool irregular = !chevron && 2.4 * as < 4;
  const double m = chevron ? std::max(0.5, Lm) * std::sqrt(2.0) : std::max(2.4 * as, 4.0);
  // For chevrons, half a wave and the full height are both Lm / sqrt(2), so each 45 degree leg is
  // one stitch long: with Lm = 4 both are about 2.83. For waves, two neighbouring rows bent
  // towards each other come 0.84 spacings closer and still do not touch.
  const double A = chevron ? std::max(0.5, Lm) / (2 * std::sqrt(2.0)) : 0.42 * as;
  Runs out;
  for (const Polyline& run : runs) {
    Polyline pts = chevron ? chevronPoints(run, {a, b}, m)
                           : resamplePolyline(run, std::max(0.8, irregular ? m / 4 : m / 6));
    for (Point& g : pts) {
      // (a, b) is the unit vector along the rows and (-b, a) the one across them; x and y are the
      // point's coordinates on these axes.
      const double x = g.x * a + g.y * b;
      const double y = -g.x * b + g.y * a;
      // Numbers the row by its distance across, so points of one row share a wave even when they
      // come from different runs.
      const double w = jsRound(y / as);
      double v;
      if (chevron) v = x / m;
      else if (irregular) v = x / (4 + 4 * hashH(w, 7)) + hashH(w, 13);
      else v = x / m + (static_cast<long long>(w) % 2 == 0 ? 0 : 0.5);
      double I;
      if (chevron) {
        const double f = v - std::floor(v);
        // A triangle wave from -A at f = 0 up to A at f = 0.5 and back; its corners match the
        // points added by chevronPoints.
        I = A * (f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
      } else {
        I = A * jsSin(2 * kPi * v);
      }
      g = {g.x - b * I, g.y + a * I};
    }
    for (Polyline& piece : clipToOutline(pts, *clip, Lm)) {
      if (piece.size() >= 2) out.push_back(std::move(piece));
    }
  }
  return out;
}

namespace {

// A place on an outline given as the distance along the ring from its first point.
struct OnRing {
  int ring = -1;
  double arc = 0;
};

// Takes the first edge within 0.05 mm, not the nearest. Empty means the point is off the outline,
// so edgeWalkJoin cannot walk from or to it. Entry e of cumulative is the distance to point e, and
// one extra entry at the end holds the perimeter.
std::optional<OnRing> locateOnOutline(Point p, const Rings& rings,
                                      const std::vector<std::vector<double>>& cumulative) {
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Polyline& ring = rings[r];
    for (std::size_t e = 0; e < ring.size(); ++e) {
      const Point c = ring[e], d = ring[(e + 1) % ring.size()];
      if (pointSegmentDistance(p, c, d) <= 0.05) {
        const Point cd = subtract(d, c);
        const double l2 = dot(cd, cd);
        const double t = l2 > 0 ? std::clamp(dot(subtract(p, c), cd) / l2, 0.0, 1.0) : 0;
        return OnRing{static_cast<int>(r), cumulative[r][e] + t * std::sqrt(l2)};
      }
    }
  }
  return std::nullopt;
}

Point pointAtArc(const Polyline& ring, const std::vector<double>& cumulative, double arc) {
  const double total = cumulative.back();
  // Wraps any distance into one lap, negative ones included: -1 on a perimeter of 40 becomes 39.
  // The perimeter must be above zero.
  arc = std::fmod(std::fmod(arc, total) + total, total);
  // The first entry beyond arc ends the wanted edge, so the edge starts one entry before. With
  // entries 0, 10, 20, 30, 40 an arc of 25 gives edge 2 at half its length.
  auto it = std::upper_bound(cumulative.begin(), cumulative.end(), arc);
  std::size_t e = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - cumulative.begin()) - 1));
  e = std::min(e, ring.size() - 1);
  const double len = cumulative[e + 1] - cumulative[e];
  const double t = len > 0 ? (arc - cumulative[e]) / len : 0;
  return lerp(ring[e], ring[(e + 1) % ring.size()], t);
}

}  // namespace

// Chains runs greedily: from the end of the current run it walks the outline to the cheapest free
// run end on the same ring, reversing that run if needed. Runs must not be empty. The count is
// capped because each placement searches all runs again.
Runs edgeWalkJoin(const Runs& runs, const Rings& rings, double L, double limit) {
  if (runs.size() < 2 || runs.size() > kMaxEdgeWalkRuns) return runs;
  std::vector<std::vector<double>> cumulative(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    cumulative[r].push_back(0);
    for (std::size_t e = 0; e < rings[r].size(); ++e) {
      cumulative[r].push_back(cumulative[r].back() + distance(rings[r][e], rings[r][(e + 1) % rings[r].size()]));
    }
  }
  std::vector<std::optional<OnRing>> starts(runs.size()), ends(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    starts[i] = locateOnOutline(runs[i].front(), rings, cumulative);
    ends[i] = locateOnOutline(runs[i].back(), rings, cumulative);
  }
  const double step = std::max(0.5, L);
  std::vector<bool> used(runs.size(), false);
  Runs out;
  Polyline current = runs[0];
  std::optional<OnRing> at = ends[0];
  used[0] = true;
  for (std::size_t placed = 1; placed < runs.size(); ++placed) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t pick = runs.size();
    bool reversed = false;
    double pickFrom = 0, pickDelta = 0;
    if (at) {
      const double total = cumulative[static_cast<std::size_t>(at->ring)].back();
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (used[i]) continue;
        for (int side = 0; side < 2; ++side) {
          const auto& end = side == 0 ? starts[i] : ends[i];
          if (!end || end->ring != at->ring) continue;
          double delta = end->arc - at->arc;
          // Takes the shorter way round: on a perimeter of 100, going from 95 to 5 is -90, which
          // becomes 10 forward.
          if (delta > total / 2) delta -= total;
          if (delta < -total / 2) delta += total;
          const double walk = std::abs(delta);
          if (walk > limit) continue;
          const Point first = pointAtArc(rings[at->ring], cumulative[at->ring], at->arc);
          const double cost = distance(current.back(), first) + walk;
          if (cost < best) best = cost, pick = i, reversed = side == 1, pickFrom = at->arc, pickDelta = delta;
        }
      }
    }
    // Nothing can be reached within the limit, so the joined run is closed and the first free run
    // starts a new one. One is always left, as each pass of the loop uses up exactly one run.
    if (pick == runs.size()) {
      out.push_back(std::move(current));
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!used[i]) {
          pick = i;
          break;
        }
      }
      used[pick] = true;
      current = runs[pick];
      at = ends[pick];
      continue;
    }
    const Polyline& ring = rings[static_cast<std::size_t>(at->ring)];
    const auto& cum = cumulative[static_cast<std::size_t>(at->ring)];
    // The walk keeps to the ring: its vertices, and steps of at most the
    // stitch between them (chords would cut into holes).
    std::vector<double> arcs;
    const double total = cum.back();
    for (std::size_t v = 0; v < ring.size(); ++v) {
      // The distance walked until the vertex is reached, in the chosen direction and wrapped to
      // one lap; vertices beyond the target are left out.
      double t = pickDelta >= 0 ? cum[v] - pickFrom : pickFrom - cum[v];
      t = std::fmod(std::fmod(t, total) + total, total);
      if (t > 1e-9 && t < std::abs(pickDelta) - 1e-9) arcs.push_back(t);
    }
    // The target closes the list so that the stretch after the last vertex is divided too. The
    // point at the target itself is not added, since the next run starts there.
    arcs.push_back(std::abs(pickDelta));
    std::sort(arcs.begin(), arcs.end());
    double walked = 0;
    const double sign = pickDelta >= 0 ? 1 : -1;
    for (double a : arcs) {
      const int steps = std::max(1, static_cast<int>(std::ceil((a - walked) / step)));
      for (int k = 1; k <= steps; ++k) {
        const double at = walked + (a - walked) * k / steps;
        if (at < std::abs(pickDelta) - 1e-9) current.push_back(pointAtArc(ring, cum, pickFrom + sign * at));
      }
      walked = a;
    }
    Polyline next = runs[pick];
    if (reversed) std::reverse(next.begin(), next.end());
    current.insert(current.end(), next.begin(), next.end());
    used[pick] = true;
    // A reversed run finishes at its original start, so the next walk begins from there.
    at = reversed ? starts[pick] : ends[pick];
  }
  out.push_back(std::move(current));
  return out;
}

// Makes straight rows, bends and clips them with meanderShaping, and joins the pieces along the
// outline. With an applicable gradient, the shaping is passed on as a callback and
// gradientCurvedRows makes the final runs.
Result<Runs> meanderFill(const RingsRef& rings, const std::vector<bool>& holes,
                         const FillParams& params, const Rings* gradientDomain) {
  const bool chevron = params.pattern == FillPattern::kChevron;
  const double s = spacingOf(params);
  const double Lm = chevron ? stitchOf(params) : kMeanderStitchMm;
  // Must match the amplitude in meanderShaping, because it decides how far the rows have to reach
  // past the outline.
  const double A = chevron ? std::max(0.5, Lm) / (2 * std::sqrt(2.0)) : 0.42 * s;
  const double z = std::max(0.0, params.pullCompMm);
  const double p = std::max(0.0, params.pullCompPct);
  const bool gradient = gradientDomain && params.gradient && !gradientIgnoredBy(params.pattern);
  RingsRef clip = z != 0 ? std::make_shared<const Rings>(offsetRings(*rings, holes, z)) : rings;
  RingsRef rowRings = rings;
  double rowPull = z;
  if (A > 0.5) {
    // Waves this high would leave gaps at the edge where they swing inwards, so the rows are laid
    // in an outline grown by the amplitude and trimmed at clip later. The growth already contains
    // z, hence the fixed pull is 0.
    rowRings = std::make_shared<const Rings>(offsetRings(*rings, holes, z + A));
    rowPull = 0;
  }
  // A gradient part's rows are shaped, then joined so that each part's
  // turns stay outside the band.
  auto gradientRoad = [&](Runs pieces, GradientPart part) {
    FillParams partParams = params;
    // Works on a copy of params, so setting the part does not change the caller's. It needs
    // params.gradient to be set, which the test of gradient below ensures.
    partParams.gradient->part = part == GradientPart::kPart2 ? 2 : 1;
    return gradientCurvedRows(meanderShaping(pieces, clip, params.angleDeg, s, params.pattern, Lm), partParams,
                              *gradientDomain, clip,
                              {.angleDeg = params.angleDeg, .stitchLenMm = Lm, .pieces = RunPieces::kWhole});
  };
  if (gradient) {
    Runs pieces = TSR_TRY(gradientRowPieces(rowRings, params, *gradientDomain,
                                            {.stitchLenMm = Lm, .pullCompMm = rowPull, .pullCompPct = p},
                                            gradientRoad));
    return gradientRoad(std::move(pieces), params.gradient->part == 2 ? GradientPart::kPart2 : GradientPart::kPart1);
  }
  Runs rows = TSR_TRY(rowFill(rowRings, params.angleDeg, s, Lm,
                              {.offset = constantRowOffset(0), .pullCompMm = rowPull, .pullCompPct = p}));
  // With low waves the rows lie in the original rings, so componentRowFill can replace them. It is
  // taken just when it succeeds with fewer, but not zero, runs; an error there is dropped and the
  // plain rows stay.
  if (A <= 0.5) {
    Result<Runs> component = componentRowFill(
        rings, params.angleDeg, s, Lm,
        {.offset = constantRowOffset(0), .pullCompMm = z, .pullCompPct = p, .shortenTravel = false});
    if (!component.isError() && !component.value().empty() && component.value().size() < rows.size()) {
      rows = component.releaseValue();
    }
  }
  Runs shaped = meanderShaping(rows, clip, params.angleDeg, s, params.pattern, Lm);
  // The walk follows clip, not rings, because the shaped pieces were cut there and have their ends
  // on it.
  return edgeWalkJoin(shaped, *clip, Lm);
}

}  // namespace tsr::fill
