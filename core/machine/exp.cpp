/*
 * Converts stitch plans to and from EXP bytes, and thread lists to and from the INF side file.
 * Writing a design goes through splitMoves, which yields relative moves small enough for one
 * signed byte per axis; reading turns the bytes back into such moves. For the side file,
 * colorSequence first expands the plan's threads to one entry per colour block, and each entry
 * then becomes a record of fixed fields and two NUL-terminated strings. INF numbers are
 * big-endian, and y changes sign between plan and EXP file in both directions.
 */
#include "machine/exp.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "common/js_string.h"
#include "machine/internal/utf8.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

// Keeps the two's complement byte of a negative offset: -5 becomes 0xFB, which signedByte turns
// back into -5 on reading.
std::uint8_t low8(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

void pushU16be(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}
void pushU32be(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}
// Overwrites four bytes that must already be in the buffer; it never grows it.
void patchU32be(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>((value >> (24 - 8 * k)) & 0xFF);
}
// Does no bounds check, so callers make sure that both bytes exist.
unsigned readU16be(const Bytes& in, std::size_t at) { return (in[at] << 8) | in[at + 1]; }

// A NUL inside a side-file string would end it early on the machine.
std::string withoutNul(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// The field holds 16 bits, and 0 stands for a code that does not fit it: "A12" and "70000" both
// give 0. The five-digit limit also keeps std::stoi from throwing on a long code.
int catalogNumber(const std::string& code) {
  if (code.empty() || code.size() > 5) return 0;
  if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return 0;
  const int value = std::stoi(code);
  return value <= 65535 ? value : 0;
}

std::string infDescription(const ThreadFields& thread) {
  if (thread.hasThread) {
    std::string out;
    // Empty parts are skipped together with their separator, so a thread without a code reads "40
    // · Red".
    for (const std::string* part : {&thread.series, &thread.code, &thread.name}) {
      if (part->empty()) continue;
      if (!out.empty()) out += " \xC2\xB7 ";
      out += *part;
    }
    return out;
  }
  std::string name = jsTrim(thread.name);
  return name.empty() ? thread.hex : name;
}

// A string that is not strict UTF-8 is read one character per byte.
std::string decodeInfString(std::string_view raw) {
  bool valid = true;
  internal::decodeUtf8(raw, &valid);
  if (valid) return std::string(raw);
  std::u32string latin1(raw.begin(), raw.end());
  // Where char is signed, 0xE9 widens to 0xFFFFFFE9; the mask brings it back to the code point of
  // é.
  for (char32_t& cp : latin1) cp &= 0xFF;
  return internal::encodeUtf8(latin1);
}

// The NUL-terminated string at at; one running to the end of the file ends there.
std::string readCString(const Bytes& bytes, std::size_t& at) {
  const std::size_t start = at;
  while (at < bytes.size() && bytes[at] != 0) ++at;
  std::string raw(bytes.begin() + start, bytes.begin() + at);
  // Steps over the NUL so that the next call starts at the following string.
  if (at < bytes.size()) ++at;
  return decodeInfString(raw);
}

}  // namespace

Bytes writeExp(const StitchPlan& plan) {
  Bytes out;
  out.reserve(plan.stitches.size() * 2);
  // A stitch has no marker of its own, so its dx byte must not be 0x80, which opens an escape. An
  // offset of -128 would produce just that, which is why moves have to stay within 127 either way.
  for (const MachineRecord& move : splitMoves(plan, kExpMoveLimit)) {
    switch (move.cmd) {
      case StitchCmd::kStitch:
        out.insert(out.end(), {low8(move.dx), low8(-move.dy)});
        break;
      case StitchCmd::kJump:
        out.insert(out.end(), {0x80, 0x04, low8(move.dx), low8(-move.dy)});
        break;
      case StitchCmd::kTrim:
        out.insert(out.end(), {0x80, 0x80, 0x07, 0x00});
        break;
      // Both commands share one record, so a stop comes back from readExp as a colour change.
      case StitchCmd::kColorChange:
      case StitchCmd::kStop:
        out.insert(out.end(), {0x80, 0x01, 0x00, 0x00});
        break;
      case StitchCmd::kEnd:
        break;
    }
  }
  return out;
}

MachineRecords readExp(const Bytes& bytes) {
  MachineRecords read;
  std::vector<MachineRecord>& out = read.records;
  out.reserve(bytes.size() / 2);
  std::size_t at = 0;
  while (at + 2 <= bytes.size()) {
    if (bytes[at] != 0x80) {
      out.push_back({StitchCmd::kStitch, signedByte(bytes[at]), -signedByte(bytes[at + 1])});
      at += 2;
      continue;
    }
    // Leaves the position before the cut escape, which makes the check after the loop report
    // kCutRecord. A single leftover byte ends the same way.
    if (at + 4 > bytes.size()) break;
    const std::uint8_t kind = bytes[at + 1];
    // Files from other programs write their jumps as 80 02; dropping those
    // would shift every later stitch.
    if (kind == 0x04 || kind == 0x02) {
      out.push_back({StitchCmd::kJump, signedByte(bytes[at + 2]), -signedByte(bytes[at + 3])});
    } else if (kind == 0x01) {
      out.push_back({StitchCmd::kColorChange, 0, 0});
    } else if (kind == 0x80) {
      out.push_back({StitchCmd::kTrim, 0, 0});
    }
    // Unknown escapes also take four bytes and add no record, which keeps the reader in step with
    // what follows.
    at += 4;
  }
  read.end = at < bytes.size() ? RecordsEnd::kCutRecord : RecordsEnd::kEndOfBytes;
  return read;
}

// A stop adds a block without using up a thread: threads A and B with a stop and then a colour
// change give A, A, B. Commands after the end are ignored.
std::vector<Json> colorSequence(const StitchPlan& plan) {
  std::vector<Json> out;
  if (plan.threadOrder.empty()) return out;
  std::size_t next = 0;
  out.push_back(plan.threadOrder[next++]);
  for (const plan::StitchCommand& command : plan.stitches) {
    if (command.cmd == StitchCmd::kEnd) break;
    if (command.cmd == StitchCmd::kColorChange) {
      // With more colour changes than threads, the last thread repeats. The early return for an
      // empty thread order guarantees that back() has an element.
      out.push_back(next < plan.threadOrder.size() ? plan.threadOrder[next++] : out.back());
    } else if (command.cmd == StitchCmd::kStop) {
      out.push_back(out.back());
    }
  }
  return out;
}

Bytes writeInfSidecar(const StitchPlan& plan) { return writeInfSidecar(colorSequence(plan)); }

Bytes writeInfSidecar(const std::vector<Json>& entries, std::string_view defaultBrand) {
  Bytes out;
  pushU32be(out, 1);
  pushU32be(out, 8);
  pushU32be(out, 0);  // patched: 8 + the record area
  pushU32be(out, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const ThreadFields thread = threadFields(entries[k]);
    const std::string brand = withoutNul(thread.manufacturer.empty() ? std::string(defaultBrand) : thread.manufacturer);
    const std::string description = withoutNul(infDescription(thread));
    const Rgb colour = parseHexColour(thread.hex);
    // The length covers the whole record, itself included: 2 for the length, 2 for the number, 3
    // for the colour and 2 for the catalogue number, then both strings with their NULs. No brand
    // and the name "A" give 9 + 0 + 1 + 1 + 1 = 12.
    pushU16be(out, static_cast<unsigned>(9 + brand.size() + 1 + description.size() + 1));
    pushU16be(out, static_cast<unsigned>(k + 1));
    out.insert(out.end(), {low8(colour.r), low8(colour.g), low8(colour.b)});
    pushU16be(out, static_cast<unsigned>(thread.hasThread ? catalogNumber(thread.code) : 0));
    pushAscii(out, brand);
    out.push_back(0);
    pushAscii(out, description);
    out.push_back(0);
  }
  // Counts from offset 8, so the field itself and the count are included: three 12-byte records
  // give 52 - 8 = 44.
  patchU32be(out, 8, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

std::vector<InfRecord> readInfSidecar(const Bytes& bytes) {
  std::vector<InfRecord> out;
  // Without the full 16-byte header there is no count to read.
  if (bytes.size() < 16) return out;
  const std::uint32_t count = (static_cast<std::uint32_t>(readU16be(bytes, 12)) << 16) | readU16be(bytes, 14);
  std::size_t at = 16;
  // Every record takes at least 9 bytes, which bounds a hostile count.
  while (out.size() < count && at + 9 <= bytes.size()) {
    InfRecord record;
    const unsigned length = readU16be(bytes, at);
    // A length shorter than the fixed fields would lay the next record over
    // this one: the list is damaged from here on.
    if (length > 0 && length < 9) break;
    record.colorNumber = static_cast<int>(readU16be(bytes, at + 2));
    record.r = bytes[at + 4];
    record.g = bytes[at + 5];
    record.b = bytes[at + 6];
    record.catalog = static_cast<int>(readU16be(bytes, at + 7));
    std::size_t text = at + 9;
    record.brand = readCString(bytes, text);
    record.name = readCString(bytes, text);
    out.push_back(std::move(record));
    // A stated length decides where the next record starts, wherever the strings ended. A zero
    // length falls back to the byte after the second string, so the loop still moves forward.
    at = length > 0 ? at + length : text;
  }
  return out;
}

}  // namespace tsr::machine
