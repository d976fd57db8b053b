// The envelope's split line as the properties panel shows it: where it lies
// across the outline, as a share of the outline's extent along the line's
// normal, and which way it runs. Moving the line keeps its direction;
// turning it keeps its middle and length.
//
//   const SplitFields fields = envelopeSplitFields(*path, params["envelope"]);
//   const Json moved = withEnvelopeSplit(*path, params["envelope"], 25.0, std::nullopt);
#pragma once

#include <optional>

#include "common/js_json.h"
#include "geometry/path.h"

namespace tsr::ith {

// A split line shorter than this is no line: the outline's default stands in.
inline constexpr double kLeastSplitMm = 0.01;

struct SplitFields {
  double positionPct = 50;  // 0 at the outline's extreme on the normal's negative side
  double angleDeg = 0;      // −180 … 180, the direction from start to end
};

// The envelope whose line the fields describe: its own, or the outline's
// default with its overlap and hem when its line is too short.
Json envelopeInUse(const geometry::Path& path, const Json& envelope);

SplitFields envelopeSplitFields(const geometry::Path& path, const Json& envelope);

// The envelope with its line turned to `angleDeg`, then moved to
// `positionPct` (clamped to 0 … 100) across the outline.
Json withEnvelopeSplit(const geometry::Path& path, const Json& envelope, std::optional<double> positionPct,
                       std::optional<double> angleDeg);

}  // namespace tsr::ith
