/*
 * Turns a stitch plan into an XXX file and reads such a file back into moves and threads. Writing
 * first splits the plan into moves, measures them for the header, then appends records, trailer
 * and colour table. The trailer's offset is known only after the records, so its header field is
 * written as 0 and patched. Reading takes that offset and the colour count from the header and
 * uses them to bound the two loops. The plan's y is negated on the way out and again on the way
 * in.
 */
#include "machine/xxx.h"

#include <algorithm>
#include <string>

#include "machine/byte_writer.h"
#include "machine/internal/byte_reader.h"
#include "machine/exp.h"

namespace tsr::machine {

using plan::StitchCmd;

namespace {

constexpr std::size_t kHeaderSize = 256;
// The table is padded to this many entries but may grow beyond it.
constexpr std::size_t kTableEntries = 21;
// More colours than any colour count a file can need: a larger count is damage.
constexpr std::uint32_t kMaxColours = 65536;

// Positions in move units with the plan's y; 64 bits keep long sums of deltas from overflowing.
struct Walk {
  std::int64_t x = 0, y = 0;
  std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The final position and the extents over the position after every move.
Walk walk(const std::vector<MachineRecord>& moves) {
  Walk out;
  // The first position seeds the extents, so the origin counts only if a move lands on it. Moves
  // to (10, 20), (-5, -10) and (3, 4) give x -5 to 10 and y -10 to 20. With no moves everything
  // stays 0.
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
      // A one-byte delta stops at 123 (0x7B) so that the first byte of a plain stitch cannot be
      // taken for the 0x7D or 0x7F escape. A stitch of 124 units takes the five-byte form instead.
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
      // A jump has only one byte per axis and no long form, so it relies on splitMoves having cut
      // the moves down to kXxxMoveLimit before.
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
    // The end has no record of its own; the trailer follows the last record directly.
    case StitchCmd::kEnd:
      break;
  }
}

}  // namespace

Bytes writeXxx(const plan::StitchPlan& plan) {
  const std::vector<MachineRecord> moves = splitMoves(plan, kXxxMoveLimit);
  const Walk at = walk(moves);
  // The machine counts a stop as a colour change, so the table lists the
  // thread of every block: a stop repeats the thread before it.
  const std::vector<Json> blocks = colorSequence(plan);
  // A plan without blocks still gets one table entry, filled with the default Rgb below.
  const std::size_t colours = std::max<std::size_t>(1, blocks.size());

  ByteWriter out;
  out.reserve(kHeaderSize + moves.size() * 2 + 16 + 4 * std::max(colours, kTableEntries));
  out.zeros(23);
  // The subtraction is done in a signed type, so a plan without moves writes -1, four bytes 0xFF.
  out.u32le(static_cast<std::int64_t>(moves.size()) - 1);
  out.zeros(12);
  out.u32le(static_cast<std::int64_t>(colours));
  out.u16le(0);
  out.u16le(static_cast<std::uint32_t>(at.maxX - at.minX));
  out.u16le(static_cast<std::uint32_t>(at.maxY - at.minY));
  // The needle's last position and the distances from the origin to the left and lower edge. For
  // the walk above these are 3, -4, 5 and 20, after a width of 15 and a height of 30.
  out.u16le(static_cast<std::uint32_t>(at.x));
  out.u16le(static_cast<std::uint32_t>(-at.y));
  out.u16le(static_cast<std::uint32_t>(-at.minX));
  out.u16le(static_cast<std::uint32_t>(at.maxY));
  // These zeros, the 32 and the eight zeros after it bring the header to offset 252, where readXxx
  // expects the trailer offset. Any change in size above moves that field and the colour count at
  // 39.
  out.zeros(66 + 2 + 2 + 115);
  out.u16le(32);
  out.zeros(8);
  const std::size_t trailerAt = out.length();
  out.u32le(0);
  for (const MachineRecord& move : moves) pushRecord(out, move);
  out.patchU32le(trailerAt, static_cast<std::int64_t>(out.length()));

  out.bytes({0x7F, 0x7F, 0x02, 0x14, 0x00, 0x00});
  for (std::size_t k = 0; k < colours; ++k) {
    const Rgb colour = k < blocks.size() ? parseHexColour(threadFields(blocks[k]).hex) : Rgb{};
    out.bytes({0x00, colour.r, colour.g, colour.b});
  }
  // Two colours leave 19 blank entries, 76 bytes; from 21 colours on there is no padding.
  if (colours < kTableEntries) out.zeros(4 * (kTableEntries - colours));
  out.bytes({0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01});
  return std::move(out).finish();
}

namespace {

// One record at the cursor; false at a record cut off by the end.
bool readRecord(internal::ByteReader& in, std::vector<MachineRecord>& out) {
  // The escapes are tested before the plain form, since 0x7F and 0x7D are also valid signed bytes.
  // An unknown kind is consumed with its four bytes and adds no record, so reading stays in step.
  if (in.peek() == 0x7F) {
    if (!in.has(4)) return false;
    in.skip(1);
    const std::uint32_t kind = in.u8();
    const int dx = in.s8();
    const int dy = -in.s8();
    if (kind == 0x01) out.push_back({StitchCmd::kJump, dx, dy});
    if (kind == 0x03) out.push_back({StitchCmd::kTrim, 0, 0});
    if (kind == 0x08) out.push_back({StitchCmd::kColorChange, 0, 0});
    return true;
  }
  if (in.peek() == 0x7D) {
    if (!in.has(5)) return false;
    in.skip(1);
    const int dx = in.i16le();
    out.push_back({StitchCmd::kStitch, dx, -in.i16le()});
    return true;
  }
  if (!in.has(2)) return false;
  const int dx = in.s8();
  out.push_back({StitchCmd::kStitch, dx, -in.s8()});
  return true;
}

}  // namespace

XxxFile readXxx(const Bytes& bytes) {
  XxxFile out;
  if (bytes.size() < kHeaderSize) {
    out.end = RecordsEnd::kCutRecord;
    return out;
  }
  const std::uint32_t trailerOffset = readU32le(bytes, 252);
  if (trailerOffset > bytes.size()) out.end = RecordsEnd::kCutRecord;
  // An offset past the end is marked as damage but clamped, so the records that are there are
  // still read.
  const std::size_t trailer = std::min<std::size_t>(trailerOffset, bytes.size());
  internal::ByteReader in(bytes, kHeaderSize);
  while (in.at() < trailer) {
    if (!readRecord(in, out.records)) {
      out.end = RecordsEnd::kCutRecord;
      break;
    }
  }
  const std::uint32_t colours = std::min(readU32le(bytes, 39), kMaxColours);
  // Skips the six marker bytes before the table. The loop goes by the header's count, not the
  // table's size, so padding entries never become threads, and it stops early when fewer than four
  // bytes remain.
  in.seek(std::uint64_t{trailer} + 6);
  for (std::uint32_t k = 0; k < colours && in.has(4); ++k) {
    in.skip(1);
    const int r = static_cast<int>(in.u8());
    const int g = static_cast<int>(in.u8());
    const int b = static_cast<int>(in.u8());
    Json entry = jsonRecord(3);
    entry["id"] = "file-" + std::to_string(k);
    entry["hex"] = hexText({r, g, b});
    entry["name"] = "Faden " + std::to_string(k + 1);
    out.threads.push_back(std::move(entry));
  }
  return out;
}

}  // namespace tsr::machine
