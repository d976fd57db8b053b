/*
 * Splits fill rows between the two parts of a gradient and joins each part's pieces into stitch
 * runs. A boundary drawn from row number and seed cuts each row inside a band, with an overlap, so
 * equal seeds make the parts interlock. Straight rows are cut in rowFill's row filter, which
 * records both parts' pieces and the frame shift that the post-process step reads afterwards;
 * curved rows are cut by a parameter along each row. Straight and guide rows may then gain bridge
 * rows where measured stitch density falls short. Joining makes serpentines that turn outside the
 * band where the rows allow it, and a greedy ordering shortens the gaps between runs.
 */
#include "fill/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/js_number.h"
#include "fill/angle_line_fill.h"
#include "fill/guide_curve_fill.h"
#include "fill/internal/inside_join.h"
#include "geometry/polyline.h"

namespace tsr::fill {
namespace {

// Multiples of this golden-ratio fraction, taken modulo 1, spread evenly over 0 to 1, so
// neighbouring rows get clearly different values without a random generator.
constexpr double kGolden = 0.6180339887498949;
// Reciprocal of the plastic number; it scales the seed so that the seed shifts the row sequence by
// a step unrelated to kGolden.
constexpr double kPlastic = 0.7548776662;

// Flooring keeps the result in 0 to 1 for negative input too: -0.25 gives 0.75.
double frac(double v) { return v - std::floor(v); }

// The UTF-16 code units of UTF-8 text, as JavaScript strings hold them.
std::vector<std::uint16_t> utf16Units(const std::string& text) {
  // Input is expected to be valid UTF-8. A stray continuation byte passes through as a unit of its
  // own, and a sequence cut off by the end of the text yields the bits read so far.
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = c;
    std::size_t extra = 0;
    // The lead byte gives the sequence length and its top bits. For C3 A9 it leaves 3 with one
    // byte to follow, and (3 << 6) | 0x29 gives U+00E9.
    if (c >= 0xF0) cp = c & 0x07, extra = 3;
    else if (c >= 0xE0) cp = c & 0x0F, extra = 2;
    else if (c >= 0xC0) cp = c & 0x1F, extra = 1;
    for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += extra + 1;
    // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600 after the
    // subtraction, which splits into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

// A straight piece of a row in the work frame, where rows are horizontal. The row number feeds the
// pseudo-random choices, so several pieces of one row share it, and a bridge row takes it from its
// lower neighbour.
struct OwnRow {
  int row = 0;
  double y = 0;
  double x0 = 0, x1 = 0;
};

// Settings for joining straight rows. atMin tells whether the part lies on the low-x side of the
// band; low and high are the band edges widened by half the overlap. gradientRows needs travel to
// be set, whereas the balance reads just atMin, low and high.
struct RowsContext {
  bool atMin = true;
  double seed = 0;
  double l = 0;  // stitch step
  double splitLen = 0;
  RowOffset offset;
  double low = 0, high = 0;
  std::function<bool(Point, Point)> travel;
};

// How far a turn stays outside the band on the part's own side, varied per
// row so the turn points do not line up into a visible edge.
double turnMargin(int row, double seed) { return 0.15 + frac((row + 1) * kGolden + seed) * 0.2; }

// Extends the run to a point in steps governed by l. An empty run simply starts there, so callers
// need no special case for the first point.
void moveTo(Polyline& run, Point to, double l) {
  if (run.empty()) {
    run.push_back(to);
    return;
  }
  // Copied, since a reference into the run could dangle once points are appended.
  const Point from = run.back();
  internal::appendSubdivided(run, from, to, l);
  // The end is snapped when it already lies on the target, which avoids a zero-length stitch at
  // the joint of two moves.
  if (distance(run.back(), to) <= 1e-9) run.back() = to;
  else run.push_back(to);
}

void sweep(Polyline& run, const OwnRow& r, bool forward, const RowsContext& c) {
  // Needle points are computed from left to right and reversed afterwards, so a row has the same
  // points whichever way it is sewn.
  std::vector<double> xs =
      splitRowStitches(r.x0, r.x1, c.splitLen, c.offset.at(r.row, c.splitLen), c.offset.jitterOf(r.row));
  if (!forward) std::reverse(xs.begin(), xs.end());
  for (double x : xs) moveTo(run, {x, r.y}, c.l);
}

// Groups rows into chains that can be sewn upwards without leaving a neighbour. At each height a
// chain takes at most one piece, the pairs with the widest overlap being matched first. A chain
// that finds no piece at a height is closed for good.
std::vector<std::vector<OwnRow>> gradientBranches(std::vector<OwnRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const OwnRow& a, const OwnRow& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  std::vector<std::vector<OwnRow>> branches;
  std::vector<std::size_t> open;
  std::size_t comparisons = 0;
  // Handles one height at a time; rows i to j - 1 differ from row i by at most 1e-8 in y, which
  // absorbs rounding.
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
        // Caps the work on shapes with many pieces. Once the limit is passed no further pairs are
        // formed, so pieces without a pair start branches of their own and no row is lost.
        if (++comparisons > kGradientMaxComparisons) break;
        const OwnRow& last = branches[open[b]].back();
        const double overlap = std::min(last.x1, rows[k].x1) - std::max(last.x0, rows[k].x0);
        // Touching at a single point counts as overlap. With a last piece of 0 to 10, pieces 2 to
        // 5 and 6 to 20 overlap by 3 and 4, so the second continues the branch and the first opens
        // a new one.
        if (overlap >= 0) pairs.push_back({overlap, b, k});
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
      // Ties fall back to the indices, because std::sort does not keep equal elements in order and
      // the result must be repeatable.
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
    // Just the branches extended or started at this height stay open, so a later row cannot join
    // across a missing height.
    open = std::move(next);
    i = j;
  }
  return branches;
}

// Where the next run starts far from this one's end but near a point of it,
// the run walks back along itself to that point first.
void backtrackRuns(Runs& runs) {
  // The budget limits the points scanned over the whole call. A run longer than what remains is
  // skipped, while shorter ones after it may still be handled.
  std::size_t budget = kGradientBacktrackBudget;
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    Polyline& run = runs[i];
    // Runs must not be empty here. Reading the next start is reliable because this loop extends
    // runs at their ends and leaves their fronts alone.
    const Point next = runs[i + 1].front();
    const double gap = distance(run.back(), next);
    if (gap <= kGradientBacktrackMm || run.size() < 2 || budget < run.size()) continue;
    budget -= run.size();
    std::size_t best = run.size() - 1;
    double bestD = gap;
    for (std::size_t k = run.size() - 1; k-- > 0;) {
      const double d = distance(run[k], next);
      // The scan goes from the end backwards and needs a strict improvement, so among equally near
      // points the one with the shortest way back wins.
      if (d < bestD) bestD = d, best = k;
    }
    if (bestD > kGradientBacktrackMm || best == run.size() - 1) continue;
    // Appends the points before the end in reverse down to the best one: with six points and best
    // = 3, points 4 and 3 are added.
    for (std::size_t k = run.size() - 1; k-- > best;) run.push_back(run[k]);
  }
}

// The runs chained greedily from a few first runs (the fewest long gaps, then
// the least gap length, wins), then backtracked towards each next start;
// more runs than the reorder limit stay as they are.
Runs orderedRuns(Runs runs) {
  if (runs.size() < 2 || runs.size() > kGradientMaxReorderRuns) return runs;
  // Trying each start costs cubic time in the number of runs, so larger sets try the first run
  // alone.
  const std::size_t starts = runs.size() <= kGradientMaxStartRuns ? runs.size() : 1;
  Runs best;
  double bestCost = std::numeric_limits<double>::infinity();
  for (std::size_t first = 0; first < starts; ++first) {
    std::vector<bool> used(runs.size(), false);
    Runs chain{runs[first]};
    used[first] = true;
    double cost = 0;
    for (std::size_t step = 1; step < runs.size(); ++step) {
      // Nearest neighbour search over both ends of the unused runs. Strict comparisons make the
      // lower index win a tie, and the unflipped direction win over the flipped one.
      double nearest = std::numeric_limits<double>::infinity();
      std::size_t pick = 0;
      bool flip = false;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (used[i]) continue;
        const double ds = distance(chain.back().back(), runs[i].front());
        const double de = distance(chain.back().back(), runs[i].back());
        if (ds < nearest) nearest = ds, pick = i, flip = false;
        if (de < nearest) nearest = de, pick = i, flip = true;
      }
      used[pick] = true;
      // The 1000 makes the number of long gaps count before their length: one long gap of 90 costs
      // 1090, two long gaps of 10 cost 2020. This order of importance holds while the summed
      // lengths stay below 1000.
      cost += nearest + (nearest > kGradientOrderGapMm ? 1000 : 0);
      chain.push_back(runs[pick]);
      if (flip) std::reverse(chain.back().begin(), chain.back().end());
    }
    if (cost < bestCost) bestCost = cost, best = std::move(chain);
  }
  backtrackRuns(best);
  return best;
}

// Sews each branch as a serpentine. From one row to the next the run goes back along the finished
// row to a turn point, crosses, runs out to the nearer end of the new row and sweeps to its other
// end.
Runs gradientRows(const std::vector<OwnRow>& rows, const RowsContext& c) {
  Runs runs;
  std::optional<Point> at;
  for (const std::vector<OwnRow>& branch : gradientBranches(rows)) {
    Polyline run;
    const OwnRow* previous = nullptr;
    bool forward = true;
    for (const OwnRow& r : branch) {
      // k to S is the stretch both rows cover; a crossing inside it starts and ends on existing
      // rows.
      const double k = previous ? std::max(previous->x0, r.x0) : 0;
      const double S = previous ? std::min(previous->x1, r.x1) : 0;
      const bool overlaps = previous && S >= k && previous->y != r.y;
      if (!overlaps) {
        // A run of a single point holds no stitch and is dropped. The clear puts the moved-from
        // vector back into a known empty state.
        if (run.size() >= 2) runs.push_back(std::move(run));
        run.clear();
        // A fresh run begins at the row end nearer to the last point laid, even if that was in
        // another branch; the very first row begins at x0.
        const Point ref = at.value_or(Point{r.x0, r.y});
        forward = std::abs(ref.x - r.x0) <= std::abs(ref.x - r.x1);
        sweep(run, r, forward, c);
        previous = &r;
        at = run.back();
        continue;
      }
      const double cur = run.back().x;
      // The turn is first placed near the end of the new row closest to the needle, then pushed
      // out of the band, then clamped into the shared stretch again, which takes precedence.
      const double nearEnd = std::abs(cur - r.x0) <= std::abs(cur - r.x1) ? r.x0 : r.x1;
      double t = std::clamp(nearEnd, k, S);
      const double margin = turnMargin(r.row, c.seed);
      // With low = 10 and margin 0.25, rows 0 to 12 and 0 to 14 and the needle at 12, t goes from
      // 12 to 9.75. The new row's nearer end is 14, so the run walks out there and sweeps back to
      // 0.
      t = c.atMin ? std::min(t, c.low - margin) : std::max(t, c.high + margin);
      t = std::clamp(t, k, S);
      double tPrev = t, tNew = t;
      // The shared stretch lies past the band edge on the far side, so no shared x is outside the
      // band on the part's own side. The turn then uses each row's own outer end, provided the
      // slanted crossing stays inside the shape; otherwise it remains at t.
      const bool beyond = c.atMin ? k > c.low : S < c.high;
      if (beyond) {
        const double a = c.atMin ? previous->x0 : previous->x1;
        const double b = c.atMin ? r.x0 : r.x1;
        if (c.travel({a, previous->y}, {b, r.y})) tPrev = a, tNew = b;
      }
      // The order matters: back along the old row first, then across, then out to the end.
      // Skipping the first move would draw a diagonal through the fill.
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

// Stitched length per 2 mm bin along the coordinate dot(·, along) + offset,
// every stitch sampled at 1 mm.
std::vector<double> binnedLength(const Runs& runs, Point along, double offset, double lo, std::size_t bins) {
  // Measures sewn length and not row length, so turns, walks back and connections inside a run
  // count towards the density too.
  std::vector<double> out(bins, 0);
  for (const Polyline& run : runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const double len = distance(run[i - 1], run[i]);
      const int pieces = std::max(1, static_cast<int>(std::ceil(len / kGradientSampleMm)));
      const double a = dot(run[i - 1], along) + offset, b = dot(run[i], along) + offset;
      for (int k = 0; k < pieces; ++k) {
        // Each piece is counted at its middle. At 1 mm sampling a 2.5 mm stitch makes three pieces
        // of 0.83 mm, placed at 1/6, 1/2 and 5/6 of its length.
        const double x = a + (b - a) * (k + 0.5) / pieces;
        const double bin = std::floor((x - lo) / kGradientBinMm);
        // Length outside the bins is left out. The range is tested in double because casting a
        // negative or oversized value to an index is undefined.
        if (bin >= 0 && bin < static_cast<double>(bins)) out[static_cast<std::size_t>(bin)] += len / pieces;
      }
    }
  }
  return out;
}

// One kind of rows as the density balance sees them: where the bins lie,
// how the final road builds the own runs, the other part's runs, and how
// bridge rows are laid where deficitAt(coordinate) × scale exceeds a row's
// threshold.
template <class Row>
struct BalanceRoad {
  Point along{1, 0};  // the coordinate of bins, band and predicate: dot(·, along) + offset
  double offset = 0;
  double lo = 0;
  std::size_t bins = 0;
  double bandLo = 0, bandHi = 0;
  // Number of row places across the fill; a density of 1 means that each place is sewn once
  // through a bin.
  double slots = 0;
  std::function<Runs(const std::vector<Row>&)> build{};
  // Does not change while bridges are tried, so its length is measured once.
  Runs other{};
  std::function<std::vector<Row>(double scale, const std::function<double(double)>& deficitAt)> bridged{};
};

// Bridge rows where the band's density falls short, kept only when they
// make the densities more even.
template <class Row>
std::vector<Row> balanced(const std::vector<Row>& own, const BalanceRoad<Row>& road) {
  // Measures the runs that the final road really builds, derives the shortfall per bin, lays
  // bridges, and measures again. Falling back to the own rows is the outcome whenever there is
  // nothing to gain.
  const std::size_t bins = road.bins;
  const std::vector<double> otherLen = binnedLength(road.other, road.along, road.offset, road.lo, bins);
  auto densities = [&](const std::vector<Row>& rows, std::vector<double>* ownLen) {
    std::vector<double> mine = binnedLength(road.build(rows), road.along, road.offset, road.lo, bins);
    std::vector<double> d(bins);
    // The 2 is the bin width in mm and has to follow it. With 10 slots, 12 mm of own and 4 mm of
    // other stitches give 16 / 20 = 0.8.
    for (std::size_t b = 0; b < bins; ++b) d[b] = (mine[b] + otherLen[b]) / (2 * road.slots);
    if (ownLen) *ownLen = std::move(mine);
    return d;
  };
  std::vector<double> ownLen;
  const std::vector<double> density = densities(own, &ownLen);
  double target = 0;
  int counted = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    // The target is the mean density of bins centred in the band; bins without stitches are left
    // out, so holes in the shape do not pull it down.
    const double centre = road.lo + (b + 0.5) * kGradientBinMm;
    if (centre >= road.bandLo && centre <= road.bandHi && density[b] > 0) target += density[b], ++counted;
  }
  // Also prevents a division by zero when no bin of the band holds stitches.
  if (counted == 0) return own;
  target /= counted;
  std::vector<double> deficit(bins, 0);
  bool short_ = false;
  for (std::size_t b = 0; b < bins; ++b) {
    const double total = ownLen[b] + otherLen[b];
    // Each part makes up its own share of the shortfall, since the two parts are balanced
    // separately. With target 0.9, density 0.8 and 12 of 16 mm own, this part takes 0.075 and
    // leaves 0.025 to the other.
    const double share = total > 0 ? ownLen[b] / total : 0;
    deficit[b] = std::max(0.0, target - density[b]) * share;
    short_ = short_ || deficit[b] >= kGradientBalanceThreshold;
  }
  if (!short_) return own;
  // Refers to local values, so it must not be kept beyond this call. Coordinates outside the bins
  // have no deficit.
  const std::function<double(double)> deficitAt = [&](double x) {
    const double b = std::floor((x - road.lo) / kGradientBinMm);
    return b >= 0 && b < static_cast<double>(bins) ? deficit[static_cast<std::size_t>(b)] : 0.0;
  };
  std::vector<Row> bridged = road.bridged(1, deficitAt);
  // A gentler scale when full bridging overshoots the target.
  std::vector<double> full = densities(bridged, nullptr);
  double mean = 0, meanFull = 0;
  int n = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    // Compares the short bins before and after full bridging; bins that were dense enough would
    // blur the effect.
    if (deficit[b] > kGradientBalanceThreshold) mean += density[b], meanFull += full[b], ++n;
  }
  if (n > 0) {
    mean /= n;
    meanFull /= n;
    if (mean < target && meanFull > mean) {
      // Assumes that density grows in proportion to the scale: from 0.6 with a target of 0.8 and a
      // full result of 1.0, half the scale is enough. The lower clamp keeps some bridging even
      // after a large overshoot.
      const double scale = std::clamp((target - mean) / (meanFull - mean), 0.05, 1.0);
      if (scale < 1) bridged = road.bridged(scale, deficitAt), full = densities(bridged, nullptr);
    }
  }
  auto ratio = [](const std::vector<double>& d) {
    double mx = 0, mn = std::numeric_limits<double>::infinity();
    for (double v : d) {
      // Nearly empty bins are ignored, as a tiny minimum would dominate the ratio. Without a
      // usable bin the ratio is 1, meaning perfectly even.
      if (v > 0.05) mx = std::max(mx, v), mn = std::min(mn, v);
    }
    return mx > 0 ? mx / mn : 1.0;
  };
  // A tie keeps the own rows, so bridges have to earn their extra stitches.
  return ratio(full) < ratio(density) ? bridged : own;
}

// The median of the gaps (at least one).
double medianGap(std::vector<double> gaps) {
  // Needs just a partial sort. For an even count the upper of the two middle values is returned:
  // 1, 2, 3, 4 gives 3.
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}

// How the final road builds the runs of straight rows, the object's own
// and the other part's, and where their points lie in the work frame's x
// (dot(·, along) + offset).
struct StraightRowsRoad {
  std::function<Runs(const std::vector<OwnRow>&)> build{};
  std::function<Runs()> other{};
  // The defaults suit runs already in the work frame. Runs in design coordinates need the gradient
  // direction and the frame shift here, or they would land in the wrong bins.
  Point along{1, 0};
  double offset = 0;
};

// The density balance of straight rows: bridge rows halfway between own
// rows, in the work frame.
std::vector<OwnRow> balancedRows(const std::vector<OwnRow>& own, double bandLo, double bandHi, double lo,
                                 double hi, const RowsContext& ownContext, const StraightRowsRoad& rows) {
  // Written as negated comparisons so that NaN bounds also leave the rows unchanged.
  if (!(bandHi > bandLo) || !(hi > lo)) return own;
  std::vector<double> heights;
  for (const OwnRow& r : own) heights.push_back(r.y);
  std::sort(heights.begin(), heights.end());
  // Pieces of one row share a height and must count once, or the gaps would contain zeros and pull
  // down the median.
  heights.erase(std::unique(heights.begin(), heights.end(), [](double a, double b) { return std::abs(a - b) <= 1e-8; }),
                heights.end());
  // Fewer than three heights give fewer than two gaps, too little to tell a regular pitch.
  if (heights.size() < 3) return own;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < heights.size(); ++i) gaps.push_back(heights[i] - heights[i - 1]);
  // The median ignores the few wide gaps where the shape has holes or separate parts.
  const double pitch = medianGap(std::move(gaps));
  if (!(pitch > 0)) return own;
  const std::size_t bins = static_cast<std::size_t>(std::ceil((hi - lo) / kGradientBinMm));
  if (bins == 0 || bins > kGradientMaxBins) return own;
  std::vector<OwnRow> sorted = own;
  std::sort(sorted.begin(), sorted.end(), [](const OwnRow& a, const OwnRow& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  // Slots count the places from lowest to highest row: heights 0 to 9 at pitch 1 give 10. Places
  // without a row are included, so missing rows show up as low density.
  BalanceRoad<OwnRow> road{.along = rows.along, .offset = rows.offset, .lo = lo, .bins = bins,
                           .bandLo = bandLo, .bandHi = bandHi,
                           .slots = (heights.back() - heights.front() + pitch) / pitch};
  road.build = rows.build;
  road.other = rows.other();
  road.bridged = [&](double scale, const std::function<double(double)>& deficitAt) {
    // Starts from the own rows, so a second call with a gentler scale does not build on the
    // bridges of the first.
    std::vector<OwnRow> out = own;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      for (std::size_t j = i + 1; j < sorted.size(); ++j) {
        const double gap = sorted[j].y - sorted[i].y;
        if (gap <= 1e-8) continue;
        // Rows are sorted by height, so no later row can be near enough once this gap is exceeded.
        // The next test also drops gaps below 0.4 of the pitch, where a bridge would crowd the
        // rows.
        if (gap > pitch * 1.6 + 1e-9) break;
        if (std::abs(gap - pitch) > 0.6 * pitch) continue;
        const double a = std::max(sorted[i].x0, sorted[j].x0), b = std::min(sorted[i].x1, sorted[j].x1);
        if (b - a < 2) continue;
        // A threshold per row turns a deficit into a share of bridged gaps. Rows 0, 1 and 2 get
        // about 0.93, 0.55 and 0.16, so a deficit of 0.2 bridges above row 2 but not above the
        // other two.
        const double threshold = frac((sorted[i].row + 1) * kGolden + 0.31);
        double first = std::numeric_limits<double>::infinity(), last = -first;
        double runStart = std::numeric_limits<double>::quiet_NaN();
        // Walks the shared stretch in samples; NaN in runStart means that no wanted stretch is
        // open.
        for (double x = a; x <= b + 1e-9; x += kGradientSampleMm) {
          const bool want = deficitAt(x) * scale > threshold;
          if (want && std::isnan(runStart)) runStart = x;
          // A stretch closes at the first unwanted sample or, when still wanted, at the last
          // sample before b.
          if ((!want || x + kGradientSampleMm > b + 1e-9) && !std::isnan(runStart)) {
            const double end = want ? x : x - kGradientSampleMm;
            // Stretches under 2 mm are ignored. The others are merged into one bridge including
            // what lies between them: wanted at 1 to 4 and at 7 to 9 gives 1 to 9.
            if (end - runStart >= 2) first = std::min(first, runStart), last = std::max(last, end);
            runStart = std::numeric_limits<double>::quiet_NaN();
          }
        }
        // Without a long enough stretch the infinities are still in place and this test fails.
        if (!(last > first)) continue;
        // Extends the bridge past the band on the part's own side. The 0.4 exceeds the largest
        // turn margin, which stays below 0.35, so the turns to and from the bridge also fit
        // outside, as far as the neighbouring rows reach.
        if (ownContext.atMin) first = std::max(a, std::min(first, ownContext.low - 0.4));
        else last = std::min(b, std::max(last, ownContext.high + 0.4));
        out.push_back({sorted[i].row, (sorted[i].y + sorted[j].y) / 2, first, last});
      }
    }
    return out;
  };
  return balanced(own, road);
}

}  // namespace

// Hashes the colour id, position and width into a value from 0 up to but not including 1. Part,
// direction and overlap stay out of the text, so both parts get one seed when those three inputs
// agree.
double gradientSeed(const GradientSpec& spec) {
  const std::string text = spec.colorId + ":" + formatNumber(spec.position) + ":" + formatNumber(spec.width);
  // FNV-1a with 32-bit wraparound, which unsigned arithmetic guarantees. Whole UTF-16 units are
  // mixed in instead of bytes, so text outside ASCII hashes differently from a bytewise version.
  std::uint32_t h = 2166136261u;
  for (std::uint16_t unit : utf16Units(text)) {
    h ^= unit;
    h *= 16777619u;
  }
  return static_cast<double>(h) / 4294967296.0;
}

// The presence of a seed decides, not its value, so an explicit 0 is honoured.
double gradientSeedOf(const GradientSpec& spec) { return spec.seed ? *spec.seed : gradientSeed(spec); }

// Gives each row a repeatable place between 0 and 1. With seed 0, rows 0, 1 and 2 get about 0.118,
// 0.736 and 0.354.
double goldenFraction(int row, double seed) {
  return frac(0.5 + (row + 1) * kGolden + seed * kPlastic);
}

// A missing overlap counts as 1.7 mm; given values are held between 0.8 and 3.4 mm.
double gradientOverlap(const GradientSpec& spec) {
  return std::clamp(spec.overlapMm.value_or(1.7), 0.8, 3.4);
}

// With m = 40, p = 60 and seed 0, row 0 is cut at about 42.4. A band without width cuts all rows
// at m.
double GradientBand::boundary(int row, double seed) const {
  return p <= m ? m : m + goldenFraction(row, seed) * (p - m);
}

// m and p are measured from lo even for a reversed gradient, whereas low and high are already
// mirrored. Code that needs the band's true place in a reversed gradient has to mirror m and p
// itself.
GradientBand gradientBand(const GradientSpec& spec, double lo, double hi) {
  GradientBand band;
  band.lo = lo;
  band.hi = hi;
  const double g = gradientOverlap(spec);
  // Clamping the fractions keeps the band within the extent: position 0.05 with width 0.2 starts
  // at lo and ends at 0.15.
  band.m = lo + std::clamp(spec.position - spec.width / 2, 0.0, 1.0) * (hi - lo);
  band.p = lo + std::clamp(spec.position + spec.width / 2, 0.0, 1.0) * (hi - lo);
  if (spec.reversed) {
    // For 0 to 100 with m = 20, p = 40 and overlap 1.7, the edges are 59.15 and 80.85; unreversed
    // they are 19.15 and 40.85.
    band.low = lo + hi - band.p - g / 2;
    band.high = lo + hi - band.m + g / 2;
  } else {
    band.low = band.m - g / 2;
    band.high = band.p + g / 2;
  }
  return band;
}

// Cuts one row at its boundary. The pieces overlap by the gradient overlap, centred on the
// boundary, so no gap opens between the parts.
RowPieces gradientRowSplit(double x0, double x1, int row, double lo, double hi,
                           const GradientSpec& spec, double seed) {
  RowPieces out;
  if (!(x1 > x0)) return out;
  // An extent without length has no place for a band, so the whole row goes to part 1.
  if (hi <= lo) {
    out.part1.push_back({x0, x1});
    return out;
  }
  // Mirrors the row, splits it as unreversed and mirrors the pieces back. Within 0 to 100, a piece
  // at 10 to 30 returns as 70 to 90. Pieces are visited backwards to keep them in ascending order,
  // and the cleared flag ends the recursion.
  if (spec.reversed) {
    GradientSpec plain = spec;
    plain.reversed = false;
    RowPieces mirrored = gradientRowSplit(lo + hi - x1, lo + hi - x0, row, lo, hi, plain, seed);
    auto back = [&](const std::vector<RowPiece>& pieces) {
      std::vector<RowPiece> result;
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) result.push_back({lo + hi - it->x1, lo + hi - it->x0});
      return result;
    };
    out.part1 = back(mirrored.part1);
    out.part2 = back(mirrored.part2);
    return out;
  }
  const GradientBand band = gradientBand(spec, lo, hi);
  const double g = gradientOverlap(spec);
  const double b = band.boundary(row, seed);
  // A row from 0 to 100 cut at 42.36 with overlap 1.7 gives part 1 up to 43.21 and part 2 from
  // 41.51.
  const double end1 = std::min(x1, b + g / 2);
  const double start2 = std::max(x0, b - g / 2);
  if (end1 - x0 >= kGradientShortestPieceMm) out.part1.push_back({x0, end1});
  if (x1 - start2 >= kGradientShortestPieceMm) out.part2.push_back({start2, x1});
  // When both pieces are too short, the uncut row goes to the side its middle lies on, so a short
  // row does not vanish from both parts.
  if (out.part1.empty() && out.part2.empty()) {
    if ((x0 + x1) / 2 <= b) out.part1.push_back({x0, x1});
    else out.part2.push_back({x0, x1});
  }
  return out;
}

namespace {

struct DirectionExtent {
  Point dir;  // across the rows, in design coordinates
  double lo;
  double hi;
};

// How far the domain reaches along the gradient's direction (0 and 0 for an
// empty domain).
DirectionExtent rowDirectionExtent(const Rings& domain, double angleDeg) {
  const double theta = angleDeg * std::numbers::pi / 180;
  // With the negated sine, dot(p, dir) equals the x of p turned by theta about the origin. The
  // work frame turns about another centre, so its x differs by a constant shift.
  const Point dir{std::cos(theta), -std::sin(theta)};
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Polyline& ring : domain) {
    for (Point p : ring) {
      lo = std::min(lo, dot(p, dir));
      hi = std::max(hi, dot(p, dir));
    }
  }
  // No points leave lo above hi as infinities; zeros give later code an empty extent to test for.
  if (!(lo <= hi)) lo = hi = 0;
  return {dir, lo, hi};
}

// One row split between the parts (the band at [lo, hi] in the row's frame):
// the pieces of both parts longer than `shortest` are recorded, the own
// pieces become the row's segments.
std::vector<RowPiece> splitAndRecord(const RowSegment& s, double lo, double hi, const GradientSpec& spec,
                                     double seed, bool part2, double shortest, std::vector<OwnRow>& own,
                                     std::vector<OwnRow>& other) {
  // Appends to both lists, one call per row segment. The returned pieces include those too short
  // to be recorded, so the caller may see more pieces than the lists hold.
  RowPieces pieces = gradientRowSplit(s.x0, s.x1, s.row, lo, hi, spec, seed);
  std::vector<RowPiece>& mine = part2 ? pieces.part2 : pieces.part1;
  for (const RowPiece& piece : mine) {
    if (piece.x1 - piece.x0 > shortest) own.push_back({s.row, s.y, piece.x0, piece.x1});
  }
  for (const RowPiece& piece : part2 ? pieces.part1 : pieces.part2) {
    if (piece.x1 - piece.x0 > shortest) other.push_back({s.row, s.y, piece.x0, piece.x1});
  }
  return mine;
}

// What both straight-row gradient roads share: the band's reach along the
// gradient, the rows split between the parts as rowFill cuts them, and the
// balance's frame once the band is placed.
struct StraightGradient {
  // Keeps a reference to the gradient, which must outlive this object. A part value other than 2
  // counts as part 1.
  StraightGradient(const GradientSpec& gradient, const Rings& domain, double angleDeg)
      : spec(gradient), extent(rowDirectionExtent(domain, angleDeg)), seed(gradientSeedOf(gradient)),
        part2(gradient.part == 2) {}

  // The row filter's split of a row whose frame is shifted by `shift`.
  std::vector<RowPiece> split(const RowSegment& s, double shift, double shortest) {
    return splitAndRecord(s, extent.lo + shift, extent.hi + shift, spec, seed, part2, shortest, *own, *other);
  }
  GradientBand band(double shift) const { return gradientBand(spec, extent.lo + shift, extent.hi + shift); }
  // The part's own side of the band first, its seed and its overlap.
  RowsContext context(const GradientBand& b) const {
    RowsContext c;
    // Part 1 lies at the low end unless the gradient is reversed, and part 2 the other way round;
    // comparing the two flags covers the four cases.
    c.atMin = (!part2) != spec.reversed;
    c.seed = seed;
    c.low = b.low;
    c.high = b.high;
    return c;
  }
  std::vector<OwnRow> balanced(const GradientBand& b, const RowsContext& c, const StraightRowsRoad& road) const {
    // Moves the band to its true place for a reversed gradient: 20 to 40 within 0 to 100 becomes
    // 60 to 80.
    const double bandLo = spec.reversed ? b.lo + b.hi - b.p : b.m;
    const double bandHi = spec.reversed ? b.lo + b.hi - b.m : b.p;
    return balancedRows(*own, bandLo, bandHi, b.lo, b.hi, c, road);
  }

  const GradientSpec& spec;
  DirectionExtent extent;
  double seed;
  bool part2;
  // Both lists grow with each split and are not cleared, so one object serves a single rowFill
  // call.
  std::shared_ptr<std::vector<OwnRow>> own = std::make_shared<std::vector<OwnRow>>();
  std::shared_ptr<std::vector<OwnRow>> other = std::make_shared<std::vector<OwnRow>>();
};

}  // namespace

// Fills one part with straight rows and returns finished serpentines. params.gradient must hold a
// value.
Result<Runs> gradientRowFill(const RingsRef& rings, const FillParams& params, const Rings& domain,
                             const RowOffset& offset) {
  auto g = std::make_shared<StraightGradient>(*params.gradient, domain, params.angleDeg);
  // Written by the row filter and read in the post-process step. It is shared because the frame's
  // centre becomes known while the rows are being cut.
  auto shift = std::make_shared<double>(0);
  RowFillOptions options;
  options.offset = offset;
  options.pullCompMm = std::max(0.0, params.pullCompMm);
  options.pullCompPct = std::max(0.0, params.pullCompPct);
  options.rowFilter = [g, shift](const RowSegment& s, const Box&, Point centre) {
    *shift = centre.x - dot(centre, g->extent.dir);
    return g->split(s, *shift, kShortestRowSegmentMm);
  };
  const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
  // The runs passed in are ignored and rebuilt from the recorded rows. The lambda captures locals
  // by reference, so it must not be called after this function returns.
  options.postProcess = [&](Runs) {
    const GradientBand band = g->band(*shift);
    RowsContext c = g->context(band);
    c.l = L;
    c.splitLen = L;
    c.offset = offset;
    // The travel test needs the outline in the work frame, where the rows lie.
    std::optional<RowFrame> frame = rowFrame(*rings, params.angleDeg);
    auto framed = std::make_shared<const Rings>(frame ? frame->workRings : Rings{});
    auto index = segmentIndexFor(framed);
    // Larger pull compensation loosens the test, since it lets row ends reach past the outline;
    // 0.05 remains as a floor against rounding.
    const double tol = std::max(0.05, params.pullCompMm);
    c.travel = [index, tol](Point a, Point b) { return segmentInside(a, b, *index, tol); };
    RowsContext otherContext = c;
    // The other part turns on the opposite side of the band. Its turns add length there, so the
    // measured density depends on getting this right.
    otherContext.atMin = !c.atMin;
    const StraightRowsRoad road{.build = [&](const std::vector<OwnRow>& rows) { return gradientRows(rows, c); },
                                .other = [&] { return gradientRows(*g->other, otherContext); }};
    return gradientRows(g->balanced(band, c, road), c);
  };
  return rowFill(rings, params.angleDeg, params.spacingMm, params.maxStitchLenMm, options);
}

// Returns the balanced rows as separate two-point pieces for a caller that joins them in its own
// way. That way is passed in as road and also builds the runs whose density is measured.
Result<Runs> gradientRowPieces(const RingsRef& rowRings, const FillParams& params, const Rings& domain,
                               double stitchLenMm, double pullCompMm, double pullCompPct,
                               const GradientRowsRoad& road) {
  auto g = std::make_shared<StraightGradient>(*params.gradient, domain, params.angleDeg);
  auto centreOf = std::make_shared<Point>();
  RowFillOptions options;
  options.offset = constantRowOffset(0);
  options.pullCompMm = pullCompMm;
  options.pullCompPct = pullCompPct;
  options.rowFilter = [g, centreOf](const RowSegment& s, const Box&, Point centre) {
    *centreOf = centre;
    // With a shortest length of -1 no piece is dropped from the record for its length.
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
        // Turning by -theta about the same centre undoes the work frame's rotation.
        out.push_back({rotate({r.x0, r.y}, -theta, centre), rotate({r.x1, r.y}, -theta, centre)});
      }
      return out;
    };
    const GradientBand band = g->band(shift);
    const RowsContext c = g->context(band);
    const GradientPart ownPart = g->part2 ? GradientPart::kPart2 : GradientPart::kPart1;
    const GradientPart otherPart = g->part2 ? GradientPart::kPart1 : GradientPart::kPart2;
    // The road returns runs in design coordinates, while the bins lie in the work frame; along and
    // offset convert between the two.
    const StraightRowsRoad balance{
        .build = [&](const std::vector<OwnRow>& rows) { return road(design(rows), ownPart); },
        .other = [&] { return road(design(*g->other), otherPart); }, .along = g->extent.dir, .offset = shift};
    Runs pieces;
    // Pieces stay in the work frame because rowFill turns the result back; rotating them here
    // would turn them twice.
    for (const OwnRow& r : g->balanced(band, c, balance)) pieces.push_back({{r.x0, r.y}, {r.x1, r.y}});
    return pieces;
  };
  return rowFill(rowRings, params.angleDeg, params.spacingMm, stitchLenMm, options);
}

namespace {

// One part's share of a curved row, each point with its parameter along
// the gradient.
struct RunPiece {
  // pts and ts run in parallel and must not be empty when t0 or t1 is read. By projection the
  // parameters may fall back within a bent row, so searches stop at the first hit.
  int row = 0;
  Polyline pts{};
  std::vector<double> ts{};
  double edge = 0;  // the band edge this part's turns keep outside
  double t0() const { return ts.front(); }
  double t1() const { return ts.back(); }
};

// Arc length starts at 0 and adds up the steps: steps of 3 and 4 give 0, 3, 7. Projection ignores
// the row's shape and uses the place along the gradient.
std::vector<double> runParameters(const Polyline& run, Point dir, RunParameter by) {
  std::vector<double> ts(run.size(), 0);
  for (std::size_t i = 0; i < run.size(); ++i) {
    ts[i] = by == RunParameter::kProjection ? dot(run[i], dir)
            : i == 0                        ? 0
                                            : ts[i - 1] + distance(run[i - 1], run[i]);
  }
  return ts;
}

Point pointAtParameter(const RunPiece& piece, std::size_t a, std::size_t b, double t) {
  const double span = piece.ts[b] - piece.ts[a];
  // Works with a and b in either order: from 10 to 6, t = 7 gives -3 / -4 = 0.75. Equal parameters
  // would divide by zero, so the second point is taken.
  const double f = span != 0 ? std::clamp((t - piece.ts[a]) / span, 0.0, 1.0) : 1.0;
  return lerp(piece.pts[a], piece.pts[b], f);
}

// The points of a piece from one end (excluded) to where the parameter first
// reaches t, that point included; the whole piece when it never does.
Polyline walkTo(const RunPiece& piece, bool fromEnd, double t) {
  // The starting end is left out because the run already stands there. With parameters 0, 4, 8, 12
  // and t = 6, walking from the end yields the points at 8 and 6.
  Polyline out;
  const std::size_t n = piece.pts.size();
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t i = fromEnd ? n - 1 - step : step;
    const std::size_t before = fromEnd ? i + 1 : i - 1;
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
  // The limit is never met, so the row lies wholly on the kept side.
  if (step == n) return whole;
  RunPiece piece{.row = whole.row};
  // The kept end itself is already past the limit, which leaves nothing for this part.
  if (step == 0) return piece;
  const std::size_t i = keepStart ? step : n - 1 - step;
  const std::size_t before = keepStart ? i - 1 : i + 1;
  // With parameters 0, 4, 8 and t = 6, keeping the start gives 0, 4, 6 and keeping the end gives
  // 6, 8.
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
  // previous points into the given pieces, and pieces are joined in the order given, so the caller
  // has to pass them sorted by row.
  Runs runs;
  Polyline run;
  const RunPiece* previous = nullptr;
  bool forward = true;
  for (const RunPiece& piece : pieces) {
    const double k = previous ? std::max(previous->t0(), piece.t0()) : 0;
    const double S = previous ? std::min(previous->t1(), piece.t1()) : 0;
    Polyline back, toEnd;
    bool nextForward = true;
    if (previous && S >= k) {
      // The parameter at which the run now stands, following from the direction of the last sweep.
      const double cur = forward ? previous->t1() : previous->t0();
      const double nearEnd = std::abs(cur - piece.t0()) <= std::abs(cur - piece.t1()) ? piece.t0() : piece.t1();
      double t = std::clamp(nearEnd, k, S);
      const double margin = turnMargin(piece.row, seed);
      // By arc length each row has its own band edge, so the turn clears the stricter of the two:
      // edges 19 and 22 with margin 0.2 put a part 1 turn at 18.8 or less.
      t = part == GradientPart::kPart1 ? std::min(t, std::min(previous->edge, piece.edge) - margin)
                                       : std::max(t, std::max(previous->edge, piece.edge) + margin);
      t = std::clamp(t, k, S);
      // walkTo returns at least one point for a piece of two or more, so an empty list below means
      // that there was no overlap.
      back = walkTo(*previous, forward, t);
      nextForward = std::abs(t - piece.t0()) <= std::abs(t - piece.t1());
      // Walked from the piece's end to the turn point, so its last point is where the crossing
      // lands. It is reversed before sewing to lead from the crossing out to that end.
      toEnd = walkTo(piece, !nextForward, t);
    }
    // Rows measured by their own length can overlap in parameter and still
    // lie far apart; a step that long would be a trim, so it starts a new
    // run instead, as does a step leaving the shape.
    const bool joins = !back.empty() && !toEnd.empty() &&
                       distance(back.back(), toEnd.back()) <= kGradientOrderGapMm &&
                       (!travel || travel(back.back(), toEnd.back()));
    if (!joins) {
      // Read before the run is moved away, so the next run can start at the end nearer to where
      // this one stopped.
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

// How one part measures and cuts curved rows.
struct CurvedSplit {
  Point dir{};              // along the rows, reversed with the gradient
  double from = 0, to = 0;  // the extent along dir
  GradientSpec spec{};
  double g = 0, seed = 0;
  GradientPart part = GradientPart::kPart1;
  RunParameter by = RunParameter::kProjection;
  RunPieces pieces = RunPieces::kSplit;
  double l = 0;
  GradientTravel travel{};
};

CurvedSplit curvedSplit(Point direction, double lo, double hi, const GradientSpec& spec, GradientPart part,
                        double stitchLenMm, RunParameter by, RunPieces pieces, const GradientTravel& travel) {
  // Reversed: measure against the reversed direction, where the band's
  // fractions count from the other end.
  CurvedSplit c{.dir = spec.reversed ? scale(direction, -1) : direction,
                .from = spec.reversed ? -hi : lo, .to = spec.reversed ? -lo : hi, .spec = spec,
                .g = gradientOverlap(spec), .seed = gradientSeedOf(spec), .part = part, .by = by,
                .pieces = pieces, .l = std::max(kMinStitchLenMm, stitchLenMm), .travel = travel};
  // The direction is already turned round, so leaving the flag set would make gradientBand mirror
  // the band a second time.
  c.spec.reversed = false;
  return c;
}

// A row oriented along the split's direction, with its parameters.
RunPiece orientedRow(const Polyline& run, int row, const CurvedSplit& c) {
  RunPiece whole{.row = row, .pts = run};
  // Cutting takes the start for part 1 and the end for part 2, so all rows must point the same way
  // along the gradient first.
  if (dot(whole.pts.back(), c.dir) < dot(whole.pts.front(), c.dir)) std::reverse(whole.pts.begin(), whole.pts.end());
  whole.ts = runParameters(whole.pts, c.dir, c.by);
  return whole;
}

GradientBand rowBand(const RunPiece& whole, const CurvedSplit& c) {
  // By arc length each row carries a band scaled to its own length; by projection all rows share
  // one band.
  return c.by == RunParameter::kArcLength ? gradientBand(c.spec, 0, whole.t1()) : gradientBand(c.spec, c.from, c.to);
}

double partEdge(const GradientBand& band, const CurvedSplit& c) {
  return c.part == GradientPart::kPart1 ? band.m - c.g / 2 : band.p + c.g / 2;
}

// The part's piece of every row (rows of at least two points), in row order.
std::vector<RunPiece> splitPieces(const Runs& runs, const CurvedSplit& c) {
  const bool part1 = c.part == GradientPart::kPart1;
  // Matches the straight rows, where an extent without length also gives everything to part 1.
  const bool emptyExtent = c.by == RunParameter::kProjection && !(c.to > c.from);
  if (emptyExtent && !part1) return {};
  std::vector<RunPiece> own;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // Skipped rows still use up their index, so row numbers stay positions in the input and both
    // parts agree on them.
    if (runs[k].size() < 2) continue;
    const RunPiece whole = orientedRow(runs[k], static_cast<int>(k), c);
    const GradientBand band = rowBand(whole, c);
    const double b = band.boundary(whole.row, c.seed);
    // Cutting half the overlap past and before the same boundary makes the parts overlap. Whole
    // pieces are not cut at all, so there the parts differ just in where they turn.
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
  // Backtracking runs once in row order and again after reordering, when the neighbours have
  // changed. With more runs than the reorder limit, the first pass is the one that takes effect.
  Runs joined = joinedPieces(pieces, c.part, c.seed, c.l, c.travel);
  backtrackRuns(joined);
  return orderedRuns(std::move(joined));
}

// n points evenly spaced in parameter along a row.
Polyline evenPoints(const RunPiece& row, std::size_t n) {
  // n must be at least 2 because of the division by n - 1. seg moves forward as t grows, so the
  // row is walked once.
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
  // Both rows get the same point count so that equal indices can be paired and averaged.
  const std::size_t n = std::max(a.pts.size(), b.pts.size());
  const Polyline A = evenPoints(a, n);
  Polyline B = evenPoints(b, n);
  const bool flip = distance(B.front(), A.back()) < distance(B.front(), A.front());
  if (flip) std::reverse(B.begin(), B.end());
  // The gap is taken at the middle point alone, as a cheap measure of how far apart the two rows
  // are.
  Midline m{.row = a.row, .gap = distance(A[n / 2], B[n / 2]), .edge = partEdge(rowBand(a, c), c)};
  auto within = [](const RunPiece* piece, double t) { return piece && t >= piece->t0() && t <= piece->t1(); };
  for (std::size_t k = 0; k < n; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(n - 1);
    const double tA = a.t0() + (a.t1() - a.t0()) * f;
    // A reversed second row is read from its end: for 0 to 50 and f = 0.2 the parameter is 40.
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
  // Runs one step past the last point so that a stretch still open at the end gets closed.
  for (std::size_t k = 0; k <= m.pts.size(); ++k) {
    const bool on = k < m.pts.size() && m.own[k] && want(m.pts[k]);
    if (k > 0 && k < m.pts.size()) walked += distance(m.pts[k - 1], m.pts[k]);
    if (on && !start) start = k, startAt = walked;
    if (!on && start) {
      // The distance walked already includes the step to the unwanted point k, so it is taken off
      // again.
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
  // Copies everything between the first and last long stretch, unwanted points included, so the
  // bridge is one continuous piece.
  for (std::size_t k = *first; k <= *last; ++k) piece.pts.push_back(m.pts[k]), piece.ts.push_back(m.ts[k]);
  return piece;
}

// The density balance of guide-curve rows: the guide rows are the rows of
// both parts and every row a slot; bridge pieces follow the midline between
// consecutive rows of a regular gap.
std::vector<RunPiece> guideBalanced(const Runs& rows, const std::vector<RunPiece>& mine, const CurvedSplit& own,
                                    const CurvedSplit& other, const DirectionExtent& extent,
                                    const GradientSpec& spec) {
  // The band for the bins is measured along the gradient in design coordinates, even though the
  // rows themselves are cut by arc length.
  const GradientBand band = gradientBand(spec, extent.lo, extent.hi);
  const double bandLo = spec.reversed ? band.lo + band.hi - band.p : band.m;
  const double bandHi = spec.reversed ? band.lo + band.hi - band.m : band.p;
  if (!(bandHi > bandLo) || !(extent.hi > extent.lo)) return mine;
  const std::size_t bins = static_cast<std::size_t>(std::ceil((extent.hi - extent.lo) / kGradientBinMm));
  if (bins == 0 || bins > kGradientMaxBins) return mine;
  std::vector<RunPiece> whole;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].size() >= 2) whole.push_back(orientedRow(rows[k], static_cast<int>(k), own));
  }
  if (whole.size() < 3) return mine;
  // Indexed by row number, null where this part has no piece. The pointers refer to mine, which
  // must stay unchanged meanwhile.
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
  BalanceRoad<RunPiece> road{.along = extent.dir, .lo = extent.lo, .bins = bins, .bandLo = bandLo,
                             .bandHi = bandHi, .slots = static_cast<double>(whole.size())};
  road.build = [&](const std::vector<RunPiece>& pieces) { return joinedRuns(pieces, own); };
  road.other = joinedRuns(splitPieces(rows, other), other);
  road.bridged = [&](double scale, const std::function<double(double)>& deficitAt) {
    std::vector<RunPiece> out = mine;
    for (const Midline& m : mids) {
      // Accepts gaps from 0.4 to 1.6 of the pitch; a wider one usually spans a missing row or
      // separate shapes.
      if (std::abs(m.gap - pitch) > 0.6 * pitch) continue;
      const double threshold = frac((m.row + 1) * kGolden + 0.31);
      auto want = [&](Point q) { return deficitAt(dot(q, extent.dir)) * scale > threshold; };
      if (std::optional<RunPiece> bridge = bridgePiece(m, want)) out.push_back(std::move(*bridge));
    }
    // A bridge carries the number of its first row. Stable sorting places it after that row's own
    // piece and before the next row, the order joinedPieces needs.
    std::stable_sort(out.begin(), out.end(), [](const RunPiece& x, const RunPiece& y) { return x.row < y.row; });
    return out;
  };
  return balanced(mine, road);
}

}  // namespace

// Splits and joins curved rows without a density balance.
Runs gradientRunSplit(const Runs& runs, Point direction, double lo, double hi, const GradientSpec& spec,
                      GradientPart part, double stitchLenMm, RunParameter by, RunPieces pieces,
                      const GradientTravel& travel) {
  const CurvedSplit c = curvedSplit(direction, lo, hi, spec, part, stitchLenMm, by, pieces, travel);
  return joinedRuns(splitPieces(runs, c), c);
}

Runs gradientCurvedRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                        double angleDeg, double stitchLenMm, RunParameter by, RunPieces pieces) {
  const DirectionExtent extent = rowDirectionExtent(domain, angleDeg);
  const GradientPart part = params.gradient->part == 2 ? GradientPart::kPart2 : GradientPart::kPart1;
  auto index = segmentIndexFor(rings);
  const double tol = std::max(0.05, params.pullCompMm);
  // The lambda holds the index by value, so the travel test keeps it alive.
  return gradientRunSplit(rows, extent.dir, extent.lo, extent.hi, *params.gradient, part, stitchLenMm, by,
                          pieces, [index, tol](Point a, Point b) { return segmentInside(a, b, *index, tol); });
}

Runs gradientGuideRows(const Runs& rows, const FillParams& params, const Rings& domain, const RingsRef& rings,
                       double stitchLenMm) {
  const GradientSpec& spec = *params.gradient;
  const DirectionExtent extent = rowDirectionExtent(domain, fillAngle(params));
  const bool part2 = spec.part == 2;
  auto index = segmentIndexFor(rings);
  const double tol = std::max(0.05, params.pullCompMm);
  const GradientTravel travel = [index, tol](Point a, Point b) { return segmentInside(a, b, *index, tol); };
  auto split = [&](GradientPart part) {
    // One lambda sets up both parts, so their boundaries come from the same extent, seed and
    // overlap.
    return curvedSplit(extent.dir, extent.lo, extent.hi, spec, part, stitchLenMm, RunParameter::kArcLength,
                       RunPieces::kSplit, travel);
  };
  const CurvedSplit own = split(part2 ? GradientPart::kPart2 : GradientPart::kPart1);
  const CurvedSplit other = split(part2 ? GradientPart::kPart1 : GradientPart::kPart2);
  return joinedRuns(guideBalanced(rows, splitPieces(rows, own), own, other, extent, spec), own);
}

// An empty optional means that this fill does not apply: no gradient, fewer than two angle lines,
// or no rows.
Result<std::optional<Runs>> gradientAngleLineFill(const ConstructionRequest& request, const Rings& domain) {
  if (!request.rings || !request.params || !request.params->gradient) return std::optional<Runs>{};
  const FillParams& params = *request.params;
  const std::vector<AngleLine> lines = TSR_TRY(angleLinesOf(request));
  if (lines.size() < 2) return std::optional<Runs>{};
  std::vector<AngleGradientRow> rows;
  // Called for the rows it writes through the last argument; its returned runs are not used.
  TSR_TRY(angleLineFill(*request.rings, lines, angleLineParams(request), &rows));
  Runs rowRuns;
  for (AngleGradientRow& row : rows) rowRuns.push_back(std::move(row.pts));
  if (rowRuns.empty()) return std::optional<Runs>{};
  return std::optional<Runs>{gradientCurvedRows(rowRuns, params, domain, request.rings, fillAngle(params),
                                                request.stitchLenMm, RunParameter::kProjection,
                                                RunPieces::kSplit)};
}

}  // namespace tsr::fill
