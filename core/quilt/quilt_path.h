// Quilt stitches: one continuous run per quilt network that sews every
// pattern line and the outline, with return passes over lines already sewn.
//
//   Result<std::vector<QuiltRun>> runs = quiltPath(pathRef, params, pin);
//   for (const QuiltRun& run : *runs) plan(run.points, run.seams);
//
// Styles: plain (each line once, travel where needed), double (every
// section there and back) and bean (each sewn stitch forward, back,
// forward). With a pin (a start-locked object) the first run starts at the
// needle point nearest the pin.
#pragma once
#include <optional>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/stitch_modes.h"

namespace tsr::quilt {

inline constexpr double kMinQuiltStitchMm = 0.1;
inline constexpr double kMaxQuiltStitchMm = 5;
inline constexpr std::size_t kMaxQuiltPoints = 2'000'000;

struct QuiltRun {
  geometry::Polyline points;
  // The point indexes where a batch of the route begins (0 first): places
  // where the plan may enter the run.
  std::vector<int> seams;
};

Result<std::vector<QuiltRun>> quiltPath(const geometry::PathRef& path, const model::QuiltParams& params,
                                        std::optional<geometry::Point> pin = std::nullopt);

}  // namespace tsr::quilt
