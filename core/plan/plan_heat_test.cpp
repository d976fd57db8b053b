#include "plan/plan_heat.h"

#include <gtest/gtest.h>

#include <map>

namespace tsr::plan {
namespace {

std::map<std::string, double> byKey(const std::vector<HeatCell>& cells) {
  std::map<std::string, double> out;
  for (const HeatCell& cell : cells) out[cell.key()] = cell.density;
  return out;
}

StitchCommand stitch(double x, double y) { return {x, y, StitchCmd::kStitch}; }

TEST(PlanHeat, OneStitchSpreadsOverTheCellsAroundBothHalves) {
  // 0.5 mm lands in cell 0|0 and 0.5 mm in 1|0; every cell within one cell
  // of both sees 1 mm, the outer columns see one half.
  const auto cells = byKey(planHeatCells({stitch(0, 0), stitch(1, 0)}, 0));
  ASSERT_EQ(cells.size(), 12u);
  for (int y = -1; y <= 1; ++y) {
    const std::string row = "|" + std::to_string(y);
    EXPECT_DOUBLE_EQ(cells.at("-1" + row), 0.5 / 9);
    EXPECT_DOUBLE_EQ(cells.at("0" + row), 1.0 / 9);
    EXPECT_DOUBLE_EQ(cells.at("1" + row), 1.0 / 9);
    EXPECT_DOUBLE_EQ(cells.at("2" + row), 0.5 / 9);
  }
}

TEST(PlanHeat, OnlyStitchToStitchSegmentsCarryThread) {
  const std::vector<StitchCommand> travel = {
      stitch(0, 0), {20, 0, StitchCmd::kJump}, stitch(20, 0), {20, 0, StitchCmd::kTrim}, stitch(40, 0)};
  EXPECT_TRUE(planHeatCells(travel, 0).empty());
}

TEST(PlanHeat, LongSegmentIsCutIntoHalfMillimetrePiecesAndThresholdFilters) {
  // 3 mm along x: six pieces whose midpoints round to cells 0, 1, 1, 2, 2, 3
  // (0.25 → 0, 0.75 and 1.25 → 1, …), 0.5 mm each.
  const auto all = byKey(planHeatCells({stitch(0, 0), stitch(3, 0)}, 0));
  EXPECT_DOUBLE_EQ(all.at("1|0"), (0.5 + 1 + 1) / 9);
  EXPECT_DOUBLE_EQ(all.at("-1|1"), 0.5 / 9);
  const auto dense = byKey(planHeatCells({stitch(0, 0), stitch(3, 0)}, 0.25));
  for (const auto& [key, density] : dense) EXPECT_GT(density, 0.25) << key;
  EXPECT_EQ(dense.size(), 6u);  // columns 1 and 2, three rows each
}

}  // namespace
}  // namespace tsr::plan
