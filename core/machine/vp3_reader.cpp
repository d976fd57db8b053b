#include <string>

#include "machine/internal/byte_reader.h"
#include "machine/vp3.h"

namespace tsr::machine {

using internal::ByteReader;
using plan::StitchCmd;

namespace {

constexpr std::int32_t kScale = 100;  // the file's 0.001 mm to 0.1 mm

void skipText(ByteReader& in) { in.skip(in.u16be()); }

struct Point64 {
  std::int64_t x = 0, y = 0;
};

// The design block up to its sections: answers the design's centre.
Point64 readDesignHead(ByteReader& in) {
  in.skip(6);
  skipText(in);                  // producer
  in.skip(3 + 4);                // 00 02 00, length of the rest
  skipText(in);                  // an empty text
  in.skip(16 + 4 + 5);           // extents, command count, section byte
  in.skip(3 + 4);                // the design block's tag and length
  Point64 centre;
  centre.x = in.i32be() / kScale;
  centre.y = -(in.i32be() / kScale);
  in.skip(3 + 16 + 8);
  skipText(in);
  in.skip(2 + 16 + 6);
  skipText(in);                  // producer again
  return centre;
}

struct ThreadTexts {
  std::string code, description, manufacturer;
};

// The section's thread; a code or maker makes it a catalogue thread, whose
// series the description does not tell apart from the colour's name.
Json threadOf(std::uint32_t colour, const ThreadTexts& texts, std::size_t k) {
  Json entry = jsonRecord(4);
  entry["id"] = "file-" + std::to_string(k);
  entry["hex"] = hexText({static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF)});
  entry["name"] = texts.description.empty() ? "Faden " + std::to_string(k + 1) : texts.description;
  if (!texts.code.empty() || !texts.manufacturer.empty()) {
    Json thread = jsonRecord(3);
    thread["manufacturer"] = texts.manufacturer;
    thread["series"] = "";
    thread["code"] = texts.code;
    entry["thread"] = std::move(thread);
  }
  return entry;
}

class SectionReader {
 public:
  SectionReader(Vp3File& out, Point64 centre) : m_out(out), m_centre(centre) {}

  // One section from its tag; false once the bytes ran out.
  bool read(ByteReader& in, std::size_t index) {
    in.skip(3);
    const std::uint64_t length = in.u32be();
    const std::uint64_t sectionEnd = in.at() + length;
    const Point64 start{m_centre.x + in.i32be() / kScale, m_centre.y - in.i32be() / kScale};
    in.skip(2);
    const std::uint32_t colour = in.u24be();
    in.skip(5);
    ThreadTexts texts;
    for (std::string* text : {&texts.code, &texts.description, &texts.manufacturer}) *text = in.text(in.u16be());
    in.skip(8 + 3);
    const std::uint64_t listLength = in.u32be();
    if (in.ranOut()) return false;
    m_out.threads.push_back(threadOf(colour, texts, index));
    if (index > 0) m_out.records.push_back({StitchCmd::kColorChange, 0, 0});
    moveTo(start);
    const std::uint64_t listEnd = in.at() + listLength;
    in.skip(3);  // 0A F6 00
    readStitches(in, listEnd);
    // A section that claims to end inside what was read of it is damage: going
    // back would read the same bytes again as further sections.
    if (sectionEnd < in.at()) return false;
    in.seek(sectionEnd);
    return !in.ranOut();
  }

 private:
  // The needle goes to a section's start without stitching: a jump.
  void moveTo(Point64 start) {
    if (start.x == m_x && start.y == m_y) return;
    m_out.records.push_back({StitchCmd::kJump, static_cast<int>(start.x - m_x), static_cast<int>(start.y - m_y)});
    m_x = start.x;
    m_y = start.y;
  }

  void stitch(std::int64_t dx, std::int64_t dy) {
    m_out.records.push_back({StitchCmd::kStitch, static_cast<int>(dx), static_cast<int>(dy)});
    m_x += dx;
    m_y += dy;
  }

  void readStitches(ByteReader& in, std::uint64_t listEnd) {
    while (in.at() < listEnd && in.has(2)) {
      if (in.peek() == 0x80 && in.peek(1) == 0x01) {
        if (!in.has(8)) return;
        in.skip(2);
        const int dx = in.i16be();
        const int dy = in.i16be();
        in.skip(2);  // 80 02
        stitch(dx, dy);
      } else if (in.peek() == 0x80 && in.peek(1) == 0x03) {
        in.skip(2);
        m_out.records.push_back({StitchCmd::kTrim, 0, 0});
      } else {
        const int dx = in.s8();
        stitch(dx, in.s8());
      }
    }
  }

  Vp3File& m_out;
  Point64 m_centre;
  std::int64_t m_x = 0, m_y = 0;
};

}  // namespace

Vp3File readVp3(const Bytes& bytes) {
  Vp3File out;
  ByteReader in(bytes);
  if (in.text(5) != "%vsm%") {
    out.end = RecordsEnd::kCutRecord;
    return out;
  }
  in.seek(0);
  const Point64 centre = readDesignHead(in);
  const std::uint32_t sections = in.u16be();
  if (in.ranOut()) {
    out.end = RecordsEnd::kCutRecord;
    return out;
  }
  SectionReader reader(out, centre);
  std::uint32_t s = 0;
  while (s < sections && reader.read(in, s)) ++s;
  if (s < sections) out.end = RecordsEnd::kCutRecord;
  // The plan's end is written as a trim that closes the list.
  if (!out.records.empty() && out.records.back().cmd == StitchCmd::kTrim) {
    out.records.back() = {StitchCmd::kEnd, 0, 0};
    if (out.end != RecordsEnd::kCutRecord) out.end = RecordsEnd::kEndRecord;
  }
  return out;
}

}  // namespace tsr::machine
