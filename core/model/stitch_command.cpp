/*
 * Converts command kinds to names and back through one table, which must keep the enum's order
 * because both directions cast the index.
 */
#include "model/stitch_command.h"

namespace tsr::model {

namespace {

constexpr const char* kCmdNames[] = {"stitch", "jump", "trim", "colorChange", "stop", "end"};

}  // namespace

const char* stitchCmdName(StitchCmd cmd) { return kCmdNames[static_cast<int>(cmd)]; }

std::optional<StitchCmd> stitchCmdFromName(std::string_view name) {
  for (int i = 0; i < 6; ++i) {
    if (name == kCmdNames[i]) return static_cast<StitchCmd>(i);
  }
  return std::nullopt;
}

}  // namespace tsr::model
