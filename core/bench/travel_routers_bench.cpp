// Travel routers over finely sampled outlines: a router is built per call
// and asked a few routes, so its building costs as much as its answers.
// The sizes double so that the growth with the ring's points shows; every
// iteration takes the rings moved a micron further than the last, so the
// content-keyed caches (segment indexes, skeletons) do not answer.
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "geometry/travel_routers.h"

namespace tsr::bench {

using geometry::Polyline;

namespace {

constexpr int kQueries = 16;

Polyline circle(double r, int points, double shift) {
  Polyline ring;
  ring.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double a = 2 * std::numbers::pi * i / points;
    ring.push_back({r * std::cos(a) + shift, r * std::sin(a)});
  }
  return ring;
}

// A disc of radius 50 mm: every route between its inner points is straight.
std::vector<Polyline> disc(int points, double shift) { return {circle(50, points, shift)}; }

// A ring of radius 50 mm with a hole of 30 mm, the points split between the
// two circles: routes across the hole go round it.
std::vector<Polyline> annulus(int points, double shift) {
  return {circle(50, points / 2, shift), circle(30, points - points / 2, shift)};
}

struct Answers {
  int found = 0;
  double length = 0;  // of the routes found, so that a changed route shows
};

// Pairs of points 40 mm from the centre on nearly opposite sides.
Answers answerQueries(const geometry::TravelRouter& route, double shift) {
  Answers answers;
  for (int k = 0; k < kQueries; ++k) {
    const double a = 2 * std::numbers::pi * k / kQueries;
    const geometry::Point from{40 * std::cos(a) + shift, 40 * std::sin(a)};
    const geometry::Point to{-40 * std::cos(a + 0.2) + shift, -40 * std::sin(a + 0.2)};
    if (const std::optional<Polyline> path = route(from, to)) {
      ++answers.found;
      answers.length += routeLength(*path);
    }
  }
  return answers;
}

enum class Router { kInside, kVisibility, kInnerTravel };

geometry::TravelRouter build(Router kind, const std::vector<Polyline>& rings) {
  switch (kind) {
    case Router::kInside: return insideRouter(rings);
    case Router::kVisibility: return visibilityRouter(rings);
    case Router::kInnerTravel: return innerTravelRouter(rings);
  }
  return {};
}

void runRouter(benchmark::State& state, Router kind,
               std::vector<Polyline> (*shape)(int points, double shift)) {
  const int points = static_cast<int>(state.range(0));
  Answers answers;
  int iteration = 0;
  for (auto _ : state) {
    const double shift = 1e-3 * ++iteration;
    const std::vector<Polyline> rings = shape(points, shift);
    answers = answerQueries(build(kind, rings), shift);
  }
  state.counters["found"] = answers.found;
  state.counters["route_mm"] = answers.length;
}

void BM_InsideRouterDisc(benchmark::State& state) { runRouter(state, Router::kInside, disc); }
void BM_VisibilityRouterDisc(benchmark::State& state) { runRouter(state, Router::kVisibility, disc); }
void BM_InnerTravelRouterDisc(benchmark::State& state) { runRouter(state, Router::kInnerTravel, disc); }
void BM_InsideRouterAnnulus(benchmark::State& state) { runRouter(state, Router::kInside, annulus); }
void BM_InnerTravelRouterAnnulus(benchmark::State& state) {
  runRouter(state, Router::kInnerTravel, annulus);
}

void ringSizes(benchmark::internal::Benchmark* b) {
  b->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_InsideRouterDisc)->Apply(ringSizes);
BENCHMARK(BM_VisibilityRouterDisc)->Apply(ringSizes);
BENCHMARK(BM_InnerTravelRouterDisc)->Apply(ringSizes);
BENCHMARK(BM_InsideRouterAnnulus)->Apply(ringSizes);
BENCHMARK(BM_InnerTravelRouterAnnulus)->Apply(ringSizes);

}  // namespace
}  // namespace tsr::bench
