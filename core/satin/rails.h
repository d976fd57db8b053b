// Satin between two rails: the stitches zigzag from one rail to the other,
// so the column follows the distance between them. Rails come from nested
// closed rings (an O), from one closed band outline with two cap ends (a
// ribbon), or from two open subpaths drawn as the column's sides, with
// further open lines as rungs.
//
//   if (auto pairs = railPairs(path)) for (const RailPair& pair : *pairs) stitch(railsSatin(pair, 0.4));
//   if (auto ribbon = ribbonRails(path)) stitch(rungSatin(ribbon->pair, 0.4, AsColumn::kYes));
#pragma once

#include <optional>
#include <vector>

#include "satin/satin_types.h"

namespace tsr::satin {

struct RailPair {
  geometry::Polyline outer{};
  geometry::Polyline inner{};
};

// Pins position ta (0..1 along rail a by length) to tb (0..1 along b).
struct RungPin {
  double ta = 0;
  double tb = 0;
};

// Rails a and b run the same way; between the pins, and from (0, 0) and to
// (1, 1), the mapping from a to b is linear.
struct RungPair {
  geometry::Polyline a{};
  geometry::Polyline b{};
  std::vector<RungPin> rungs{};
};

struct Ribbon {
  RungPair pair{};
  double bandWidthMm = 0;
};

struct RailResult {
  Run run{};
  double maxWidthMm = 0;
  double minWidthMm = 0;
};

enum class RibbonMode {
  kStrict,
  kLoose,  // of three cap stretches, drops those under 0.4 of the longest
};

// Nested rail pairs of a shape of closed rings, or none.
std::optional<std::vector<RailPair>> railPairs(const geometry::Path& path);

RailResult railsSatin(const RailPair& pair, double spacingMm, AsColumn asColumn = AsColumn::kNo,
                      StitchLayer layer = StitchLayer::kCover, PlannerContext* context = nullptr);

geometry::Polyline railsMiddleLine(const RailPair& pair);

// Two open subpaths that form a band, with further open lines as rungs.
// Without rung lines the rails are pinned by cross-section (each point of
// rail a to the nearest of rail b), unless that agrees with the share of
// length; rung lines, when given, are the only pins.
std::optional<RungPair> openRailPair(const geometry::Path& path);

// The two long sides of a single closed band outline with two cap ends.
std::optional<Ribbon> ribbonRails(const geometry::Path& path, RibbonMode mode = RibbonMode::kStrict);

RailResult rungSatin(const RungPair& pair, double spacingMm, AsColumn asColumn = AsColumn::kNo,
                     StitchLayer layer = StitchLayer::kCover, PlannerContext* context = nullptr);

geometry::Polyline rungMiddleLine(const RungPair& pair, double stepMm = 2);

}  // namespace tsr::satin
