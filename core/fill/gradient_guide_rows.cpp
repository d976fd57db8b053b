// Guide-curve gradient rows: each row split by its own length, with bridge
// pieces along the midlines between rows where the band's density falls
// short.
#include <algorithm>
#include <cmath>
#include <optional>

#include "fill/gradient_fill.h"
#include "fill/internal/gradient_pieces.h"
#include "fill/internal/gradient_runs.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;

namespace {

using internal::BalanceRoad;
using internal::BandReach;
using internal::bandReach;
using internal::CurvedSplit;
using internal::DirectionExtent;
using internal::RunPiece;
using internal::curvedSplit;
using internal::frac;
using internal::joinedRuns;
using internal::kGolden;
using internal::medianGap;
using internal::orientedRow;
using internal::partEdge;
using internal::pointAtParameter;
using internal::rowBand;
using internal::rowDirectionExtent;
using internal::splitPieces;

// n points evenly spaced in parameter along a row.
Polyline evenPoints(const RunPiece& row, std::size_t n) {
  Polyline out;
  std::size_t seg = 1;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = row.t0() + (row.t1() - row.t0()) * static_cast<double>(k) / static_cast<double>(n - 1);
    while (seg + 1 < row.pts.size() && row.ts[seg] < t) ++seg;
    out.push_back(pointAtParameter(row, seg - 1, seg, t));
  }
  return out;
}

// The midline between two consecutive guide rows: both resampled to the
// longer one's point count, the second reversed when its start lies nearer
// the first's end. Each midline point keeps the first row's parameter and
// whether it lies within the part's own pieces of both rows.
struct Midline {
  int row = 0;
  double gap = 0;
  double edge = 0;
  Polyline pts{};
  std::vector<double> ts{};
  std::vector<bool> own{};
};

Midline midline(const RunPiece& a, const RunPiece& b, const RunPiece* ownA, const RunPiece* ownB,
                const CurvedSplit& c) {
  const std::size_t n = std::max(a.pts.size(), b.pts.size());
  const Polyline A = evenPoints(a, n);
  Polyline B = evenPoints(b, n);
  const bool flip = distance(B.front(), A.back()) < distance(B.front(), A.front());
  if (flip) std::reverse(B.begin(), B.end());
  Midline m{.row = a.row, .gap = distance(A[n / 2], B[n / 2]), .edge = partEdge(rowBand(a, c), c)};
  auto within = [](const RunPiece* piece, double t) { return piece && t >= piece->t0() && t <= piece->t1(); };
  for (std::size_t k = 0; k < n; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(n - 1);
    const double tA = a.t0() + (a.t1() - a.t0()) * f;
    const double tB = flip ? b.t1() - (b.t1() - b.t0()) * f : b.t0() + (b.t1() - b.t0()) * f;
    m.pts.push_back(lerp(A[k], B[k], 0.5));
    m.ts.push_back(tA);
    m.own.push_back(within(ownA, tA) && within(ownB, tB));
  }
  return m;
}

// The stretch of a midline from the first to the last run of at least 2 mm
// of the part's own points where want holds; none without such a run.
std::optional<RunPiece> bridgePiece(const Midline& m, const std::function<bool(Point)>& want) {
  std::optional<std::size_t> first, last, start;
  double walked = 0, startAt = 0;
  for (std::size_t k = 0; k <= m.pts.size(); ++k) {
    const bool on = k < m.pts.size() && m.own[k] && want(m.pts[k]);
    if (k > 0 && k < m.pts.size()) walked += distance(m.pts[k - 1], m.pts[k]);
    if (on && !start) start = k, startAt = walked;
    if (!on && start) {
      const double endAt = walked - (k < m.pts.size() ? distance(m.pts[k - 1], m.pts[k]) : 0);
      if (endAt - startAt >= 2) {
        if (!first) first = start;
        last = k - 1;
      }
      start.reset();
    }
  }
  if (!first) return std::nullopt;
  RunPiece piece{.row = m.row, .edge = m.edge};
  for (std::size_t k = *first; k <= *last; ++k) piece.pts.push_back(m.pts[k]), piece.ts.push_back(m.ts[k]);
  return piece;
}

// The density balance of guide-curve rows: the guide rows are the rows of
// both parts and every row a slot; bridge pieces follow the midline between
// consecutive rows of a regular gap.
std::vector<RunPiece> guideBalanced(const Runs& rows, const std::vector<RunPiece>& mine, const CurvedSplit& own,
                                    const CurvedSplit& other, const DirectionExtent& extent,
                                    const GradientSpec& spec) {
  const BandReach reach = bandReach(gradientBand(spec, extent.lo, extent.hi), spec.reversed);
  if (!(reach.bandHi > reach.bandLo) || !(extent.hi > extent.lo)) return mine;
  const std::size_t bins = static_cast<std::size_t>(std::ceil((extent.hi - extent.lo) / kGradientBinMm));
  if (bins == 0 || bins > kGradientMaxBins) return mine;
  std::vector<RunPiece> whole;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].size() >= 2) whole.push_back(orientedRow(rows[k], static_cast<int>(k), own));
  }
  if (whole.size() < 3) return mine;
  std::vector<const RunPiece*> ownPiece(rows.size(), nullptr);
  for (const RunPiece& piece : mine) ownPiece[static_cast<std::size_t>(piece.row)] = &piece;
  std::vector<Midline> mids;
  std::vector<double> gaps;
  for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
    mids.push_back(midline(whole[i], whole[i + 1], ownPiece[static_cast<std::size_t>(whole[i].row)],
                           ownPiece[static_cast<std::size_t>(whole[i + 1].row)], own));
    gaps.push_back(mids.back().gap);
  }
  const double pitch = medianGap(gaps);
  if (!(pitch > 0)) return mine;
  BalanceRoad<RunPiece> road{.along = extent.dir, .lo = extent.lo, .bins = bins, .bandLo = reach.bandLo,
                             .bandHi = reach.bandHi, .slots = static_cast<double>(whole.size())};
  road.build = [&](const std::vector<RunPiece>& pieces) { return joinedRuns(pieces, own); };
  road.other = joinedRuns(splitPieces(rows, other), other);
  road.bridged = [&](double scale, const std::function<double(double)>& deficitAt) {
    std::vector<RunPiece> out = mine;
    for (const Midline& m : mids) {
      if (std::abs(m.gap - pitch) > 0.6 * pitch) continue;
      const double threshold = frac((m.row + 1) * kGolden + 0.31);
      auto want = [&](Point q) { return deficitAt(dot(q, extent.dir)) * scale > threshold; };
      if (std::optional<RunPiece> bridge = bridgePiece(m, want)) out.push_back(std::move(*bridge));
    }
    std::stable_sort(out.begin(), out.end(), [](const RunPiece& x, const RunPiece& y) { return x.row < y.row; });
    return out;
  };
  return balanced(mine, road);
}

}  // namespace

Runs gradientGuideRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                       double stitchLenMm) {
  const GradientSpec& spec = *params.gradient;
  const DirectionExtent extent = rowDirectionExtent(domain, fillAngle(params));
  const bool part2 = spec.part == 2;
  auto index = segmentIndexFor(rings);
  const double tol = std::max(0.05, params.pullCompMm);
  const GradientTravel travel = [index, tol](Point a, Point b) { return segmentInside(a, b, *index, tol); };
  auto split = [&](GradientPart part) {
    return curvedSplit({.direction = extent.dir, .lo = extent.lo, .hi = extent.hi, .spec = spec, .part = part,
                        .stitchLenMm = stitchLenMm, .by = RunParameter::kArcLength, .travel = travel});
  };
  const CurvedSplit own = split(part2 ? GradientPart::kPart2 : GradientPart::kPart1);
  const CurvedSplit other = split(part2 ? GradientPart::kPart1 : GradientPart::kPart2);
  return joinedRuns(guideBalanced(rows, splitPieces(rows, own), own, other, extent, spec), own);
}

}  // namespace tsr::fill
