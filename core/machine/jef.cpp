/*
 * Turns a stitch plan into the bytes of a JEF file and reads such bytes back into move records and
 * thread entries. The writer first cuts the plan into encodable moves; colour blocks, point count
 * and records all derive from that one list, so they must agree on what opens a block and how long
 * a record is. The extents come from the uncut plan and decide the hoop code and the fit margins.
 * The reader finds the records through the offset in the first four bytes and keeps what it
 * decoded before damage, telling in the end field how the walk stopped.
 */
#include "machine/jef.h"

#include <algorithm>

#include "common/js_round.h"
#include "common/js_string.h"

namespace tsr::machine {

using plan::StitchCmd;

namespace {

// Where the colour table starts. The fields writeJef pushes before the table must add up to this
// size, and readJef relies on it too.
constexpr std::size_t kHeaderSize = 116;
constexpr std::uint32_t kNoFit = 0xFFFFFFFF;

// Two's complement low byte: -10 becomes 0xF6, which signedByte turns back into -10.
std::uint8_t low8(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The squared distance orders colours as the distance itself would, so no root is needed.
long distance2(Rgb a, Rgb b) {
  const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The nearest palette entry, the lower index winning ties; skip is never chosen.
int nearestJefIndex(Rgb colour, int skip) {
  int best = 0;
  long bestDistance = -1;
  // Starts at 1 because entry 0 is unused; with entry 0 included, black would match it before
  // entry 1.
  for (int i = 1; i < static_cast<int>(jefPalette().size()); ++i) {
    if (i == skip) continue;
    const long d = distance2(colour, jefPalette()[i]);
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Text with fewer than six digits gives black before parseHexColour sees it, the three-digit form
// included.
Rgb threadColour(const std::string& hex) {
  std::string_view digits(hex);
  if (!digits.empty() && digits[0] == '#') digits.remove_prefix(1);
  return digits.size() < 6 ? Rgb{} : parseHexColour(hex);
}

// The palette index of every colour block (machine stops open a block too).
std::vector<int> colourBlocks(const plan::StitchPlan& plan, const std::vector<MachineRecord>& moves) {
  std::vector<int> out;
  std::size_t started = 0;
  std::string previousHex;
  // Takes the next thread of the plan. Blocks beyond the thread list reuse its last colour, and an
  // empty list gives black.
  auto startThreadBlock = [&]() {
    std::string hex = "#000000";
    if (!plan.threadOrder.empty()) {
      hex = threadFields(plan.threadOrder[std::min(started, plan.threadOrder.size() - 1)]).hex;
    }
    ++started;
    int index = nearestJefIndex(threadColour(hex), -1);
    // Two different neighbouring colours must not share an index, or the change between them would
    // be lost in the table. After #ff0000 took 10, #fe0101 is also nearest to 10, so the search
    // runs again without 10 and gives 74.
    if (!out.empty() && index == out.back() && asciiLower(hex) != asciiLower(previousHex)) {
      index = nearestJefIndex(threadColour(hex), index);
    }
    out.push_back(index);
    previousHex = hex;
  };
  for (std::size_t k = 0; k < moves.size(); ++k) {
    // The first record opens a block whatever its command is, so a leading colour change does not
    // use up two threads.
    if (k == 0 || moves[k].cmd == StitchCmd::kColorChange) {
      startThreadBlock();
    } else if (moves[k].cmd == StitchCmd::kStop) {
      // A stop repeats the index without advancing started, so the next colour change still gets
      // the next thread.
      out.push_back(out.empty() ? 1 : out.back());
    }
  }
  if (out.empty()) out.push_back(nearestJefIndex(Rgb{}, -1));
  return out;
}

// Counts byte pairs as pushRecords writes them: 1 for a stitch, 2 for a four-byte record, 6 for a
// trim. The initial 1 matches the closing 80 10. Change both functions together.
std::uint32_t pointCount(const std::vector<MachineRecord>& moves) {
  std::uint32_t count = 1;
  for (const MachineRecord& move : moves) {
    if (move.cmd == StitchCmd::kEnd) break;
    switch (move.cmd) {
      case StitchCmd::kStitch: count += 1; break;
      case StitchCmd::kTrim: count += 6; break;
      default: count += 2; break;
    }
  }
  return count;
}

// One negative margin marks the whole group as not fitting, even when the other axis would fit.
void pushFit(Bytes& out, long x, long y) {
  const bool fits = x >= 0 && y >= 0;
  for (int k = 0; k < 2; ++k) {
    pushU32le(out, fits ? static_cast<std::uint32_t>(x) : kNoFit);
    pushU32le(out, fits ? static_cast<std::uint32_t>(y) : kNoFit);
  }
}

void pushRecords(Bytes& out, const std::vector<MachineRecord>& moves) {
  for (const MachineRecord& move : moves) {
    if (move.cmd == StitchCmd::kEnd) break;
    switch (move.cmd) {
      case StitchCmd::kStitch:
        // The move limit of 127 keeps dx off -128, whose byte 0x80 would read as the start of a
        // command. dy is negated because the file counts y upwards.
        out.insert(out.end(), {low8(move.dx), low8(-move.dy)});
        break;
      case StitchCmd::kJump:
        out.insert(out.end(), {0x80, 0x02, low8(move.dx), low8(-move.dy)});
        break;
      case StitchCmd::kTrim:
        // A trim is three jumps of zero length, and readJef returns them as three jump records.
        for (int k = 0; k < 3; ++k) out.insert(out.end(), {0x80, 0x02, 0x00, 0x00});
        break;
      default:  // colour change and machine stop
        out.insert(out.end(), {0x80, 0x01, low8(move.dx), low8(-move.dy)});
        break;
    }
  }
  // Written whether or not the plan holds an end command, so an empty plan still gets a closed
  // record list.
  out.insert(out.end(), {0x80, 0x10});
}

}  // namespace

const std::array<Rgb, 79>& jefPalette() {
  static const std::array<Rgb, 79> kPalette = {{
      {0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {255, 255, 23},  {255, 102, 0},   {47, 89, 51},
      {35, 115, 54},   {101, 194, 200}, {171, 90, 150},  {246, 105, 160}, {255, 0, 0},     {177, 112, 78},
      {11, 47, 132},   {228, 195, 93},  {72, 26, 5},     {172, 156, 199}, {252, 242, 148}, {249, 153, 183},
      {250, 179, 129}, {201, 164, 128}, {151, 5, 51},    {160, 184, 204}, {127, 194, 28},  {229, 229, 229},
      {136, 155, 155}, {152, 214, 189}, {178, 225, 227}, {54, 139, 160},  {79, 131, 171},  {56, 106, 145},
      {7, 22, 80},     {249, 153, 162}, {249, 103, 107}, {227, 49, 31},   {226, 161, 136}, {181, 148, 116},
      {228, 207, 153}, {255, 203, 0},   {225, 173, 212}, {195, 0, 126},   {128, 0, 75},    {84, 5, 113},
      {177, 5, 37},    {202, 224, 192}, {137, 152, 86},  {92, 148, 26},   {0, 49, 20},     {93, 174, 148},
      {76, 191, 143},  {0, 119, 114},   {89, 91, 97},    {255, 255, 242}, {177, 88, 24},   {203, 138, 7},
      {152, 108, 128}, {152, 105, 45},  {77, 52, 25},    {76, 51, 11},    {51, 32, 10},    {82, 58, 151},
      {13, 33, 126},   {30, 119, 172},  {178, 221, 83},  {243, 54, 137},  {222, 100, 158}, {152, 65, 97},
      {76, 86, 18},    {76, 136, 31},   {228, 222, 121}, {203, 138, 26},  {203, 162, 28},  {255, 152, 5},
      {252, 178, 87},  {255, 229, 5},   {240, 51, 31},   {26, 132, 45},   {56, 108, 174},  {227, 196, 180},
      {227, 172, 129},
  }};
  return kPalette;
}

int jefHoopCode(int width, int height) {
  // The first match wins and the limits are exclusive: 1260 × 100 misses code 3 by one unit and
  // gets 2.
  if (width < 500 && height < 500) return 1;
  if (width < 1260 && height < 1100) return 3;
  if (width < 1400 && height < 2000) return 2;
  if (width < 2000 && height < 2000) return 4;
  return 0;
}

Bytes writeJef(const plan::StitchPlan& plan) {
  const std::vector<MachineRecord> moves = splitMoves(plan, kJefMoveLimit);
  const std::vector<int> blocks = colourBlocks(plan, moves);
  const std::vector<MachinePoint> positions = absolutePositions(plan);
  // Extents span the command targets, not the path from the origin: a plan with a single stitch at
  // (1, 0) has width 0.
  long width = 0, height = 0;
  if (!positions.empty()) {
    auto [minX, maxX] = std::minmax_element(positions.begin(), positions.end(),
                                            [](auto a, auto b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(positions.begin(), positions.end(),
                                            [](auto a, auto b) { return a.y < b.y; });
    width = static_cast<long>(maxX->x) - minX->x;
    height = static_cast<long>(maxY->y) - minY->y;
  }
  // Odd sizes round up: a width of 25 gives a half of 13.
  const long halfW = static_cast<long>(jsRound(width / 2.0)), halfH = static_cast<long>(jsRound(height / 2.0));
  const std::uint32_t s = static_cast<std::uint32_t>(blocks.size());

  Bytes out;
  out.reserve(kHeaderSize + 8 * s + moves.size() * 2 + 2);
  // Offset of the records, behind two tables of four bytes per block: one block gives 116 + 8 =
  // 124.
  pushU32le(out, static_cast<std::uint32_t>(kHeaderSize + 8 * s));
  pushU32le(out, 20);
  pushAscii(out, "20200101000000");
  out.insert(out.end(), {0, 0});
  pushU32le(out, s);
  pushU32le(out, pointCount(moves));
  pushU32le(out, static_cast<std::uint32_t>(jefHoopCode(static_cast<int>(width), static_cast<int>(height))));
  for (long v : {halfW, halfH, halfW, halfH}) pushU32le(out, static_cast<std::uint32_t>(v));
  // Margins between half the design and half a hoop of 110 × 110, 50 × 50 and 140 × 200 mm. A 40
  // mm square has halves of 200 and leaves 350, 50 and 500 by 800.
  pushFit(out, 550 - halfW, 550 - halfH);
  pushFit(out, 250 - halfW, 250 - halfH);
  pushFit(out, 700 - halfW, 1000 - halfH);
  pushFit(out, 700 - halfW, 1000 - halfH);
  for (int index : blocks) pushU32le(out, static_cast<std::uint32_t>(index));
  for (std::uint32_t k = 0; k < s; ++k) pushU32le(out, 13);
  pushRecords(out, moves);
  return out;
}

JefFile readJef(const Bytes& bytes) {
  JefFile out;
  // The colour count ends at byte 28; a shorter file yields no threads and no records.
  if (bytes.size() < 28) return out;
  const std::uint32_t colours = std::min<std::uint32_t>(readU32le(bytes, 24), 256);
  // The cap of 256 and the size check keep a damaged count from growing the list or reading past
  // the bytes.
  for (std::uint32_t k = 0; k < colours && kHeaderSize + 4 * k + 4 <= bytes.size(); ++k) {
    const std::uint32_t index = readU32le(bytes, kHeaderSize + 4 * k);
    const Rgb colour = index >= 1 && index < jefPalette().size() ? jefPalette()[index] : Rgb{};
    Json entry = jsonRecord(3);
    entry["id"] = "file-" + std::to_string(k);
    entry["hex"] = hexText(colour);
    entry["name"] = "Faden " + std::to_string(k + 1);
    out.threads.push_back(std::move(entry));
  }
  // 64 bits: the offset may be anything up to 2^32 − 1, and a 32-bit size
  // (the WebAssembly build's) would wrap when a record length is added to it.
  std::uint64_t at = readU32le(bytes, 0);
  const std::uint64_t size = bytes.size();
  out.records.reserve(bytes.size() / 2);
  while (at + 2 <= size) {
    if (bytes[at] != 0x80) {
      out.records.push_back({StitchCmd::kStitch, signedByte(bytes[at]), -signedByte(bytes[at + 1])});
      at += 2;
      continue;
    }
    // Tested before the four-byte check, because the end record has two bytes and may be the last
    // thing in the file.
    if (bytes[at + 1] == 0x10) {
      out.end = RecordsEnd::kEndRecord;
      return out;
    }
    if (at + 4 > size) break;
    // Second bytes other than 01 and 10 count as jumps. A written machine stop therefore comes
    // back as a colour change.
    const StitchCmd cmd = bytes[at + 1] == 0x01 ? StitchCmd::kColorChange : StitchCmd::kJump;
    out.records.push_back({cmd, signedByte(bytes[at + 2]), -signedByte(bytes[at + 3])});
    at += 4;
  }
  // Leftover bytes mean a cut record. An offset at or beyond the end of the file leaves none and
  // gives kEndOfBytes.
  out.end = at < size ? RecordsEnd::kCutRecord : RecordsEnd::kEndOfBytes;
  return out;
}

}  // namespace tsr::machine
