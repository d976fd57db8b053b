// The PES geometry block ("CEmbOne" with "CSewSeg" sections), derived by
// reading the finished PEC stitch part back, so that it describes exactly
// what the machine stitches.
#include <cstring>

#include "machine/internal/pes_internal.h"

namespace tsr::machine::internal {
namespace {

// The point count of a section is written as 16 bits.
constexpr std::size_t kMaxSectionPoints = 65535;

// Stitch sections list each needle position. Jump sections hold a start and an end point, plus the
// block they occur in.
struct Section {
  int kind = 0;  // 0 stitches, 1 jump
  std::size_t block = 0;
  std::vector<MachinePoint> points;
};

// Replays the stitch part from (0, 0), which stands for the box's top-left corner, and groups
// neighbouring moves of one kind. The block number rises at each 0xFE record, in step with the
// encoder's block list.
class SectionWalk {
 public:
  std::vector<Section> run(const Bytes& part) {
    std::size_t at = 0;
    while (at < part.size()) {
      if (part[at] == 0xFF) break;
      if (part[at] == 0xFE) {
        // Flushing before the increment closes the open section at the colour change, so no
        // section spans two blocks.
        flush();
        ++m_block;
        at += 3;
        continue;
      }
      int flags = 0;
      auto x = readPecValue(part, at, flags);
      auto y = x ? readPecValue(part, at, flags) : std::nullopt;
      // A value cut off at the end stops the walk, and the sections found so far are kept.
      if (!y) break;
      pair(*x, *y, flags);
    }
    flush();
    return std::move(m_sections);
  }

 private:
  void pair(int dx, int dy, int flags) {
    const int kind = flags ? 1 : 0;
    // A trim flag also splits a run of jumps, so the jump carrying it starts its own section.
    if (!m_current.points.empty() && (kind != m_current.kind || (flags & 0x20))) flush();
    m_at.x += dx;
    m_at.y += dy;
    m_current.kind = kind;
    m_current.block = m_block;
    if (kind == 0) {
      m_current.points.push_back(m_at);
      // Jumps don't update this position, so a jump section begins where the needle last stitched,
      // or at (0, 0) before the first stitch.
      m_lastStitch = m_at;
    } else if (m_current.points.empty()) {
      m_current.points = {m_lastStitch, m_at};
    } else {
      // Further jumps move the end point, so a chain such as a split long move becomes one
      // straight line.
      m_current.points.back() = m_at;
    }
  }

  void flush() {
    if (m_current.points.empty()) return;
    // Longer sections continue in pieces that start at the previous piece's last point.
    std::vector<MachinePoint>& points = m_current.points;
    // With 65536 points the first piece takes points 0 to 65534, and the second starts again at
    // 65534 and holds two points.
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(points.size(), start + kMaxSectionPoints);
      m_sections.push_back({m_current.kind, m_current.block, {points.begin() + start, points.begin() + end}});
      if (end == points.size()) break;
      start = end - 1;
    }
    points.clear();
  }

  std::vector<Section> m_sections;
  Section m_current;
  MachinePoint m_at, m_lastStitch;
  std::size_t m_block = 0;
};

// A block without a thread compares as if its thread had default fields.
bool sameThread(const PecBlock& a, const PecBlock& b) {
  if (!(a.colour == b.colour)) return false;
  const ThreadFields ta = a.thread ? threadFields(*a.thread) : ThreadFields{};
  const ThreadFields tb = b.thread ? threadFields(*b.thread) : ThreadFields{};
  return ta.name == tb.name && ta.manufacturer == tb.manufacturer && ta.series == tb.series && ta.code == tb.code;
}

// Gives the index of the last block with the same thread, not a palette index. If a stop splits
// one thread into blocks 0 and 1, both report 1. An index outside the list is returned unchanged.
std::size_t sectionColour(const std::vector<PecBlock>& blocks, std::size_t block) {
  if (block >= blocks.size()) return block;
  std::size_t out = block;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (sameThread(blocks[k], blocks[block])) out = k;
  }
  return out;
}

// Copies the float's bit pattern into an integer so that it can be written in little-endian order.
void pushF32(Bytes& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  pushU32le(out, bits);
}

// The length is fixed at 7, so the name must have exactly seven characters, as both callers' names
// do.
void pushName(Bytes& out, const char* name) {
  pushU16le(out, 0xFFFF);
  pushU16le(out, 0);
  pushU16le(out, 7);
  pushAscii(out, name);
}

}  // namespace

Result<Bytes> writePesGeometry(const Bytes& stitchPart, const PecEncoding& encoding) {
  const std::vector<Section> sections = SectionWalk().run(stitchPart);
  // No sections is a success with an empty result, not an error.
  if (sections.empty()) return Bytes{};
  if (sections.size() > 65535) return Error{"PES supports at most 65535 geometry sections.", "export"};
  const long width = static_cast<long>(encoding.boxMax.x) - encoding.boxMin.x;
  const long height = static_cast<long>(encoding.boxMax.y) - encoding.boxMin.y;
  if (width > 65535 || height > 65535) return Error{"PES design dimensions exceed the geometry range.", "export"};

  Bytes out;
  pushName(out, "CEmbOne");
  for (int k = 0; k < 8; ++k) pushU16le(out, 0);
  // Four matrix values followed by an offset built from half the box. For 40 by 50 the offset is
  // 980 and 1025.
  for (float v : {1.f, 0.f, 0.f, 1.f, static_cast<float>(1000 - width / 2.0), static_cast<float>(1000 + height / 2.0)}) {
    pushF32(out, v);
  }
  for (unsigned v : {1u, 0u, 0u, static_cast<unsigned>(width), static_cast<unsigned>(height)}) pushU16le(out, v);
  out.insert(out.end(), 8, 0);
  pushU16le(out, static_cast<unsigned>(sections.size()));
  pushName(out, "CSewSeg");
  // Records where the colour changes along the sections. Colours 0, 0, 1, 1 give the runs (0, 0)
  // and (2, 1).
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first section, colour
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const Section& section = sections[k];
    const std::size_t colour = sectionColour(encoding.blocks, section.block);
    if (runs.empty() || colour != runs.back().second) runs.push_back({k, colour});
    // The marker separates sections, so none precedes the first.
    if (k > 0) pushU16le(out, 0x8003);
    pushU16le(out, static_cast<unsigned>(section.kind));
    pushU16le(out, static_cast<unsigned>(colour));
    pushU16le(out, static_cast<unsigned>(section.points.size()));
    for (const MachinePoint& p : section.points) {
      // Subtracting the height puts the bottom of the box at 0 and its top at -height. With a
      // height of 50, a stitch at the top edge is stored as -50.
      const long x = p.x, y = static_cast<long>(p.y) - height;
      if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
        return Error{"PES geometry coordinates exceed the signed 16-bit range.", "export"};
      }
      // The mask keeps the low 16 bits in two's complement, so -50 is written as 0xFFCE.
      pushU16le(out, static_cast<unsigned>(x) & 0xFFFF);
      pushU16le(out, static_cast<unsigned>(y) & 0xFFFF);
    }
  }
  pushU16le(out, static_cast<unsigned>(runs.size()));
  for (const auto& [first, colour] : runs) {
    pushU16le(out, static_cast<unsigned>(first));
    pushU16le(out, static_cast<unsigned>(colour));
  }
  pushU16le(out, 0);
  pushU16le(out, 0);
  pushU32le(out, 0);
  pushU32le(out, 0);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    pushU32le(out, static_cast<std::uint32_t>(k));
    pushU32le(out, 0);
  }
  return out;
}

// Decodes one value in either form. The position advances on success alone. Flags are added to
// those already set, so sharing one variable across a pair gathers the flags of both axes.
std::optional<int> readPecValue(const Bytes& bytes, std::size_t& at, int& flags) {
  if (at >= bytes.size()) return std::nullopt;
  const std::uint8_t first = bytes[at];
  if (first & 0x80) {
    if (at + 2 > bytes.size()) return std::nullopt;
    flags |= first & 0x30;
    int value = ((first & 0x0F) << 8) | bytes[at + 1];
    // Restores the sign of the 12-bit value: 0xFFF becomes 4095 - 4096 = -1.
    if (value & 0x800) value -= 0x1000;
    at += 2;
    return value;
  }
  ++at;
  // The short form's sign is bit 6, so 0x41 decodes to 65 - 128 = -63.
  return (first & 0x40) ? first - 0x80 : first;
}

}  // namespace tsr::machine::internal
