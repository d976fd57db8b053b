// Readers of the write-only formats (VP3, XXX), for the tests alone: they
// decode what the writers produce so that positions can be checked.
#pragma once

#include <string>
#include <vector>

#include "machine/internal/test_plan.h"

namespace tsr::machine::testing {

struct DecodedStitch {
  // decodeVp3 produces stitches and trims alone; decodeXxx can produce the four kinds.
  plan::StitchCmd cmd;  // stitch, jump, trim or colorChange
  long x = 0, y = 0;  // absolute, 0.1 mm, y down
};

struct Vp3Section {
  long startX = 0, startY = 0;  // absolute, 0.1 mm, y down
  std::uint32_t colour = 0;
  std::string code, description, manufacturer;
  std::vector<DecodedStitch> stitches;
};

inline long i32be(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32be(b, at)); }

// Walks the header by fixed strides and stored text lengths without bounds checks, so b must be a
// whole file from the writer.
inline std::vector<Vp3Section> decodeVp3(const Bytes& b) {
  std::size_t at = 6;
  at += 2 + u16be(b, at);      // producer
  at += 3 + 4;                 // 00 02 00, file length
  at += 2 + u16be(b, at);      // empty text
  at += 16 + 4 + 5;            // extents, command count, section byte
  at += 3 + 4;                 // design block tag and length
  // 100 file units make 0.1 mm and the file counts y upwards: a stored y of 2500 becomes -25,
  // which is 2.5 mm above the origin.
  const long centreX = i32be(b, at) / 100, centreY = -i32be(b, at + 4) / 100;
  at += 8 + 3 + 16 + 8;
  at += 2 + u16be(b, at);
  at += 2 + 16 + 6;
  at += 2 + u16be(b, at);      // producer again
  const unsigned count = u16be(b, at);
  at += 2;
  std::vector<Vp3Section> out;
  for (unsigned s = 0; s < count; ++s) {
    Vp3Section section;
    at += 3;
    // The length counts from behind its own four bytes, hence the + 4.
    const std::size_t sectionEnd = at + 4 + u32be(b, at);
    at += 4;
    section.startX = centreX + i32be(b, at) / 100;
    section.startY = centreY - i32be(b, at + 4) / 100;
    at += 8 + 2;
    section.colour = (b[at] << 16) | (b[at + 1] << 8) | b[at + 2];
    at += 3 + 5;
    for (std::string* text : {&section.code, &section.description, &section.manufacturer}) {
      const unsigned n = u16be(b, at);
      *text = std::string(b.begin() + at + 2, b.begin() + at + 2 + n);
      at += 2 + n;
    }
    at += 8 + 3;
    const std::size_t listEnd = at + 4 + u32be(b, at);
    at += 4 + 3;
    // Moves add up from the section's own start, not from where the previous section ended.
    long x = section.startX, y = section.startY;
    while (at < listEnd) {
      // Long form of 8 bytes: two signed 16-bit moves, then two bytes that are skipped. Unlike the
      // header coordinates, moves already have y down and are added as they are.
      if (b[at] == 0x80 && b[at + 1] == 0x01) {
        x += static_cast<std::int16_t>(u16be(b, at + 2));
        y += static_cast<std::int16_t>(u16be(b, at + 4));
        section.stitches.push_back({plan::StitchCmd::kStitch, x, y});
        at += 8;
      } else if (b[at] == 0x80 && b[at + 1] == 0x03) {
        section.stitches.push_back({plan::StitchCmd::kTrim, x, y});
        at += 2;
      } else {
        x += signedByte(b[at]);
        y += signedByte(b[at + 1]);
        section.stitches.push_back({plan::StitchCmd::kStitch, x, y});
        at += 2;
      }
    }
    // Continues at the stored section end, so whatever follows the stitch list is passed over.
    at = sectionEnd;
    out.push_back(std::move(section));
  }
  return out;
}

// The end offset is read from byte 252 and records start at 256. File moves count y upwards, so dy
// is subtracted.
inline std::vector<DecodedStitch> decodeXxx(const Bytes& b) {
  std::vector<DecodedStitch> out;
  const std::size_t end = u32le(b, 252);
  long x = 0, y = 0;
  for (std::size_t at = 256; at < end;) {
    if (b[at] == 0x7F) {
      const std::uint8_t kind = b[at + 1];
      // Kind 01 alone carries a move; other kinds are reported at the current position, yet each
      // takes 4 bytes.
      if (kind == 0x01) {
        x += signedByte(b[at + 2]);
        y -= signedByte(b[at + 3]);
        out.push_back({plan::StitchCmd::kJump, x, y});
      } else {
        out.push_back({kind == 0x03 ? plan::StitchCmd::kTrim : plan::StitchCmd::kColorChange, x, y});
      }
      at += 4;
    } else if (b[at] == 0x7D) {
      // Long form of 5 bytes: the 7D mark, then dx and dy as signed 16-bit little-endian values.
      x += static_cast<std::int16_t>(u16le(b, at + 1));
      y -= static_cast<std::int16_t>(u16le(b, at + 3));
      out.push_back({plan::StitchCmd::kStitch, x, y});
      at += 5;
    } else {
      x += signedByte(b[at]);
      y -= signedByte(b[at + 1]);
      out.push_back({plan::StitchCmd::kStitch, x, y});
      at += 2;
    }
  }
  return out;
}

}  // namespace tsr::machine::testing
