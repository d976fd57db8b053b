/*
 * Checks the bytes writeXxx makes: the whole file for an empty plan, then header fields, records
 * and colour table at fixed offsets. Plans are in millimetres and the file in 0.1 mm, so 1.5 mm of
 * width shows as 15. The reader is not exercised here.
 */
#include "machine/xxx.h"

#include <gtest/gtest.h>

#include "machine/internal/test_plan.h"

namespace tsr::machine {
namespace {

using namespace testing;

TEST(XxxWriter, WritesAnEmptyPlanAsHeaderAndTrailer) {
  const Bytes file = writeXxx(stitchPlan({}));
  Bytes expected(256, 0);
  // The move count less one: 0 - 1 as a little-endian 32-bit value.
  for (int k = 23; k < 27; ++k) expected[k] = 0xFF;
  expected[39] = 1;
  expected[242] = 32;
  expected[253] = 1;  // the trailer at 256
  for (int v : {0x7F, 0x7F, 0x02, 0x14, 0x00, 0x00}) expected.push_back(static_cast<std::uint8_t>(v));
  expected.insert(expected.end(), 4 * 21, 0);  // one black entry, padded to 21
  for (int v : {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01}) expected.push_back(static_cast<std::uint8_t>(v));
  EXPECT_EQ(file, expected);
}

TEST(XxxWriter, WritesHeaderFieldsAndRecords) {
  const plan::StitchPlan p = stitchPlan({stitch(1, 2), jump(-0.5, -1), trim(), colorChange(), stitch(0.3, 0.4), end()},
                                        {thread("#102030"), thread("#405060")});
  const Bytes file = writeXxx(p);
  EXPECT_EQ(u32le(file, 23), 5u);  // six moves
  EXPECT_EQ(u32le(file, 39), 2u);
  // Width 15, height 30, last position x 3 and y -4 (0xFFFC), then 5 to the left edge and 20 to
  // the lower one.
  EXPECT_EQ(slice(file, 45, 12), bytesOf({15, 0, 30, 0, 3, 0, 0xFC, 0xFF, 5, 0, 20, 0}));
  // 256 plus records of 2, 4, 4, 4 and 2 bytes.
  EXPECT_EQ(u32le(file, 252), 272u);
  EXPECT_EQ(slice(file, 256, 16), bytesOf({0x0A, 0xEC, 0x7F, 0x01, 0xF1, 0x1E, 0x7F, 0x03, 0x00, 0x00, 0x7F, 0x08,
                                           0x00, 0x00, 0x08, 0xF2}));
  EXPECT_EQ(slice(file, 272 + 6, 8), bytesOf({0, 0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60}));
  EXPECT_EQ(file.size(), 272u + 6 + 4 * 21 + 6);
}

TEST(XxxWriter, KeepsPlainStitchBytesAwayFromTheEscapes) {
  // Both jump deltas sit on the limit 123 = 0x7B, y being negated. The stitch is 63 units right
  // and 63 down, 3F C1.
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(12.3, -12.3), stitch(18.6, -6)})), 256, 6),
            bytesOf({0x7F, 0x01, 0x7B, 0x7B, 0x3F, 0xC1}));
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(-0.1, 0.2)})), 256, 4), bytesOf({0x7F, 0x01, 0xFF, 0xFE}));
  // A 12.4 mm jump is cut in two: no byte 0x7C … 0x7F can appear as a delta.
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(12.4, 0)})), 256, 8),
            bytesOf({0x7F, 0x01, 0x3E, 0x00, 0x7F, 0x01, 0x3E, 0x00}));
}

TEST(XxxWriter, WritesEveryThreadWithoutPaddingBeyondTwentyOne) {
  std::vector<Json> threads;
  for (int k = 0; k < 25; ++k) threads.push_back(thread(k % 2 ? "#ffffff" : "#000000"));
  const Bytes file = writeXxx(stitchPlan({stitch(1, 1)}, threads));
  EXPECT_EQ(u32le(file, 39), 25u);
  // One two-byte stitch, the six marker bytes, 25 entries and the six closing bytes.
  EXPECT_EQ(file.size(), 256u + 2 + 6 + 4 * 25 + 6);
  EXPECT_EQ(slice(file, 256 + 2 + 6 + 4, 4), bytesOf({0, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace tsr::machine
