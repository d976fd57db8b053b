/*
 * Checks the three transforms and the two block searches on small blocks with coordinates that are
 * easy to work out by hand. The transform tests share kBlock, while the search tests build their
 * own blocks and walk a table of cases. The tables hold spans over local vectors, so those vectors
 * must outlive them.
 */
#include "machine/block_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tsr::machine {

using plan::StitchCommand;
using S = plan::StitchCmd;

namespace {

// Only neighbouring pairs of stitch commands count, so a jump or trim breaks the chain. kBlock
// gives three lengths of 3 mm, two before the jump and one after the trim.
std::vector<double> stitchLengths(const std::vector<StitchCommand>& s) {
  std::vector<double> out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i].cmd == S::kStitch && s[i - 1].cmd == S::kStitch) out.push_back(std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y));
  }
  return out;
}

// Every stitch is 3 mm long, which the scaling test relies on. The jump and trim in the middle
// reveal a transform that drops or skips other commands.
const std::vector<StitchCommand> kBlock = {
    {10, 10, S::kStitch}, {13, 10, S::kStitch}, {16, 10, S::kStitch}, {16, 14, S::kJump}, {16, 14, S::kTrim}, {19, 14, S::kStitch}, {22, 14, S::kStitch}};

TEST(TransformStitches, MovesEveryCommandAndKeepsItsKind) {
  const std::vector<StitchCommand> out = transformStitches(kBlock, BlockTransform::move(-2.5, 4));
  // The loop indexes both lists, so a differing size has to end the test here.
  ASSERT_EQ(out.size(), kBlock.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].cmd, kBlock[i].cmd);
    EXPECT_DOUBLE_EQ(out[i].x, kBlock[i].x - 2.5);
    EXPECT_DOUBLE_EQ(out[i].y, kBlock[i].y + 4);
  }
}

TEST(TransformStitches, TurnsAboutTheCentreWithoutChangingAnyStitch) {
  const geometry::Point centre{16, 12};
  // The first point (10, 10) lands on (18, 6). The comparison needs a tolerance because pi / 2 is
  // rounded.
  const std::vector<StitchCommand> out = transformStitches(kBlock, BlockTransform::rotate(std::numbers::pi / 2, centre));
  ASSERT_EQ(out.size(), kBlock.size());
  // A quarter turn in y-down millimetres carries (x, y) to (cx − (y − cy), cy + (x − cx)).
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].cmd, kBlock[i].cmd);
    EXPECT_NEAR(out[i].x, centre.x - (kBlock[i].y - centre.y), 1e-9);
    EXPECT_NEAR(out[i].y, centre.y + (kBlock[i].x - centre.x), 1e-9);
  }
  const std::vector<double> before = stitchLengths(kBlock);
  const std::vector<double> after = stitchLengths(out);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9);
}

TEST(TransformStitches, ScalesAsTheResizeDialogDoes) {
  const BlockScale scale{2, 2, 16, 12};
  // Exact equality is fair here, as the scale branch returns the result of scaleStitches
  // untouched.
  EXPECT_EQ(transformStitches(kBlock, BlockTransform::scaled(scale)), scaleStitches(kBlock, scale));
  // 3 mm stitches doubled come back as 3 mm stitches: max(5, 1.02 × 3) cuts each 6 mm one in two.
  for (double length : stitchLengths(transformStitches(kBlock, BlockTransform::scaled(scale)))) EXPECT_NEAR(length, 3, 1e-9);
}

TEST(NearestBlock, TheBlockOfTheNearestNeedlePositionWithinTheRadius) {
  const std::vector<StitchCommand> a = {{0, 0, S::kStitch}, {10, 0, S::kStitch}};
  // b's jump lies right on the probe points but is no thread.
  const std::vector<StitchCommand> b = {{0, 6, S::kStitch}, {20, 0, S::kJump}, {20, 6, S::kStitch}};
  // Repeats the first stitch of a, which makes the tie at (0, 0).
  const std::vector<StitchCommand> c = {{0, 0, S::kStitch}};
  const std::span<const StitchCommand> ab[] = {a, b};
  const std::span<const StitchCommand> abc[] = {a, b, c};
  struct Case {
    const char* name;
    geometry::Point p;
    std::span<const std::span<const StitchCommand>> blocks;
    std::optional<std::size_t> hit;
  };
  // The probe at (15, 0) is 5 mm from a's stitch and also from b's jump; if jumps counted, the tie
  // would go to b.
  const Case cases[] = {
      {"on a stitch", {10, 0}, ab, 0},
      {"nearer the second block", {0, 3.5}, ab, 1},
      {"exactly 5 mm off", {15, 0}, ab, 0},
      {"just beyond 5 mm", {15.01, -0.5}, ab, std::nullopt},
      {"a jump is no thread", {20, 1.5}, ab, 1},
      {"far from everything", {40, 40}, ab, std::nullopt},
      {"a tie goes to the block sewn later", {0, 0}, abc, 2},
      // Between two needle positions 10 mm apart a press 5 mm from each still hits.
      {"the middle of a long stitch", {5, 0}, ab, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestBlock(c.blocks, c.p, kBlockHitRadiusMm), c.hit) << c.name;
  EXPECT_EQ(nearestBlock({}, {0, 0}, kBlockHitRadiusMm), std::nullopt);
}

TEST(BlocksInRect, BlocksWithAStitchInsideInDocumentOrder) {
  const std::vector<StitchCommand> a = {{0, 0, S::kStitch}, {10, 0, S::kStitch}};
  const std::vector<StitchCommand> b = {{5, 5, S::kJump}, {30, 30, S::kStitch}};
  const std::vector<StitchCommand> c = {{4, 4, S::kStitch}};
  const std::span<const StitchCommand> blocks[] = {a, b, c};
  struct Case {
    const char* name;
    Rect rect;
    std::vector<std::size_t> caught;
  };
  // In the first case b's jump at (5, 5) lies on the rectangle's edge and must not count. The last
  // one encloses both stitches of a, which is still listed once.
  const Case cases[] = {
      {"around the first block's end and the third", {3, -1, 11, 5}, {0, 2}},
      {"edges count", {10, 0, 20, 0}, {0}},
      {"only a jump inside", {4.5, 4.5, 5.5, 5.5}, {}},
      {"everything", {-100, -100, 100, 100}, {0, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(blocksInRect(blocks, c.rect), c.caught) << c.name;
}

}  // namespace
}  // namespace tsr::machine
