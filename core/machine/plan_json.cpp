/*
 * Turns a stitch plan, given either as a JSON object or as flat arrays of coordinates and command
 * codes, into the input of the machine writers. Both readers check a command before appending it
 * and stop at the first bad one, so the caller gets a complete plan or an error with the command's
 * zero-based position. They share the thread order check and the error prefix, and keep no state
 * between calls.
 */
#include "machine/plan_json.h"

#include <cmath>

namespace tsr::machine {

using plan::StitchCmd;

namespace {

Error invalid(const std::string& what) { return Error{"invalid stitch plan: " + what, "export"}; }

// The type test must come first, since get<double>() throws on a string, for example.
bool isFiniteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

Result<void> readThreadOrder(const Json& threads, std::vector<Json>& out) {
  // Null counts as no thread order and succeeds, leaving the output list as it was.
  if (threads.is_null()) return {};
  if (!threads.is_array()) return invalid("threadOrder must be a list");
  for (const Json& entry : threads) {
    if (!entry.is_object()) return invalid("every threadOrder entry must be an object");
    out.push_back(entry);
  }
  return {};
}

}  // namespace

Result<MachinePlanInput> machinePlanFromPacked(const std::vector<double>& coords, const std::vector<std::uint8_t>& cmds,
                                               const Json& threadOrder, bool requiresExplicitJumps) {
  // This check keeps the indices 2k and 2k+1 below in range: three commands need exactly six
  // coordinates.
  if (coords.size() != 2 * cmds.size()) return invalid("two coordinates per command expected");
  MachinePlanInput out;
  out.plan.stitches.reserve(cmds.size());
  for (std::size_t k = 0; k < cmds.size(); ++k) {
    // The code is unsigned, so only the upper bound needs testing, and it must be tested before
    // the cast to StitchCmd.
    if (cmds[k] > static_cast<int>(StitchCmd::kEnd)) return invalid("command " + std::to_string(k) + " has an unknown cmd");
    if (!std::isfinite(coords[2 * k]) || !std::isfinite(coords[2 * k + 1])) {
      return invalid("command " + std::to_string(k) + " needs finite x and y");
    }
    out.plan.stitches.push_back({coords[2 * k], coords[2 * k + 1], static_cast<StitchCmd>(cmds[k])});
  }
  TSR_TRY(readThreadOrder(threadOrder, out.plan.threadOrder));
  out.flags.requiresExplicitJumps = requiresExplicitJumps;
  return out;
}

Result<MachinePlanInput> machinePlanFromJson(const Json& value) {
  if (!value.is_object()) return invalid("not an object");
  MachinePlanInput out;
  auto stitches = value.find("stitches");
  if (stitches == value.end() || !stitches->is_array()) return invalid("stitches must be a list");
  out.plan.stitches.reserve(stitches->size());
  for (std::size_t k = 0; k < stitches->size(); ++k) {
    const Json& raw = (*stitches)[k];
    const std::string at = "command " + std::to_string(k);
    if (!raw.is_object()) return invalid(at + " is not an object");
    auto x = raw.find("x"), y = raw.find("y"), cmd = raw.find("cmd");
    // The end tests come first because a missing member's iterator must not be dereferenced.
    if (x == raw.end() || y == raw.end() || !isFiniteNumber(*x) || !isFiniteNumber(*y)) {
      return invalid(at + " needs finite x and y");
    }
    // A missing or non-string cmd ends up as nullopt, and so gives the same error as an unknown
    // name.
    std::optional<StitchCmd> kind =
        cmd != raw.end() && cmd->is_string() ? plan::stitchCmdFromName(cmd->get<std::string>()) : std::nullopt;
    if (!kind) return invalid(at + " has an unknown cmd");
    out.plan.stitches.push_back({x->get<double>(), y->get<double>(), *kind});
  }
  auto threads = value.find("threadOrder");
  if (threads != value.end()) TSR_TRY(readThreadOrder(*threads, out.plan.threadOrder));
  auto explicitJumps = value.find("requiresExplicitJumps");
  // A missing or non-boolean flag reads as false instead of failing, unlike a malformed
  // threadOrder.
  out.flags.requiresExplicitJumps =
      explicitJumps != value.end() && explicitJumps->is_boolean() && explicitJumps->get<bool>();
  return out;
}

}  // namespace tsr::machine
