// The raster skeleton of a letter-sized shape and travel routing over many
// runs: inner loops of the fills, satins and running stitches, which call
// them for every object of a design.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/support/peak_memory.h"
#include "geometry/order_search.h"
#include "geometry/ring.h"
#include "geometry/run_order.h"
#include "geometry/safe_travel.h"
#include "geometry/skeleton.h"
#include "geometry/travel_chain.h"
#include "geometry/internal/travel_graph.h"
#include "geometry/travel_routers.h"

namespace tsr::bench {

using geometry::Point;
using geometry::Polyline;

namespace {

// A capital A, 100 × 100 mm: two legs 16 mm wide joined by a crossbar, with
// a triangular counter above the bar.
std::vector<Polyline> letterA() {
  // Y grows downwards: the apex is the edge at y = 0 and the feet stand at y = 100. The bar fills
  // the 16 mm between the counter's base at y = 56 and the notch between the legs, which starts at
  // y = 72.
  const Polyline outer{{0, 100},  {40, 0},  {60, 0},  {100, 100}, {82, 100}, {72, 72},
                       {28, 72},  {18, 100}};
  const Polyline counter{{34, 56}, {66, 56}, {50, 16}};
  return {outer, counter};
}

// An S-shaped stroke about 12 mm wide sampled finely, the kind of outline
// a traced or lettered shape brings: 100 × 100 mm, 720 points.
std::vector<Polyline> letterS() {
  Polyline left, right;
  for (int i = 0; i <= 360; ++i) {
    const double t = i / 360.0;
    // The angle sweeps 450 degrees, from -45 to 405, while y climbs evenly from 5 to 95. At t = 0
    // the centre is about (25.3, 5).
    const double angle = t * 2 * std::numbers::pi * 1.25 - std::numbers::pi / 4;
    const Point centre{50 + 35 * std::sin(angle), 5 + 90 * t};
    // The derivative of the centre by t: the 2π × 1.25 is the angle's own rate and 90 that of y.
    // It must follow any change to the two lines above, or the stroke's width would vary.
    const Point tangent = geometry::normalize({35 * std::cos(angle) * 2 * std::numbers::pi * 1.25, 90});
    const Point normal = perpendicular(tangent);
    left.push_back(add(centre, scale(normal, 6)));
    right.push_back(subtract(centre, scale(normal, 6)));
  }
  Polyline ring = left;
  // The right side goes in backwards, so the ring runs down one side and back up the other; in
  // forward order the joining edges would cross the stroke.
  ring.insert(ring.end(), right.rbegin(), right.rend());
  return {ring};
}

void BM_SkeletonLetterA(benchmark::State& state) {
  const std::vector<Polyline> rings = letterA();
  geometry::SkeletonOptions options;
  options.pxPerMm = static_cast<double>(state.range(0));
  std::size_t branches = 0;
  // Reset after the rings are built, so that a peak reached during setup is not reported as the
  // skeleton's.
  bench::resetPeakBytes();
  for (auto _ : state) {
    std::vector<geometry::SkeletonBranch> out = computeRasterSkeleton(rings, options);
    branches = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["branches"] = static_cast<double>(branches);
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
// Doubling the pixels per millimetre gives four times the pixels: the 100 mm square takes 400 ×
// 400 at 4 and 800 × 800 at 8.
BENCHMARK(BM_SkeletonLetterA)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_SkeletonLetterS(benchmark::State& state) {
  const std::vector<Polyline> rings = letterS();
  geometry::SkeletonOptions options;
  options.pxPerMm = static_cast<double>(state.range(0));
  for (auto _ : state) {
    std::vector<geometry::SkeletonBranch> out = computeRasterSkeleton(rings, options);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SkeletonLetterS)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// 500 short runs scattered over the letter A, listed out of order.
std::vector<Polyline> scatteredRuns(const std::vector<Polyline>& rings, int count) {
  std::vector<Polyline> runs;
  const std::shared_ptr<const std::vector<Polyline>> shared =
      std::make_shared<const std::vector<Polyline>>(rings);
  // The rings must have room for such runs, since only accepted ones end the loop. The positions
  // are the same on each call, and recur after 1000 steps (up to rounding), as 37100 and 61700 are
  // multiples of 100; a large count can thus repeat runs.
  for (int k = 0; runs.size() < static_cast<std::size_t>(count); ++k) {
    const double x = std::fmod(k * 37.1, 100), y = std::fmod(k * 61.7, 100);
    const Point a{x, y}, b{x + 1.5, y};
    // Tested in both directions, then lengthened by 0.5 mm at either end, so a run keeps that much
    // room along its line. In the A, k = 1 gives a run from (37.1, 61.7) in the crossbar; k = 2
    // falls at (74.2, 23.4), right of the letter, and is dropped.
    if (geometry::internal::segmentInside(a, b, rings) && geometry::internal::segmentInside(b, a, rings) &&
        geometry::internal::segmentInside({x - 0.5, y}, {x + 2, y}, rings)) {
      runs.push_back({a, b});
    }
  }
  return runs;
}

void BM_ConnectRunsInside(benchmark::State& state) {
  const std::vector<Polyline> rings = letterA();
  const std::vector<Polyline> runs = scatteredRuns(rings, static_cast<int>(state.range(0)));
  std::size_t out = 0;
  for (auto _ : state) {
    std::vector<Polyline> joined = connectRunsInside(runs, rings, 3, 12);
    out = joined.size();
    benchmark::DoNotOptimize(joined);
  }
  state.counters["runs_out"] = static_cast<double>(out);
}
BENCHMARK(BM_ConnectRunsInside)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// 500 fill rows across the letter A, in row order as a row fill lists them:
// the common case, where most rows join the one before.
void BM_ConnectFillRows(benchmark::State& state) {
  const std::vector<Polyline> rings = letterA();
  std::vector<Polyline> rows;
  for (int k = 0; k < 500; ++k) {
    const double y = 0.5 + k * 0.198;
    // The row's pieces inside the shape, found by sampling.
    double start = -1;
    // Step 1001 is never inside, which closes a piece still open at x = 100.
    for (int step = 0; step <= 1001; ++step) {
      const double x = step * 0.1;
      const bool inside = step <= 1000 && pointInRings({x, y}, rings);
      if (inside && start < 0) start = x;
      if (!inside && start >= 0) {
        // Here x is the first sample outside. Samples inside from 30.0 to 40.0 give x = 40.1 and a
        // piece from 30.1 to 39.9, clear of the outline. Odd rows run right to left, though a
        // row's pieces are still listed left to right.
        if (x - start > 1) rows.push_back(k % 2 ? Polyline{{x - 0.2, y}, {start + 0.1, y}} : Polyline{{start + 0.1, y}, {x - 0.2, y}});
        start = -1;
      }
    }
  }
  std::size_t out = 0;
  for (auto _ : state) {
    std::vector<Polyline> joined = connectRunsInside(rows, rings, 3, 12);
    out = joined.size();
    benchmark::DoNotOptimize(joined);
  }
  // Not simply 500: a row that crosses the counter or both legs gives two pieces.
  state.counters["runs_in"] = static_cast<double>(rows.size());
  state.counters["runs_out"] = static_cast<double>(out);
}
BENCHMARK(BM_ConnectFillRows)->Unit(benchmark::kMillisecond);

void BM_InsideRouterQueries(benchmark::State& state) {
  const std::vector<Polyline> rings = letterS();
  const std::vector<Polyline> runs = scatteredRuns(rings, 500);
  // Built once before the loop, so its construction stays out of the timing.
  const geometry::TravelRouter route = insideRouter(rings);
  std::size_t found = 0;
  for (auto _ : state) {
    // Cleared each time, so the counter tells the routes found in one pass of 499 queries, not a
    // sum over the iterations.
    found = 0;
    for (std::size_t k = 1; k < runs.size(); ++k) found += route(runs[k - 1].back(), runs[k].front()).has_value();
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_InsideRouterQueries)->Unit(benchmark::kMillisecond);

void BM_SafeTravelKeep(benchmark::State& state) {
  const std::vector<Polyline> rings = letterA();
  const std::vector<Polyline> runs = scatteredRuns(rings, 500);
  Polyline walk;
  // Joins the runs end to end into one line of 1000 points; the straight links between scattered
  // runs need not stay inside the letter.
  for (const Polyline& run : runs) walk.insert(walk.end(), run.begin(), run.end());
  for (auto _ : state) {
    // Made anew in each iteration, so the figure includes building the router as well as the call
    // to keep.
    const geometry::SafeTravelRouter router({rings});
    std::vector<Polyline> pieces = router.keep({walk}, 4);
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_SafeTravelKeep)->Unit(benchmark::kMillisecond);

void BM_OrderRunsAndSeams(benchmark::State& state) {
  const std::vector<Polyline> lines = scatteredRuns(letterA(), 500);
  std::vector<geometry::OrderRun> runs;
  for (const Polyline& line : lines) runs.push_back({line, true});
  // The order is to begin near the A's left foot and end near its right one.
  const geometry::RunOrderOptions options{.startNear = Point{0, 100}, .endNear = Point{100, 100}};
  for (auto _ : state) {
    std::vector<Polyline> out = orderRunsAndSeams(runs, options);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_OrderRunsAndSeams)->Unit(benchmark::kMicrosecond);

void BM_SearchRunOrder(benchmark::State& state) {
  const std::vector<Polyline> runs = scatteredRuns(letterA(), static_cast<int>(state.range(0)));
  // A negative index stands for a fixed end: the left foot as from, the right foot as to. Runs are
  // not reversed, so the cost from one run to another can differ from the cost back.
  const geometry::OrderCost cost = [&](int from, int to) -> geometry::Cost {
    const Point a = from < 0 ? Point{0, 100} : runs[from].back();
    const Point b = to < 0 ? Point{100, 100} : runs[to].front();
    const double d = distance(a, b);
    // A travel over 8 mm sets the first part to 1; exactly 8 mm leaves it 0. From the start to the
    // first run, at (37.1, 61.7), it is about 53.3 mm, so the cost is {1, 53.3}.
    return {d > 8 ? 1 : 0, d};
  };
  for (auto _ : state) {
    std::vector<int> order = searchRunOrder(static_cast<int>(runs.size()), cost);
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_SearchRunOrder)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench
