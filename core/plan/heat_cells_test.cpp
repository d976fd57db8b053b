#include "plan/heat_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tsr::plan {
namespace {

StitchCommand stitch(double x, double y) { return {x, y, StitchCmd::kStitch}; }

std::map<std::string, double> byKey(const std::vector<HeatCell>& cells) {
  std::map<std::string, double> out;
  for (const HeatCell& cell : cells) out[cell.key()] = cell.density;
  return out;
}

TEST(HeatCells, OneStitchSpreadsOverTheCellsAroundBothHalves) {
  // 0.5 mm lands in cell 0|0 and 0.5 mm in 1|0 (the midpoints 0.25 and
  // 0.75); every cell within one cell of both sees 1 mm, the outer columns
  // one half.
  const std::vector<StitchCommand> one = {stitch(0, 0), stitch(1, 0)};
  const auto list = heatCells(one, 0);
  const auto cells = byKey(list);
  ASSERT_EQ(cells.size(), 12u);
  for (int y = -1; y <= 1; ++y) {
    const std::string row = "|" + std::to_string(y);
    EXPECT_DOUBLE_EQ(cells.at("-1" + row), 0.5 / 9);
    EXPECT_DOUBLE_EQ(cells.at("0" + row), 1.0 / 9);
    EXPECT_DOUBLE_EQ(cells.at("1" + row), 1.0 / 9);
    EXPECT_DOUBLE_EQ(cells.at("2" + row), 0.5 / 9);
  }
  EXPECT_EQ(list.front().key(), "-1|-1");  // sorted by y, then x
  EXPECT_EQ(list.back().key(), "2|1");
}

TEST(HeatCells, OnlyStitchToStitchSegmentsCarryThread) {
  const std::vector<StitchCommand> travel = {
      stitch(0, 0), {20, 0, StitchCmd::kJump}, stitch(20, 0), {20, 0, StitchCmd::kTrim}, stitch(40, 0)};
  EXPECT_TRUE(heatCells(travel, 0).empty());
}

TEST(HeatCells, HalvesRoundUpAsOnThePage) {
  // A 1 mm stitch from -1 to 0: piece midpoints -0.75 and -0.25 land in
  // cells -1 and 0 (-0.5 rounds to 0, not -1), so column 1 gets thread.
  const std::vector<StitchCommand> left = {stitch(-1, -0.5), stitch(0, -0.5)};
  const auto cells = byKey(heatCells(left, 0));
  EXPECT_TRUE(cells.contains("1|1"));
  EXPECT_FALSE(cells.contains("-2|-2"));
  EXPECT_DOUBLE_EQ(cells.at("-1|0"), 1.0 / 9);
}

TEST(HeatCells, LongSegmentIsCutIntoHalfMillimetrePiecesAndThresholdFilters) {
  // 3 mm along x: six pieces whose midpoints round to cells 0, 1, 1, 2, 2, 3
  // (0.25 → 0, 0.75 and 1.25 → 1, …), 0.5 mm each.
  const std::vector<StitchCommand> line = {stitch(0, 0), stitch(3, 0)};
  const auto all = byKey(heatCells(line, 0));
  EXPECT_DOUBLE_EQ(all.at("1|0"), (0.5 + 1 + 1) / 9);
  EXPECT_DOUBLE_EQ(all.at("-1|1"), 0.5 / 9);
  const auto dense = byKey(heatCells(line, 0.25));
  for (const auto& [key, density] : dense) EXPECT_GT(density, 0.25) << key;
  EXPECT_EQ(dense.size(), 6u);  // columns 1 and 2, three rows each
}

TEST(HeatCells, ADenseFillReadsAboveTheNormalDensity) {
  // Rows 0.2 mm apart over 10 mm: 5 mm of thread per mm², more than 4.2.
  std::vector<StitchCommand> rows;
  for (int row = 0; row <= 50; ++row) {
    const double y = row * 0.2;
    rows.push_back(stitch(row % 2 ? 10.0 : 0.0, y));
    rows.push_back(stitch(row % 2 ? 0.0 : 10.0, y));
  }
  EXPECT_GT(byKey(heatCells(rows, 0)).at("5|5"), 4.2);
}

}  // namespace
}  // namespace tsr::plan
