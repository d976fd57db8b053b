// The ".bmp" side file of an EXP: an uncompressed 8-bit bitmap over the
// 256-colour default system palette.
#include <array>
#include <unordered_map>

#include "machine/exp.h"

namespace tsr::machine {
namespace {

// Pixels start after a 14-byte file header, a 40-byte info header and 256 palette entries of four
// bytes, at byte 1078.
constexpr std::uint32_t kPixelOffset = 54 + 256 * 4;

// Entries 0 to 9 and 246 to 255 are fixed; the ones between form a colour cube.
constexpr std::array<Rgb, 10> kLowColours = {{{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
                                              {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192},
                                              {166, 202, 240}}};
constexpr std::array<Rgb, 10> kHighColours = {{{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                               {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
                                               {0, 255, 255}, {255, 255, 255}}};

// Compares squared RGB distances over the whole palette. The strict comparison keeps the lowest
// index on a tie, so grey (128, 128, 128) gives 164 and not its twin at 248.
int nearestIndex(Rgb colour) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const Rgb entry = bmpPaletteColour(i);
    const long dr = colour.r - entry.r, dg = colour.g - entry.g, db = colour.b - entry.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace

Rgb bmpPaletteColour(int index) {
  if (index >= 0 && index < 10) return kLowColours[index];
  if (index >= 246 && index < 256) return kHighColours[index - 246];
  // The low three bits choose red, the next three green and the top two blue: index 100 gives
  // (128, 128, 64).
  return {32 * (index % 8), 32 * ((index / 8) % 8), 64 * (index / 64)};
}

Bytes writeBmpPreview(const std::vector<std::uint8_t>& rgba, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // BMP rows are padded to a multiple of four bytes, so a width of 5 takes 8.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
  const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(height);
  Bytes out;
  out.reserve(kPixelOffset + dataSize);
  pushAscii(out, "BM");
  pushU32le(out, kPixelOffset + dataSize);
  pushU32le(out, 0);
  pushU32le(out, kPixelOffset);
  pushU32le(out, 40);
  pushU32le(out, static_cast<std::uint32_t>(width));
  pushU32le(out, static_cast<std::uint32_t>(height));
  pushU16le(out, 1);
  pushU16le(out, 8);
  pushU32le(out, 0);
  pushU32le(out, dataSize);
  // Both resolutions and both colour counts stay zero; a zero count stands for the full 256
  // entries.
  for (int k = 0; k < 4; ++k) pushU32le(out, 0);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = bmpPaletteColour(i);
    // Palette entries are stored blue first, with a reserved zero byte last.
    out.insert(out.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.r), 0});
  }
  // Caches the palette index by colour, so the search runs once for each distinct colour instead
  // of once a pixel.
  std::unordered_map<int, std::uint8_t> remembered;
  // A positive height in the header means the bottom row comes first.
  for (int row = height - 1; row >= 0; --row) {
    for (int column = 0; column < width; ++column) {
      // Four bytes a pixel; alpha is ignored.
      const std::size_t at = (static_cast<std::size_t>(row) * width + column) * 4;
      // A short pixel buffer reads as white rather than past its end.
      const Rgb colour = at + 2 < rgba.size() ? Rgb{rgba[at], rgba[at + 1], rgba[at + 2]} : Rgb{255, 255, 255};
      const int key = (colour.r << 16) | (colour.g << 8) | colour.b;
      auto found = remembered.find(key);
      if (found == remembered.end()) found = remembered.emplace(key, nearestIndex(colour)).first;
      out.push_back(found->second);
    }
    out.insert(out.end(), stride - width, 0);
  }
  return out;
}

}  // namespace tsr::machine
