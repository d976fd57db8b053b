// What every machine-file writer and reader shares: the 0.1 mm machine unit
// with JavaScript rounding, the move record, long moves cut into pieces a
// format can encode, the absolute-position view of a plan, the thread fields
// the writers read, and the dispatch from a format name to its writer.
//
// Machine records use the plan's axis (y down); each format negates y itself
// where its files count y upwards.
//
//   std::vector<MachineRecord> moves = splitMoves(plan, kDstMoveLimit);
//   Bytes file = TSR_TRY(machineFileBytes("jef", plan, "Rose"));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "model/palette.h"
#include "plan/stitch_plan.h"

namespace tsr::machine {

using Bytes = std::vector<std::uint8_t>;

// One machine move in 0.1 mm relative to the end of the previous move, y down.
// Records that are neither stitch nor jump carry dx = dy = 0.
struct MachineRecord {
  plan::StitchCmd cmd = plan::StitchCmd::kStitch;
  int dx = 0;
  int dy = 0;
  friend bool operator==(const MachineRecord&, const MachineRecord&) = default;
};

// Where a reader's walk over a file's records stopped. The readers keep what
// they read before damage; whoever opens the file decides what the damage means.
enum class RecordsEnd {
  kEndRecord,   // at the format's end record
  kEndOfBytes,  // after the last whole record, or with no record at all
  kCutRecord,   // inside a record that the end of the bytes cuts off
};

// The records of a format without a header or thread list (EXP, TAP).
struct MachineRecords {
  std::vector<MachineRecord> records;
  RecordsEnd end = RecordsEnd::kEndOfBytes;
};

struct MachinePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const MachinePoint&, const MachinePoint&) = default;
};

// The largest |dx| and |dy| of one piece, per writer.
inline constexpr int kDstMoveLimit = 121;  // balanced ternary 81 + 27 + 9 + 3 + 1
inline constexpr int kExpMoveLimit = 127;  // signed byte, 0x80 is the escape
inline constexpr int kJefMoveLimit = 127;
inline constexpr int kXxxMoveLimit = 123;  // keeps plain bytes off 0x7D and 0x7F
inline constexpr int kPecMoveLimit = 2047;  // 12-bit long form
// No stitch piece is longer than 9 mm, whatever the format's own limit.
inline constexpr int kMaxStitchPiece = 90;

// Millimetres to 0.1 mm, halves towards +infinity.
int toMachineUnits(double mm);

std::vector<MachineRecord> splitMoves(const plan::StitchPlan& plan, int limit);

// One position per plan command, in 0.1 mm: the target of the last stitch or
// jump up to and including that command, (0, 0) before the first move.
std::vector<MachinePoint> absolutePositions(const plan::StitchPlan& plan);

inline constexpr std::string_view kMachineFormats[] = {"dst", "exp", "pes", "jef", "vp3", "xxx", "tap"};

// What the planner can flag that plan records do not carry yet: a plan whose
// zipper-pouch detours need explicit jumps cannot be written as VP3.
struct MachinePlanFlags {
  bool requiresExplicitJumps = false;
};

// The writer of a format name: "dst", "exp", "jef", "vp3", "xxx", "tap";
// any other name writes PES. The export order of the formats is
// kMachineFormats.
Result<Bytes> machineFileBytes(std::string_view format, const plan::StitchPlan& plan, std::string_view designName,
                               const MachinePlanFlags& flags = {});

// Palette entries as the writers read them: the model's typed entry.
using model::ThreadFields;
using model::threadFields;

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// "#" removed, a 3-digit form doubled, then three hexadecimal pairs; a pair
// that does not parse gives 0.
Rgb parseHexColour(std::string_view hex);
std::string hexText(Rgb colour);  // "#" and six lower-case digits

// Little-endian pushes shared by the byte-list writers.
inline void pushU16le(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
inline void pushU32le(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}
inline void pushAscii(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline std::uint32_t readU32le(const Bytes& in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
         (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}
inline int signedByte(std::uint8_t value) { return value >= 128 ? value - 256 : value; }

}  // namespace tsr::machine
