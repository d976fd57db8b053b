// Joined symmetry: a source shape clipped to one sector of an axis, all its
// variants placed, and the variants that touch merged into connected
// components. Closed shapes merge by polygon union; open lines join their
// edges into continuous centre lines, with the satin width profile carried
// along each line.
//
//   JoinedResult joined = TSR_TRY(joinedSymmetry(path, axis, 0, profile));
//   for (const JoinedComponent& c : joined.components) use(c.key, c.path);
//
// Failures carry message keys: "symmetry.joined.invalidRegion",
// "symmetry.joined.empty", "symmetry.joined.unsupported", "symmetry.tooLarge".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "geometry/symmetry.h"
#include "geometry/width_profile.h"

namespace tsr::geometry {

inline constexpr std::size_t kMaxJoinedWork = 25'000;  // source anchors × 2 × count
inline constexpr std::size_t kMaxJoinedComponents = 10'000;
inline constexpr std::size_t kMaxJoinedProfilePoints = 16'384;

struct JoinedComponent {
  // The variants joined by "." and "#" with a running number per variant set.
  std::string key;
  std::vector<int> variants;  // sorted
  Path path;
  bool centerline = false;
  // One profile per subpath, only when a width profile was given.
  std::optional<std::vector<WidthProfile>> profiles;
};

struct JoinedResult {
  Path source;  // the source clipped to the sector
  std::vector<JoinedComponent> components;
};

Result<Path> clipToSector(const Path& path, const SymmetryAxis& axis, int k);

Result<JoinedResult> joinedSymmetry(const Path& path, const SymmetryAxis& axis, int k,
                                    const std::optional<WidthProfile>& widthProfile = std::nullopt,
                                    double defaultWidth = 2);

}  // namespace tsr::geometry
