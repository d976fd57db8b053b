// Quilt routes: one walk over a network that sews every section, preferring
// to sew whole pattern lines in one go, with return passes over lines
// already sewn.
//
//   RouteBudget budget;
//   std::optional<std::vector<RouteStep>> steps =
//       TSR_TRY(quiltEulerRoute(network, Doubling::kOnce, Pinned::kNo, budget));
//   if (!steps) steps = TSR_TRY(quiltFallbackRoute(network, Doubling::kOnce, Pinned::kNo, budget));
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "common/result.h"
#include "quilt/quilt_network.h"

namespace tsr::quilt {

// Router steps, searched nodes and points a quilt may cost in all.
inline constexpr std::size_t kQuiltOperationBudget = 2'000'000;

// Counts work against kQuiltOperationBudget; past it the quilt fails with
// "quilt.error.tooLarge" rather than computing for minutes.
class RouteBudget {
 public:
  [[nodiscard]] Result<void> take(std::size_t count = 1);

 private:
  std::size_t m_left = kQuiltOperationBudget;
};

// How often each section is sewn.
enum class Doubling {
  kOnce,   // once, with travel where the walk must pass again
  kTwice,  // every section there and back, no travel
};

// Whether the route must come back to where it starts.
enum class Pinned {
  kNo,   // the route may end anywhere
  kYes,  // the start is fixed, so the route returns to it
};

// None when the network has no sections or chains, when the walk needs
// the fallback and it gives nothing, or when the walk runs out of budget
// (with shared sections the fallback's own walk is answered then).
Result<std::optional<std::vector<RouteStep>>> quiltEulerRoute(const QuiltNetwork& network, Doubling doubling,
                                                              Pinned pinned, RouteBudget& budget);

// An Euler walk over the sections with the odd nodes paired by shortest
// paths sewn as travel.
Result<std::vector<RouteStep>> quiltFallbackRoute(const QuiltNetwork& network, Doubling doubling, Pinned pinned,
                                                  RouteBudget& budget);

}  // namespace tsr::quilt
