/*
 * Checks the PES format from both ends: what the encoder and writer produce, mostly compared with
 * bytes spelled out by hand, and what the reader recovers from it. Small plans are built in
 * millimetres and come out in units of 0.1 mm, which explains the factor of ten between inputs and
 * expected values. Later tests find their way through a file by the section offset at byte 8 and
 * the length stored in the PEC section, and then check header, stream, thumbnails, trailer and
 * geometry in turn. Damaged files are made by cutting or patching a freshly written one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "machine/internal/pes_internal.h"
#include "machine/internal/test_plan.h"
#include "machine/pes.h"
#include "machine/stitch_file.h"

namespace tsr::machine {

using plan::StitchPlan;

namespace {

using namespace testing;
using internal::encodePecStitches;

Bytes stream(const StitchPlan& p) { return encodePecStitches(p).stream; }

// Each case compares the whole stream, including the closing 0xFF, so stray bytes fail as well as
// wrong ones.
TEST(PecStream, WritesShortAndLongFormsWithTheirFlags) {
  struct Case {
    const char* what;
    StitchPlan plan;
    Bytes expected;
  };
  // The first two cases sit on either side of the short form's limit: 6.2 mm is 62 and fits one
  // byte, while 6.3 mm is 63 and needs two. The jumps show sign and range of the 12-bit form, with
  // 204.7 mm giving 0x7FF. In the last trim case, the stitch after the end must leave no trace.
  const Case cases[] = {
      {"short stitch", stitchPlan({stitch(6.2, -6.3)}), bytesOf({0x3E, 0x41, 0xFF})},
      {"x beyond the short form", stitchPlan({stitch(6.3, 0)}), bytesOf({0x80, 0x3F, 0x00, 0xFF})},
      {"the longest jump", stitchPlan({jump(204.7, 0)}), bytesOf({0x97, 0xFF, 0x90, 0x00, 0xFF})},
      {"a jump of -1", stitchPlan({jump(-0.1, 0)}), bytesOf({0x9F, 0xFF, 0x90, 0x00, 0xFF})},
      {"a trim before a colour change is a zero move", stitchPlan({stitch(0.1, 0), trim(), colorChange(), end()}),
       bytesOf({0x01, 0x00, 0xA0, 0x00, 0xA0, 0x00, 0xFE, 0xB0, 0x02, 0xFF})},
      {"a trim is carried by the next jump", stitchPlan({trim(), jump(0.2, 0), stitch(0.3, 0)}),
       bytesOf({0xA0, 0x02, 0xA0, 0x00, 0x01, 0x00, 0xFF})},
      {"a trim at the end", stitchPlan({stitch(0.1, 0.1), trim(), end(), stitch(1, 1)}),
       bytesOf({0x01, 0x01, 0xA0, 0x00, 0xA0, 0x00, 0xFF})},
      {"colour changes alternate", stitchPlan({colorChange(), stop(), colorChange()}),
       bytesOf({0xFE, 0xB0, 0x02, 0xFE, 0xB0, 0x01, 0xFE, 0xB0, 0x02, 0xFF})},
  };
  // The case's description is printed on failure, since the loop hides which plan was encoded.
  for (const Case& c : cases) EXPECT_EQ(stream(c.plan), c.expected) << c.what;
}

// Three changes after the initial block make four blocks, although the plan has two threads.
TEST(PecStream, OpensABlockPerColourChangeAndStop) {
  const auto encoding = encodePecStitches(
      stitchPlan({stitch(1, 0), stop(), stitch(2, 0), colorChange(), stitch(3, 0), colorChange(), stitch(4, 0)},
                 {thread("#ff0000"), thread("#0000ff")}));
  // Stops the test here on a mismatch, because the lines below index into the list.
  ASSERT_EQ(encoding.blocks.size(), 4u);
  EXPECT_EQ(encoding.blocks[1].colour, (Rgb{255, 0, 0}));  // the stop keeps the thread
  EXPECT_EQ(encoding.blocks[2].colour, (Rgb{0, 0, 255}));
  EXPECT_EQ(encoding.blocks[3].colour, (Rgb{0, 0, 255}));  // the thread order is exhausted
  // Positions are absolute: the stitch at 3 mm is recorded as 30 even though it moves by just 10.
  EXPECT_EQ(encoding.blocks[2].points, (std::vector<MachinePoint>{{30, 0}}));
}

TEST(PesWriter, RefusesMoreThan256ColourBlocks) {
  StitchPlan p;
  // Colour changes and stops alternate, so both kinds must count. 256 of them plus the initial
  // block make 257.
  for (int k = 0; k < 256; ++k) p.stitches.push_back(k % 2 ? stop() : colorChange());
  const Result<Bytes> tooMany = writePes(p);
  ASSERT_TRUE(tooMany.isError());
  EXPECT_EQ(tooMany.error().message, "PES supports at most 256 colour blocks, including machine stops.");
  // With one change removed there are exactly 256 blocks, which must still be accepted.
  p.stitches.pop_back();
  EXPECT_FALSE(writePes(p).isError());
}

TEST(PecPalette, AssignsDistinctColoursTheNearestFreeEntries) {
  // Two blocks of one thread share their index; a second, close colour takes the next free entry.
  EXPECT_EQ(assignPecPalette({{237, 23, 31}, {237, 23, 31}, {238, 24, 32}}), (std::vector<int>{5, 5, 28}));
  EXPECT_EQ(assignPecPalette({}), std::vector<int>{});
  // Sixty-four distinct colours take every entry; the sixty-fifth maps to the nearest taken one.
  std::vector<Rgb> colours;
  // Starts at 1 because entry 0 of the palette isn't a thread colour.
  for (int i = 1; i <= 64; ++i) colours.push_back(pecPalette()[i]);
  colours.push_back({1, 1, 2});
  const std::vector<int> indices = assignPecPalette(colours);
  // The last index belongs to the additional colour and is left out. If the sorted remainder is 1
  // to 64, each entry was taken exactly once.
  std::vector<int> sorted(indices.begin(), indices.end() - 1);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(sorted[i], i + 1);
  EXPECT_EQ(indices.back(), 20);  // entry 20 is black
}

// The pieces of a written PES file.
struct PesParts {
  // Offset of the PEC section in the file, and below it the offset just past the stitch stream,
  // where the thumbnails begin.
  std::uint32_t pec = 0;
  std::size_t streamEnd = 0;
};

PesParts partsOf(const Bytes& file) {
  PesParts out;
  out.pec = u32le(file, 8);
  // The length has three bytes, lowest first, and counts from offset 512 of the section, hence the
  // 512 added below.
  const std::size_t length = file[out.pec + 514] | (file[out.pec + 515] << 8) | (file[out.pec + 516] << 16);
  out.streamEnd = out.pec + 512 + length;
  return out;
}

// Builds the expected header field by field and compares it with the start of the file.
TEST(PesWriter, WritesTheHeaderWithTheWholeThreadList) {
  const StitchPlan p = stitchPlan({stitch(1, 1), end()}, {catalogueThread("#ff0000", "Red", "Brand", "Series", "123")});
  const Bytes file = writePes(p, "Rose").value();
  Bytes expected;
  pushAscii(expected, "#PES0060");
  // The offset is taken from the written file, so this comparison doesn't check its value. Other
  // tests do so by finding the section there.
  pushU32le(expected, partsOf(file).pec);
  // Texts are stored with a single length byte in front.
  auto text = [&](std::string_view s) {
    expected.push_back(static_cast<std::uint8_t>(s.size()));
    pushAscii(expected, s);
  };
  pushU16le(expected, 1);
  pushAscii(expected, "02");
  text("Rose");
  // Four empty texts. With the design name they make up the five texts the reader steps over.
  expected.insert(expected.end(), 4, 0);
  // Eighteen values of two bytes, the 36 bytes that the reader skips after those texts.
  for (unsigned v : {0, 0, 100, 100, 0, 200, 200, 100, 100, 100, 7, 19, 1, 1, 0, 100, 1, 0}) pushU16le(expected, v);
  expected.push_back(0);
  // 0x3F800000 is 1.0 as a float, so these six values are 1, 0, 0, 1, 0, 0. They fill the 24 bytes
  // the reader skips.
  for (std::uint32_t bits : {0x3F800000u, 0u, 0u, 0x3F800000u, 0u, 0u}) pushU32le(expected, bits);
  // The reader gives up on the header unless these three counts are zero.
  for (int k = 0; k < 3; ++k) pushU16le(expected, 0);
  pushU16le(expected, 1);
  text("123");
  // Red, green, blue and a zero byte. With the following 32-bit value they form the eight bytes
  // between the code and the name.
  expected.insert(expected.end(), {0xFF, 0x00, 0x00, 0x00});
  pushU32le(expected, 10);
  text("Red");
  text("Brand");
  text("Series");
  pushU16le(expected, 1);
  EXPECT_EQ(slice(file, 0, expected.size()), expected);

  // Reading the same bytes back must return the thread with its catalogue reference intact.
  const std::vector<Json> threads = readPesThreadHeader(file, partsOf(file).pec);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0], (Json{{"id", "file-0"}, {"hex", "#ff0000"}, {"name", "Red"},
                              {"thread", {{"manufacturer", "Brand"}, {"series", "Series"}, {"code", "123"}}}}));
}

TEST(PesWriter, WritesThePecSectionThumbnailsAndColourTrailer) {
  // In stream units the stitches lie at (10, 10), (20, 10) and (50, 60). The jump to (50, 50) has
  // no stitch of its own and so doesn't shape the box.
  const StitchPlan p = stitchPlan({stitch(1, 1), stitch(2, 1), colorChange(), jump(5, 5), stitch(5, 6), end()},
                                  {thread("#ed171f"), thread("#0000ff")});
  const Bytes file = writePes(p, "A long design name").value();
  const PesParts parts = partsOf(file);
  const std::size_t pec = parts.pec;
  // The name is cut to eight characters, then spaces fill up to the carriage return at offset 19.
  EXPECT_EQ(std::string(file.begin() + pec, file.begin() + pec + 20), "LA:A long d        \r");
  EXPECT_EQ(slice(file, pec + 32, 4), bytesOf({0xFF, 0x00, 6, 38}));
  EXPECT_EQ(file[pec + 48], 1);  // two blocks
  EXPECT_EQ(file[pec + 49], 5);  // the PEC red
  // The index list ends after two entries, so padding must follow at once.
  EXPECT_EQ(file[pec + 51], 0x20);
  EXPECT_EQ(slice(file, pec + 512, 2), bytesOf({0, 0}));
  EXPECT_EQ(slice(file, pec + 517, 3), bytesOf({0x31, 0xFF, 0xF0}));
  EXPECT_EQ(u16le(file, pec + 520), 40u);  // the box of the stitches: 10 … 50 by 10 … 60
  EXPECT_EQ(u16le(file, pec + 522), 50u);
  EXPECT_EQ(u16le(file, pec + 524), 480u);
  EXPECT_EQ(u16le(file, pec + 526), 432u);
  // The leading move from the box's top-left corner to the plan origin, then the stream.
  EXPECT_EQ(slice(file, pec + 528, parts.streamEnd - pec - 528),
            bytesOf({0x9F, 0xF6, 0x9F, 0xF6, 0x0A, 0x0A, 0x0A, 0x00, 0xFE, 0xB0, 0x02, 0x90, 0x1E, 0x90, 0x28,
                     0x00, 0x0A, 0xFF}));
  // Three thumbnails (the design and each block) of 38 rows of 6 bytes, on the fixed frame.
  const std::size_t thumbs = parts.streamEnd;
  // A thumbnail takes 38 * 6 = 228 bytes. Row 0 is blank, row 1 holds the frame's top edge, and
  // row 10 shows its left side at pixel 1.
  for (std::size_t t = 0; t < 3; ++t) {
    const std::size_t at = thumbs + 228 * t;
    EXPECT_EQ(slice(file, at, 6), bytesOf({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(slice(file, at + 6, 6), bytesOf({0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_EQ(file[at + 6 * 10] & 0x02, 0x02);
  }
  // The last block's only stitch lies at the box's bottom-right corner.
  const std::size_t last = thumbs + 228 * 2;
  // Repeats the writer's scaling with margin 5: s = 0.66, so the corner lands at pixel (37, 35),
  // bit 5 of byte 4. The frame leaves that byte empty in row 35, so the bit must come from the
  // stitch.
  const double s = std::min(43.0 / 40, 33.0 / 50);
  const int px = static_cast<int>(std::floor(20 * s + 24)), py = static_cast<int>(std::floor(25 * s + 19));
  EXPECT_NE(file[last + 6 * py + px / 8] & (1 << (px % 8)), 0);
  // Colour trailer: count and indices padded to 128, 144 zeros per block, then blue, green, red.
  const std::size_t trailer = thumbs + 228 * 3;
  EXPECT_EQ(file[trailer], 1);
  EXPECT_EQ(file[trailer + 1], 5);
  EXPECT_EQ(file[trailer + 127], 0x20);
  // The first three bytes are #ed171f reversed and the next three #0000ff reversed. Two zero bytes
  // close the file.
  EXPECT_EQ(slice(file, trailer + 128 + 288, 8), bytesOf({0x1F, 0x17, 0xED, 0xFF, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(file.size(), trailer + 128 + 288 + 6 + 2);
}

// Same stitches as in the section test but with one thread, so a single colour run is expected.
TEST(PesWriter, DerivesTheGeometrySectionsFromTheStitchPart) {
  const StitchPlan p = stitchPlan({stitch(1, 1), stitch(2, 1), jump(5, 5), stitch(5, 6), end()}, {thread("#ff0000")});
  const auto encoding = encodePecStitches(p);
  const Bytes geometry = internal::writePesGeometry(internal::pecStitchPart(encoding), encoding).value();
  Bytes expected;
  auto u16 = [&](int v) { pushU16le(expected, static_cast<unsigned>(v) & 0xFFFF); };
  auto f32 = [&](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    pushU32le(expected, bits);
  };
  u16(0xFFFF), u16(0), u16(7);
  pushAscii(expected, "CEmbOne");
  for (int k = 0; k < 8; ++k) u16(0);
  // The last two values are 1000 - 40 / 2 and 1000 + 50 / 2.
  for (float v : {1.f, 0.f, 0.f, 1.f, 980.f, 1025.f}) f32(v);
  for (int v : {1, 0, 0, 40, 50}) u16(v);
  expected.insert(expected.end(), 8, 0);
  u16(4);
  u16(0xFFFF), u16(0), u16(7);
  pushAscii(expected, "CSewSeg");
  // The leading jump, the first stitches, the jump between them, the last stitch; y stored less the height.
  for (int v : {1, 0, 2, 0, -50, -10, -60}) u16(v);
  // Coordinates count from the box's top-left corner, so the first stitch is (0, 0) and is stored
  // as (0, -50) after subtracting the height of 50.
  for (int v : {0x8003, 0, 0, 2, 0, -50, 10, -50}) u16(v);
  // The jump starts at the previous stitch, (10, 0), and ends at (40, 40), stored as -10.
  for (int v : {0x8003, 1, 0, 2, 10, -50, 40, -10}) u16(v);
  for (int v : {0x8003, 0, 0, 1, 40, 0}) u16(v);
  // One colour run starting at section 0 with colour 0, then two zero words.
  for (int v : {1, 0, 0, 0, 0}) u16(v);
  pushU32le(expected, 0);
  pushU32le(expected, 0);
  pushU32le(expected, 0);
  pushU32le(expected, 0);
  // Sizes must agree before the loop below may index both buffers. Comparing byte by byte names
  // the offset of a mismatch.
  ASSERT_EQ(geometry.size(), expected.size());
  for (std::size_t k = 0; k < geometry.size(); ++k) EXPECT_EQ(geometry[k], expected[k]) << "at " << k;
}

TEST(PesWriter, WritesAnEmptyPlanAsALeadingZeroJump) {
  const Bytes file = writePes(stitchPlan({})).value();
  const std::uint32_t pec = u32le(file, 8);
  EXPECT_EQ(std::string(file.begin() + pec, file.begin() + pec + 20), "LA:Untitled        \r");
  // Both offsets are zero, yet one jump is still written before the terminator.
  EXPECT_EQ(slice(file, pec + 528, 5), bytesOf({0x90, 0x00, 0x90, 0x00, 0xFF}));
  const StitchPlan read = openStitchFile("empty.pes", file).value();
  EXPECT_EQ(read.stats.stitchCount, 0);
  EXPECT_EQ(read.stitches.size(), 2u);  // the zero jump and the end
}

TEST(PesWriter, GivesRepeatedThreadsTheSectionColourOfTheirLastBlock) {
  const StitchPlan p = stitchPlan({stitch(1, 0), stop(), stitch(2, 0), end()}, {thread("#00ff00")});
  const auto encoding = encodePecStitches(p);
  const Bytes geometry = internal::writePesGeometry(internal::pecStitchPart(encoding), encoding).value();
  // Sections: the leading jump and the first stitch (block 0), then the second stitch (block 1): all colour 1.
  const std::size_t sections = 2 + 2 + 2 + 7 + 16 + 24 + 10 + 8;
  // The offset adds up the name record, eight words, six floats, five words and eight zero bytes,
  // which leads to the section count.
  EXPECT_EQ(u16le(geometry, sections), 3u);
  // Skips the count, the second name record and the first section's kind to reach its colour.
  // Block 0 reports 1 because the stop continued the same thread in block 1.
  EXPECT_EQ(u16le(geometry, sections + 2 + 2 + 2 + 2 + 7 + 2), 1u);
}

TEST(PesReader, ReadsTheWrittenStreamAndThreads) {
  const StitchPlan p =
      stitchPlan({stitch(1, 1), trim(), jump(30, -20), stitch(31, -20), colorChange(), stitch(31.5, -20), end()},
                 {thread("#ff0000", "Red"), thread("#0000ff", "Blue")});
  const PesFile read = readPes(writePes(p, "x").value());
  using S = plan::StitchCmd;
  // The box's top-left corner is (10, -200), which gives the leading move of (-10, 200). The trim
  // was merged into the jump on writing and comes back as a separate record, with the jump's
  // distance counted from (10, 10).
  EXPECT_EQ(read.records, (std::vector<MachineRecord>{{S::kJump, -10, 200},  // the leading move
                                                      {S::kStitch, 10, 10},
                                                      {S::kTrim, 0, 0},
                                                      {S::kJump, 290, -210},
                                                      {S::kStitch, 10, 0},
                                                      {S::kColorChange, 0, 0},
                                                      {S::kStitch, 5, 0},
                                                      {S::kEnd, 0, 0}}));
  ASSERT_EQ(read.threads.size(), 2u);
  EXPECT_EQ(read.threads[1]["name"], "Blue");
  EXPECT_EQ(read.threads[1]["id"], "file-1");
}

TEST(PesReader, TakesColoursFromThePecIndicesWithoutAVersion6Header) {
  Bytes file = writePes(stitchPlan({stitch(1, 0), colorChange(), stitch(2, 0), end()},
                                   {thread("#ff0000", "Red"), thread("#0000ff", "Blue")}))
                   .value();
  // The magic text no longer matches, so the header threads are ignored although they are still in
  // the file.
  file[7] = '1';  // "#PES0061" is not a version-6 header
  const PesFile read = readPes(file);
  ASSERT_EQ(read.threads.size(), 2u);
  const std::uint32_t pec = u32le(file, 8);
  EXPECT_EQ(read.threads[0]["hex"], hexText(pecPalette()[file[pec + 49]]));
  EXPECT_EQ(read.threads[1]["hex"], hexText(pecPalette()[file[pec + 50]]));
  // Palette colours carry no names, so the numbered default appears instead of "Blue".
  EXPECT_EQ(read.threads[1]["name"], "Faden 2");
}

TEST(PesReader, ToleratesDamage) {
  Bytes file = writePes(stitchPlan({stitch(1, 0), stitch(2, 0), end()})).value();
  const std::uint32_t pec = u32le(file, 8);
  // Cut inside the stream: the records decoded so far, no end.
  const PesFile cut = readPes(slice(file, 0, pec + 528 + 6));
  EXPECT_EQ(cut.records.size(), 2u);
  // Too short to contain the offset at byte 8.
  EXPECT_TRUE(readPes(bytesOf({'#', 'P', 'E', 'S'})).records.empty());
  Bytes pastEnd = file;
  // Sets the section offset to its largest value, far beyond the end of the file.
  for (int k = 0; k < 4; ++k) pastEnd[8 + k] = 0xFF;
  EXPECT_TRUE(readPes(pastEnd).records.empty());
  // A thread header that runs past the PEC offset gives no header threads.
  EXPECT_TRUE(readPesThreadHeader(file, 40).empty());
}

}  // namespace
}  // namespace tsr::machine

namespace tsr::machine {
namespace {

TEST(PesWriter, CutsLongTextsAtACharacterBoundaryAndReplacesNul) {
  std::string name;
  // The length byte allows 255, but that would split the 128th character, so the text must stop at
  // 254.
  for (int k = 0; k < 200; ++k) name += "\xC3\xA9";  // 400 bytes of two-byte characters
  const Bytes file = writePes(testing::stitchPlan({testing::stitch(1, 1)}), name).value();
  EXPECT_EQ(file[16], 254);  // 127 whole characters
  EXPECT_EQ(file[17], 0xC3);
  // The text starts at offset 17, so this is its last byte, the second half of a whole character.
  EXPECT_EQ(file[16 + 254], 0xA9);
  // The explicit length of 3 is needed, as the string would otherwise end at the NUL. A space
  // replaces the NUL and the length stays 3.
  const Bytes withNul = writePes(testing::stitchPlan({testing::stitch(1, 1)}), std::string("a\0b", 3)).value();
  EXPECT_EQ(testing::slice(withNul, 16, 4), testing::bytesOf({3, 'a', ' ', 'b'}));
}

}  // namespace
}  // namespace tsr::machine
