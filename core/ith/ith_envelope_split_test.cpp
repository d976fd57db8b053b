/*
 * Checks reading and editing of the split line on one 60 mm square, where percentages and
 * coordinates are easy to compare. The cases cover a move, a turn, both together, and a stored
 * line too short to use.
 */
#include "ith/ith_envelope_split.h"

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "model/internal/ith_test_projects.h"

namespace tsr::ith {
namespace {

using namespace model::testing;

const geometry::Path kSquare = geometry::pathFromJson(squarePath(0, 0, 60)).value();

// The overlap of 12 differs from the square's default of 20, so a test can tell a kept value from
// a default one.
Json envelopeOf(double x0, double y0, double x1, double y1) {
  return Json{{"start", {{"x", x0}, {"y", y0}}}, {"end", {{"x", x1}, {"y", y1}}}, {"overlapMm", 12}, {"hemMm", 7}};
}

void expectLine(const Json& envelope, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(envelope["start"]["x"].get<double>(), x0, 1e-9);
  EXPECT_NEAR(envelope["start"]["y"].get<double>(), y0, 1e-9);
  EXPECT_NEAR(envelope["end"]["x"].get<double>(), x1, 1e-9);
  EXPECT_NEAR(envelope["end"]["y"].get<double>(), y1, 1e-9);
}

TEST(EnvelopeSplit, ReadsAndMovesTheLineAcrossTheOutline) {
  const Json level = envelopeOf(0, 30, 60, 30);
  const SplitFields fields = envelopeSplitFields(kSquare, level);
  EXPECT_NEAR(fields.positionPct, 50, 1e-9);
  EXPECT_NEAR(fields.angleDeg, 0, 1e-9);

  // A quarter of the 60 mm height is 15, and x stays untouched because the normal is vertical.
  const Json low = withEnvelopeSplit(kSquare, level, 25.0, std::nullopt);
  expectLine(low, 0, 15, 60, 15);
  EXPECT_EQ(low["overlapMm"], 12);
  // Past the edge it stops at the outline's extreme.
  expectLine(withEnvelopeSplit(kSquare, level, 140.0, std::nullopt), 0, 60, 60, 60);
}

TEST(EnvelopeSplit, TurnsAboutTheMiddleKeepingTheLengthAndReadsItBack) {
  const Json level = envelopeOf(0, 30, 60, 30);
  const Json upright = withEnvelopeSplit(kSquare, level, std::nullopt, 90.0);
  expectLine(upright, 30, 0, 30, 60);
  // After the turn the normal points to −x, so the square spans −60 … 0 along it. A quarter of
  // that is −45, which puts the upright line at x = 45, not 15.
  const Json both = withEnvelopeSplit(kSquare, level, 25.0, 90.0);
  const SplitFields fields = envelopeSplitFields(kSquare, both);
  EXPECT_NEAR(fields.positionPct, 25, 1e-9);
  EXPECT_NEAR(fields.angleDeg, 90, 1e-9);
}

TEST(EnvelopeSplit, AShortLineGivesWayToTheOutlinesDefaultKeepingOverlapAndHem) {
  // The line is 0.005 mm long, under the 0.01 mm limit, so the level line at mid-height replaces
  // it.
  const Json dot = envelopeOf(10, 10, 10.005, 10);
  const Json used = envelopeInUse(kSquare, dot);
  expectLine(used, 0, 30, 60, 30);
  EXPECT_EQ(used["overlapMm"], 12);
  EXPECT_EQ(used["hemMm"], 7);
  EXPECT_NEAR(envelopeSplitFields(kSquare, dot).positionPct, 50, 1e-9);
}

}  // namespace
}  // namespace tsr::ith
