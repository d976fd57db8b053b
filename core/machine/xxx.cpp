#include "machine/xxx.h"

#include <algorithm>

#include "machine/byte_writer.h"

namespace tsr::machine {

using plan::StitchCmd;

namespace {

constexpr std::size_t kHeaderSize = 256;
constexpr std::size_t kTableEntries = 21;

struct Walk {
  std::int64_t x = 0, y = 0;
  std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The final position and the extents over the position after every move.
Walk walk(const std::vector<MachineRecord>& moves) {
  Walk out;
  bool first = true;
  for (const MachineRecord& move : moves) {
    out.x += move.dx;
    out.y += move.dy;
    if (first) {
      out.minX = out.maxX = out.x;
      out.minY = out.maxY = out.y;
      first = false;
    }
    out.minX = std::min(out.minX, out.x);
    out.maxX = std::max(out.maxX, out.x);
    out.minY = std::min(out.minY, out.y);
    out.maxY = std::max(out.maxY, out.y);
  }
  return out;
}

void pushRecord(ByteWriter& out, const MachineRecord& move) {
  switch (move.cmd) {
    case StitchCmd::kStitch:
      if (move.dx >= -123 && move.dx <= 123 && move.dy >= -123 && move.dy <= 123) {
        out.u8(static_cast<std::uint32_t>(move.dx));
        out.u8(static_cast<std::uint32_t>(-move.dy));
      } else {
        out.u8(0x7D);
        out.u16le(static_cast<std::uint32_t>(move.dx));
        out.u16le(static_cast<std::uint32_t>(-move.dy));
      }
      break;
    case StitchCmd::kJump:
      out.bytes({0x7F, 0x01});
      out.u8(static_cast<std::uint32_t>(move.dx));
      out.u8(static_cast<std::uint32_t>(-move.dy));
      break;
    case StitchCmd::kTrim:
      out.bytes({0x7F, 0x03, 0x00, 0x00});
      break;
    case StitchCmd::kColorChange:
    case StitchCmd::kStop:
      out.bytes({0x7F, 0x08, 0x00, 0x00});
      break;
    case StitchCmd::kEnd:
      break;
  }
}

}  // namespace

Bytes writeXxx(const plan::StitchPlan& plan) {
  const std::vector<MachineRecord> moves = splitMoves(plan, kXxxMoveLimit);
  const Walk at = walk(moves);
  const std::size_t colours = std::max<std::size_t>(1, plan.threadOrder.size());

  ByteWriter out;
  out.reserve(kHeaderSize + moves.size() * 2 + 16 + 4 * std::max(colours, kTableEntries));
  out.zeros(23);
  out.u32le(static_cast<std::int64_t>(moves.size()) - 1);
  out.zeros(12);
  out.u32le(static_cast<std::int64_t>(colours));
  out.u16le(0);
  out.u16le(static_cast<std::uint32_t>(at.maxX - at.minX));
  out.u16le(static_cast<std::uint32_t>(at.maxY - at.minY));
  out.u16le(static_cast<std::uint32_t>(at.x));
  out.u16le(static_cast<std::uint32_t>(-at.y));
  out.u16le(static_cast<std::uint32_t>(-at.minX));
  out.u16le(static_cast<std::uint32_t>(at.maxY));
  out.zeros(66 + 2 + 2 + 115);
  out.u16le(32);
  out.zeros(8);
  const std::size_t trailerAt = out.length();
  out.u32le(0);
  for (const MachineRecord& move : moves) pushRecord(out, move);
  out.patchU32le(trailerAt, static_cast<std::int64_t>(out.length()));

  out.bytes({0x7F, 0x7F, 0x02, 0x14, 0x00, 0x00});
  for (std::size_t k = 0; k < colours; ++k) {
    const Rgb colour = k < plan.threadOrder.size() ? parseHexColour(threadFields(plan.threadOrder[k]).hex) : Rgb{};
    out.bytes({0x00, colour.r, colour.g, colour.b});
  }
  if (colours < kTableEntries) out.zeros(4 * (kTableEntries - colours));
  out.bytes({0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01});
  return std::move(out).finish();
}

}  // namespace tsr::machine
