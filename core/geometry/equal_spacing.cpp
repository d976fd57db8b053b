// Runs of units at equal gaps, and the snap of a moved box to the gap of a
// run beside it.
#include <algorithm>
#include <cmath>

#include "geometry/snapping.h"

namespace tsr::geometry {
namespace {

// Units whose cross feature lies this close to the first of their group share a row.
constexpr double kRowSlackMm = 0.1;
// Below this a gap is an overlap, not a gap.
constexpr double kGapFloor = -0.00000001;
// An adjustment must beat the best one by more than this to replace it.
constexpr double kBeats = 0.00000001;

// The order matters on ties: spacingSnap keeps the run it meets first, so a shared minimum edge is
// preferred to a shared centre or maximum.
constexpr CrossFeature kFeatures[] = {CrossFeature::kMin, CrossFeature::kCenter, CrossFeature::kMax};

double startOn(const Box& b, Axis axis) { return axis == Axis::kX ? b.minX : b.minY; }
double endOn(const Box& b, Axis axis) { return axis == Axis::kX ? b.maxX : b.maxY; }
Axis across(Axis axis) { return axis == Axis::kX ? Axis::kY : Axis::kX; }

double featureOf(const Box& b, Axis cross, CrossFeature feature) {
  switch (feature) {
    case CrossFeature::kMin: return startOn(b, cross);
    case CrossFeature::kMax: return endOn(b, cross);
    case CrossFeature::kCenter: break;
  }
  return (startOn(b, cross) + endOn(b, cross)) / 2;
}

// The rows of units sharing a cross feature, each in order along the axis.
std::vector<std::vector<const SpacingUnit*>> rowsOf(const std::vector<SpacingUnit>& units, Axis axis,
                                                     CrossFeature feature) {
  const Axis cross = across(axis);
  std::vector<const SpacingUnit*> sorted;
  for (const SpacingUnit& u : units) sorted.push_back(&u);
  std::stable_sort(sorted.begin(), sorted.end(), [&](const SpacingUnit* a, const SpacingUnit* b) {
    const double fa = featureOf(a->bounds, cross, feature), fb = featureOf(b->bounds, cross, feature);
    return fa != fb ? fa < fb : a->key < b->key;
  });
  std::vector<std::vector<const SpacingUnit*>> rows;
  for (std::size_t i = 0; i < sorted.size();) {
    // The slack is measured from the first unit of the row, not from the neighbour, so a slow
    // drift cannot chain units together: features 0, 0.08 and 0.15 give the rows {0, 0.08} and
    // {0.15}.
    const double first = featureOf(sorted[i]->bounds, cross, feature);
    std::size_t j = i;
    while (j < sorted.size() && featureOf(sorted[j]->bounds, cross, feature) - first <= kRowSlackMm) ++j;
    std::vector<const SpacingUnit*> row(sorted.begin() + i, sorted.begin() + j);
    std::stable_sort(row.begin(), row.end(), [&](const SpacingUnit* a, const SpacingUnit* b) {
      const double sa = startOn(a->bounds, axis), sb = startOn(b->bounds, axis);
      if (sa != sb) return sa < sb;
      const double ea = endOn(a->bounds, axis), eb = endOn(b->bounds, axis);
      return ea != eb ? ea < eb : a->key < b->key;
    });
    rows.push_back(std::move(row));
    i = j;
  }
  return rows;
}

// Compares later gaps with the first gap of the run, not with the one before. For gaps 5, 5, 5, 8,
// 8 between six units, units 0 to 3 form one run, the scan resumes at unit 2, and units 3 to 5
// form the next.
void addRunsOfRow(const std::vector<const SpacingUnit*>& row, Axis axis, CrossFeature feature,
                  std::vector<SpacingRun>& out) {
  const auto gapAt = [&](std::size_t i) { return Gap{endOn(row[i]->bounds, axis), startOn(row[i + 1]->bounds, axis)}; };
  const auto width = [](Gap g) { return g.second - g.first; };
  for (std::size_t i = 0; i + 2 < row.size();) {
    const double u = width(gapAt(i)), h = width(gapAt(i + 1));
    if (!gapsEqual(u, h)) {
      ++i;
      continue;
    }
    std::size_t last = i + 2;
    while (last + 1 < row.size() && gapsEqual(width(gapAt(last)), u)) ++last;
    SpacingRun run;
    run.axis = axis;
    run.feature = feature;
    run.anchor = featureOf(row[i]->bounds, across(axis), feature);
    // gapsEqual lets through gaps a hair below zero, which must not become a negative run gap.
    run.gap = std::max(0.0, (u + h) / 2);
    run.first = row[i]->bounds;
    run.last = row[last]->bounds;
    // The two gaps nearest either end, kept for the guides of spacingSnap; in a run of three units
    // both pairs are the same.
    run.leading = {gapAt(i), gapAt(i + 1)};
    run.trailing = {gapAt(last - 2), gapAt(last - 1)};
    out.push_back(run);
    // The run's last pair may start the next run.
    i = last - 1;
  }
}

struct Candidate {
  double adjust = 0;
  const SpacingRun* run = nullptr;
  bool after = true;
};

}  // namespace

// The slack grows with the larger gap but stays between 0.01 and 0.05: a gap of 2 allows 0.01, of
// 10 allows 0.02, of 100 allows 0.05. Overlapping pairs and NaN fail the first test.
bool gapsEqual(double u, double h) {
  if (!(u >= kGapFloor && h >= kGapFloor)) return false;
  return std::abs(u - h) <= std::max(0.01, std::min(0.05, 0.002 * std::max(u, h)));
}

std::vector<SpacingRun> equalSpacingRuns(const std::vector<SpacingUnit>& units) {
  std::vector<SpacingRun> runs;
  if (units.size() < 3) return runs;
  for (Axis axis : {Axis::kX, Axis::kY}) {
    for (CrossFeature feature : kFeatures) {
      for (const auto& row : rowsOf(units, axis, feature)) addRunsOfRow(row, axis, feature, runs);
    }
  }
  return runs;
}

namespace internal {

// Tries the moved box one run gap beyond either end of each run that shares its row, and keeps the
// smallest shift within the tolerance.
std::optional<SpacingSnap> spacingSnap(const Box& moved, Axis axis, const std::vector<SpacingRun>& runs,
                                       double tolerance) {
  const Axis cross = across(axis);
  std::optional<Candidate> best;
  // The first offer wins a near tie, so rounding noise cannot flip the choice; within one run that
  // favours the place after it.
  const auto offer = [&](double adjust, const SpacingRun& run, bool after) {
    if (std::abs(adjust) > tolerance) return;
    if (best && !(std::abs(adjust) < std::abs(best->adjust) - kBeats)) return;
    best = Candidate{adjust, &run, after};
  };
  for (const SpacingRun& run : runs) {
    if (run.axis != axis) continue;
    if (std::abs(featureOf(moved, cross, run.feature) - run.anchor) > tolerance) continue;
    const double runFrom = std::min(startOn(run.first, cross), startOn(run.last, cross));
    const double runTo = std::max(endOn(run.first, cross), endOn(run.last, cross));
    if (endOn(moved, cross) < runFrom || startOn(moved, cross) > runTo) continue;
    // With a run ending at 30, a gap of 5 and a box starting at 34, the shift is 30 + 5 − 34 = +1.
    offer(endOn(run.last, axis) + run.gap - startOn(moved, axis), run, true);
    offer(startOn(run.first, axis) - run.gap - endOn(moved, axis), run, false);
  }
  if (!best) return std::nullopt;
  const SpacingRun& run = *best->run;
  // Measured after the shift, so the third guide spans the gap as it will be once the box has
  // snapped.
  const double start = startOn(moved, axis) + best->adjust, end = endOn(moved, axis) + best->adjust;
  const double at =
      std::min({startOn(moved, cross), startOn(run.first, cross), startOn(run.last, cross)}) - 2 * tolerance;
  std::vector<Gap> gaps;
  if (best->after) {
    gaps = {run.trailing[0], run.trailing[1], Gap{endOn(run.last, axis), start}};
  } else {
    gaps = {Gap{end, startOn(run.first, axis)}, run.leading[0], run.leading[1]};
  }
  SpacingSnap snap{best->adjust, {}};
  // The guides carry the run's gap rather than their own widths, which may differ within the slack
  // of gapsEqual.
  for (const Gap& g : gaps) snap.guides.push_back(GuideLine{cross, at, g.first, g.second, run.gap});
  return snap;
}

}  // namespace internal
}  // namespace tsr::geometry
