/*
 * Checks the VP3 writer byte by byte and the reader against what the writer made. The small cases
 * spell out whole files or compute offsets by adding up field sizes, so a field that changes its
 * size shifts the sums here too. Other cases go through readVp3 or readBackStitchFile and compare
 * moves and threads. Test plans are in millimetres, while the file holds 0.1 mm units times 100,
 * so 0.3 in a plan is 300 in a header and 3 in a stitch delta.
 */
#include "machine/vp3.h"

#include <gtest/gtest.h>

#include "machine/byte_writer.h"
#include "machine/internal/test_plan.h"
#include "machine/stitch_file.h"

namespace tsr::machine {
namespace {

using namespace testing;

// The length in front counts bytes, not characters: 28 UTF-16 units make 56 bytes. With its two
// length bytes the text takes 58, the 58 in the offset sums below.
void producer(ByteWriter& out) {
  out.u16be(56);
  out.utf16be(u"Produced by     Software Ltd");
}

TEST(Vp3Writer, WritesAnEmptyPlanAsOneEmptySection) {
  ByteWriter expected;
  expected.bytes("%vsm%");
  expected.u8(0);
  producer(expected);
  expected.bytes({0, 2, 0});
  // Counts the bytes after this field: 2 + 16 + 4 + 5 up to the design block, 3 + 4 for its tag
  // and length, and its 171 bytes make 205.
  expected.u32be(205);
  expected.u16be(0);
  expected.zeros(16);
  expected.u32be(0);  // no commands
  expected.bytes({0, 1, 12, 0, 1});
  expected.bytes({0, 3, 0});
  // The design block's own rest: 121 bytes up to and including the section count, then one section
  // of 3 + 4 + 43 bytes.
  expected.u32be(171);
  expected.zeros(8 + 3 + 16 + 8);
  expected.u16be(0);
  expected.bytes({100, 100});
  for (int v : {4096, 0, 0, 4096}) expected.u32be(v);
  expected.bytes("xxPP");
  expected.bytes({1, 0});
  producer(expected);
  expected.u16be(1);
  expected.bytes({0, 5, 0});
  expected.u32be(43);
  expected.zeros(8);
  expected.bytes({1, 0});
  expected.zeros(3);  // no thread: colour 0 and empty texts
  expected.bytes({0, 0, 0, 5, 0x28});
  expected.zeros(6 + 8);
  expected.bytes({0, 1, 0});
  // The list length covers only the three bytes 0A F6 00 that open the list; the closing 0 comes
  // after it and counts towards the section's 43.
  expected.u32be(3);
  expected.bytes({0x0A, 0xF6, 0x00});
  expected.u8(0);
  const Bytes file = writeVp3(stitchPlan({})).value();
  EXPECT_EQ(file.size(), 276u);
  EXPECT_EQ(file, std::move(expected).finish());
}

TEST(Vp3Writer, WritesExtentsCountsAndStitchRecords) {
  // The jump is carried by the next stitch: one long record of 31 mm; the end closes the list.
  const plan::StitchPlan p =
      stitchPlan({stitch(0.5, -0.3), jump(30.5, -0.3), stitch(31.5, -0.3), trim(), end()}, {thread("#102030")});
  const Bytes file = writeVp3(p).value();
  // Extents over all positions: x 5 … 315, y -3 … -3.
  const std::size_t extents = 6 + 58 + 3 + 4 + 2;
  // The order is right, top, left, bottom, with y counted upwards: y -3 in the plan becomes +300.
  EXPECT_EQ(i32be(file, extents), 31500);
  EXPECT_EQ(i32be(file, extents + 4), 300);
  EXPECT_EQ(i32be(file, extents + 8), 500);
  EXPECT_EQ(i32be(file, extents + 12), 300);
  EXPECT_EQ(u32be(file, extents + 16), 4u);  // five commands less the end
  const std::size_t design = extents + 16 + 4 + 5 + 3 + 4;
  EXPECT_EQ(i32be(file, design), 16000);                        // centre x 160
  EXPECT_EQ(i32be(file, design + 4), 300);                      // centre y -3, y up
  // The width is 315 - 5 = 310 units, so half of it is 155, written times 100.
  EXPECT_EQ(i32be(file, design + 8 + 3), -15500);               // -half width
  EXPECT_EQ(i32be(file, design + 8 + 3 + 16), 31000);           // width
  // 05 FD is the first stitch (5, -3). The next delta is 315 - 5 = 310 = 0x0136, too large for one
  // signed byte, so it stands between 80 01 and 80 02. The first 80 03 is the plan's trim, the
  // second its end, and the last 00 closes the section.
  const Bytes records = bytesOf({0x05, 0xFD, 0x80, 0x01, 0x01, 0x36, 0x00, 0x00, 0x80, 0x02, 0x80, 0x03, 0x80, 0x03, 0x00});
  EXPECT_EQ(slice(file, file.size() - records.size(), records.size()), records);
  const Vp3File read = readVp3(file);
  ASSERT_EQ(read.threads.size(), 1u);
  EXPECT_EQ(read.threads[0]["hex"], "#102030");
  EXPECT_EQ(read.threads[0]["name"], "#102030");
}

TEST(Vp3Writer, OpensASectionPerColourChangeAndStop) {
  const plan::StitchPlan p =
      stitchPlan({stitch(0, -0.3), stitch(0, 0.3), colorChange(), stitch(1, 0.3), stop(), stitch(2, 0.3), end()},
                 {thread("#ff0000"), catalogueThread("#00ff00", "Leaf", "Maker", "40", "1234")});
  const plan::StitchPlan read = readBackStitchFile("vp3", writeVp3(p).value()).value();
  ASSERT_EQ(read.threadOrder.size(), 3u);
  // The first section starts at the origin: its first stitch is 3 units above it.
  EXPECT_EQ(read.stitches[0].cmd, plan::StitchCmd::kStitch);
  EXPECT_DOUBLE_EQ(read.stitches[0].y, -0.3);
  // A section starts where the previous one ended: 3 units below the centre, written as -300.
  const Bytes file = writeVp3(p).value();
  // Adds up to 226, the first section's tag; the last 2 is the section count just before it.
  const std::size_t firstSection = 6 + 58 + 3 + 4 + 2 + 16 + 4 + 5 + 3 + 4 + 8 + 3 + 16 + 8 + 2 + 2 + 16 + 6 + 58 + 2;
  // A section's length excludes its own tag and length field, hence the extra 3 + 4.
  const std::size_t secondSection = firstSection + 3 + 4 + u32be(file, firstSection + 3);
  // Past the tag, the length and the start's x lies the start's y.
  EXPECT_EQ(i32be(file, secondSection + 3 + 4 + 4), -300);
  const std::vector<plan::StitchCommand> expected = {
      {0, -0.3, plan::StitchCmd::kStitch}, {0, 0.3, plan::StitchCmd::kStitch}, {0, 0.3, plan::StitchCmd::kColorChange},
      {1, 0.3, plan::StitchCmd::kStitch},  {1, 0.3, plan::StitchCmd::kColorChange},  // the stop opens a section
      {2, 0.3, plan::StitchCmd::kStitch},  {2, 0.3, plan::StitchCmd::kEnd},  // the list's closing trim
  };
  EXPECT_EQ(read.stitches, expected);
  const Json& leaf = read.threadOrder[1];
  EXPECT_EQ(leaf["hex"], "#00ff00");
  EXPECT_EQ(leaf["name"], "40 \xC2\xB7 Leaf");
  EXPECT_EQ(leaf["thread"]["code"], "1234");
  EXPECT_EQ(leaf["thread"]["manufacturer"], "Maker");
  EXPECT_EQ(read.threadOrder[2]["hex"], "#00ff00");  // a stop keeps the thread
  EXPECT_EQ(read.threadOrder[2]["thread"]["code"], "1234");
}

TEST(Vp3Reader, StopsAtASectionThatEndsInsideItself) {
  const plan::StitchPlan p = stitchPlan({stitch(1, 1), colorChange(), stitch(2, 2), end()}, {thread("#ff0000"), thread("#00ff00")});
  Bytes file = writeVp3(p).value();
  const std::size_t firstSection = 6 + 58 + 3 + 4 + 2 + 16 + 4 + 5 + 3 + 4 + 8 + 3 + 16 + 8 + 2 + 2 + 16 + 6 + 58 + 2;
  // The design claims many sections; the first says it is 0 bytes long.
  file[firstSection - 2] = 0xFF;
  file[firstSection - 1] = 0xFF;
  // Bytes 3 to 6 of the section are its length. With 0 there, the section would end right after
  // the length field, before the start and texts already read.
  for (int k = 3; k < 7; ++k) file[firstSection + k] = 0;
  const Vp3File read = readVp3(file);
  // The thread and stitches of the damaged section are kept; what must not happen is reading them
  // again for the other 65534 claimed sections.
  EXPECT_EQ(read.threads.size(), 1u);
  EXPECT_LE(read.records.size(), 2u);
}

TEST(Vp3Writer, RefusesOverlongThreadTexts) {
  // The text's length field has two bytes, so 65535 is the largest it can hold; the second half of
  // the test shows that this length still passes.
  const Json long_ = catalogueThread("#ff0000", "Red", "Maker", "40", std::string(65536, '7'));
  const Result<Bytes> refused = writeVp3(stitchPlan({stitch(1, 1)}, {long_}));
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "VP3 thread text too long");
  EXPECT_FALSE(
      writeVp3(stitchPlan({stitch(1, 1)}, {catalogueThread("#ff0000", "Red", "Maker", "40", std::string(65535, '7'))}))
          .isError());
}

TEST(Vp3Writer, RefusesPlansThatNeedExplicitJumps) {
  // The plan itself has no jump: the flag alone is enough for the refusal.
  const Result<Bytes> refused = writeVp3(stitchPlan({stitch(1, 1)}), {.requiresExplicitJumps = true});
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "ith.error.zipVp3");
}

}  // namespace
}  // namespace tsr::machine
