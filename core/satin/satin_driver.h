// The satin driver: one object path with satin parameters becomes the
// object's runs, every column's underlay first and then the covers, already
// ordered and joined. The driver chooses the construction the shape gets:
// planned columns, satin between two rails, columns cut from the shape or
// along its skeleton, or satin along each subpath as a line; it tries the
// next one wherever a construction yields nothing.
//
//   model::SatinParams params = model::satinParamsFrom(object["params"]);
//   Runs runs = TSR_TRY(satinPath(path, params, {.maxStitchMm = 8, .hints = hints}));
//
//   SatinCollector raw;  // the runs as made, before assembly
//   TSR_TRY(satinPath(path, params, {.collector = &raw}));
#pragma once

#include "common/result.h"
#include "model/satin_params.h"
#include "satin/satin_types.h"

namespace tsr::satin {

// Whether the driver may try its costlier roads: the column planner and,
// for centre-line shapes, the smoothed and slit shapes.
enum class Alternatives {
  kAllowed,  // the object's own call
  kNone,     // a trial inside one of those roads
};

inline constexpr double kDefaultMaxSatinStitchMm = 8;
inline constexpr double kSatinSpacingFloorMm = 0.1;
inline constexpr double kUnderlaySpacingFloorMm = 1.5;
// The deepest recursion over decomposed columns.
inline constexpr int kMaxColumnDepth = 3;
// An outline of more points than this (at 0.05 mm) is refused: the
// column searches grow with the square of it.
inline constexpr std::size_t kMaxSatinOutlinePoints = 65536;
// A satin line asking for more needle points than this (a line of metres
// at the finest spacing, or a width of metres cut into short stitches) is
// refused rather than left to fill the memory.
inline constexpr double kMaxSatinNeedlePoints = 5e6;

struct SatinPathOptions {
  // The longest satin stitch; 0 splits nothing.
  double maxStitchMm = kDefaultMaxSatinStitchMm;
  // Which line ends lie free, for the "auto" cap; none: every end.
  FreeEndTest freeEndTest{};
  std::optional<SatinHints> hints{};
  int depth = 0;
  Alternatives alternatives = Alternatives::kAllowed;
  // With one, the raw runs are appended to it and the answer is empty.
  SatinCollector* collector = nullptr;
  // Set while the column planner runs the driver as its fallback.
  PlannerContext* plannerContext = nullptr;
};

// Underlay runs, then cover runs. Fails (stage "satin") only for an
// outline or a line too large to stitch; a shape no construction serves
// gives no runs.
Result<Runs> satinPath(const geometry::PathRef& path, const model::SatinParams& params,
                       const SatinPathOptions& options = {});

}  // namespace tsr::satin
