// What every machine-file reader's fuzz target checks: the bytes open or
// fail with an English message, the reader yields no more records than the
// bytes can hold, an opened plan ends with its end command, and writing the
// opened plan in its own format and opening that again keeps every needle
// position.
#pragma once

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "machine/machine_encoding.h"
#include "machine/stitch_file.h"

namespace tsr::machine::testing {

inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "machine reader fuzz: %s\n", what);
  std::abort();
}

// A PES stream starts at the top-left corner of its stitches' box, so a PES
// design is compared after moving that corner to the origin.
inline std::vector<MachinePoint> needles(const plan::StitchPlan& plan, bool fromCorner) {
  std::vector<MachinePoint> out;
  for (const plan::StitchCommand& c : plan.stitches) {
    if (c.cmd == plan::StitchCmd::kStitch) out.push_back({toMachineUnits(c.x), toMachineUnits(c.y)});
  }
  if (fromCorner && !out.empty()) {
    MachinePoint corner = out.front();
    for (const MachinePoint& p : out) corner = {std::min(corner.x, p.x), std::min(corner.y, p.y)};
    for (MachinePoint& p : out) p = {p.x - corner.x, p.y - corner.y};
  }
  return out;
}

inline void checkOpened(const std::string& format, const Bytes& bytes, const std::optional<Bytes>& inf = std::nullopt) {
  const Result<plan::StitchPlan> opened = openStitchFile("fuzz." + format, bytes, inf);
  if (opened.isError()) {
    require(!opened.error().message.empty(), "a failure without a message");
    return;
  }
  const plan::StitchPlan& plan = opened.value();
  require(plan.stitches.size() <= bytes.size() + 1, "more commands than the bytes can hold");
  require(plan.stitches.empty() || plan.stitches.back().cmd == plan::StitchCmd::kEnd, "a plan without its end");
  require(plan.threadOrder.size() == static_cast<std::size_t>(plan.stats.colorChanges) + 1, "a thread per block");
  Result<Bytes> again = machineFileBytes(format, plan, "fuzz");
  if (again.isError()) return;  // a limit of the writer, such as PES colour blocks
  // EXP has no header: a plan without records writes no bytes, and an empty file is refused.
  if (again.value().empty()) return;
  const Result<plan::StitchPlan> reopened = openStitchFile("fuzz." + format, again.value());
  require(!reopened.isError(), "our own file does not open");
  const bool fromCorner = format == "pes";
  require(needles(reopened.value(), fromCorner) == needles(plan, fromCorner), "writing the opened plan moved a needle");
}

// The read-back of the write-only formats: the same checks, on a reader that
// fails for damage only before the first stitch and otherwise stops where it begins.
inline void checkReadBack(const std::string& format, const Bytes& bytes) {
  const Result<plan::StitchPlan> read = readBackStitchFile(format, bytes);
  if (read.isError()) {
    require(!read.error().message.empty(), "a failure without a message");
    return;
  }
  const plan::StitchPlan& plan = read.value();
  require(plan.stitches.size() <= bytes.size() + 1, "more commands than the bytes can hold");
  require(plan.stitches.empty() || plan.stitches.back().cmd == plan::StitchCmd::kEnd, "a plan without its end");
  require(plan.threadOrder.size() == static_cast<std::size_t>(plan.stats.colorChanges) + 1, "a thread per block");
  // A VP3 stitch delta is 16 bits and written modulo 65536 beyond, and a
  // jump is carried by the next stitch: a design whose needle, stitching or
  // not, goes farther cannot come back, by the format.
  const std::vector<MachinePoint> before = needles(plan, false);
  const std::vector<MachinePoint> everywhere = absolutePositions(plan);
  const bool fits = std::all_of(everywhere.begin(), everywhere.end(),
                                [](MachinePoint p) { return std::abs(p.x) < 16000 && std::abs(p.y) < 16000; });
  if (format == "vp3" && !fits) return;
  Result<Bytes> again = machineFileBytes(format, plan, "fuzz");
  if (again.isError()) return;
  const Result<plan::StitchPlan> reread = readBackStitchFile(format, again.value());
  require(!reread.isError(), "our own file does not read back");
  require(needles(reread.value(), false) == before, "writing the read plan moved a needle");
}

}  // namespace tsr::machine::testing
