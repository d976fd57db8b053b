// Component row fill: the second construction of row fills. The rows are cut
// into sections that stitch as clean serpentines, sections whose end rows
// touch are linked, and the sections are visited so that the needle travels
// from one to the next over rows not yet stitched (where the cover hides the
// travel) instead of trimming. Where no such travel reaches the next section,
// an optional corridor walk may carry the travel through areas that later
// objects cover.
//
//   ComponentInfo info;
//   Runs runs = TSR_TRY(componentRowFill(rings, 45, 0.4, 4, {.pullCompMm = 0.2, .info = &info}));
//   CorridorWalk walk = corridorWalk({coverRings}, kFillCorridorLimitMm, &outline);
//   Runs joined = TSR_TRY(componentRowFill(rings, 45, 0.4, 4, {.pullCompMm = 0.2, .corridor = walk}));
#pragma once
#include <optional>

#include "common/result.h"
#include "fill/cover_thin.h"
#include "fill/row_fill.h"

namespace tsr::fill {

inline constexpr std::size_t kMaxSections = 4000;
inline constexpr double kInnerRowMarginMm = 0.5;
// Rows the travel may step onto: those within this much of the nearest
// reachable row, the nearest first.
inline constexpr double kTravelRowReachMm = 20;
inline constexpr std::size_t kTravelCandidateRows = 24;
// A connector may cross stitched rows near its start: within twice the
// spacing or 0.8 mm, whichever is more, but never farther than this.
inline constexpr double kComponentCrossingToleranceMm = 1.2;
inline constexpr std::size_t kCandidateSections = 6;
inline constexpr std::size_t kCorridorCandidates = 3;
inline constexpr std::size_t kMaxCorridorWalks = 24;
inline constexpr int kMaxComponentAlternatives = 10;
// Row visits the travel searches of one fill may spend in all; beyond, the
// remaining sections start new runs instead of searching.
inline constexpr std::size_t kMaxTravelVisits = 2'000'000;
// Undo-and-retry rounds of one fill; each re-stitches one section.
inline constexpr std::size_t kMaxPlacementRetries = 256;

// Travel shortening: chords replace stretches of a travel path.
inline constexpr std::size_t kShortenMinPoints = 8;
inline constexpr std::size_t kShortenMaxPoints = 2048;
inline constexpr std::size_t kShortenKeptEnds = 3;
inline constexpr std::size_t kShortenLookAhead = 64;
inline constexpr int kShortenTests = 256;
inline constexpr double kShortenClearanceMm = 0.3;
inline constexpr double kShortenGainMm = 0.1;
inline constexpr double kShortStitchMm = 0.4;

struct ComponentInfo {
  int comps = 0;
};

struct ComponentOptions {
  // The rows' stitch grid and pull compensation, as the row fill takes them.
  RowOffset offset = standardRowOffset();
  double pullCompMm = 0;
  double pullCompPct = 0;
  std::optional<geometry::Point> startNear{};
  std::optional<geometry::Point> endNear{};
  // Travel through areas covered later (design coordinates), tried where
  // no travel over the rows reaches the next section.
  CorridorWalk corridor{};
  ComponentInfo* info = nullptr;
  // The component stitched first; no runs when it is no component's index
  // or is the end component while there are several.
  std::optional<int> firstComp{};
  // Components are chosen by the distance to the middle of their first
  // row instead of to the nearest end of their sections' end rows.
  bool coarseOrder = false;
  // The section nearest endNear is stitched last, ending on its side.
  bool reserveEnd = false;
  // Travel paths over the rows are straightened by chords where that stays
  // inside and crosses nothing laid.
  bool shortenTravel = true;
};

// Runs in design coordinates; none for more than kMaxSections sections.
Result<Runs> componentRowFill(const RingsRef& rings, double angleDeg, double spacingMm, double stitchLenMm,
                              const ComponentOptions& options = {});

}  // namespace tsr::fill
