// Polygon booleans behind the one adapter, per engine: the union of 2,000
// overlapping discs and the erosion of a 300-vertex outline by 0.5 mm, the
// two workloads that decide which engine serves which operation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "geometry/boolean.h"
#include "geometry/offset.h"
#include "geometry/polygon_ops.h"
#include "geometry/region_stroke.h"
#include "geometry/segment_index.h"
#include "support/peak_memory.h"
#include "common/uuid.h"
#include "wasm/operations.h"

namespace tsr::bench {

using geometry::PolygonEngine;
using geometry::Polyline;
using geometry::Region;

namespace {

// A region is a list of polygons, each a list of rings; this one has a single polygon without
// holes. The first point is repeated at the end because regions here carry closed rings, while
// discPolygon's ring is closed by hand.
Region discRegion(geometry::Point centre, double r) {
  Polyline ring = discPolygon(centre, r);
  ring.push_back(ring.front());
  return {{ring}};
}

// 2,000 discs of radius 1.5 along a spiral, each overlapping its neighbours.
std::vector<Region> overlappingDiscs() {
  std::vector<Region> discs;
  for (int i = 0; i < 2000; ++i) {
    // Neighbours along the spiral lie about 0.05 * radius apart, from 0.25 at the start to 2.25 at
    // the end, below the disc diameter of 3. A full turn takes about 126 steps and moves outwards
    // by about 2.5, so discs of adjacent turns overlap too and the union has to merge across
    // turns.
    const double angle = i * 0.05;
    const double radius = 5 + i * 0.02;
    discs.push_back(discRegion({radius * std::cos(angle), radius * std::sin(angle)}, 1.5));
  }
  return discs;
}

// A wavy closed outline of 300 vertices, about 60 mm across.
Polyline wavyOutline() {
  Polyline ring;
  // The loop stops before i = 300, which would repeat the first point, so the ring is open. The
  // radius swings between 26 and 34 in nine waves and never nears zero, so the outline does not
  // cross itself.
  for (int i = 0; i < 300; ++i) {
    const double angle = 2 * std::numbers::pi * i / 300;
    const double radius = 30 + 4 * std::sin(angle * 9);
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return ring;
}

// The closed form of wavyOutline for the calls that take a region; those that take plain rings get
// the open outline.
Region outlineRegion() {
  Polyline ring = wavyOutline();
  ring.push_back(ring.front());
  return {{ring}};
}

// Hands all 2,000 discs to the engine at once, as the counterpart to the grouped union in
// BM_UnionDiscsBatched over the same input.
void BM_UnionDiscsOneCall(benchmark::State& state) {
  const auto engine = static_cast<PolygonEngine>(state.range(0));
  const std::vector<Region> discs = overlappingDiscs();
  for (auto _ : state) benchmark::DoNotOptimize(combineRegions(geometry::BooleanOp::kUnion, discs, engine));
}
BENCHMARK(BM_UnionDiscsOneCall)
    ->ArgName("engine")
    ->Arg(static_cast<int>(geometry::PolygonEngine::kLattice))
    ->Arg(static_cast<int>(geometry::PolygonEngine::kGeometry))
    ->Unit(benchmark::kMillisecond);

// batchedUnion's grouping (32 at a time, repeated) with a fixed engine.
void BM_UnionDiscsBatched(benchmark::State& state) {
  const auto engine = static_cast<PolygonEngine>(state.range(0));
  const std::vector<Region> discs = overlappingDiscs();
  for (auto _ : state) {
    // Each iteration needs its own copy, as the levels replace one another; the copy is part of
    // the measured time.
    std::vector<Region> level = discs;
    // Each pass turns a group into one region until a single one is left: with groups of 32, 2,000
    // discs become 63 regions, then 2, then 1.
    while (level.size() > 1) {
      std::vector<Region> next;
      for (std::size_t from = 0; from < level.size(); from += geometry::kUnionBatchSize) {
        // The last group may be short: the first pass ends with the 16 discs from 1,984 to 2,000.
        const std::size_t to = std::min(level.size(), from + geometry::kUnionBatchSize);
        std::vector<Region> group(level.begin() + from, level.begin() + to);
        next.push_back(combineRegions(geometry::BooleanOp::kUnion, group, engine).value());
      }
      level = std::move(next);
    }
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_UnionDiscsBatched)
    ->ArgName("engine")
    ->Arg(static_cast<int>(geometry::PolygonEngine::kLattice))
    ->Arg(static_cast<int>(geometry::PolygonEngine::kGeometry))
    ->Arg(static_cast<int>(geometry::PolygonEngine::kAuto))
    ->Unit(benchmark::kMillisecond);

void BM_BatchedUnionAsShipped(benchmark::State& state) {
  const std::vector<Region> discs = overlappingDiscs();
  // Reset once the discs are built, so that the peak leaves out the building; it then spans all
  // iterations, not one union.
  bench::resetPeakBytes();
  for (auto _ : state) benchmark::DoNotOptimize(batchedUnion(discs));
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_BatchedUnionAsShipped)->Unit(benchmark::kMillisecond);

// Takes the same discs as BM_BatchedUnionAsShipped and measures the same way, so the two can be
// compared directly.
void BM_RobustUnionAsShipped(benchmark::State& state) {
  const std::vector<Region> discs = overlappingDiscs();
  bench::resetPeakBytes();
  for (auto _ : state) benchmark::DoNotOptimize(robustUnion(discs));
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_RobustUnionAsShipped)->Unit(benchmark::kMillisecond);

// The same union through the facade's operation table: JSON in, JSON out,
// as the interface calls it (without the record wire and the text).
void BM_RobustUnionOperation(benchmark::State& state) {
  Json polygons = Json::array();
  for (const Region& disc : overlappingDiscs()) {
    Json ring = Json::array();
    // Only the first ring of the first polygon is copied, which is the whole disc as discRegion
    // builds it, closing point included.
    for (geometry::Point p : disc[0][0]) ring.push_back(Json::array({p.x, p.y}));
    polygons.push_back(Json::array({ring}));
  }
  // The operation takes an array of arguments, here holding one: the list of polygons.
  const Json args = Json::array({polygons});
  // Looked up by name before the loop, so the search is not timed. The pointer is dereferenced
  // below, so the name must be one the table holds.
  const wasm::Operation* op = wasm::findOperation("robustUnion");
  SequenceUuidSource uuids;
  wasm::OperationContext context{uuids};
  for (auto _ : state) benchmark::DoNotOptimize(op->run(args, context));
}
BENCHMARK(BM_RobustUnionOperation)->Unit(benchmark::kMillisecond);

// Two overlapping 2,000-vertex wavy outlines, per operation and engine.
void BM_CombinePair(benchmark::State& state) {
  const auto op = static_cast<geometry::BooleanOp>(state.range(0));
  const auto engine = static_cast<PolygonEngine>(state.range(1));
  Polyline a;
  Polyline b;
  for (int i = 0; i < 2000; ++i) {
    const double angle = 2 * std::numbers::pi * i / 2000;
    const double radius = 30 + 3 * std::sin(angle * 40);
    a.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    // The second outline is the first moved by (20, 5), about 20.6 between centres. With radii
    // from 27 to 33 the two overlap only in part, so each of the four operations has a result that
    // is not empty.
    b.push_back({radius * std::cos(angle) + 20, radius * std::sin(angle) + 5});
  }
  a.push_back(a.front());
  b.push_back(b.front());
  const std::vector<Region> operands = {{{a}}, {{b}}};
  for (auto _ : state) benchmark::DoNotOptimize(combineRegions(op, operands, engine));
}
BENCHMARK(BM_CombinePair)
    ->ArgNames({"op", "engine"})
    ->ArgsProduct(
        {{static_cast<int>(geometry::BooleanOp::kUnion), static_cast<int>(geometry::BooleanOp::kIntersect),
          static_cast<int>(geometry::BooleanOp::kExclude), static_cast<int>(geometry::BooleanOp::kDifference)},
         {static_cast<int>(geometry::PolygonEngine::kLattice), static_cast<int>(geometry::PolygonEngine::kGeometry)}})
    ->Unit(benchmark::kMillisecond);

// erodeRegion's two operations (the union of the bands, the difference)
// with a fixed engine, the bands merged in one call.
void BM_ErodeOutline(benchmark::State& state) {
  const auto engine = static_cast<PolygonEngine>(state.range(0));
  const Region region = outlineRegion();
  // Built before the loop, so the time covers the two booleans and not the making of the bands.
  const std::vector<Region> bands = geometry::boundaryBands({wavyOutline()}, 0.5);
  for (auto _ : state) {
    const Region cut = combineRegions(geometry::BooleanOp::kUnion, bands, engine).value();
    // The operands' order matters for a difference: the merged bands are taken away from the
    // region, which leaves the outline drawn in by 0.5.
    benchmark::DoNotOptimize(combineRegions(geometry::BooleanOp::kDifference, {region, cut}, engine));
  }
}
BENCHMARK(BM_ErodeOutline)
    ->ArgName("engine")
    ->Arg(static_cast<int>(geometry::PolygonEngine::kLattice))
    ->Arg(static_cast<int>(geometry::PolygonEngine::kGeometry))
    ->Unit(benchmark::kMillisecond);

// Times the whole erodeRegion call, with the argument choosing how its bands are merged and the
// engine left to the call, unlike BM_ErodeOutline.
void BM_ErodeRegionAsShipped(benchmark::State& state) {
  const auto balance = static_cast<geometry::UnionBalance>(state.range(0));
  const Region region = outlineRegion();
  bench::resetPeakBytes();
  for (auto _ : state) benchmark::DoNotOptimize(erodeRegion(region, 0.5, balance));
  state.counters["peak_bytes"] = static_cast<double>(bench::peakBytes());
}
BENCHMARK(BM_ErodeRegionAsShipped)
    ->ArgName("batched")
    ->Arg(static_cast<int>(geometry::UnionBalance::kOneByOne))
    ->Arg(static_cast<int>(geometry::UnionBalance::kBatched))
    ->Unit(benchmark::kMillisecond);

void BM_EvenOddRegion(benchmark::State& state) {
  const std::vector<Polyline> rings = {wavyOutline()};
  for (auto _ : state) benchmark::DoNotOptimize(evenOddRegion(rings));
}
BENCHMARK(BM_EvenOddRegion)->Unit(benchmark::kMicrosecond);

void BM_SegmentIndexContains(benchmark::State& state) {
  // Built once outside the loop, so only the queries are timed.
  const geometry::SegmentIndex index({wavyOutline()});
  int i = 0;
  for (auto _ : state) {
    // The probes sweep a square from -29 to about 28.5 on both axes. Its corners lie outside the
    // outline and its middle inside, so both answers occur. As 97 and 89 share no factor, a pair
    // repeats only after 97 * 89 = 8,633 queries.
    benchmark::DoNotOptimize(index.contains({(i % 97) * 0.6 - 29, (i % 89) * 0.65 - 29}));
    ++i;
  }
}
BENCHMARK(BM_SegmentIndexContains);

void BM_SegmentIndexDistance(benchmark::State& state) {
  const geometry::SegmentIndex index({wavyOutline()});
  int i = 0;
  for (auto _ : state) {
    // The same probe points as in BM_SegmentIndexContains, so the costs of the two queries
    // compare.
    benchmark::DoNotOptimize(index.distance({(i % 97) * 0.6 - 29, (i % 89) * 0.65 - 29}));
    ++i;
  }
}
BENCHMARK(BM_SegmentIndexDistance);

// A hand stroke of 2,000 samples (0.1 mm apart) that wanders across the
// mirror lines of the 60° region of a three-line axis and back, ending
// outside: kept in, smoothed, cut at the lines, fitted, clipped and closed
// along the boundary, as at the release of a freehand stroke.
void BM_StrokeToRegionShape(benchmark::State& state) {
  const geometry::SymmetryAxis axis{.center = {0, 0}, .angleDeg = 0, .count = 3};
  Polyline stroke;
  for (int i = 0; i < 2000; ++i) {
    const double t = i / 1999.0;
    // The angle drifts from -0.4 rad (-23 degrees) to about 1.64 rad (94 degrees), wider than a 60
    // degree region. The sine term changes by up to 10 per unit of t against the drift of 1.85, so
    // the stroke turns back again and again and can cross a mirror line more than once.
    const double angle = -0.4 + 1.85 * t + 0.25 * std::sin(t * 40);
    const double radius = 10 + 25 * t + 2 * std::sin(t * 23);
    stroke.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  const geometry::RegionStrokeOptions options{.freehand = {.smoothing = 0.1, .autoClose = true}, .snapMm = 1,
                                              .openEnds = geometry::OpenEnds::kCloseThroughRegion};
  for (auto _ : state) benchmark::DoNotOptimize(geometry::strokeToRegionShape(stroke, axis, 0, options));
}
BENCHMARK(BM_StrokeToRegionShape)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tsr::bench
