/*
 * Turns a stitch plan into the bytes of a VP3 file. The plan is cut into sections of one thread
 * each, and writeVp3 nests these in a design block inside the file block. Each block carries its
 * own length, written as 0 at first and patched once the contents are in place. Offsets and sizes
 * go out in 0.001 mm with y flipped, while stitch deltas stay in 0.1 mm and in the plan's own y
 * direction.
 */
#include "machine/vp3.h"

#include <algorithm>

#include "common/calculation_error.h"
#include "machine/byte_writer.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

constexpr std::u16string_view kProducer = u"Produced by     Software Ltd";
constexpr std::int64_t kScale = 100;  // 0.1 mm to the file's 0.001 mm

struct Extents {
  std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::int64_t width() const { return maxX - minX; }
  std::int64_t height() const { return maxY - minY; }
  // Integer halves truncate towards zero, as the machines' own software does.
  std::int64_t centreX() const { return (maxX + minX) / 2; }
  std::int64_t centreY() const { return (maxY + minY) / 2; }
};

// Starts from the first point and not from zero, so the origin widens the box only if the design
// reaches it. No points give an all-zero box.
Extents extentsOf(const std::vector<MachinePoint>& positions) {
  Extents out;
  if (positions.empty()) return out;
  out.minX = out.maxX = positions[0].x;
  out.minY = out.maxY = positions[0].y;
  for (const MachinePoint& p : positions) {
    out.minX = std::min<std::int64_t>(out.minX, p.x);
    out.maxX = std::max<std::int64_t>(out.maxX, p.x);
    out.minY = std::min<std::int64_t>(out.minY, p.y);
    out.maxY = std::max<std::int64_t>(out.maxY, p.y);
  }
  return out;
}

// The thread is borrowed from plan.threadOrder, so a section must not outlive its plan.
struct Section {
  std::size_t first = 0;  // [first, end) into the plan's commands
  std::size_t end = 0;
  const Json* thread = nullptr;  // null: colour 0 and empty texts
};

// Cut before every colour change and machine stop; a stop keeps the thread.
std::vector<Section> sectionsOf(const StitchPlan& plan) {
  std::vector<Section> out;
  std::size_t nextThread = 0;
  auto threadAt = [&](std::size_t k) { return k < plan.threadOrder.size() ? &plan.threadOrder[k] : nullptr; };
  out.push_back({0, 0, threadAt(nextThread++)});
  for (std::size_t k = 0; k < plan.stitches.size(); ++k) {
    const StitchCmd cmd = plan.stitches[k].cmd;
    if (cmd == StitchCmd::kColorChange || cmd == StitchCmd::kStop) {
      // The cutting command becomes the first of the new section: stitch, stitch, change, stitch
      // gives [0, 2) and [2, 4).
      out.back().end = k;
      // A stop leaves nextThread alone: with threads A and B, a stop and then a colour change give
      // sections in A, A, B.
      const Json* thread = cmd == StitchCmd::kStop ? out.back().thread : threadAt(nextThread++);
      out.push_back({k, k, thread});
    }
  }
  out.back().end = plan.stitches.size();
  return out;
}

void text16(ByteWriter& out, std::u16string_view text) {
  // The length counts bytes, not characters: "AB" is written as 4.
  out.u16be(static_cast<std::uint32_t>(text.size() * 2));
  out.utf16be(text);
}

Result<void> text8(ByteWriter& out, std::string text) {
  // The length field has 16 bits, so a longer text is refused and not written with a wrapped
  // length.
  if (text.size() > 65535) return Error{"VP3 thread text too long", "export"};
  std::replace(text.begin(), text.end(), '\0', ' ');
  out.u16be(static_cast<std::uint32_t>(text.size()));
  out.bytes(text);
  return {};
}

std::string joinNonEmpty(std::initializer_list<const std::string*> parts) {
  std::string out;
  for (const std::string* part : parts) {
    if (part->empty()) continue;
    if (!out.empty()) out += " \xC2\xB7 ";
    out += *part;
  }
  return out;
}

Result<void> pushThread(ByteWriter& out, const Json* entry) {
  const ThreadFields thread = entry ? threadFields(*entry) : ThreadFields{};
  const Rgb colour = entry ? parseHexColour(thread.hex) : Rgb{};
  out.u24be(static_cast<std::uint32_t>((colour.r << 16) | (colour.g << 8) | colour.b));
  out.bytes({0x00, 0x00, 0x00, 0x05, 0x28});
  std::string description;
  if (entry) description = thread.hasThread ? joinNonEmpty({&thread.series, &thread.name}) : hexText(colour);
  TSR_TRY(text8(out, thread.code));
  TSR_TRY(text8(out, description));
  TSR_TRY(text8(out, thread.manufacturer));
  return {};
}

void pushStitch(ByteWriter& out, std::int64_t dx, std::int64_t dy) {
  // -128 is left out because its byte would be 0x80, which begins the commands in this list.
  if (dx >= -127 && dx <= 127 && dy >= -127 && dy <= 127) {
    out.u8(static_cast<std::uint32_t>(dx));
    out.u8(static_cast<std::uint32_t>(dy));
    return;
  }
  // Beyond 16 bits a delta is written modulo 65536; no hoop comes near that.
  out.bytes({0x80, 0x01});
  // High byte first: dx 300 and dy -5 become 01 2C FF FB between the two markers.
  out.u16be(static_cast<std::uint32_t>(dx));
  out.u16be(static_cast<std::uint32_t>(dy));
  out.bytes({0x80, 0x02});
}

// The stitch list of one section; answers false once the plan's end was written.
bool pushStitchList(ByteWriter& out, const StitchPlan& plan, const std::vector<MachinePoint>& positions,
                    const Section& section, MachinePoint start) {
  out.bytes({0x00, 0x01, 0x00});
  const std::size_t lengthAt = out.length();
  out.u32be(0);
  out.bytes({0x0A, 0xF6, 0x00});
  // Holds the last stitch written, not the last position. From a start at 0, a jump to 200 and a
  // stitch at 210 give one delta of 210, which takes the long form.
  std::int64_t x = start.x, y = start.y;
  bool ended = false;
  for (std::size_t k = section.first; k < section.end && !ended; ++k) {
    switch (plan.stitches[k].cmd) {
      case StitchCmd::kStitch:
        pushStitch(out, positions[k].x - x, positions[k].y - y);
        x = positions[k].x;
        y = positions[k].y;
        break;
      case StitchCmd::kTrim:
        out.bytes({0x80, 0x03});
        break;
      case StitchCmd::kEnd:
        out.bytes({0x80, 0x03});
        ended = true;
        break;
      default:  // jumps, colour changes and stops move nothing that is written
        break;
    }
  }
  // The four bytes of the length field itself are not counted.
  out.patchU32be(lengthAt, static_cast<std::int64_t>(out.length() - lengthAt - 4));
  return !ended;
}

}  // namespace

Result<Bytes> writeVp3(const StitchPlan& plan, const MachinePlanFlags& flags) {
  // Jumps get no record of their own in the stitch lists, so a plan that needs them explicit is
  // refused before anything is written.
  if (flags.requiresExplicitJumps) return ithError("zipVp3");
  const std::vector<MachinePoint> positions = absolutePositions(plan);
  const Extents box = extentsOf(positions);
  const std::vector<Section> sections = sectionsOf(plan);
  const std::int64_t commands = std::count_if(plan.stitches.begin(), plan.stitches.end(),
                                              [](const plan::StitchCommand& c) { return c.cmd != StitchCmd::kEnd; });

  ByteWriter out;
  out.reserve(200 + plan.stitches.size() * 2 + sections.size() * 80);
  out.bytes("%vsm%");
  out.u8(0);
  text16(out, kProducer);
  out.bytes({0x00, 0x02, 0x00});
  const std::size_t fileLengthAt = out.length();
  out.u32be(0);
  text16(out, u"");
  // Right, top, left and bottom with y pointing up: a minY of -50 goes out as 5000.
  for (std::int64_t v : {box.maxX, -box.minY, box.minX, -box.maxY}) out.u32be(v * kScale);
  out.u32be(commands);
  // This byte takes the low 8 bits of the section count; a 16-bit count follows in the design
  // block.
  out.bytes({0, static_cast<int>(sections.size() & 0xFF), 12, 0, 1});

  out.bytes({0x00, 0x03, 0x00});
  const std::size_t designLengthAt = out.length();
  out.u32be(0);
  out.u32be(box.centreX() * kScale);
  out.u32be(-box.centreY() * kScale);
  out.bytes({0, 0, 0});
  // Halves truncate: a width of 5 gives sides at -2 and 2, while the full width below still counts
  // 5.
  const std::int64_t halfW = box.width() / 2, halfH = box.height() / 2;
  for (std::int64_t v : {-halfW, halfW, -halfH, halfH}) out.u32be(v * kScale);
  out.u32be(box.width() * kScale);
  out.u32be(box.height() * kScale);
  text16(out, u"");
  out.bytes({100, 100});
  for (std::int64_t v : {4096, 0, 0, 4096}) out.u32be(v);
  out.bytes("xxPP");
  out.bytes({0x01, 0x00});
  text16(out, kProducer);
  out.u16be(static_cast<std::uint32_t>(sections.size()));

  bool open = true;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    // A later section starts at the position of its colour change or stop, and pushStitchList
    // measures its first stitch from the same point.
    const MachinePoint start = s == 0 ? MachinePoint{} : positions[section.first];
    // Only the first section can be empty, when the plan has no commands or opens with a change or
    // stop.
    const MachinePoint end = section.end > section.first ? positions[section.end - 1] : MachinePoint{};
    out.bytes({0x00, 0x05, 0x00});
    const std::size_t sectionLengthAt = out.length();
    out.u32be(0);
    out.u32be((start.x - box.centreX()) * kScale);
    out.u32be(-(start.y - box.centreY()) * kScale);
    out.bytes({1, 0});
    TSR_TRY(pushThread(out, section.thread));
    out.u32be((static_cast<std::int64_t>(end.x) - start.x) * kScale);
    out.u32be(-(static_cast<std::int64_t>(end.y) - start.y) * kScale);
    // After the plan's end the remaining sections keep their frame but list nothing.
    Section listed = section;
    if (!open) listed.end = listed.first;
    // The call must stand left of &&, or the short circuit would skip the list's frame in sections
    // after the end. The trailing open keeps the flag false, since an empty list answers true.
    open = pushStitchList(out, plan, positions, listed, start) && open;
    out.u8(0);
    out.patchU32be(sectionLengthAt, static_cast<std::int64_t>(out.length() - sectionLengthAt - 4));
  }
  out.patchU32be(designLengthAt, static_cast<std::int64_t>(out.length() - designLengthAt - 4));
  out.patchU32be(fileLengthAt, static_cast<std::int64_t>(out.length() - fileLengthAt - 4));
  return std::move(out).finish();
}

}  // namespace tsr::machine
