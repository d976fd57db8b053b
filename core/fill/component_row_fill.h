// Component row fill: the second construction of row fills. The rows are cut
// into sections that stitch as clean serpentines, sections whose end rows
// touch are linked, and the sections are visited so that the needle travels
// from one to the next over rows not yet stitched (where the cover hides the
// travel) instead of trimming.
//
//   ComponentInfo info;
//   Runs runs = TSR_TRY(componentRowFill(rings, 45, 0.4, 4, offset, 0.2, 0, {.info = &info}));
#pragma once
#include <optional>

#include "common/result.h"
#include "fill/row_fill.h"

namespace tsr::fill {

inline constexpr std::size_t kMaxSections = 4000;
inline constexpr double kInnerRowMarginMm = 0.5;
inline constexpr std::size_t kCandidateSections = 6;
inline constexpr int kMaxComponentAlternatives = 10;
// Row visits the travel searches of one fill may spend in all; beyond, the
// remaining sections start new runs instead of searching.
inline constexpr std::size_t kMaxTravelVisits = 2'000'000;

struct ComponentInfo {
  int comps = 0;
};

struct ComponentOptions {
  std::optional<Point> startNear{};
  std::optional<Point> endNear{};
  ComponentInfo* info = nullptr;
  // The component stitched first; no runs when it is no component's index
  // or is the end component while there are several.
  std::optional<int> firstComp{};
};

// Runs in design coordinates; none for more than kMaxSections sections.
Result<Runs> componentRowFill(const RingsRef& rings, double angleDeg, double spacingMm,
                              double stitchLenMm, const RowOffset& offset, double pullCompMm,
                              double pullCompPct, const ComponentOptions& options = {});

}  // namespace tsr::fill
