// Curved gradient rows (angle-line and shaped meander rows): each row cut
// at its boundary, measured by its projection or its own length, and the
// part's pieces joined into serpentines.
#include <algorithm>
#include <cmath>

#include "fill/angle_line_fill.h"
#include "fill/constructions.h"
#include "fill/gradient_fill.h"
#include "fill/internal/gradient_pieces.h"
#include "fill/internal/gradient_runs.h"
#include "geometry/polyline.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace internal {
namespace {

// Arc length starts at 0 and never falls along the run. A projection can rise and fall on a curved
// run, which is why the cuts below look for the first point that reaches a value, seen from one
// end.
std::vector<double> runParameters(const Polyline& run, Point dir, RunParameter by) {
  std::vector<double> ts(run.size(), 0);
  for (std::size_t i = 0; i < run.size(); ++i) {
    ts[i] = by == RunParameter::kProjection ? dot(run[i], dir)
            : i == 0                        ? 0
                                            : ts[i - 1] + distance(run[i - 1], run[i]);
  }
  return ts;
}

// The points of a piece from one end (excluded) to where the parameter first
// reaches t, that point included; the whole piece when it never does.
Polyline walkTo(const RunPiece& piece, bool fromEnd, double t) {
  Polyline out;
  const std::size_t n = piece.pts.size();
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t i = fromEnd ? n - 1 - step : step;
    const std::size_t before = fromEnd ? i + 1 : i - 1;
    // Walking from the end the parameter is expected to fall, so the test turns round with the
    // direction.
    const bool reached = fromEnd ? piece.ts[i] <= t : piece.ts[i] >= t;
    if (reached) {
      out.push_back(pointAtParameter(piece, before, i, t));
      return out;
    }
    out.push_back(piece.pts[i]);
  }
  return out;
}

// The run from its start to where its parameter first reaches t
// (keepStart), or from where it last lies at most t to its end; empty when
// it starts beyond t.
RunPiece cutRun(const RunPiece& whole, double t, bool keepStart) {
  const std::size_t n = whole.pts.size();
  auto reached = [&](std::size_t i) { return keepStart ? whole.ts[i] >= t : whole.ts[i] <= t; };
  std::size_t step = 0;
  while (step < n && !reached(keepStart ? step : n - 1 - step)) ++step;
  // The whole run lies on the wanted side of t, so there is nothing to cut off.
  if (step == n) return whole;
  RunPiece piece{.row = whole.row};
  // The very first point looked at is already past t, so nothing of the run belongs to this side.
  // The empty piece is dropped by splitPieces.
  if (step == 0) return piece;
  // With parameters 0, 4, 8, 12 and t 6, keeping the start gives 0, 4, 6 and keeping the end gives
  // 6, 8, 12. The cut point is stored with t itself, so the piece's range ends exactly at the cut.
  const std::size_t i = keepStart ? step : n - 1 - step;
  const std::size_t before = keepStart ? i - 1 : i + 1;
  const Point cut = pointAtParameter(whole, before, i, t);
  if (keepStart) {
    piece.pts.assign(whole.pts.begin(), whole.pts.begin() + static_cast<std::ptrdiff_t>(i));
    piece.ts.assign(whole.ts.begin(), whole.ts.begin() + static_cast<std::ptrdiff_t>(i));
    piece.pts.push_back(cut);
    piece.ts.push_back(t);
  } else {
    piece.pts.push_back(cut);
    piece.ts.push_back(t);
    piece.pts.insert(piece.pts.end(), whole.pts.begin() + static_cast<std::ptrdiff_t>(before), whole.pts.end());
    piece.ts.insert(piece.ts.end(), whole.ts.begin() + static_cast<std::ptrdiff_t>(before), whole.ts.end());
  }
  return piece;
}

void sweepPiece(Polyline& run, const RunPiece& piece, bool forward, double l) {
  if (forward) {
    for (Point q : piece.pts) moveTo(run, q, l);
  } else {
    for (auto it = piece.pts.rbegin(); it != piece.pts.rend(); ++it) moveTo(run, *it, l);
  }
}

// Consecutive pieces whose parameter ranges overlap become one serpentine:
// back along the previous piece to the turn point, across, along the new
// piece to its nearer end and over it to the other end.
Runs joinedPieces(const std::vector<RunPiece>& pieces, GradientPart part, double seed, double l,
                  const GradientTravel& travel) {
  Runs runs;
  Polyline run;
  const RunPiece* previous = nullptr;
  bool forward = true;
  for (const RunPiece& piece : pieces) {
    // k to S is the parameter range both pieces cover. S below k means they share none, and the
    // new piece cannot be joined.
    const double k = previous ? std::max(previous->t0(), piece.t0()) : 0;
    const double S = previous ? std::min(previous->t1(), piece.t1()) : 0;
    Polyline back, toEnd;
    bool nextForward = true;
    if (previous && S >= k) {
      // The parameter of the end where the last sweep stopped, which is where the needle stands
      // now.
      const double cur = forward ? previous->t1() : previous->t0();
      const double nearEnd = std::abs(cur - piece.t0()) <= std::abs(cur - piece.t1()) ? piece.t0() : piece.t1();
      double t = std::clamp(nearEnd, k, S);
      const double margin = turnMargin(piece.row, seed);
      // The turn is pulled back from the edges into the part's own side, by a margin that depends
      // on row and seed. Part 1 sweeping 0 to 40, then a piece from 0 to 36, with both edges at 30
      // and margin 2: the nearer end is 36, the turn moves to 28, the path goes back from 40 to
      // 28, crosses, runs out to 36 and sweeps down to 0.
      t = part == GradientPart::kPart1 ? std::min(t, std::min(previous->edge, piece.edge) - margin)
                                       : std::max(t, std::max(previous->edge, piece.edge) + margin);
      // Staying clear of the edge may push the turn out of the shared range; the second clamp
      // brings it back, because both pieces must have a point there.
      t = std::clamp(t, k, S);
      back = walkTo(*previous, forward, t);
      nextForward = std::abs(t - piece.t0()) <= std::abs(t - piece.t1());
      // Collected from the piece's nearer end towards the turn, so its last point is the turn
      // point. It is reversed before stitching, and the sweep then covers that stretch a second
      // time.
      toEnd = walkTo(piece, !nextForward, t);
    }
    // Rows measured by their own length can overlap in parameter and still
    // lie far apart; a step that long would be a trim, so it starts a new
    // run instead, as does a step leaving the shape.
    const bool joins = !back.empty() && !toEnd.empty() &&
                       distance(back.back(), toEnd.back()) <= kGradientOrderGapMm &&
                       (!travel || travel(back.back(), toEnd.back()));
    if (!joins) {
      // The last point is copied before the run is moved away, since it decides from which end the
      // new run starts. The very first piece has no such point and is swept forward.
      const std::optional<Point> at = run.empty() ? std::nullopt : std::optional<Point>(run.back());
      if (run.size() >= 2) runs.push_back(std::move(run));
      run.clear();
      const Point ref = at.value_or(piece.pts.front());
      forward = distance(ref, piece.pts.front()) <= distance(ref, piece.pts.back());
      sweepPiece(run, piece, forward, l);
      previous = &piece;
      continue;
    }
    for (Point q : back) moveTo(run, q, l);
    std::reverse(toEnd.begin(), toEnd.end());
    for (Point q : toEnd) moveTo(run, q, l);
    forward = nextForward;
    sweepPiece(run, piece, forward, l);
    previous = &piece;
  }
  if (run.size() >= 2) runs.push_back(std::move(run));
  return runs;
}

}  // namespace

// The result stays on the segment from a to b even when t lies outside it. When both ends have the
// same parameter, the point at b is taken, which avoids a division by zero.
Point pointAtParameter(const RunPiece& piece, std::size_t a, std::size_t b, double t) {
  const double span = piece.ts[b] - piece.ts[a];
  const double f = span != 0 ? std::clamp((t - piece.ts[a]) / span, 0.0, 1.0) : 1.0;
  return lerp(piece.pts[a], piece.pts[b], f);
}

CurvedSplit curvedSplit(const CurvedRowSplit& split) {
  // Reversed: measure against the reversed direction, where the band's
  // fractions count from the other end.
  const GradientSpec& spec = split.spec;
  // Negating the direction also negates and swaps the limits: lo 10 and hi 50 become -50 to -10,
  // so a point projecting to 45 now lies at -45, 5 from the start.
  CurvedSplit c{.dir = spec.reversed ? scale(split.direction, -1) : split.direction,
                .from = spec.reversed ? -split.hi : split.lo, .to = spec.reversed ? -split.lo : split.hi,
                .spec = spec, .g = gradientOverlap(spec), .seed = gradientSeedOf(spec), .part = split.part,
                .by = split.by, .pieces = split.pieces, .l = std::max(kMinStitchLenMm, split.stitchLenMm),
                .travel = split.travel};
  // The direction already carries the reversal; leaving the flag set would make gradientBand
  // mirror low and high once more.
  c.spec.reversed = false;
  return c;
}

// Rows may come in alternating directions, so each is turned to end no lower along the direction
// than it starts. For arc length this also settles which end counts as 0. The run must not be
// empty.
RunPiece orientedRow(const Polyline& run, int row, const CurvedSplit& c) {
  RunPiece whole{.row = row, .pts = run};
  if (dot(whole.pts.back(), c.dir) < dot(whole.pts.front(), c.dir)) std::reverse(whole.pts.begin(), whole.pts.end());
  whole.ts = runParameters(whole.pts, c.dir, c.by);
  return whole;
}

// By arc length each row has a band of its own, in proportion to its length; by projection all
// rows share one band across the extent.
GradientBand rowBand(const RunPiece& whole, const CurvedSplit& c) {
  return c.by == RunParameter::kArcLength ? gradientBand(c.spec, 0, whole.t1()) : gradientBand(c.spec, c.from, c.to);
}

// Boundaries never lie below m, so the other part's cut pieces start no lower than m - g / 2.
// Turns of part 1 that stay below this edge therefore lie outside the blend, and p + g / 2 does
// the same for part 2.
double partEdge(const GradientBand& band, const CurvedSplit& c) {
  return c.part == GradientPart::kPart1 ? band.m - c.g / 2 : band.p + c.g / 2;
}

std::vector<RunPiece> splitPieces(const Runs& runs, const CurvedSplit& c) {
  const bool part1 = c.part == GradientPart::kPart1;
  // Without an extent there is nothing to measure against, so part 1 gets the rows uncut and part
  // 2 gets none, as gradientRowSplit does for straight rows.
  const bool emptyExtent = c.by == RunParameter::kProjection && !(c.to > c.from);
  if (emptyExtent && !part1) return {};
  std::vector<RunPiece> own;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].size() < 2) continue;
    // The row number is the index among all runs, skipped ones included, so both parts compute the
    // same boundary for a row when given the same runs.
    const RunPiece whole = orientedRow(runs[k], static_cast<int>(k), c);
    const GradientBand band = rowBand(whole, c);
    const double b = band.boundary(whole.row, c.seed);
    // Each part is cut half the overlap beyond the boundary, so the two share a stretch g long.
    // Whole pieces skip the cut but still get their edge below, which joinedPieces needs for the
    // turns.
    RunPiece piece = c.pieces == RunPieces::kWhole || emptyExtent ? whole
                     : part1                                      ? cutRun(whole, b + c.g / 2, true)
                                                                  : cutRun(whole, b - c.g / 2, false);
    if (piece.pts.size() < 2 || polylineLength(piece.pts) < kGradientShortestPieceMm) continue;
    piece.edge = partEdge(band, c);
    own.push_back(std::move(piece));
  }
  return own;
}

Runs joinedRuns(const std::vector<RunPiece>& pieces, const CurvedSplit& c) {
  Runs joined = joinedPieces(pieces, c.part, c.seed, c.l, c.travel);
  backtrackRuns(joined);
  return orderedRuns(std::move(joined));
}

}  // namespace internal

using internal::CurvedSplit;
using internal::DirectionExtent;
using internal::curvedSplit;
using internal::joinedRuns;
using internal::rowDirectionExtent;
using internal::splitPieces;

Runs gradientRunSplit(const Runs& runs, const CurvedRowSplit& split) {
  const CurvedSplit c = curvedSplit(split);
  return joinedRuns(splitPieces(runs, c), c);
}

// The gradient must be set in params, as it is read without a check. A part number other than 2
// counts as part 1.
Runs gradientCurvedRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                        const CurvedRows& how) {
  const DirectionExtent extent = rowDirectionExtent(domain, how.angleDeg);
  const GradientPart part = params.gradient->part == 2 ? GradientPart::kPart2 : GradientPart::kPart1;
  auto index = segmentIndexFor(rings);
  // Pull compensation can carry row ends past the outline, so the travel test allows at least that
  // much, and never less than 0.05 mm.
  const double tol = std::max(0.05, params.pullCompMm);
  return gradientRunSplit(rows, {.direction = extent.dir, .lo = extent.lo, .hi = extent.hi,
                                 .spec = *params.gradient, .part = part, .stitchLenMm = how.stitchLenMm,
                                 .by = how.by, .pieces = how.pieces,
                                 .travel = [index, tol](Point a, Point b) {
                                   return segmentInside(a, b, *index, tol);
                                 }});
}

// An empty optional, as opposed to an error, says that no gradient rows could be made here: an
// input is absent, there are fewer than two angle lines or the fill gave no rows.
Result<std::optional<Runs>> gradientAngleLineFill(const ConstructionRequest& request, const Rings& domain) {
  if (!request.rings || !request.params || !request.params->gradient) return std::optional<Runs>{};
  const FillParams& params = *request.params;
  const std::vector<AngleLine> lines = TSR_TRY(angleLinesOf(request));
  if (lines.size() < 2) return std::optional<Runs>{};
  std::vector<AngleGradientRow> rows;
  // The fill is called for the rows it writes to the last argument; its own result is used only to
  // pass on an error. The rows keep their order, because their index picks the boundary.
  TSR_TRY(angleLineFill(*request.rings, lines, angleLineParams(request), &rows));
  Runs rowRuns;
  for (AngleGradientRow& row : rows) rowRuns.push_back(std::move(row.pts));
  if (rowRuns.empty()) return std::optional<Runs>{};
  return std::optional<Runs>{gradientCurvedRows(rowRuns, params, domain, request.rings,
                                                {.angleDeg = fillAngle(params), .stitchLenMm = request.stitchLenMm})};
}

}  // namespace tsr::fill
