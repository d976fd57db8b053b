// Straight gradient rows: one part's share of the row fill's rows, joined
// into serpentines whose turns stay on the part's own side of the band and
// balanced by bridge rows where the band thins out.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "fill/gradient_fill.h"
#include "fill/internal/gradient_runs.h"

namespace tsr::fill {

using geometry::Point;

namespace {

using internal::BalanceRoad;
using internal::BandReach;
using internal::bandReach;
using internal::DirectionExtent;
using internal::frac;
using internal::kGolden;
using internal::medianGap;
using internal::moveTo;
using internal::orderedRuns;
using internal::rowDirectionExtent;
using internal::turnMargin;

// One piece of a fill row in the work frame, where rows lie horizontal and x0 is the left end.
// Several pieces may carry the same row number, and a bridge row takes the number of the lower row
// it was made from.
struct OwnRow {
  int row = 0;
  double y = 0;
  double x0 = 0, x1 = 0;
};

// What gradientRows needs to join one part's rows. StraightGradient::context fills in the side,
// the seed and the band; the step, split length, offset and travel test are left to the caller and
// matter only where gradientRows runs.
struct RowsContext {
  // True when the part's own side of the band is at small x, so turns are pulled below low; false
  // pulls them above high.
  bool atMin = true;
  double seed = 0;
  double l = 0;  // stitch step
  double splitLen = 0;
  RowOffset offset;
  double low = 0, high = 0;
  std::function<bool(Point, Point)> travel;
};

// Needle positions are worked out from x0 to x1 whichever way the row is stitched and only then
// reversed, so the offset pattern does not depend on the direction of travel.
void sweep(geometry::Polyline& run, const OwnRow& r, bool forward, const RowsContext& c) {
  std::vector<double> xs =
      splitRowStitches(r.x0, r.x1, c.splitLen, c.offset.at(r.row, c.splitLen), c.offset.jitterOf(r.row));
  if (!forward) std::reverse(xs.begin(), xs.end());
  for (double x : xs) moveTo(run, {x, r.y}, c.l);
}

// Chains row pieces height by height: an open branch takes at most one piece of the next height,
// and the larger overlap wins. With a branch ending in the span 0 to 10 and pieces 0 to 4 and 5 to
// 10 next, the overlaps are 4 and 5, so the second piece extends the branch and the first opens a
// new one.
std::vector<std::vector<OwnRow>> gradientBranches(std::vector<OwnRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const OwnRow& a, const OwnRow& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  std::vector<std::vector<OwnRow>> branches;
  // Branches that received a piece at the height just handled; one that gets none drops out and
  // cannot be resumed later.
  std::vector<std::size_t> open;
  std::size_t comparisons = 0;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j < rows.size() && std::abs(rows[j].y - rows[i].y) <= 1e-8) ++j;
    struct Pair {
      double overlap;
      std::size_t branch, piece;
    };
    std::vector<Pair> pairs;
    for (std::size_t b = 0; b < open.size(); ++b) {
      for (std::size_t k = i; k < j; ++k) {
        // Past this cap no further pairs are formed, so the pieces left over start branches of
        // their own.
        if (++comparisons > kGradientMaxComparisons) break;
        const OwnRow& last = branches[open[b]].back();
        const double overlap = std::min(last.x1, rows[k].x1) - std::max(last.x0, rows[k].x0);
        if (overlap >= 0) pairs.push_back({overlap, b, k});
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
      if (a.overlap != b.overlap) return a.overlap > b.overlap;
      if (a.branch != b.branch) return a.branch < b.branch;
      return a.piece < b.piece;
    });
    std::vector<bool> branchUsed(open.size(), false), pieceUsed(j - i, false);
    std::vector<std::size_t> next;
    for (const Pair& pair : pairs) {
      if (branchUsed[pair.branch] || pieceUsed[pair.piece - i]) continue;
      branchUsed[pair.branch] = pieceUsed[pair.piece - i] = true;
      branches[open[pair.branch]].push_back(rows[pair.piece]);
      next.push_back(open[pair.branch]);
    }
    for (std::size_t k = i; k < j; ++k) {
      if (pieceUsed[k - i]) continue;
      branches.push_back({rows[k]});
      next.push_back(branches.size() - 1);
    }
    open = std::move(next);
    i = j;
  }
  return branches;
}

// Stitches each branch as a serpentine: sweep a row, move back along it to the turn, cross to the
// next row, run to that row's nearer end and sweep it. Two rows without a common span end the run.
Runs gradientRows(const std::vector<OwnRow>& rows, const RowsContext& c) {
  Runs runs;
  std::optional<Point> at;
  for (const std::vector<OwnRow>& branch : gradientBranches(rows)) {
    geometry::Polyline run;
    const OwnRow* previous = nullptr;
    bool forward = true;
    for (const OwnRow& r : branch) {
      const double k = previous ? std::max(previous->x0, r.x0) : 0;
      const double S = previous ? std::min(previous->x1, r.x1) : 0;
      const bool overlaps = previous && S >= k && previous->y != r.y;
      if (!overlaps) {
        if (run.size() >= 2) runs.push_back(std::move(run));
        run.clear();
        // Starts at the end nearer to where the previous sweep stopped, also across branches; the
        // very first row has no such point and is swept from x0.
        const Point ref = at.value_or(Point{r.x0, r.y});
        forward = std::abs(ref.x - r.x0) <= std::abs(ref.x - r.x1);
        sweep(run, r, forward, c);
        previous = &r;
        at = run.back();
        continue;
      }
      const double cur = run.back().x;
      const double nearEnd = std::abs(cur - r.x0) <= std::abs(cur - r.x1) ? r.x0 : r.x1;
      // The turn must lie in the span k to S that both rows cover. It is pushed past the band
      // limit by the margin, then clamped again because the shared span may not reach that far.
      // With atMin, a span of 0 to 50, low 30 and margin 2, a run at 50 turns at 28; with a span
      // of 35 to 50 it turns at 35.
      double t = std::clamp(nearEnd, k, S);
      const double margin = turnMargin(r.row, c.seed);
      t = c.atMin ? std::min(t, c.low - margin) : std::max(t, c.high + margin);
      t = std::clamp(t, k, S);
      double tPrev = t, tNew = t;
      // The shared span lies wholly past the limit, so no turn in it can reach the own side. The
      // rows' outer ends are then linked directly, provided the travel test accepts the line
      // between them.
      const bool beyond = c.atMin ? k > c.low : S < c.high;
      if (beyond) {
        const double a = c.atMin ? previous->x0 : previous->x1;
        const double b = c.atMin ? r.x0 : r.x1;
        if (c.travel({a, previous->y}, {b, r.y})) tPrev = a, tNew = b;
      }
      moveTo(run, {tPrev, previous->y}, c.l);
      moveTo(run, {tNew, r.y}, c.l);
      forward = std::abs(tNew - r.x0) <= std::abs(tNew - r.x1);
      moveTo(run, {forward ? r.x0 : r.x1, r.y}, c.l);
      sweep(run, r, forward, c);
      previous = &r;
      at = run.back();
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
  }
  return orderedRuns(std::move(runs));
}

// How the final road builds the runs of straight rows, the object's own
// and the other part's, and where their points lie in the work frame's x
// (dot(·, along) + offset).
struct StraightRowsRoad {
  std::function<Runs(const std::vector<OwnRow>&)> build{};
  std::function<Runs()> other{};
  Point along{1, 0};
  double offset = 0;
};

// The density balance of straight rows: bridge rows halfway between own
// rows, in the work frame.
std::vector<OwnRow> balancedRows(const std::vector<OwnRow>& own, const BandReach& reach,
                                 const RowsContext& ownContext, const StraightRowsRoad& rows) {
  const double lo = reach.lo, hi = reach.hi;
  if (!(reach.bandHi > reach.bandLo) || !(hi > lo)) return own;
  std::vector<double> heights;
  for (const OwnRow& r : own) heights.push_back(r.y);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end(), [](double a, double b) { return std::abs(a - b) <= 1e-8; }),
                heights.end());
  if (heights.size() < 3) return own;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < heights.size(); ++i) gaps.push_back(heights[i] - heights[i - 1]);
  const double pitch = medianGap(std::move(gaps));
  if (!(pitch > 0)) return own;
  const std::size_t bins = static_cast<std::size_t>(std::ceil((hi - lo) / kGradientBinMm));
  if (bins == 0 || bins > kGradientMaxBins) return own;
  // Sorted by height, so the inner loop below can stop at the first gap that is too large.
  std::vector<OwnRow> sorted = own;
  std::sort(sorted.begin(), sorted.end(), [](const OwnRow& a, const OwnRow& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  BalanceRoad<OwnRow> road{.along = rows.along, .offset = rows.offset, .lo = lo, .bins = bins,
                           .bandLo = reach.bandLo, .bandHi = reach.bandHi,
                           .slots = (heights.back() - heights.front() + pitch) / pitch};
  road.build = rows.build;
  road.other = rows.other();
  // Starts from the own rows on each call, so trying another scale does not pile bridges on top of
  // earlier ones.
  road.bridged = [&](double scale, const std::function<double(double)>& deficitAt) {
    std::vector<OwnRow> out = own;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      for (std::size_t j = i + 1; j < sorted.size(); ++j) {
        const double gap = sorted[j].y - sorted[i].y;
        if (gap <= 1e-8) continue;
        if (gap > pitch * 1.6 + 1e-9) break;
        // Only gaps from 0.4 to 1.6 times the pitch get a bridge; at a pitch of 0.5 that is 0.2 to
        // 0.8.
        if (std::abs(gap - pitch) > 0.6 * pitch) continue;
        const double a = std::max(sorted[i].x0, sorted[j].x0), b = std::min(sorted[i].x1, sorted[j].x1);
        if (b - a < 2) continue;
        const double threshold = frac((sorted[i].row + 1) * kGolden + 0.31);
        double first = std::numeric_limits<double>::infinity(), last = -first;
        double runStart = std::numeric_limits<double>::quiet_NaN();
        for (double x = a; x <= b + 1e-9; x += kGradientSampleMm) {
          const bool want = deficitAt(x) * scale > threshold;
          if (want && std::isnan(runStart)) runStart = x;
          // A stretch ends where the want stops or at the last sample. Stretches under 2 mm are
          // dropped, and the rest are merged from the first start to the last end: 10 to 14 and 20
          // to 23 give one bridge from 10 to 23.
          if ((!want || x + kGradientSampleMm > b + 1e-9) && !std::isnan(runStart)) {
            const double end = want ? x : x - kGradientSampleMm;
            if (end - runStart >= 2) first = std::min(first, runStart), last = std::max(last, end);
            runStart = std::numeric_limits<double>::quiet_NaN();
          }
        }
        if (!(last > first)) continue;
        // Carries the bridge 0.4 past the band limit on the part's own side, without leaving the
        // span both rows share: low 30 and a start at 33 give 29.6, or 31 if the span begins
        // there.
        if (ownContext.atMin) first = std::max(a, std::min(first, ownContext.low - 0.4));
        else last = std::min(b, std::max(last, ownContext.high + 0.4));
        out.push_back({sorted[i].row, (sorted[i].y + sorted[j].y) / 2, first, last});
      }
    }
    return out;
  };
  return balanced(own, road);
}

// What both straight-row gradient roads share: the band's reach along the
// gradient, the rows split between the parts as rowFill cuts them, and the
// balance's frame once the band is placed.
struct StraightGradient {
  StraightGradient(const GradientSpec& gradient, const Rings& domain, double angleDeg)
      : spec(gradient), extent(rowDirectionExtent(domain, angleDeg)), seed(gradientSeedOf(gradient)),
        part2(gradient.part == 2) {}

  // The row filter's split of a row whose frame is shifted by `shift`: the
  // pieces of both parts longer than `shortest` are recorded, the own
  // pieces become the row's segments.
  std::vector<RowPiece> split(const RowSegment& s, double shift, double shortest) {
    RowPieces pieces = gradientRowSplit(s.x0, s.x1, s.row, extent.lo + shift, extent.hi + shift, spec, seed);
    std::vector<RowPiece>& mine = part2 ? pieces.part2 : pieces.part1;
    for (const RowPiece& piece : mine) {
      if (piece.x1 - piece.x0 > shortest) own->push_back({s.row, s.y, piece.x0, piece.x1});
    }
    for (const RowPiece& piece : part2 ? pieces.part1 : pieces.part2) {
      if (piece.x1 - piece.x0 > shortest) other->push_back({s.row, s.y, piece.x0, piece.x1});
    }
    return mine;
  }
  GradientBand band(double shift) const { return gradientBand(spec, extent.lo + shift, extent.hi + shift); }
  // The part's own side of the band first, its seed and its overlap.
  RowsContext context(const GradientBand& b) const {
    RowsContext c;
    // Part 1 has its own side at small x and part 2 at large x; a reversed gradient swaps the two.
    c.atMin = (!part2) != spec.reversed;
    c.seed = seed;
    c.low = b.low;
    c.high = b.high;
    return c;
  }
  std::vector<OwnRow> balanced(const GradientBand& b, const RowsContext& c, const StraightRowsRoad& road) const {
    return balancedRows(*own, bandReach(b, spec.reversed), c, road);
  }

  // Only a reference, so the params that hold the gradient must outlive this object.
  const GradientSpec& spec;
  DirectionExtent extent;
  double seed;
  bool part2;
  // Filled by split while rowFill cuts the rows and read in its post-processing, so the cutting
  // has to be complete before balanced is called.
  std::shared_ptr<std::vector<OwnRow>> own = std::make_shared<std::vector<OwnRow>>();
  std::shared_ptr<std::vector<OwnRow>> other = std::make_shared<std::vector<OwnRow>>();
};

}  // namespace

// Lets rowFill cut the rows, then discards the runs it made and builds new ones from the pieces
// recorded by the row filter. params.gradient must be set.
Result<Runs> gradientRowFill(const RingsRef& rings, const FillParams& params, const Rings& domain,
                             const RowOffset& offset) {
  auto g = std::make_shared<StraightGradient>(*params.gradient, domain, params.angleDeg);
  auto shift = std::make_shared<double>(0);
  RowFillOptions options;
  options.offset = offset;
  options.pullCompMm = std::max(0.0, params.pullCompMm);
  options.pullCompPct = std::max(0.0, params.pullCompPct);
  // Turning about the centre leaves the centre in place, so its x minus its projection on the
  // gradient direction is the shift for all points. For a centre (10, 5) and direction (0, 1) it
  // is 10 - 5 = 5, and a point at projection 7 has work x 12.
  options.rowFilter = [g, shift](const RowSegment& s, const geometry::Box&, Point centre) {
    *shift = centre.x - dot(centre, g->extent.dir);
    return g->split(s, *shift, kShortestRowSegmentMm);
  };
  const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
  options.postProcess = [&](Runs) {
    const GradientBand band = g->band(*shift);
    RowsContext c = g->context(band);
    c.l = L;
    c.splitLen = L;
    c.offset = offset;
    std::optional<RowFrame> frame = rowFrame(*rings, params.angleDeg);
    auto framed = std::make_shared<const Rings>(frame ? frame->workRings : Rings{});
    auto index = segmentIndexFor(framed);
    const double tol = std::max(0.05, params.pullCompMm);
    c.travel = [index, tol](Point a, Point b) { return segmentInside(a, b, *index, tol); };
    RowsContext otherContext = c;
    otherContext.atMin = !c.atMin;
    const StraightRowsRoad road{.build = [&](const std::vector<OwnRow>& rows) { return gradientRows(rows, c); },
                                .other = [&] { return gradientRows(*g->other, otherContext); }};
    return gradientRows(g->balanced(band, c, road), c);
  };
  return rowFill(rings, params.angleDeg, params.spacingMm, params.maxStitchLenMm, options);
}

// Takes the rows through the same split and balance as gradientRowFill, but returns bare two-point
// pieces and measures density on the runs the given road makes of them.
Result<Runs> gradientRowPieces(const RingsRef& rowRings, const FillParams& params, const Rings& domain,
                               const MeanderRows& meander, const GradientRowsRoad& road) {
  auto g = std::make_shared<StraightGradient>(*params.gradient, domain, params.angleDeg);
  auto centreOf = std::make_shared<Point>();
  RowFillOptions options;
  options.offset = constantRowOffset(0);
  options.pullCompMm = meander.pullCompMm;
  options.pullCompPct = meander.pullCompPct;
  options.rowFilter = [g, centreOf](const RowSegment& s, const geometry::Box&, Point centre) {
    *centreOf = centre;
    // A limit of -1 records pieces of any length, even zero.
    return g->split(s, centre.x - dot(centre, g->extent.dir), -1);
  };
  options.postProcess = [&](Runs) {
    const Point centre = *centreOf;
    const double shift = centre.x - dot(centre, g->extent.dir);
    const double theta = params.angleDeg * std::numbers::pi / 180;
    // Rows back in design coordinates, as rowFill turns its runs back.
    auto design = [&](const std::vector<OwnRow>& rows) {
      Runs out;
      for (const OwnRow& r : rows) {
        out.push_back({rotate({r.x0, r.y}, -theta, centre), rotate({r.x1, r.y}, -theta, centre)});
      }
      return out;
    };
    const GradientBand band = g->band(shift);
    const RowsContext c = g->context(band);
    const GradientPart ownPart = g->part2 ? GradientPart::kPart2 : GradientPart::kPart1;
    const GradientPart otherPart = g->part2 ? GradientPart::kPart1 : GradientPart::kPart2;
    // The road works in design coordinates, so its points are projected on the gradient direction
    // and shifted to be comparable with the band.
    const StraightRowsRoad balance{
        .build = [&](const std::vector<OwnRow>& rows) { return road(design(rows), ownPart); },
        .other = [&] { return road(design(*g->other), otherPart); }, .along = g->extent.dir, .offset = shift};
    Runs pieces;
    // These stay in the work frame, because rowFill turns the result back itself.
    for (const OwnRow& r : g->balanced(band, c, balance)) pieces.push_back({{r.x0, r.y}, {r.x1, r.y}});
    return pieces;
  };
  return rowFill(rowRings, params.angleDeg, params.spacingMm, meander.stitchLenMm, options);
}

}  // namespace tsr::fill
