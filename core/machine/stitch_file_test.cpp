#include "machine/stitch_file.h"

#include <gtest/gtest.h>

#include "machine/exp.h"
#include "machine/internal/test_plan.h"

namespace tsr::machine {

using plan::StitchCommand;
using plan::StitchPlan;

namespace {

using namespace testing;
using S = plan::StitchCmd;

std::vector<MachineRecord> jumps(std::initializer_list<std::pair<int, int>> moves) {
  std::vector<MachineRecord> out;
  for (auto [dx, dy] : moves) out.push_back({S::kJump, dx, dy});
  return out;
}

TEST(FoldTripleJumps, FoldsZeroTriplesEverywhereAndTheDstPatternOnlyForDstAndTap) {
  const std::vector<MachineRecord> pattern = jumps({{2, 2}, {-4, -4}, {2, 2}});
  EXPECT_EQ(foldTripleJumps(pattern, "dst"), (std::vector<MachineRecord>{{S::kTrim, 0, 0}}));
  EXPECT_EQ(foldTripleJumps(pattern, "tap"), (std::vector<MachineRecord>{{S::kTrim, 0, 0}}));
  EXPECT_EQ(foldTripleJumps(pattern, "jef"), pattern);
  for (const char* format : {"dst", "tap", "jef"}) {
    EXPECT_EQ(foldTripleJumps(jumps({{0, 0}, {0, 0}, {0, 0}, {0, 0}}), format),
              (std::vector<MachineRecord>{{S::kTrim, 0, 0}, {S::kJump, 0, 0}}))
        << format;
  }
  // Two zero jumps or a stitch between them are no trim.
  const std::vector<MachineRecord> broken = {{S::kJump, 0, 0}, {S::kStitch, 0, 0}, {S::kJump, 0, 0}, {S::kJump, 0, 0}};
  EXPECT_EQ(foldTripleJumps(broken, "dst"), broken);
}

TEST(OpenStitchFile, OpensTheDstTrimPatternAsOneTrimButNotInJef) {
  // The file's frame has y up: (2, -2), (-4, 4), (2, -2) there.
  Bytes dst(512, 0x20);
  for (int v : {0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83, 0x00, 0x00, 0xF3}) dst.push_back(static_cast<std::uint8_t>(v));
  const StitchPlan read = openStitchFile("a.DST", dst).value();
  EXPECT_EQ(read.stats.trimCount, 1);
  EXPECT_EQ(read.stats.jumpCount, 0);
}

TEST(RecordsToPlan, SumsRecordsIntoMillimetresWithStatistics) {
  const std::vector<MachineRecord> records = {{S::kJump, 10, 0},  {S::kStitch, 30, 40}, {S::kStitch, -30, 0},
                                              {S::kTrim, 0, 0},   {S::kColorChange, 5, 5}, {S::kStitch, 0, 10},
                                              {S::kEnd, 0, 0},    {S::kStitch, 100, 100}};
  const StitchPlan p = recordsToPlan(records, std::nullopt, 600);
  ASSERT_EQ(p.stitches.size(), 7u);  // reading stops at the end
  EXPECT_EQ(p.stitches[1], (StitchCommand{4, 4, S::kStitch}));
  EXPECT_EQ(p.stitches[4], (StitchCommand{1.5, 4.5, S::kColorChange}));  // every record moves the position
  EXPECT_EQ(p.stitches[6].cmd, S::kEnd);
  EXPECT_EQ(p.stats.stitchCount, 3);
  EXPECT_EQ(p.stats.jumpCount, 1);
  EXPECT_EQ(p.stats.trimCount, 1);
  EXPECT_EQ(p.stats.colorChanges, 1);
  EXPECT_EQ(p.stats.stops, 0);
  EXPECT_DOUBLE_EQ(p.stats.minX, 1);
  EXPECT_DOUBLE_EQ(p.stats.maxX, 4);
  EXPECT_DOUBLE_EQ(p.stats.minY, 4);
  EXPECT_DOUBLE_EQ(p.stats.maxY, 5.5);
  // Only the stitch-to-stitch length counts: 3 mm before the trim.
  EXPECT_DOUBLE_EQ(p.stats.threadMm, 3 * 1.25 * 1.15);
  EXPECT_DOUBLE_EQ(p.stats.estMinutes, 3.0 / 600);
}

TEST(RecordsToPlan, AppendsTheEndAndFillsTheThreadOrder) {
  std::vector<MachineRecord> records;
  for (int k = 0; k < 9; ++k) records.push_back({k ? S::kColorChange : S::kStitch, 1, 2});
  const StitchPlan p = recordsToPlan(records, std::nullopt);
  ASSERT_EQ(p.stitches.size(), 10u);
  EXPECT_EQ(p.stitches.back(), (StitchCommand{0.9, 1.8, S::kEnd}));
  ASSERT_EQ(p.threadOrder.size(), 9u);
  EXPECT_EQ(p.threadOrder[0], (Json{{"id", "view-0"}, {"hex", "#2f6df0"}, {"name", "Faden 1"}}));
  EXPECT_EQ(p.threadOrder[1]["hex"], "#e14b3b");
  EXPECT_EQ(p.threadOrder[7]["hex"], "#6b7280");
  EXPECT_EQ(p.threadOrder[8], (Json{{"id", "view-8"}, {"hex", "#2f6df0"}, {"name", "Faden 9"}}));
  // Known threads come first, renumbered; the rest get display colours.
  const StitchPlan two = recordsToPlan({{S::kStitch, 1, 1}, {S::kColorChange, 0, 0}, {S::kColorChange, 0, 0}},
                                       std::vector<Json>{thread("#123456", "Mine")});
  EXPECT_EQ(two.threadOrder[0]["id"], "file-0");
  EXPECT_EQ(two.threadOrder[0]["name"], "Mine");
  EXPECT_EQ(two.threadOrder[1]["id"], "view-1");
  // No records: no commands and zero statistics.
  const StitchPlan empty = recordsToPlan({}, std::nullopt);
  EXPECT_TRUE(empty.stitches.empty());
  EXPECT_EQ(empty.threadOrder.size(), 1u);
  EXPECT_EQ(empty.stats.threadMm, 0);
}

TEST(RecordsToPlan, EstimatesMinutesFromTheMachineSpeed) {
  std::vector<MachineRecord> records(12000, MachineRecord{S::kStitch, 1, 0});
  EXPECT_DOUBLE_EQ(recordsToPlan(records, std::nullopt, 600).stats.estMinutes, 20);
  EXPECT_DOUBLE_EQ(recordsToPlan(records, std::nullopt, 1200).stats.estMinutes, 10);
}

TEST(OpenStitchFile, TakesExpColoursFromTheCompanionInf) {
  const StitchPlan design = stitchPlan({stitch(1, 0), colorChange(), stitch(2, 0)},
                                       {catalogueThread("#ff0000", "N", "B", "", ""), thread("#00ff00", "  ")});
  Bytes inf = writeInfSidecar(design);
  const StitchPlan read = openStitchFile("x.exp", writeExp(design), inf).value();
  ASSERT_EQ(read.threadOrder.size(), 2u);
  EXPECT_EQ(read.threadOrder[0], (Json{{"id", "file-0"}, {"hex", "#ff0000"}, {"name", "B N"}}));
  EXPECT_EQ(read.threadOrder[1]["name"], "#00ff00");  // the writer stored the hex text as the description
  // A companion of fewer than 16 bytes lists nothing.
  inf.resize(15);
  EXPECT_EQ(openStitchFile("x.exp", writeExp(design), inf).value().threadOrder[0]["id"], "view-0");
  EXPECT_EQ(infThreadColours(Bytes(16, 0)), std::nullopt);
}

TEST(OpenStitchFile, ChoosesTheReaderByExtension) {
  struct Case {
    const char* name;
    std::optional<std::string> format;
  };
  for (const Case& c : {Case{"a.exp", "exp"}, Case{"a.b.DST", "dst"}, Case{"A.Pes", "pes"}, Case{"x.jef", "jef"},
                        Case{"x.tap", "tap"}, Case{"x.vp3", std::nullopt}, Case{"x.xxx", std::nullopt},
                        Case{"noextension", std::nullopt}, Case{"x.", std::nullopt}}) {
    EXPECT_EQ(stitchFormatFromName(c.name), c.format) << c.name;
  }
  const Result<StitchPlan> tooLarge = openStitchFile("huge.exp", Bytes(kMaxStitchFileBytes + 1, 0x01));
  ASSERT_TRUE(tooLarge.isError());
  EXPECT_EQ(tooLarge.error().message, "Stitch file too large (more than 32 MiB): huge.exp");
  Bytes changes;
  for (long k = 0; k <= kMaxColorChanges; ++k) changes.insert(changes.end(), {0x80, 0x01, 0x00, 0x00});
  EXPECT_EQ(openStitchFile("many.exp", changes).error().message,
            "Stitch file has too many colour changes (more than 65535): many.exp");
  changes.resize(changes.size() - 4);
  EXPECT_EQ(openStitchFile("many.exp", changes).value().threadOrder.size(), 65536u);
  const Result<StitchPlan> refused = openStitchFile("design.vp3", Bytes{1, 2, 3});
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "Unsupported stitch file: design.vp3");
}

}  // namespace
}  // namespace tsr::machine
