// Assembling a satin's runs: the underlay laid so that it ends where the
// cover begins, gaps bridged where the cover hides them, and runs joined by
// travel inside the shape, so a satin object sews through without trims
// wherever its shape allows.
//
//   AssemblyOptions how{.joinAcross = JoinAcross::kYes, .groupStarts = {0, 2}};
//   Runs runs = assembleSatinRuns(underlay, cover, rings, how);
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/order_search.h"
#include "geometry/travel_chain.h"
#include "satin/satin_types.h"

namespace tsr::satin {

// Whether runs may be joined by long travel through the middle of the shape
// (the columns of a decomposed or centre-line shape, whose underlay and
// cover lie far apart), or only by short hops.
enum class JoinAcross {
  kNo,   // hops of at most 4 mm
  kYes,  // underlay travel up to 200 mm, along the skeleton where it can
};

// Whether a point lies where the satin's stitches cover it (the band of a
// line satin).
using InsideTest = std::function<bool(geometry::Point)>;

inline constexpr double kCoverJoinMm = 4;
inline constexpr double kAcrossJoinMm = 200;
inline constexpr double kSatinTravelStepMm = 2.5;
// Stitches laid across a bridged gap are at most this long.
inline constexpr double kBridgeStitchMm = 2;

struct AssemblyOptions {
  JoinAcross joinAcross = JoinAcross::kNo;
  geometry::KeepOrder keepOrder = geometry::KeepOrder::kNo;
  // Where the underlay of each column, pair, branch or subpath begins.
  std::vector<std::size_t> groupStarts{};
  std::optional<SatinHints> hints{};
  // With one, the runs are only bridged, never routed.
  InsideTest inside{};
  double joinToleranceMm = kCoverJoinMm;
};

// Underlay first, then cover, joined as the options say.
Runs assembleSatinRuns(Runs underlay, Runs cover, const std::vector<geometry::Polyline>& rings,
                       const AssemblyOptions& options = {});

struct OrderedRuns {
  Runs underlay{};
  Runs cover{};
};

// The underlay groups in reverse order, each run turned to end where the
// next begins and the last where the cover begins; a single cover run is
// also tried reversed, and the variant that meets the hints better is kept.
OrderedRuns orderUnderlayRuns(Runs underlay, Runs cover, const std::vector<std::size_t>& groupStarts,
                              const std::optional<SatinHints>& hints);

// Consecutive runs merged where the gap between them is tiny, or short and
// hidden: inside the band, or under the zigzag of a cover run's first or
// last stitches. A merged gap gets stitches of at most 2 mm.
Runs bridgeCoveredGaps(const Runs& runs, const Runs& cover, const InsideTest& inside = {},
                       double toleranceMm = kCoverJoinMm);

// Runs joined by travel inside the rings no longer than the limit; across,
// the travel follows the skeleton where that is short enough.
Runs joinRunsInside(const Runs& runs, const std::vector<geometry::Polyline>& rings, JoinAcross joinAcross,
                    geometry::KeepOrder keepOrder, double limitMm = kCoverJoinMm);

// The satin spacing floor: a stitch shorter than this puts the needle
// twice into the same hole.
inline constexpr double kShortestSatinStitchMm = 0.1;

// Needle points closer than the floor to the last one kept are dropped
// where the stitch that follows stays within longestMm (0: any length); a
// run's ends stay, and a run shorter than the floor goes.
Runs dropShortStitches(const Runs& runs, double longestMm, double floorMm = kShortestSatinStitchMm);

// How well a satin starting and ending at these points meets the hints:
// the hint distances beyond trimMm, then the sum of squared distances.
geometry::Cost hintScore(geometry::Point start, geometry::Point end, const SatinHints& hints);

}  // namespace tsr::satin
