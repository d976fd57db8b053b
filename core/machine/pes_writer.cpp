// Writing PES version 6: the PEC stitch stream is encoded once; the
// geometry block is read back from it so both describe the same stitches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "common/js_round.h"
#include "machine/internal/pes_internal.h"
#include "machine/internal/utf8.h"
#include "machine/pes.h"

namespace tsr::machine {
namespace {

using internal::PecBlock;
using internal::PecEncoding;

// The bound is inclusive: 256 blocks still fit the trailer's single count byte, which stores the
// count minus one, so 255.
constexpr int kMaxBlocks = 256;

void pushF32le(Bytes& out, float value) {
  // The bits are copied with memcpy because reading a float through an integer pointer is
  // undefined behaviour. 1.0f has the bits 0x3F800000.
  std::uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  pushU32le(out, bits);
}

// A u8 length and at most 255 bytes of UTF-8, cut at a character boundary.
void pushPesString(Bytes& out, std::string text) {
  // NUL bytes become spaces one for one, so the length is unchanged and the size test below still
  // measures the real text.
  std::replace(text.begin(), text.end(), '\0', ' ');
  if (text.size() > 255) {
    // text[255] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx),
    // the cut would split a character, so it moves back to that character's lead byte and drops
    // that too. With a three-byte character at 254 to 256, the cut ends at 254 and 254 bytes are
    // kept.
    std::size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  out.push_back(static_cast<std::uint8_t>(text.size()));
  pushAscii(out, text);
}

void pushPesHeader(Bytes& out, std::string_view name, const PecEncoding& encoding, bool hasGeometry) {
  pushU16le(out, 1);
  pushAscii(out, "02");
  pushPesString(out, std::string(name));
  for (int k = 0; k < 4; ++k) out.push_back(0);
  for (unsigned v : {0, 0, 100, 100, 0, 200, 200, 100, 100, 100, 7, 19, 1, 1, 0, 100, 1, 0}) pushU16le(out, v);
  out.push_back(0);
  for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) pushF32le(out, v);
  for (int k = 0; k < 3; ++k) pushU16le(out, 0);
  // The count takes 16 bits here, so 256 is stored as it is. The records below must match it in
  // number and order.
  pushU16le(out, static_cast<unsigned>(encoding.blocks.size()));
  for (const PecBlock& block : encoding.blocks) {
    // A block without a thread still writes its full record, using default fields, so the record
    // layout does not depend on thread data.
    const ThreadFields thread = block.thread ? threadFields(*block.thread) : ThreadFields{};
    pushPesString(out, thread.code);
    out.insert(out.end(), {static_cast<std::uint8_t>(block.colour.r), static_cast<std::uint8_t>(block.colour.g),
                           static_cast<std::uint8_t>(block.colour.b), 0});
    pushU32le(out, 10);
    pushPesString(out, thread.name);
    pushPesString(out, thread.manufacturer);
    pushPesString(out, thread.series);
  }
  // This flag has to agree with what writePes appends next: the geometry when it is 1, two zero
  // u16 values when it is 0.
  pushU16le(out, hasGeometry ? 1 : 0);
}

void pushColourTrailer(Bytes& out, const std::vector<int>& indices, const PecEncoding& encoding) {
  const std::size_t start = out.size();
  out.push_back(static_cast<std::uint8_t>(indices.size() - 1));
  for (int index : indices) out.push_back(static_cast<std::uint8_t>(index));
  // The count byte and indices are padded with spaces to 128 bytes: three blocks use 4 bytes and
  // get 124 spaces. From 127 blocks on there is nothing to pad, and a longer list is left whole,
  // up to 257 bytes.
  if (out.size() - start < 128) out.resize(start + 128, 0x20);
  out.resize(out.size() + 144 * indices.size(), 0);
  for (const PecBlock& block : encoding.blocks) {
    // Blue comes first here, the reverse of the order in pushPesHeader.
    out.insert(out.end(), {static_cast<std::uint8_t>(block.colour.b), static_cast<std::uint8_t>(block.colour.g),
                           static_cast<std::uint8_t>(block.colour.r)});
  }
  pushU16le(out, 0);
}

}  // namespace

// Works in two passes. The first reserves the nearest free palette entry for each distinct colour,
// in block order, so an earlier colour gets first choice. The second gives each block the entry
// whose reserving colour is nearest to its own. Repeated colours share one index, and an empty
// list gives an empty result.
std::vector<int> assignPecPalette(const std::vector<Rgb>& blockColours) {
  using internal::pecDistance;
  // Palette indices run from 1 to 64, so slot 0 stays empty and the array needs 65 places.
  std::array<std::optional<Rgb>, 65> taken{};
  int takenCount = 0;
  std::vector<Rgb> seen;
  for (const Rgb& colour : blockColours) {
    // With all 64 entries reserved, the search below would find nothing and leave best at 0. Later
    // colours therefore reserve nothing and are matched to an existing reservation in the second
    // pass.
    if (takenCount == 64) break;
    if (std::find(seen.begin(), seen.end(), colour) != seen.end()) continue;
    seen.push_back(colour);
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 1; i <= 64; ++i) {
      if (taken[i]) continue;
      const long d = pecDistance(colour, pecPalette()[i]);
      if (d <= bestDistance) best = i, bestDistance = d;  // the higher index wins a tie
    }
    // Stores the design's colour, not the palette's, because the second pass compares design
    // colours with each other.
    taken[best] = colour;
    ++takenCount;
  }
  std::vector<int> out;
  out.reserve(blockColours.size());
  for (const Rgb& colour : blockColours) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 1; i <= 64; ++i) {
      if (!taken[i]) continue;
      const long d = pecDistance(colour, *taken[i]);
      if (d <= bestDistance) best = i, bestDistance = d;
    }
    out.push_back(best);
  }
  return out;
}

Result<Bytes> writePes(const plan::StitchPlan& plan, std::string_view name) {
  PecEncoding encoding = internal::encodePecStitches(plan);
  if (encoding.blocks.size() > kMaxBlocks) {
    return Error{"PES supports at most 256 colour blocks, including machine stops.", "export"};
  }
  std::vector<Rgb> colours;
  for (const PecBlock& block : encoding.blocks) colours.push_back(block.colour);
  const std::vector<int> indices = assignPecPalette(colours);
  const Bytes stitchPart = internal::pecStitchPart(encoding);
  const Bytes geometry = TSR_TRY(internal::writePesGeometry(stitchPart, encoding));

  Bytes out;
  pushAscii(out, "#PES0060");
  // The eight-byte signature puts this field at bytes 8 to 11, which is where the patch below
  // writes.
  pushU32le(out, 0);  // patched: the PEC offset
  pushPesHeader(out, name, encoding, !geometry.empty());
  if (geometry.empty()) {
    pushU16le(out, 0);
    pushU16le(out, 0);
  } else {
    out.insert(out.end(), geometry.begin(), geometry.end());
  }
  // Must be taken after the geometry and before the PEC section, when the buffer's size equals the
  // section's start. An offset of 0x1234 is patched in as 34 12 00 00.
  const std::uint32_t pecOffset = static_cast<std::uint32_t>(out.size());
  for (int k = 0; k < 4; ++k) out[8 + k] = static_cast<std::uint8_t>((pecOffset >> (8 * k)) & 0xFF);
  TSR_TRY(internal::pushPecSection(out, name, encoding, indices, stitchPart));
  pushColourTrailer(out, indices, encoding);
  return out;
}

}  // namespace tsr::machine
