/*
 * Builds a column's rungs from the two sides of a ribbon by dynamic programming. Both sides are
 * resampled in even steps and pulled onto the outline, and a hook test picks the cost weights.
 * Grid then gives every pair of samples a cell and fills the cells row by row, recording the cost
 * and the move that led to each. The cheapest end cell is traced back through those moves, and
 * each remaining cell of the path becomes a rung. The cost, move and slide tables share the index
 * i * m_nb + j.
 */
#include "satin/internal/ribbon_alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "common/js_math.h"
#include "common/js_round.h"
#include "geometry/polyline.h"
#include "satin/internal/measured_line.h"
#include "satin/internal/ring_queries.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTangentReachMm = 0.8;
constexpr double kHookTurnRad = std::numbers::pi / 3;
constexpr double kHookClearanceMm = 1;
constexpr int kMeanPairs = 19;
constexpr double kLongestRungMm = 12;
// Serves as the allowance for a rung straying outside, as the distance at which a midpoint counts
// as on the outline, and as the length below which a rung is not tested at all.
constexpr double kOutsideMm = 0.04;
constexpr double kTurnFromMm = 0.1;
constexpr double kEndInsetMm = 0.015;

// The three vectors run parallel, one entry per sample.
struct Side {
  std::vector<Point> samples{};
  std::vector<Point> tangents{};
  std::vector<double> advance{};  // from the sample before
  double step = 0;
};

// Counts steps, not samples: 1 mm gives ceil(6.25) = 7 steps and so 8 samples. The minimum of two
// steps keeps the divisions by sample count minus one in cellCost above zero.
double sampleCount(double length) { return std::max(2.0, std::ceil(length / kAlignStepMm)); }

// Turns a reach into whole samples, at least floor: 0.8 mm at a step of 0.16 mm is 5 samples.
std::size_t reachOf(double value, double floor) {
  return static_cast<std::size_t>(std::max(floor, jsRound(value)));
}

Side sampleSide(const Polyline& rail, const SegmentIndex& index) {
  const MeasuredLine line(rail, Closure::kOpen);
  const double count = sampleCount(line.length());
  Side side;
  side.step = line.length() / count;
  for (int k = 0; k <= static_cast<int>(count); ++k) {
    // Snapping to the outline can change the spacing, which is why advance is measured afterwards
    // instead of taken from step.
    side.samples.push_back(nearestRingPoint(index, line.atLength(k * side.step)));
  }
  const std::size_t n = side.samples.size();
  const std::size_t reach = reachOf(kTangentReachMm / side.step, 2);
  for (std::size_t i = 0; i < n; ++i) {
    // The window is clipped at both ends, so the end tangents look one way only; the comparison
    // with reach also keeps the unsigned index from wrapping.
    const Point ahead = side.samples[std::min(n - 1, i + reach)];
    const Point behind = side.samples[i > reach ? i - reach : 0];
    side.tangents.push_back(geometry::normalize(geometry::subtract(ahead, behind)));
    side.advance.push_back(i > 0 ? geometry::distance(side.samples[i - 1], side.samples[i]) : 0);
  }
  return side;
}

// A sample where the side turns sharply towards the other side while
// still clear of it: the curl of a hook, whose rungs must fan.
bool hasHook(const Side& side, const Side& other) {
  const MeasuredLine otherLine(other.samples, Closure::kOpen);
  const std::size_t q = reachOf(kTangentReachMm / side.step, 1);
  const std::vector<Point>& s = side.samples;
  // Both chords need q samples, so a side too short for them has no sample to test and no hook.
  for (std::size_t i = q; i + q < s.size(); ++i) {
    const Point in = geometry::subtract(s[i], s[i - q]);
    const Point out = geometry::subtract(s[i + q], s[i]);
    const double turn = jsAtan2(geometry::cross(in, out), geometry::dot(in, out));
    if (std::abs(turn) < kHookTurnRad) continue;
    const LinePosition near = otherLine.nearest(s[i]);
    if (near.distance < kHookClearanceMm) continue;
    // The signs say on which side of the incoming chord the other side lies and which way the turn
    // goes. Heading along +x with a positive turn, a nearest point at positive y is a hook, one at
    // negative y is an ordinary outer bend.
    const double towards = geometry::cross(in, geometry::subtract(near.point, s[i]));
    if (towards != 0 && (towards > 0) == (turn > 0)) return true;
  }
  return false;
}

// Averages 19 pairs taken at equal shares of both sides, from 0/18 to 18/18. The floor of 1 mm
// keeps the division by this width in cellCost from inflating the cost of very narrow ribbons.
double meanWidth(const Side& a, const Side& b) {
  double sum = 0;
  for (int k = 0; k < kMeanPairs; ++k) {
    const double share = static_cast<double>(k) / (kMeanPairs - 1);
    const auto i = static_cast<std::size_t>(jsRound(share * static_cast<double>(a.samples.size() - 1)));
    const auto j = static_cast<std::size_t>(jsRound(share * static_cast<double>(b.samples.size() - 1)));
    sum += geometry::distance(a.samples[i], b.samples[j]);
  }
  return std::max(1.0, sum / kMeanPairs);
}

struct Weights {
  double mix = 0;    // innerMix of every rung
  double slant = 0;  // O
  double turn = 0;   // Z
};

// How a cell was entered: kAlongA advances only i, kAlongB only j, kBoth the two together.
enum class Move : std::uint8_t { kNone, kBoth, kAlongA, kAlongB };

class Grid {
 public:
  Grid(const Side& a, const Side& b, const SegmentIndex& index, const Weights& weights)
      : m_a(a), m_b(b), m_index(index), m_weights(weights), m_na(a.samples.size()), m_nb(b.samples.size()) {
    m_y = meanWidth(a, b);
    m_longest = std::max(kLongestRungMm, 2 * m_y);
  }

  // The cheapest path from both first samples to both last ones, as cells.
  // At a square end both sides leave the cap's point in the middle of the
  // end along the end itself: those cells lie on the outline and are free,
  // so the column starts (and ends) with the rung that spans the whole
  // end, corner to corner, instead of fanning from its middle.
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> solve() {
    m_cost.assign(m_na * m_nb, kInfinity);
    m_move.assign(m_na * m_nb, Move::kNone);
    m_slide.assign(m_na * m_nb, 0);
    m_cost[0] = 0;
    m_slide[0] = alongOutline(0, 0);
    // All three predecessors of a cell lie in the row before or earlier in the same row, so their
    // costs are final when relax reads them.
    for (std::size_t i = 0; i < m_na; ++i) {
      for (std::size_t j = 0; j < m_nb; ++j) {
        if (i > 0 || j > 0) relax(i, j);
      }
    }
    const std::optional<std::size_t> last = finalCell();
    if (!last) return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> path;
    // Undoes the index: with 5 samples on the second side, cell 13 is i = 2, j = 3.
    std::size_t i = *last / m_nb;
    std::size_t j = *last % m_nb;
    path.push_back({i, j});
    while (i > 0 || j > 0) {
      const Move move = m_move[i * m_nb + j];
      if (move != Move::kAlongB) --i;
      if (move != Move::kAlongA) --j;
      path.push_back({i, j});
    }
    std::reverse(path.begin(), path.end());
    // Sliding cells can only form an unbroken run at the start of the path, because a cell slides
    // only from a sliding one. The last of the run is kept as the first rung: flags 1, 1, 1, 0
    // drop two cells.
    std::size_t first = 0;
    while (first + 1 < path.size() && m_slide[path[first + 1].first * m_nb + path[first + 1].second]) ++first;
    path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(first));
    return path;
  }

 private:
  Point rungOf(std::size_t i, std::size_t j) const { return geometry::subtract(m_b.samples[j], m_a.samples[i]); }

  bool usable(std::size_t i, std::size_t j, double k) const {
    if (k > m_longest) return false;
    if (k <= kOutsideMm) return true;
    // The rung is probed at three points only, so a narrow notch between them goes unnoticed.
    for (double f : {0.5, 0.2, 0.8}) {
      if (outsideBy(m_index, geometry::lerp(m_a.samples[i], m_b.samples[j], f)) > kOutsideMm) return false;
    }
    return true;
  }

  // The cost a cell adds per mm of advance: its length against the mean
  // width, its slant against both sides, and its stray from even shares.
  double cellCost(std::size_t i, std::size_t j, Point rung, double k) const {
    const Point u = k > 0 ? geometry::scale(rung, 1 / k) : Point{0, 0};
    const double ca = geometry::dot(u, m_a.tangents[i]);
    const double cb = geometry::dot(u, m_b.tangents[j]);
    const double shares = static_cast<double>(i) / static_cast<double>(m_na - 1) -
                          static_cast<double>(j) / static_cast<double>(m_nb - 1);
    // A square rung of mean width at even shares costs 0.15 per mm; at twice that width it costs
    // 0.6, as the ratio is squared.
    return 0.15 * (k / m_y) * (k / m_y) + m_weights.slant * (ca * ca + cb * cb) / 2 + 0.015 * shares * shares;
  }

  bool alongOutline(std::size_t i, std::size_t j) const {
    return m_index.distance(geometry::lerp(m_a.samples[i], m_b.samples[j], 0.5)) <= kOutsideMm;
  }

  // The cheapest cell from which both last samples are reached sliding
  // along the outline (the last cell itself at least); none when no path
  // got there.
  std::optional<std::size_t> finalCell() const {
    std::vector<std::uint8_t> reaches(m_na * m_nb, 0);
    std::optional<std::size_t> best;
    // Scans backwards so that the cells after this one already have their flag. The last cell is
    // flagged even when its own cost is infinite, which lets a path end earlier on the outline of
    // a square end.
    for (std::size_t i = m_na; i-- > 0;) {
      for (std::size_t j = m_nb; j-- > 0;) {
        const std::size_t c = i * m_nb + j;
        const bool last = i + 1 == m_na && j + 1 == m_nb;
        const bool onward = (i + 1 < m_na && j + 1 < m_nb && reaches[c + m_nb + 1]) ||
                            (i + 1 < m_na && reaches[c + m_nb]) || (j + 1 < m_nb && reaches[c + 1]);
        if (!last && !(onward && std::isfinite(m_cost[c]) && alongOutline(i, j))) continue;
        reaches[c] = 1;
        if (std::isfinite(m_cost[c]) && (!best || m_cost[c] < m_cost[*best])) best = c;
      }
    }
    return best;
  }

  void relax(std::size_t i, std::size_t j) {
    // For i or j of 0 the subtraction wraps round, so an entry may be read only after its valid
    // flag has been checked.
    const std::pair<std::size_t, std::size_t> from[3] = {{i - 1, j - 1}, {i - 1, j}, {i, j - 1}};
    const bool valid[3] = {i > 0 && j > 0, i > 0, j > 0};
    bool reachable = false;
    for (int m = 0; m < 3; ++m) reachable = reachable || (valid[m] && std::isfinite(cost(from[m])));
    if (!reachable) return;
    const Point rung = rungOf(i, j);
    const double k = geometry::length(rung);
    if (!usable(i, j, k)) return;
    const Move moves[3] = {Move::kBoth, Move::kAlongA, Move::kAlongB};
    const std::size_t here = i * m_nb + j;
    for (int m = 0; m < 3; ++m) {
      // Continuing a slide costs nothing and needs no comparison, since no path can be cheaper
      // than 0.
      if (valid[m] && m_slide[from[m].first * m_nb + from[m].second] && alongOutline(i, j)) {
        m_cost[here] = 0;
        m_move[here] = moves[m];
        m_slide[here] = 1;
        return;
      }
    }
    const double d = cellCost(i, j, rung, k);
    for (int m = 0; m < 3; ++m) {
      if (!valid[m] || !std::isfinite(cost(from[m]))) continue;
      // A side that stays put adds no advance; the cell is charged for the longer advance of the
      // two.
      const double fa = moves[m] != Move::kAlongB ? m_a.advance[i] : 0;
      const double fb = moves[m] != Move::kAlongA ? m_b.advance[j] : 0;
      const double f = std::max(fa, fb);
      const Point before = rungOf(from[m].first, from[m].second);
      const double kb = geometry::length(before);
      double r = 0;
      // A very short rung has no dependable direction, so turning to or from it is free.
      if (k > kTurnFromMm && kb > kTurnFromMm) {
        const double sine = geometry::cross(geometry::scale(before, 1 / kb), geometry::scale(rung, 1 / k));
        r = sine * sine;
      }
      // Turning costs more over a short advance, which spreads it over several rungs. A turn of
      // 30° has a squared sine of 0.25; with weight 0.8 and an advance of 0.16 mm it adds 0.8 *
      // 0.25 / 0.28 = 0.71. The 0.12 keeps the divisor above zero.
      double total = cost(from[m]) + d * f + m_weights.turn * r / (f + 0.12);
      if (moves[m] != Move::kBoth) total += 0.025 * f;
      // On a tie the earlier move stays, so kBoth wins over the one-sided moves.
      if (total < m_cost[here]) {
        m_cost[here] = total;
        m_move[here] = moves[m];
      }
    }
  }

  double cost(std::pair<std::size_t, std::size_t> cell) const { return m_cost[cell.first * m_nb + cell.second]; }

  // Held by reference: both sides and the index must outlive the grid.
  const Side& m_a;
  const Side& m_b;
  const SegmentIndex& m_index;
  Weights m_weights;
  std::size_t m_na;
  std::size_t m_nb;
  double m_y = 1;
  double m_longest = kLongestRungMm;
  std::vector<double> m_cost{};
  std::vector<Move> m_move{};
  std::vector<std::uint8_t> m_slide{};  // reached from the first cap along the outline
};

}  // namespace

std::optional<std::vector<Rung>> alignRibbon(const RungPair& sides, const PlannerContext& context) {
  if (sides.a.size() < 2 || sides.b.size() < 2) return std::nullopt;
  const double la = geometry::polylineLength(sides.a);
  const double lb = geometry::polylineLength(sides.b);
  // A NaN length would pass the cell limit below, because comparisons with NaN are false.
  if (!std::isfinite(la) || !std::isfinite(lb)) return std::nullopt;
  // Checked before anything is sampled or allocated. Two sides of 150 mm need 939 * 939 = 881,721
  // cells and still fit.
  if ((std::ceil(la / kAlignStepMm) + 1) * (std::ceil(lb / kAlignStepMm) + 1) > kMaxAlignCells) return std::nullopt;
  const SegmentIndex& index = contextIndex(context);
  const Side a = sampleSide(sides.a, index);
  const Side b = sampleSide(sides.b, index);
  Weights weights;
  // One hook on either side switches the whole ribbon: slant becomes cheap (0.15 instead of 1.4)
  // so rungs may fan, while turning becomes dear (3 instead of 0.8) so the fan opens gradually.
  weights.mix = hasHook(a, b) || hasHook(b, a) ? 1 : 0;
  weights.slant = 1.4 * (1 - weights.mix) + 0.15 * weights.mix;
  weights.turn = 0.8 * (1 - weights.mix) + 3 * weights.mix;
  Grid grid(a, b, index, weights);
  const auto path = grid.solve();
  if (!path) return std::nullopt;
  std::vector<Rung> rungs;
  rungs.reserve(path->size());
  for (std::size_t n = 0; n < path->size(); ++n) {
    const auto [i, j] = (*path)[n];
    const Point pa = a.samples[i];
    const Point pb = b.samples[j];
    const double k = geometry::distance(pa, pb);
    // Both ends move inwards, by 8% of the length at most, so they cannot cross: a rung of 0.1 mm
    // loses 0.008 mm at each end.
    const Point inset = geometry::scale(geometry::normalize(geometry::subtract(pb, pa)), std::min(kEndInsetMm, 0.08 * k));
    Rung rung{geometry::add(pa, inset), geometry::subtract(pb, inset)};
    // A slanted rung is longer than the stroke is wide: at 5 mm long with its middle 2 mm from the
    // outline, it counts as 4 mm.
    rung.widthMm = std::min(k, 2 * index.distance(geometry::lerp(pa, pb, 0.5)));
    rung.innerMix = weights.mix;
    rungs.push_back(rung);
  }
  return rungs;
}

}  // namespace tsr::satin::internal
