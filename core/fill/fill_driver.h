// Fill driver: one closed (possibly compound) object path with fill
// parameters becomes the object's stitch runs, the underlay first and then
// the cover. The path is split into islands that the island planner orders;
// each island picks the generator of its pattern, keeps the construction
// with the fewest gaps, applies the two-colour gradient, adds the outline
// run and places the underlay so that it ends where the cover begins.
//
//   FillParams params = fillParamsFrom(object["params"]);
//   Runs runs = TSR_TRY(fillPath(path, params, {}, {.startNear = pen}));
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "common/result.h"
#include "fill/fill_params.h"
#include "fill/row_fill.h"
#include "geometry/order_search.h"
#include "geometry/path.h"

namespace tsr::fill {

inline constexpr double kFillFlattenMm = 0.1;
inline constexpr double kDefaultTrimMm = 8;
inline constexpr double kShortestRunMm = 0.05;
inline constexpr double kUnderlayTravelLimitMm = 2000;
// Ring count × point count the hole test may spend (it samples every ring
// against all others); a shape beyond is refused rather than left hanging.
inline constexpr double kMaxHoleTestWork = 4e8;
// Outlines of more points are simplified within 0.01 mm first; inside tests
// over more points than the spatial index bins fall back to plain loops, so
// an outline still above the limit is refused.
inline constexpr std::size_t kSimplifyOutlineAbove = 50000;
inline constexpr double kOutlineSimplifyFineMm = 0.01;
inline constexpr std::size_t kMaxFillOutlinePoints = 65536;
// Pull compensation beyond this grows outlines past any hoop (the outline
// run alone would need billions of needle points).
inline constexpr double kMaxPullCompMm = 50;

struct FillOptions {
  std::optional<geometry::Point> startNear{};
  std::optional<geometry::Point> endNear{};
  double trimMm = kDefaultTrimMm;
  // Counts the gaps of a run list in place of the driver's own count.
  std::function<double(const Runs&)> score{};
  // Travel may pass through the corridor regions (the cover-thin road).
  bool walkThroughCorridors = false;
  // Regions the underlay travel may use; the corridors when none.
  std::optional<std::vector<Rings>> underlayGuardCorridors{};
  // The path whose extent sets the gradient's scale; the island's own
  // outline when none.
  geometry::PathRef gradientDomain{};
  std::function<void(const Runs&)> captureCover{};
  std::function<void(const Runs&)> captureUnderlay{};
  geometry::LockFirst lockFirst = geometry::LockFirst::kNo;
  // The setting maxSatinStitchMm, used by the satin pattern.
  double maxSatinStitchMm = 8;
};

// The cleaned rings of a path flattened at 0.1 mm with a hole flag each;
// cached per path record.
struct FillOutline {
  RingsRef rings;
  std::vector<bool> holes;
  geometry::Box box;
};
using FillOutlineRef = std::shared_ptr<const FillOutline>;
Result<FillOutlineRef> fillOutline(const geometry::PathRef& path);

// Underlay first, then cover, over all islands in their planned order.
// The corridors are other objects' areas (a ring list each, even-odd) that
// travel may pass under.
Result<Runs> fillPath(const geometry::PathRef& path, const FillParams& params, const std::vector<Rings>& corridors = {},
                      const FillOptions& options = {});
// The runs of one island.
Result<Runs> fillShape(const geometry::PathRef& path, const FillParams& params,
                       const std::vector<Rings>& corridors = {}, const FillOptions& options = {});

// An underlay laid into its cover: the runs joined by travel inside the
// outline (preferring the skeleton, or under the corridors), thinned and
// kept a margin inside the path flattened at 0.02 mm and the guard
// corridors, then led into the cover by safe travel, so the machine passes
// from underlay to cover without a trim where the shape allows.
struct UnderlayIntoCover {
  Runs underlay;  // the finished underlay alone
  Runs runs;      // the underlay joined to the cover, then the rest of the cover
};
UnderlayIntoCover underlayIntoCover(Runs underlay, const Runs& cover, const geometry::PathRef& path,
                                    const FillOutline& outline, const FillParams& params,
                                    const std::vector<Rings>& corridors, const std::vector<Rings>& guards);

}  // namespace tsr::fill
