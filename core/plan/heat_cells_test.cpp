#include "plan/heat_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tsr::plan {
namespace {

constexpr std::uint8_t kStitch = 0, kJump = 1;

double densityAt(const std::vector<HeatCell>& cells, int x, int y) {
  for (const HeatCell& c : cells)
    if (c.x == x && c.y == y) return c.density;
  return -1;
}

TEST(HeatCells, OneStitchSpreadsOverItsNeighbourhood) {
  // 0.5 mm goes to cell 0|0 and 0.5 mm to cell 1|0 (the midpoints 0.25 and 0.75).
  const std::vector<double> xy = {0, 0, 1, 0};
  const std::vector<std::uint8_t> commands = {kStitch, kStitch};
  const auto cells = heatCells(xy, commands, 0);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_DOUBLE_EQ(densityAt(cells, 0, 0), 1.0 / 9);
  EXPECT_DOUBLE_EQ(densityAt(cells, 1, 1), 1.0 / 9);
  EXPECT_DOUBLE_EQ(densityAt(cells, -1, 0), 0.5 / 9);
  EXPECT_DOUBLE_EQ(densityAt(cells, 2, -1), 0.5 / 9);
  EXPECT_EQ(cells.front().y, -1);
  EXPECT_EQ(cells.front().x, -1);
}

TEST(HeatCells, OnlyStitchToStitchCountsAndTheThresholdFilters) {
  // A jump between two stitch runs adds no thread; halves round up (-0.5 → 0).
  const std::vector<double> xy = {-0.5, -0.5, -0.5, -0.5, 20, 20, 20.4, 20};
  const std::vector<std::uint8_t> commands = {kStitch, kStitch, kJump, kStitch};
  EXPECT_TRUE(heatCells(xy, commands, 0).empty());
  const std::vector<std::uint8_t> stitched = {kStitch, kStitch, kStitch, kStitch};
  const auto all = heatCells(xy, stitched, 0);
  const auto dense = heatCells(xy, stitched, 1);
  EXPECT_GT(all.size(), dense.size());
  for (const HeatCell& c : dense) EXPECT_GT(c.density, 1);
  // The long travel stitch piles most thread on the cells along it.
  EXPECT_GT(densityAt(all, 10, 10), 0);
}

TEST(HeatCells, ADenseFillReadsAboveTheNormalDensity) {
  // Rows 0.2 mm apart over 10 mm: 5 mm of thread per mm², more than 4.2.
  std::vector<double> xy;
  std::vector<std::uint8_t> commands;
  for (int row = 0; row <= 50; ++row) {
    const double y = row * 0.2;
    xy.insert(xy.end(), {row % 2 ? 10.0 : 0.0, y, row % 2 ? 0.0 : 10.0, y});
    commands.insert(commands.end(), {kStitch, kStitch});
  }
  EXPECT_GT(densityAt(heatCells(xy, commands, 0), 5, 5), 4.2);
}

}  // namespace
}  // namespace tsr::plan
