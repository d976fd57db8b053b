/*
 * Turns a stitch plan into DST or TAP bytes and reads either format back into records. Writing
 * splits the moves to the record limit and encodes each as three bytes; DST also gets a text
 * header, built after the records because it states their count. Reading goes through tables
 * derived from the same bit lists the encoder uses. Both directions negate y, so callers stay in
 * the plan's axis.
 */
#include "machine/dst.h"

#include <algorithm>
#include <cstdlib>

#include "machine/internal/utf8.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::array<std::uint8_t, 3> kColorChangeRecord = {0x00, 0x00, 0xC3};
constexpr std::array<std::uint8_t, 3> kEndRecord = {0x00, 0x00, 0xF3};

// One axis's bits per weight, largest first: {byte, plus bit, minus bit}.
struct TernaryBit {
  int weight;
  int byte;
  std::uint8_t plus;
  std::uint8_t minus;
};
// The weights add up to 121, the farthest a record reaches on one axis. The X and Y masks share no
// bit within a byte, and in byte 2 they leave the bits of 0xC3 free for the record kind.
constexpr TernaryBit kXBits[] = {
    {81, 2, 0x04, 0x08}, {27, 1, 0x04, 0x08}, {9, 0, 0x04, 0x08}, {3, 1, 0x01, 0x02}, {1, 0, 0x01, 0x02}};
constexpr TernaryBit kYBits[] = {
    {81, 2, 0x20, 0x10}, {27, 1, 0x20, 0x10}, {9, 0, 0x20, 0x10}, {3, 1, 0x80, 0x40}, {1, 0, 0x80, 0x40}};

// Greedy balanced ternary: a digit is taken when the rest lies beyond half
// its weight. Answers false when something remains.
bool encodeAxis(int value, const TernaryBit (&bits)[5], std::array<std::uint8_t, 3>& out) {
  // For 50 this takes +81, −27, nothing for 9, −3 and −1. For 122 it takes all five weights and 1
  // is left over, so the call fails.
  for (const TernaryBit& bit : bits) {
    const int half = bit.weight / 2;
    if (value > half) {
      out[bit.byte] |= bit.plus;
      value -= bit.weight;
    } else if (value < -half) {
      out[bit.byte] |= bit.minus;
      value += bit.weight;
    }
  }
  return value == 0;
}

// What each value of each record byte adds to x and y, so that decoding a
// record is six look-ups instead of twenty unpredictable bit tests.
struct AxisTables {
  // The largest entry is 81, from byte 2, so int8 is wide enough.
  std::array<std::array<std::int8_t, 256>, 3> x{}, y{};
};

const AxisTables& axisTables() {
  // Built once, on the first call. A byte with both the plus and minus bit of a weight set adds
  // nothing for that weight.
  static const AxisTables tables = [] {
    AxisTables t;
    for (int value = 0; value < 256; ++value) {
      for (const TernaryBit& bit : kXBits) {
        if (value & bit.plus) t.x[bit.byte][value] += bit.weight;
        if (value & bit.minus) t.x[bit.byte][value] -= bit.weight;
      }
      for (const TernaryBit& bit : kYBits) {
        if (value & bit.plus) t.y[bit.byte][value] += bit.weight;
        if (value & bit.minus) t.y[bit.byte][value] -= bit.weight;
      }
    }
    return t;
  }();
  return tables;
}

// The search resumes behind the inserted text, so a replacement is not itself replaced. An empty
// search text would never finish.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void appendRecord(Bytes& out, const std::array<std::uint8_t, 3>& record) {
  out.insert(out.end(), record.begin(), record.end());
}

// The records shared by DST and TAP, without the closing end record.
Bytes recordStream(const std::vector<MachineRecord>& moves) {
  Bytes out;
  // The extra three bytes are for the end record that the callers append. Trims take nine bytes
  // each, so the buffer may still grow.
  out.reserve(moves.size() * 3 + 3);
  for (const MachineRecord& move : moves) {
    switch (move.cmd) {
      case StitchCmd::kStitch:
      case StitchCmd::kJump:
        // Split to the 121 limit, so the encoder cannot refuse the move.
        appendRecord(out, encodeDstRecord(move.dx, move.dy, move.cmd).value());
        break;
      case StitchCmd::kTrim:
        // Three jumps that leave the needle in place; readers fold them back.
        appendRecord(out, encodeDstRecord(2, 2, StitchCmd::kJump).value());
        appendRecord(out, encodeDstRecord(-4, -4, StitchCmd::kJump).value());
        appendRecord(out, encodeDstRecord(2, 2, StitchCmd::kJump).value());
        break;
      case StitchCmd::kColorChange:
      case StitchCmd::kStop:
        // Both kinds share one record, so a stop reads back as a colour change.
        appendRecord(out, kColorChangeRecord);
        break;
      case StitchCmd::kEnd:
        // writeDst and writeTap append the end record themselves; writing one here as well would
        // double it.
        break;
    }
  }
  return out;
}

// Pads on the left with spaces: "CO:" with 3 at width 3 gives "CO:  3". A longer number is written
// in full and lengthens the header.
std::string field(std::string_view prefix, long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return std::string(prefix) + digits + "\r";
}

// The sign stands before the padding, so −12 becomes "-   12".
std::string signedField(std::string_view prefix, long long value) {
  return field(std::string(prefix) + (value >= 0 ? "+" : "-"), std::llabs(value), 5);
}

Bytes dstHeader(const StitchPlan& plan, std::string_view label, std::size_t recordCount) {
  const std::vector<MachinePoint> positions = absolutePositions(plan);
  long long minX = 0, maxX = 0, minY = 0, maxY = 0;
  MachinePoint last;
  // An empty plan keeps every extent and the last position at zero.
  if (!positions.empty()) {
    minX = maxX = positions[0].x;
    minY = maxY = positions[0].y;
    for (const MachinePoint& p : positions) {
      minX = std::min<long long>(minX, p.x);
      maxX = std::max<long long>(maxX, p.x);
      minY = std::min<long long>(minY, p.y);
      maxY = std::max<long long>(maxY, p.y);
    }
    last = positions.back();
  }
  const long long colorChanges =
      std::count_if(plan.stitches.begin(), plan.stitches.end(),
                    [](const plan::StitchCommand& c) { return c.cmd == StitchCmd::kColorChange; });
  std::string name = dstLabel(label);
  // dstLabel returns at most 16 characters, so this only pads.
  name.resize(16, ' ');
  std::string text = "LA:" + name + "\r";
  text += field("ST:", static_cast<long long>(recordCount), 7);
  text += field("CO:", colorChanges, 3);
  text += field("+X:", std::llabs(maxX), 5);
  text += field("-X:", std::llabs(minX), 5);
  text += field("+Y:", std::llabs(maxY), 5);
  text += field("-Y:", std::llabs(minY), 5);
  text += signedField("AX:", last.x);
  // Negated to match the y direction of the records.
  text += signedField("AY:", -static_cast<long long>(last.y));
  text += field("MX:+", 0, 5);
  text += field("MY:+", 0, 5);
  text += "PD:******\r";
  Bytes out(text.begin(), text.end());
  // Marks the end of the text; readDst looks for this byte to cut the header.
  out.push_back(0x1A);
  // A header whose fields outgrow their width keeps its full text.
  if (out.size() < kHeaderSize) out.resize(kHeaderSize, 0x20);
  return out;
}

MachineRecords decodeRecords(const Bytes& bytes, std::size_t from) {
  const AxisTables& t = axisTables();
  MachineRecords out;
  // The min keeps the unsigned subtraction from wrapping when the start lies beyond the end of the
  // bytes.
  out.records.reserve((bytes.size() - std::min(from, bytes.size())) / 3);
  std::size_t at = from;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint8_t* record = &bytes[at];
    // Must come before the colour change test, because 0xF3 also has every bit of 0xC3 set. Bytes
    // after the end record are not read.
    if (record[2] == 0xF3) {
      out.records.push_back({StitchCmd::kEnd, 0, 0});
      out.end = RecordsEnd::kEndRecord;
      return out;
    }
    if ((record[2] & 0xC3) == 0xC3) {
      out.records.push_back({StitchCmd::kColorChange, 0, 0});
      continue;
    }
    const StitchCmd cmd = (record[2] & 0x80) ? StitchCmd::kJump : StitchCmd::kStitch;
    const int dx = t.x[0][record[0]] + t.x[1][record[1]] + t.x[2][record[2]];
    const int dy = t.y[0][record[0]] + t.y[1][record[1]] + t.y[2][record[2]];
    out.records.push_back({cmd, dx, -dy});
  }
  // One or two bytes left over mean the last record was cut short.
  out.end = at < bytes.size() ? RecordsEnd::kCutRecord : RecordsEnd::kEndOfBytes;
  return out;
}

}  // namespace

// A colour change or end ignores dx and dy. For the other kinds each axis is or-ed into the same
// three bytes, and an axis with a remainder turns into an error.
Result<std::array<std::uint8_t, 3>> encodeDstRecord(int dx, int dy, StitchCmd kind) {
  if (kind == StitchCmd::kColorChange) return kColorChangeRecord;
  if (kind == StitchCmd::kEnd) return kEndRecord;
  // The two low bits of byte 2 are set in every move; the top bit marks a jump.
  std::array<std::uint8_t, 3> out = {0, 0, 0x03};
  if (kind == StitchCmd::kJump) out[2] |= 0x80;
  if (!encodeAxis(dx, kXBits, out)) return Error{"DST: dx exceeds the maximum encodable delta", "export"};
  if (!encodeAxis(-dy, kYBits, out)) return Error{"DST: dy exceeds the maximum encodable delta", "export"};
  return out;
}

std::string dstLabel(std::string_view designName) {
  std::string text(designName);
  // Has to run before the ASCII pass, which would turn each of these letters into "_".
  for (auto [from, to] : {std::pair{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"},
                          {"Ü", "Ue"}, {"ß", "ss"}}) {
    text = replaceAll(std::move(text), from, to);
  }
  std::string out;
  for (char32_t cp : internal::decodeUtf8(text)) {
    if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else {
      out += cp > 0xFFFF ? "__" : "_";  // one "_" per UTF-16 code unit
    }
    if (out.size() >= 16) break;
  }
  // A "__" added at 15 characters makes 17, so the loop's own limit is not enough.
  return out.substr(0, 16);
}

Bytes writeDst(const StitchPlan& plan, std::string_view label) {
  const Bytes records = recordStream(splitMoves(plan, kDstMoveLimit));
  // The count covers three records for each trim but not the end record, which is appended
  // afterwards.
  Bytes out = dstHeader(plan, label, records.size() / 3);
  out.insert(out.end(), records.begin(), records.end());
  appendRecord(out, kEndRecord);
  return out;
}

Bytes writeTap(const StitchPlan& plan) {
  Bytes out = recordStream(splitMoves(plan, kDstMoveLimit));
  appendRecord(out, kEndRecord);
  return out;
}

Result<DstFile> readDst(const Bytes& bytes) {
  if (bytes.size() < kHeaderSize) return Error{"DST: file shorter than the 512-byte header", "open"};
  // Without a 0x1A the search stops at byte 512 and the whole header counts as text.
  auto headerEnd = std::find(bytes.begin(), bytes.begin() + kHeaderSize, 0x1A);
  DstFile out;
  out.headerText = internal::utf8WithReplacement(std::string(bytes.begin(), headerEnd));
  MachineRecords read = decodeRecords(bytes, kHeaderSize);
  out.records = std::move(read.records);
  out.end = read.end;
  return out;
}

// With no header to check this cannot fail; empty input gives no records and kEndOfBytes.
MachineRecords readTap(const Bytes& bytes) { return decodeRecords(bytes, 0); }

}  // namespace tsr::machine
