// Machine commands: what a needle is told, one position and one kind each.
// The planner writes a design's commands; stitch-font letters carry theirs
// ready-made. Names are those of the plan's JSON form.
//
//   StitchCommand c{1.5, 2.0, StitchCmd::kJump};
//   std::optional<StitchCmd> kind = stitchCmdFromName("colorChange");
#pragma once

#include <optional>
#include <string_view>

namespace tsr::model {

enum class StitchCmd {
  kStitch,       // a needle penetration at (x, y)
  kJump,         // a move to (x, y) without stitching
  kTrim,         // cut the thread at the current position
  kColorChange,  // the next thread of threadOrder follows
  kStop,         // the machine stops for the operator
  kEnd,          // the design ends
};

const char* stitchCmdName(StitchCmd cmd);
std::optional<StitchCmd> stitchCmdFromName(std::string_view name);

struct StitchCommand {
  double x = 0;
  double y = 0;
  StitchCmd cmd = StitchCmd::kStitch;
  friend bool operator==(const StitchCommand&, const StitchCommand&) = default;
};

}  // namespace tsr::model
