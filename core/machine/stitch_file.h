// Opening a machine file: the format from the file name, the format's reader,
// trim patterns folded back into trims, and the records summed into a plan in
// millimetres with statistics and a thread order.
//
//   StitchPlan plan = TSR_TRY(openStitchFile("rose.dst", bytes, infBytes));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

// "exp", "dst", "pes", "jef" or "tap" from the text after the last "."
// (lower-cased); nothing for any other name.
std::optional<std::string> stitchFormatFromName(std::string_view fileName);

inline constexpr double kDefaultMachineSpeedSpm = 600;
// Larger files are refused, and larger companions ignored.
inline constexpr std::size_t kMaxStitchFileBytes = 32u << 20;
// More colour changes than this refuse the file: no machine changes thread so often.
inline constexpr long kMaxColorChanges = 65535;

// inf: the bytes of an ".inf" beside an EXP, DST or TAP, when there is one.
Result<plan::StitchPlan> openStitchFile(std::string_view fileName, const Bytes& bytes,
                                        const std::optional<Bytes>& inf = std::nullopt,
                                        double machineSpeedSpm = kDefaultMachineSpeedSpm);

// A VP3 or XXX file that our writers made, read back into a plan as
// openStitchFile reads the other formats (y down, a thread per block), so
// that an export can be checked against the plan it wrote. These formats
// are written only: a user's file of them does not open.
Result<plan::StitchPlan> readBackStitchFile(std::string_view format, const Bytes& bytes);

// Three jumps in a row become one trim when all are zero moves or, for
// "dst" (also the rule of TAP), when they are the (+2, +2), (−4, −4), (+2, +2)
// pattern that the DST writer uses for a trim.
std::vector<MachineRecord> foldTripleJumps(const std::vector<MachineRecord>& records, std::string_view format);

plan::StitchPlan recordsToPlan(const std::vector<MachineRecord>& records,
                               const std::optional<std::vector<Json>>& threads,
                               double machineSpeedSpm = kDefaultMachineSpeedSpm);

// The thread colours of an ".inf"; nothing when it lists none.
std::optional<std::vector<Json>> infThreadColours(const Bytes& bytes);

// The colour given to block k when the file names no thread: {id "view-" + k, …}.
Json displayThread(std::size_t k);

}  // namespace tsr::machine
