#include "machine/xxx.h"

#include <gtest/gtest.h>

#include "machine/internal/test_plan.h"

namespace tsr::machine {
namespace {

using namespace testing;

TEST(XxxWriter, WritesAnEmptyPlanAsHeaderAndTrailer) {
  const Bytes file = writeXxx(stitchPlan({}));
  Bytes expected(256, 0);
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
  EXPECT_EQ(slice(file, 45, 12), bytesOf({15, 0, 30, 0, 3, 0, 0xFC, 0xFF, 5, 0, 20, 0}));
  EXPECT_EQ(u32le(file, 252), 272u);
  EXPECT_EQ(slice(file, 256, 16), bytesOf({0x0A, 0xEC, 0x7F, 0x01, 0xF1, 0x1E, 0x7F, 0x03, 0x00, 0x00, 0x7F, 0x08,
                                           0x00, 0x00, 0x08, 0xF2}));
  EXPECT_EQ(slice(file, 272 + 6, 8), bytesOf({0, 0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60}));
  EXPECT_EQ(file.size(), 272u + 6 + 4 * 21 + 6);
}

TEST(XxxWriter, KeepsPlainStitchBytesAwayFromTheEscapes) {
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(12.3, -12.3), stitch(18.6, -6)})), 256, 6),
            bytesOf({0x7F, 0x01, 0x7B, 0x7B, 0x3F, 0xC1}));
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(-0.1, 0.2)})), 256, 4), bytesOf({0x7F, 0x01, 0xFF, 0xFE}));
  // A 12.4 mm jump is cut in two: no byte 0x7C … 0x7F can appear as a delta.
  EXPECT_EQ(slice(writeXxx(stitchPlan({jump(12.4, 0)})), 256, 8),
            bytesOf({0x7F, 0x01, 0x3E, 0x00, 0x7F, 0x01, 0x3E, 0x00}));
}

TEST(XxxWriter, WritesEveryBlockWithoutPaddingBeyondTwentyOne) {
  std::vector<Json> threads;
  std::vector<plan::StitchCommand> commands;
  for (int k = 0; k < 25; ++k) {
    threads.push_back(thread(k % 2 ? "#ffffff" : "#000000"));
    if (k > 0) commands.push_back(colorChange());
    commands.push_back(stitch(k, 1));
  }
  plan::StitchPlan p;
  p.stitches = commands;
  p.threadOrder = threads;
  const Bytes file = writeXxx(p);
  EXPECT_EQ(u32le(file, 39), 25u);
  const std::size_t trailer = u32le(file, 252);
  EXPECT_EQ(file.size(), trailer + 6 + 4 * 25 + 6);
  EXPECT_EQ(slice(file, trailer + 6 + 4, 4), bytesOf({0, 0xFF, 0xFF, 0xFF}));
}

// Reads the file as a machine does: every 7F 08 record opens the next block,
// and block k stitches in the table's entry k.
std::vector<std::string> blockColours(const Bytes& file) {
  const std::size_t trailer = u32le(file, 252);
  std::size_t blocks = 1;
  for (std::size_t at = 256; at < trailer;) {
    if (file[at] == 0x7F) {
      if (file[at + 1] == 0x08) ++blocks;
      at += 4;
    } else {
      at += file[at] == 0x7D ? 5 : 2;
    }
  }
  std::vector<std::string> out;
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::size_t at = trailer + 6 + 4 * k;
    out.push_back(hexText({file[at + 1], file[at + 2], file[at + 3]}));
  }
  return out;
}

TEST(XxxWriter, GivesTheBlockAfterAStopTheThreadBeforeIt) {
  const plan::StitchPlan p = stitchPlan({jump(0, 0), stitch(0.5, 0), stop(), stitch(1, 0), colorChange(), stitch(1.5, 0), end()},
                            {thread("#ff0000"), thread("#0000ff")});
  const Bytes file = writeXxx(p);
  EXPECT_EQ(u32le(file, 39), 3u);
  EXPECT_EQ(blockColours(file), (std::vector<std::string>{"#ff0000", "#ff0000", "#0000ff"}));
}

}  // namespace
}  // namespace tsr::machine
