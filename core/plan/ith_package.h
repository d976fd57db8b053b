// The package of an in-the-hoop design with prepared parts: one hooping
// (frame) per prepared part that the assembly needs, then the assembly
// itself, each compiled on its own and centred in the hoop, with the
// fabric pieces to cut and how many of each.
//
//   IthPackage package = TSR_TRY(planIthPackage(project, settings));
//   for (const IthFrame& frame : package.frames) write(frame.plan);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "ith/ith_parts.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr std::size_t kMaxIthFrames = 128;
// A frame may reach this far past the hoop before it must be split.
inline constexpr double kHoopSlackMm = 0.05;

struct IthFrame {
  int index = 0;                      // from 1, over the frames that have stitches
  std::optional<std::string> rootId;  // the prepared part; none for the assembly
  int quantity = 1;                   // how many of the part the assembly needs
  Json project;                       // moved so that the frame is centred
  std::shared_ptr<const StitchPlan> plan;
  std::vector<std::string> objectIds;  // objects that gave runs, in order of their first
  std::vector<ith::IthPiece> pieces;
};

struct IthPackage {
  std::vector<IthFrame> frames;
};

// Fails with the first broken in-the-hoop rule, "ith.error.references" for
// parts that cannot be counted, "ith.error.package" past 128 frames and
// "ith.error.split" (naming the part) for a frame larger than the hoop.
Result<IthPackage> planIthPackage(const Json& project, const SettingsSnapshot& settings);

// {index, rootId?, quantity, project, plan, ownerRanges, objectIds, pieces}
Json ithFrameToJson(const IthFrame& frame);

}  // namespace tsr::plan
