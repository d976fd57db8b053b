// The PEC section: the stitch stream with its value forms, the section's
// header and its monochrome thumbnails.
#include <algorithm>
#include <cmath>

#include "common/js_round.h"
#include "machine/internal/pes_internal.h"
#include "machine/internal/utf8.h"
#include "machine/pes.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

// The table is a function-local static, so the returned reference stays valid for the rest of the
// program. Entries 0 and 20 are both black, so an index of 0 still yields a usable colour.
const std::array<Rgb, 65>& pecPalette() {
  static const std::array<Rgb, 65> kPalette = {{
      {0, 0, 0},       {14, 31, 124},   {10, 85, 163},   {0, 135, 119},   {75, 107, 175},  {237, 23, 31},
      {209, 92, 0},    {145, 54, 151},  {228, 154, 203}, {145, 95, 172},  {158, 214, 125}, {232, 169, 0},
      {254, 186, 53},  {255, 255, 0},   {112, 188, 31},  {186, 152, 0},   {168, 168, 168}, {125, 111, 0},
      {255, 255, 179}, {79, 85, 86},    {0, 0, 0},       {11, 61, 145},   {119, 1, 118},   {41, 49, 51},
      {42, 19, 1},     {246, 74, 138},  {178, 118, 36},  {252, 187, 197}, {254, 55, 15},   {240, 240, 240},
      {106, 28, 138},  {168, 221, 196}, {37, 132, 187},  {254, 179, 67},  {255, 243, 107}, {208, 166, 96},
      {209, 84, 0},    {102, 186, 73},  {19, 74, 70},    {135, 135, 135}, {216, 204, 198}, {67, 86, 7},
      {253, 217, 222}, {249, 147, 188}, {0, 56, 34},     {178, 175, 212}, {104, 106, 176}, {239, 227, 185},
      {247, 56, 102},  {181, 75, 100},  {19, 43, 26},    {199, 1, 86},    {254, 158, 50},  {168, 222, 235},
      {0, 103, 62},    {78, 41, 144},   {47, 126, 32},   {255, 204, 204}, {255, 217, 17},  {9, 91, 166},
      {240, 249, 112}, {227, 243, 91},  {255, 153, 0},   {255, 240, 141}, {255, 200, 200},
  }};
  return kPalette;
}

namespace internal {
namespace {

// Both flags sit in the first byte of a long value, between the 0x80 marker and the top four value
// bits. A short value has no room for them.
constexpr int kJumpFlag = 0x10;
constexpr int kTrimFlag = 0x20;
constexpr int kThumbWidth = 48, kThumbHeight = 38, kThumbBytes = 6 * kThumbHeight;

// Writes a 12-bit two's complement value, high nibble first. With the jump flag, -1 becomes 0x9F
// 0xFF. Values outside -2048 to 2047 would lose their upper bits, so moves have to be split before
// they get here.
void pushLong(Bytes& out, int value, int flags) {
  out.push_back(static_cast<std::uint8_t>(0x80 | flags | ((value >> 8) & 0x0F)));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// The short form is 7-bit two's complement with the top bit clear: 62 gives 0x3E and -63 gives
// 0x41. From 63 upwards and from -64 downwards the long form is used, so 63 becomes 0x80 0x3F.
void pushStitchValue(Bytes& out, int value) {
  if (value >= -63 && value <= 62) {
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
  } else {
    pushLong(out, value, 0);
  }
}

// Both axes take the long form with the same flags, even when one of them is zero: a jump of
// (2047, 0) is 0x97 0xFF 0x90 0x00.
void pushFlaggedPair(Bytes& out, int dx, int dy, int flags) {
  pushLong(out, dx, flags);
  pushLong(out, dy, flags);
}

class PecEncoder {
 public:
  // Opens the first block before any move is read, so blocks.back() is valid throughout step(). A
  // plan without threads still gets this block, with a default colour and no thread.
  explicit PecEncoder(const StitchPlan& plan) : m_plan(plan) {
    const Json* first = plan.threadOrder.empty() ? nullptr : &plan.threadOrder[0];
    m_out.blocks.push_back({first ? parseHexColour(threadFields(*first).hex) : Rgb{},
                            first ? std::optional<Json>(*first) : std::nullopt, {}});
  }

  // Moves after the first end command are ignored. A trim still waiting at that point is written
  // before the 0xFF terminator. The result is moved out, so an encoder can be used once.
  PecEncoding finish(const std::vector<MachineRecord>& moves) {
    for (const MachineRecord& move : moves) {
      if (move.cmd == StitchCmd::kEnd) break;
      step(move);
    }
    flushTrim();
    m_out.stream.push_back(0xFF);
    return std::move(m_out);
  }

 private:
  // Writes a trim that no jump has picked up, as a zero move carrying the trim flag: 0xA0 0x00
  // 0xA0 0x00.
  void flushTrim() {
    if (!m_trimPending) return;
    pushFlaggedPair(m_out.stream, 0, 0, kTrimFlag);
    m_trimPending = false;
  }

  // The waiting trim goes out first so that it lands before the 0xFE record, in the block it
  // belongs to. The record's third byte alternates 2, 1, 2 and so on. Both parameters are taken by
  // value because callers pass fields of blocks.back(), which push_back may relocate.
  void startBlock(Rgb colour, std::optional<Json> thread) {
    flushTrim();
    m_out.stream.insert(m_out.stream.end(), {0xFE, 0xB0, static_cast<std::uint8_t>(m_changes % 2 == 0 ? 2 : 1)});
    ++m_changes;
    m_out.blocks.push_back({colour, std::move(thread), {}});
  }

  void step(const MachineRecord& move) {
    switch (move.cmd) {
      case StitchCmd::kStitch:
        // A stitch may use the short form, which can't hold a flag, so a waiting trim needs its
        // own zero move first.
        flushTrim();
        m_at.x += move.dx;
        m_at.y += move.dy;
        pushStitchValue(m_out.stream, move.dx);
        pushStitchValue(m_out.stream, move.dy);
        // Points are absolute positions and come from stitches alone, so jumps affect neither the
        // bounding box nor the thumbnails.
        m_out.blocks.back().points.push_back(m_at);
        break;
      case StitchCmd::kJump:
        m_at.x += move.dx;
        m_at.y += move.dy;
        // A waiting trim replaces the jump flag rather than joining it. The reader depends on
        // this: it reports a trim when the trim flag is set and the jump flag is not.
        pushFlaggedPair(m_out.stream, move.dx, move.dy, m_trimPending ? kTrimFlag : kJumpFlag);
        m_trimPending = false;
        break;
      // Held back until the next command shows whether a jump can carry it. Several trims in a row
      // collapse into one.
      case StitchCmd::kTrim:
        m_trimPending = true;
        break;
      case StitchCmd::kColorChange:
        // Entry 0 went to the first block, so the first colour change takes entry 1. Once the list
        // is used up, further changes repeat the last block's colour and thread.
        if (m_nextThread < m_plan.threadOrder.size()) {
          const Json& entry = m_plan.threadOrder[m_nextThread++];
          startBlock(parseHexColour(threadFields(entry).hex), entry);
        } else {
          startBlock(m_out.blocks.back().colour, m_out.blocks.back().thread);
        }
        break;
      // A stop looks like a colour change in the stream, but keeps the current thread and takes no
      // entry from the thread order.
      case StitchCmd::kStop:
        startBlock(m_out.blocks.back().colour, m_out.blocks.back().thread);
        break;
      case StitchCmd::kEnd:
        break;
    }
  }

  const StitchPlan& m_plan;
  PecEncoding m_out;
  MachinePoint m_at;
  bool m_trimPending = false;
  int m_changes = 0;
  std::size_t m_nextThread = 1;
};

// Draws one bit per pixel, with bit 0 of a byte as its leftmost pixel. A null block pointer draws
// the whole design. A single block is still scaled by the whole design's box, so it appears where
// it sits in the design.
void pushThumbnail(Bytes& out, const PecEncoding& encoding, const PecBlock* only, int margin) {
  // Together these rows form a frame with rounded corners. The edge rows light pixels 4 to 43, the
  // next rows pixels 3 and 44, then 2 and 45, and the sides pixels 1 and 46.
  static constexpr std::uint8_t kEdge[] = {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  static constexpr std::uint8_t kCorner2[] = {0x08, 0, 0, 0, 0, 0x10};
  static constexpr std::uint8_t kCorner3[] = {0x04, 0, 0, 0, 0, 0x20};
  static constexpr std::uint8_t kSide[] = {0x02, 0, 0, 0, 0, 0x40};
  std::uint8_t image[kThumbHeight][6] = {};
  for (int row = 1; row < kThumbHeight - 1; ++row) {
    const std::uint8_t* pattern = row == 1 || row == 36 ? kEdge : row == 2 || row == 35 ? kCorner2
                                  : row == 3 || row == 34 ? kCorner3 : kSide;
    std::copy(pattern, pattern + 6, image[row]);
  }
  // A side of at least 1 avoids dividing by zero when the stitches share one coordinate or there
  // are none.
  const double boxW = std::max(1, encoding.boxMax.x - encoding.boxMin.x);
  const double boxH = std::max(1, encoding.boxMax.y - encoding.boxMin.y);
  // One scale for both axes keeps the proportions. A box of 40 by 50 with margin 5 gives
  // min(43/40, 33/50) = 0.66.
  const double s = std::min((kThumbWidth - margin) / boxW, (kThumbHeight - margin) / boxH);
  const double cx = (encoding.boxMin.x + encoding.boxMax.x) / 2.0, cy = (encoding.boxMin.y + encoding.boxMax.y) / 2.0;
  auto light = [&](const PecBlock& block) {
    for (const MachinePoint& p : block.points) {
      // The box centre maps to (24, 19), the middle of the 48 by 38 image.
      const double px = std::floor((p.x - cx) * s + 24), py = std::floor((p.y - cy) * s + 19);
      if (px < 0 || py < 0 || px >= kThumbWidth || py >= kThumbHeight) continue;
      image[static_cast<int>(py)][static_cast<int>(px) / 8] |= static_cast<std::uint8_t>(1 << (static_cast<int>(px) % 8));
    }
  };
  if (only) {
    light(*only);
  } else {
    for (const PecBlock& block : encoding.blocks) light(block);
  }
  for (const auto& row : image) out.insert(out.end(), row, row + 6);
}

// The first 8 UTF-16 code units of the name, one byte each (the low 8 bits).
std::string pecLabelText(std::string_view name) {
  std::u16string units;
  for (char32_t cp : decodeUtf8(name)) {
    // Characters above 0xFFFF become a surrogate pair, so U+1F600 turns into 0xD83D 0xDE00 and
    // contributes the bytes 0x3D and 0x00.
    if (cp > 0xFFFF) {
      units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
    // A pair can bring the count to 9, which is why the loop below checks the limit again.
    if (units.size() >= 8) break;
  }
  std::string out;
  for (std::size_t k = 0; k < units.size() && k < 8; ++k) out += static_cast<char>(units[k] & 0xFF);
  return out;
}

}  // namespace

// A squared distance weighted by the mean red level, in integers, meant for comparing and not as a
// length. For (237, 23, 31) and (238, 24, 32) it is 2 + 4 + 2 = 8.
long pecDistance(Rgb a, Rgb b) {
  const long m = static_cast<long>(jsRound((a.r + b.r) / 2.0));
  const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return (((512 + m) * dr * dr) >> 8) + 4 * dg * dg + (((767 - m) * db * db) >> 8);
}

PecEncoding encodePecStitches(const StitchPlan& plan) {
  PecEncoding out = PecEncoder(plan).finish(splitMoves(plan, kPecMoveLimit));
  bool any = false;
  for (const PecBlock& block : out.blocks) {
    for (const MachinePoint& p : block.points) {
      // The box starts at the first stitch, not at (0, 0), so a design far from the origin doesn't
      // grow to include it.
      if (!any) out.boxMin = out.boxMax = p, any = true;
      out.boxMin = {std::min(out.boxMin.x, p.x), std::min(out.boxMin.y, p.y)};
      out.boxMax = {std::max(out.boxMax.x, p.x), std::max(out.boxMax.y, p.y)};
    }
  }
  return out;
}

// The stream's moves start at the plan origin, while the section starts at the box's top-left
// corner. Leading jumps bridge the two: a corner at (10, 10) needs a jump of (-10, -10).
Bytes pecStitchPart(const PecEncoding& encoding) {
  Bytes out;
  const long dx = -static_cast<long>(encoding.boxMin.x), dy = -static_cast<long>(encoding.boxMin.y);
  // Rounds the division up and asks for at least one jump, so even a zero offset writes one.
  const long n = std::max(1L, (std::max(std::labs(dx), std::labs(dy)) + kPecMoveLimit - 1) / kPecMoveLimit);
  long lastX = 0, lastY = 0;
  for (long k = 1; k <= n; ++k) {
    // Each target is rounded from the full distance and the difference is written, so rounding
    // errors don't add up. A distance of 5000 in three jumps gives 1667, 1666 and 1667.
    const long ex = static_cast<long>(jsRound(static_cast<double>(dx) * k / n));
    const long ey = static_cast<long>(jsRound(static_cast<double>(dy) * k / n));
    pushFlaggedPair(out, static_cast<int>(ex - lastX), static_cast<int>(ey - lastY), kJumpFlag);
    lastX = ex;
    lastY = ey;
  }
  out.insert(out.end(), encoding.stream.begin(), encoding.stream.end());
  return out;
}

Result<void> pushPecSection(Bytes& out, std::string_view name, const PecEncoding& encoding,
                            const std::vector<int>& indices, const Bytes& stitchPart) {
  // The check comes before anything is appended, so a refusal leaves the output as it was. The
  // count is stored less one in a single byte, which makes 256 the largest that fits.
  if (encoding.blocks.size() > 256) {
    return Error{"PES supports at most 256 colour blocks, including machine stops.", "export"};
  }
  const std::string label = "LA:" + pecLabelText(name);
  const std::size_t start = out.size();
  pushAscii(out, label);
  // The label is at most 11 bytes. Spaces fill it up to offset 19, where the carriage return goes.
  out.resize(start + 20, 0x20);
  out[start + 19] = '\r';
  out.insert(out.end(), 12, 0x20);
  out.insert(out.end(), {0xFF, 0x00, 6, 38});
  out.insert(out.end(), 12, 0x20);
  // Needs at least one index, since an empty list would wrap to 255. The count sits at offset 48,
  // and even 256 indices end at 305, within the 512 bytes padded below.
  out.push_back(static_cast<std::uint8_t>(indices.size() - 1));
  for (int index : indices) out.push_back(static_cast<std::uint8_t>(index));
  out.resize(start + 512, 0x20);
  // Counted from offset 512: the 16 bytes written next plus the stitch part. The thumbnails
  // therefore start at 512 + length.
  const std::uint32_t length = static_cast<std::uint32_t>(16 + stitchPart.size());
  const int width = encoding.boxMax.x - encoding.boxMin.x, height = encoding.boxMax.y - encoding.boxMin.y;
  out.insert(out.end(), {0x00, 0x00, static_cast<std::uint8_t>(length & 0xFF),
                         static_cast<std::uint8_t>((length >> 8) & 0xFF), static_cast<std::uint8_t>((length >> 16) & 0xFF),
                         0x31, 0xFF, 0xF0});
  pushU16le(out, static_cast<unsigned>(width));
  pushU16le(out, static_cast<unsigned>(height));
  pushU16le(out, 480);
  pushU16le(out, 432);
  out.insert(out.end(), stitchPart.begin(), stitchPart.end());
  pushThumbnail(out, encoding, nullptr, 4);
  for (const PecBlock& block : encoding.blocks) pushThumbnail(out, encoding, &block, 5);
  return {};
}

}  // namespace internal
}  // namespace tsr::machine
