// Instance buffers: one line segment per stitch of the design's preview
// runs, with its colour and depth, for the canvas's thread renderer. Each
// object gets its own band of depths, so later objects lie over earlier
// ones and within an object later stitches over earlier ones.
//
//   InstanceBuffers buffers = TSR_TRY(instanceBuffers(objects, colors, settings));
//   // buffers.segs: x0, y0, x1, y1 per segment; buffers.cols: r, g, b
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "model/object_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

struct InstanceRange {
  std::size_t start = 0;
  std::size_t count = 0;
};

struct InstanceBuffers {
  std::vector<float> segs;   // 4 per segment
  std::vector<float> cols;   // 3 per segment, 0..1
  std::vector<float> depth;  // 1 per segment
  std::size_t count = 0;
  // Per drawn object, in design order: the id and its segments.
  std::vector<std::pair<std::string, InstanceRange>> ranges;
};

// Palette id to hex ("#rrggbb").
using ColorHexes = std::map<std::string, std::string>;

// A hex as red, green and blue in 0..1; one of fewer than six digits (or
// not hex at all) is mid grey.
std::array<double, 3> hexColor(const std::string& hex);

// The buffers of the visible objects that stitch; fails where a preview
// run fails, as a calculation error of that object.
Result<InstanceBuffers> instanceBuffers(model::ObjectViews objects, const ColorHexes& colors,
                                        const SettingsSnapshot& settings);

}  // namespace tsr::plan
