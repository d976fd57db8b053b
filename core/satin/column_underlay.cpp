#include <algorithm>
#include <cmath>

#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "geometry/segment_index.h"
#include "geometry/travel_chain.h"
#include "satin/internal/shape_query.h"
#include "satin/internal/stitch_chain.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

using geometry::Point;
using geometry::Polyline;
using internal::ShapeQuery;
using model::SatinUnderlay;

namespace {

constexpr double kStretchWidthMm = 1.2;
constexpr double kStretchInsetMm = 0.4;
constexpr double kZigzagWidthMm = 3.5;
constexpr double kStationProgressMm = 1.4;
constexpr double kSideInsetMm = 0.5;
constexpr int kSideInsetSteps = 20;
constexpr double kClearanceMm = 0.3;
constexpr double kRefineStepMm = 0.2;
constexpr double kShortestPieceMm = 0.6;
constexpr double kJoinGapMm = 3;
constexpr double kGapStitchMm = 2;
constexpr int kCleanupPasses = 4;
constexpr double kCleanupNearMm = 0.25;
constexpr double kCleanupSpanMm = 4;
constexpr double kCleanupDeviationMm = 0.15;
constexpr double kSmallestRunMm = 0.3;
// Far under the stitching's deviations: the planner's rung centres lie
// 0.06 mm apart, and a straight stretch of them needs only its ends.
constexpr double kCentreSimplifyMm = 0.005;

// How the safe lines of the underlay are stitched.
struct SafeStitching {
  double longestMm = 0;
  double deviationMm = 0;
};
constexpr SafeStitching kCentreStitching{2, 0.05};
constexpr SafeStitching kZigzagStitching{4, 0.02};

double underlayStitchCost(double u) {
  return 1 + 12 * std::max(0.0, kClearanceMm - u) + 0.03 * (u - 1.6) * (u - 1.6);
}

// A stitch keeps the clearance when both its ends lie farther from the
// outline than the clearance plus half its length (every point of it lies
// within half its length of an end); only the others ask the outline.
bool clearBetween(Point a, double aRoom, Point b, double bRoom, const ShapeQuery& shape) {
  if (std::min(aRoom, bRoom) - geometry::distance(a, b) / 2 >= kClearanceMm) return true;
  return shape.clearChord(a, b, kClearanceMm);
}

// The same for a stitch of the chain, which its skipped samples (no more
// than the refining step apart, each within the deviation of it) shadow:
// every point of the stitch lies within half a step plus the deviation of
// one of them.
bool chainStitchClear(const Polyline& samples, const std::vector<double>& room, std::size_t i, std::size_t j,
                      double deviation, const ShapeQuery& shape) {
  const double nearest = *std::min_element(room.begin() + static_cast<std::ptrdiff_t>(i),
                                           room.begin() + static_cast<std::ptrdiff_t>(j) + 1);
  if (nearest - (kRefineStepMm / 2 + deviation) >= kClearanceMm) return true;
  return clearBetween(samples[i], room[i], samples[j], room[j], shape);
}

// The line broken wherever it comes within the clearance of the outline,
// walked in small steps so no stretch between two good points cuts a
// corner, and each piece restitched with as few stitches as it allows.
Runs safePieces(const Polyline& line, const ShapeQuery& shape, SafeStitching stitching) {
  Runs pieces;
  Polyline current;
  std::vector<double> room;  // per point of current, its distance to the outline
  auto flush = [&] {
    if (current.size() >= 2 && geometry::polylineLength(current) >= kShortestPieceMm) {
      const internal::ChainRules rules{
          .maxArcMm = stitching.longestMm,
          .maxDeviationMm = stitching.deviationMm,
          .allowed =
              [&](std::size_t i, std::size_t j) {
                return chainStitchClear(current, room, i, j, stitching.deviationMm, shape);
              },
          .cost = underlayStitchCost,
      };
      std::optional<Polyline> chain = internal::cheapestChain(current, rules);
      pieces.push_back(chain ? std::move(*chain) : std::move(current));
    }
    current.clear();
    room.clear();
  };
  const Polyline samples = internal::subdivided(
      geometry::simplifyPolyline(geometry::dedupePolyline(line), kCentreSimplifyMm), kRefineStepMm);
  for (Point p : samples) {
    const double distance = shape.distance(p);
    if (!(distance >= kClearanceMm) || !shape.inside(p)) {
      flush();
      continue;
    }
    if (!current.empty() && !clearBetween(current.back(), room.back(), p, distance, shape)) flush();
    current.push_back(p);
    room.push_back(distance);
  }
  flush();
  return pieces;
}

Polyline outAndBack(const Polyline& line) {
  Polyline out = line;
  out.insert(out.end(), line.rbegin() + 1, line.rend());
  return out;
}

// A side point of the rung moved in until it lies well inside the shape (a
// rung's end may sit on the outline or, measured loosely, past it); the
// centre when no point of the rung does.
Point stationPoint(const ColumnRung& rung, Point side, const ShapeQuery& shape) {
  const double reach = geometry::distance(side, rung.c);
  if (reach > 0) {
    const Point inward = geometry::scale(geometry::subtract(rung.c, side), 1 / reach);
    for (int s = 0; s <= kSideInsetSteps; ++s) {
      const double by = kSideInsetMm + (reach - kSideInsetMm) * s / kSideInsetSteps;
      const Point p = geometry::add(side, geometry::scale(inward, by));
      if (shape.insideBy(p, kStretchInsetMm)) return p;
    }
  }
  return rung.c;
}

// Legs from side to side every 1.4 mm of side progress, walking the centres
// where a leg would graze the outline, and back along the centres.
Polyline zigzagLine(const Column& column, std::size_t from, std::size_t to, const ShapeQuery& shape) {
  std::vector<std::size_t> stations{from};
  double progress = 0;
  for (std::size_t r = from + 1; r < to; ++r) {
    progress += std::max(geometry::distance(column[r].a, column[r - 1].a),
                         geometry::distance(column[r].b, column[r - 1].b));
    if (progress >= kStationProgressMm || r + 1 == to) {
      stations.push_back(r);
      progress = 0;
    }
  }
  Polyline line;
  for (std::size_t j = 0; j < stations.size(); ++j) {
    const ColumnRung& rung = column[stations[j]];
    const Point p = stationPoint(rung, j % 2 == 0 ? rung.a : rung.b, shape);
    if (j > 0 && !shape.clearChord(line.back(), p, kClearanceMm)) {
      for (std::size_t r = stations[j - 1]; r <= stations[j]; ++r) line.push_back(column[r].c);
    }
    line.push_back(p);
  }
  for (std::size_t r = to; r-- > from;) line.push_back(column[r].c);
  return line;
}

void appendAll(Runs& out, Runs runs) {
  for (Run& run : runs) out.push_back(std::move(run));
}

// The underlay of one stretch of rungs wide enough and well inside.
Runs stretchUnderlay(const Column& column, std::size_t from, std::size_t to, const ShapeQuery& shape,
                     SatinUnderlay kind) {
  Polyline centres;
  for (std::size_t r = from; r < to; ++r) centres.push_back(column[r].c);
  const Runs walk = safePieces(centres, shape, kCentreStitching);
  Runs out;
  for (const Run& piece : walk) out.push_back(kind == SatinUnderlay::kCenterWalk ? piece : outAndBack(piece));
  if (kind == SatinUnderlay::kCenterWalk) return out;
  for (std::size_t r = from; r < to;) {
    if (column[r].w < kZigzagWidthMm) {
      ++r;
      continue;
    }
    std::size_t end = r;
    while (end < to && column[end].w >= kZigzagWidthMm) ++end;
    if (end - r >= 2) appendAll(out, safePieces(zigzagLine(column, r, end, shape), shape, kZigzagStitching));
    r = end;
  }
  const Point first = column[from].c;
  if (!out.empty() && shape.clearChord(out.back().back(), first, kClearanceMm)) {
    appendAll(out, safePieces({out.back().back(), first}, shape, kCentreStitching));
  }
  if (kind == SatinUnderlay::kCenterZigzag) appendAll(out, walk);
  return out;
}

bool goodRung(const ColumnRung& rung, const ShapeQuery& shape) {
  return rung.w >= kStretchWidthMm && shape.insideBy(rung.c, kStretchInsetMm);
}

Runs joined(const Runs& runs, const ShapeQuery& shape) {
  Runs out;
  for (const Run& run : runs) {
    if (run.empty()) continue;
    if (!out.empty()) {
      Run& last = out.back();
      const Point end = last.back();
      const double gap = geometry::distance(end, run.front());
      if (gap <= kJoinGapMm && (gap == 0 || shape.clearChord(end, run.front(), kClearanceMm))) {
        if (gap > 0) geometry::appendTravel(last, {end, run.front()}, kGapStitchMm);
        last.insert(last.end(), run.begin() + 1, run.end());
        continue;
      }
    }
    out.push_back(run);
  }
  return out;
}

Run cleaned(Run run, const ShapeQuery& shape) {
  for (int pass = 0; pass < kCleanupPasses && run.size() >= 3; ++pass) {
    Run out{run.front()};
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      const Point prev = out.back();
      const Point here = run[i];
      const Point next = run[i + 1];
      const bool crowded = std::min(geometry::distance(prev, here), geometry::distance(here, next)) < kCleanupNearMm;
      const bool drop = crowded && geometry::distance(prev, next) <= kCleanupSpanMm &&
                        geometry::pointSegmentDistance(here, prev, next) <= kCleanupDeviationMm &&
                        shape.clearChord(prev, next, kClearanceMm);
      if (!drop) out.push_back(here);
    }
    out.push_back(run.back());
    run = std::move(out);
  }
  return run;
}

}  // namespace

Runs satinColumnUnderlay(const std::vector<Column>& columns, const std::vector<Polyline>& rings, SatinUnderlay kind) {
  if (kind == SatinUnderlay::kNone) return {};
  const ShapeQuery shape(rings);
  Runs pieces;
  for (const Column& column : columns) {
    for (std::size_t r = 0; r < column.size();) {
      if (!goodRung(column[r], shape)) {
        ++r;
        continue;
      }
      std::size_t end = r;
      while (end < column.size() && goodRung(column[end], shape)) ++end;
      if (end - r >= 2) appendAll(pieces, stretchUnderlay(column, r, end, shape, kind));
      r = end;
    }
  }
  Runs out;
  for (Run& run : joined(pieces, shape)) {
    run = cleaned(std::move(run), shape);
    const bool tiny = run.size() < 2 || (run.size() == 2 && geometry::distance(run[0], run[1]) < kSmallestRunMm);
    if (!tiny) out.push_back(std::move(run));
  }
  return out;
}

}  // namespace tsr::satin
