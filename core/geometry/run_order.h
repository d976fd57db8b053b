// Run ordering: the cost of travel between two runs of one object, and the
// direction and seam of each run of a line object chosen so that the
// whole object costs the fewest trims and then the least travel.
//
//   std::vector<OrderRun> runs = ...;              // reverse, seams per run
//   RunOrderOptions options{.startNear = Point{0, 0}};
//   std::vector<Polyline> stitched = orderRunsAndSeams(runs, options);
#pragma once
#include <optional>
#include <vector>

#include "geometry/order_search.h"
#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kRunTrimMm = 8;
// Ends of a run closer than this make it a closed ring.
inline constexpr double kRunClosedMm = 1e-7;
// Seams tried around each reference point.
inline constexpr int kSeamsPerReference = 4;

// What happens at a run's boundary.
enum class TrimMark {
  kNone,  // the cost rules decide
  kTrim,  // always cut the thread here
  kJump,  // never cut here, however far the next run starts
};

struct OrderRun {
  Polyline points{};
  // The run may be stitched backwards (open runs only).
  bool reverse = false;
  // Point indexes at which a closed run may be entered.
  std::vector<int> seams{};
  bool forceTrimBefore = false;
  bool trimBefore = false;
  TrimMark trimAfter = TrimMark::kNone;
};

struct RunOrderOptions {
  std::optional<Point> startNear{};
  std::optional<Point> endNear{};
  double trimMm = kRunTrimMm;
  // The trimAfter of the run stitched before the first one.
  TrimMark previousTrimAfter = TrimMark::kNone;
};

// One trim when the next run forces or asks for it, when the previous run
// ends with a trim, or (unless it ends with a jump) when the travel is
// longer than trimMm; the distance is the straight travel.
Cost travelCost(Point from, Point to, const RunOrderOptions& options,
                const OrderRun* previous = nullptr, const OrderRun* next = nullptr);

// The runs' points in their given order, each possibly reversed or entered
// at a seam, so that start, runs and end cost the least. Unchanged without
// runs or without startNear and endNear.
std::vector<Polyline> orderRunsAndSeams(const std::vector<OrderRun>& runs,
                                        const RunOrderOptions& options);

}  // namespace tsr::geometry
