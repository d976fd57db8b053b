/*
 * Converts between a list of stitch commands and two flat attachments, two doubles and one byte a
 * command, in the same order. Reading refuses the whole list at the first bad entry; writing
 * checks nothing.
 */
#include "wasm/internal/packed_commands.h"

#include <cmath>
#include <cstdint>

namespace tsr::wasm::internal {

using plan::StitchCmd;
using plan::StitchCommand;

Result<std::vector<StitchCommand>> packedCommandsArg(const Json& coordsArg, const Json& cmdsArg, CallBuffers& buffers) {
  const std::vector<double> coords = TSR_TRY(buffers.take<double>(coordsArg, "coords"));
  const std::vector<std::uint8_t> cmds = TSR_TRY(buffers.take<std::uint8_t>(cmdsArg, "cmds"));
  // Three commands need six numbers. The loop relies on this match when it reads coords[2 * k +
  // 1].
  if (coords.size() != 2 * cmds.size()) return Error{"stitches: coords must hold two numbers a command", "stitch"};
  std::vector<StitchCommand> out;
  out.reserve(cmds.size());
  for (std::size_t k = 0; k < cmds.size(); ++k) {
    // kEnd has to stay the highest StitchCmd value, since a code above it is refused here before
    // the cast below.
    if (cmds[k] > static_cast<std::uint8_t>(StitchCmd::kEnd)) return Error{"stitches: unknown command code", "stitch"};
    if (!std::isfinite(coords[2 * k]) || !std::isfinite(coords[2 * k + 1])) return Error{"stitches: a point is not finite", "stitch"};
    out.push_back({coords[2 * k], coords[2 * k + 1], static_cast<StitchCmd>(cmds[k])});
  }
  return out;
}

void attachPackedCommands(Json& out, const std::vector<StitchCommand>& stitches, CallBuffers& buffers) {
  std::vector<double> coords;
  std::vector<std::uint8_t> cmds;
  coords.reserve(2 * stitches.size());
  cmds.reserve(stitches.size());
  for (const StitchCommand& s : stitches) {
    coords.push_back(s.x);
    coords.push_back(s.y);
    cmds.push_back(static_cast<std::uint8_t>(s.cmd));
  }
  out["coords"] = buffers.attach(std::move(coords));
  out["cmds"] = buffers.attach(std::move(cmds));
}

}  // namespace tsr::wasm::internal
