/*
 * Checks how machine files become stitch plans: jump triples folded into trims, records summed
 * into millimetre positions with statistics and threads, and whole files opened. Some tests hand
 * records straight to foldTripleJumps and recordsToPlan; others pass bytes through openStitchFile,
 * either typed in by hand or made by the project's writers. The damage tests cut or overwrite
 * written files and compare the full error text, so a reworded message breaks them. Damage that
 * leaves no stitch must give an error, while a well-formed file without stitches must open as an
 * empty plan.
 */
#include "machine/stitch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/js_json.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/jef.h"
#include "machine/pes.h"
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
    // Triples are taken from the left without overlap: the first three of four zero jumps become
    // the trim and the fourth stays a jump.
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
  // Four records of three bytes follow the 512-byte header: three jumps and the end. The pattern
  // is matched after the reader has flipped y, so its signs differ from those in the file.
  for (int v : {0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83, 0x00, 0x00, 0xF3}) dst.push_back(static_cast<std::uint8_t>(v));
  const plan::StitchPlan read = openStitchFile("a.DST", dst).value();
  EXPECT_EQ(read.stats.trimCount, 1);
  // The fold comes before the statistics, so the three jumps count as one trim and not as jumps
  // too.
  EXPECT_EQ(read.stats.jumpCount, 0);
}

TEST(RecordsToPlan, SumsRecordsIntoMillimetresWithStatistics) {
  // Positions add up in tenths of a millimetre: (10, 0), (40, 40), (10, 40), the trim at the same
  // place, (15, 45), (15, 55). The stitch after the end must leave no trace.
  const std::vector<MachineRecord> records = {{S::kJump, 10, 0},  {S::kStitch, 30, 40}, {S::kStitch, -30, 0},
                                              {S::kTrim, 0, 0},   {S::kColorChange, 5, 5}, {S::kStitch, 0, 10},
                                              {S::kEnd, 0, 0},    {S::kStitch, 100, 100}};
  const plan::StitchPlan p = recordsToPlan(records, std::nullopt, 600);
  ASSERT_EQ(p.stitches.size(), 7u);  // reading stops at the end
  EXPECT_EQ(p.stitches[1], (StitchCommand{4, 4, S::kStitch}));
  EXPECT_EQ(p.stitches[4], (StitchCommand{1.5, 4.5, S::kColorChange}));  // every record moves the position
  EXPECT_EQ(p.stitches[6].cmd, S::kEnd);
  EXPECT_EQ(p.stats.stitchCount, 3);
  EXPECT_EQ(p.stats.jumpCount, 1);
  EXPECT_EQ(p.stats.trimCount, 1);
  EXPECT_EQ(p.stats.colorChanges, 1);
  EXPECT_EQ(p.stats.stops, 0);
  // Only stitches set the bounds: the jump lands on (1, 0), and counting it would make minY 0
  // instead of 4.
  EXPECT_DOUBLE_EQ(p.stats.minX, 1);
  EXPECT_DOUBLE_EQ(p.stats.maxX, 4);
  EXPECT_DOUBLE_EQ(p.stats.minY, 4);
  EXPECT_DOUBLE_EQ(p.stats.maxY, 5.5);
  // Only the stitch-to-stitch length counts: 3 mm before the trim.
  EXPECT_DOUBLE_EQ(p.stats.threadMm, 3 * 1.25 * 1.15);
  // Three stitches at 600 a minute are 0.005 minutes; the trim and the colour change add no time.
  EXPECT_DOUBLE_EQ(p.stats.estMinutes, 3.0 / 600);
}

TEST(RecordsToPlan, AppendsTheEndAndFillsTheThreadOrder) {
  std::vector<MachineRecord> records;
  // One stitch and eight colour changes make nine thread blocks. Each record moves by (1, 2), so
  // the sum is (9, 18) units, and the end is appended there, at 0.9 and 1.8 mm.
  for (int k = 0; k < 9; ++k) records.push_back({k ? S::kColorChange : S::kStitch, 1, 2});
  const plan::StitchPlan p = recordsToPlan(records, std::nullopt);
  ASSERT_EQ(p.stitches.size(), 10u);
  EXPECT_EQ(p.stitches.back(), (StitchCommand{0.9, 1.8, S::kEnd}));
  ASSERT_EQ(p.threadOrder.size(), 9u);
  EXPECT_EQ(p.threadOrder[0], (Json{{"id", "view-0"}, {"hex", "#2f6df0"}, {"name", "Faden 1"}}));
  EXPECT_EQ(p.threadOrder[1]["hex"], "#e14b3b");
  EXPECT_EQ(p.threadOrder[7]["hex"], "#6b7280");
  // The display colours repeat after eight blocks, so block 8 looks like block 0, while the id and
  // the name keep counting.
  EXPECT_EQ(p.threadOrder[8], (Json{{"id", "view-8"}, {"hex", "#2f6df0"}, {"name", "Faden 9"}}));
  // Known threads come first, renumbered; the rest get display colours.
  const plan::StitchPlan two = recordsToPlan({{S::kStitch, 1, 1}, {S::kColorChange, 0, 0}, {S::kColorChange, 0, 0}},
                                       std::vector<Json>{thread("#123456", "Mine")});
  // Two colour changes need three threads but only one is given: block 0 takes it under the id
  // file-0, and block 1 falls back to a display thread.
  EXPECT_EQ(two.threadOrder[0]["id"], "file-0");
  EXPECT_EQ(two.threadOrder[0]["name"], "Mine");
  EXPECT_EQ(two.threadOrder[1]["id"], "view-1");
  // No records: no commands and zero statistics.
  const plan::StitchPlan empty = recordsToPlan({}, std::nullopt);
  EXPECT_TRUE(empty.stitches.empty());
  // The order has one thread more than there are colour changes, even when the plan has no
  // commands.
  EXPECT_EQ(empty.threadOrder.size(), 1u);
  EXPECT_EQ(empty.stats.threadMm, 0);
}

TEST(RecordsToPlan, EstimatesMinutesFromTheMachineSpeed) {
  std::vector<MachineRecord> records(12000, MachineRecord{S::kStitch, 1, 0});
  EXPECT_DOUBLE_EQ(recordsToPlan(records, std::nullopt, 600).stats.estMinutes, 20);
  EXPECT_DOUBLE_EQ(recordsToPlan(records, std::nullopt, 1200).stats.estMinutes, 10);
}

TEST(OpenStitchFile, TakesExpColoursFromTheCompanionInf) {
  const plan::StitchPlan design = stitchPlan({stitch(1, 0), colorChange(), stitch(2, 0)},
                                       {catalogueThread("#ff0000", "N", "B", "", ""), thread("#00ff00", "  ")});
  Bytes inf = writeInfSidecar(design);
  const plan::StitchPlan read = openStitchFile("x.exp", writeExp(design), inf).value();
  ASSERT_EQ(read.threadOrder.size(), 2u);
  EXPECT_EQ(read.threadOrder[0], (Json{{"id", "file-0"}, {"hex", "#ff0000"}, {"name", "B N"}}));
  EXPECT_EQ(read.threadOrder[1]["name"], "#00ff00");  // the writer stored the hex text as the description
  // A companion of fewer than 16 bytes lists nothing.
  inf.resize(15);
  // An unusable companion is no error: the file still opens, and its blocks get display threads.
  EXPECT_EQ(openStitchFile("x.exp", writeExp(design), inf).value().threadOrder[0]["id"], "view-0");
  EXPECT_EQ(infThreadColours(Bytes(16, 0)), std::nullopt);
}

TEST(OpenStitchFile, ChoosesTheReaderByExtension) {
  struct Case {
    const char* name;
    std::optional<std::string> format;
  };
  // Only the text after the last dot counts, in upper or lower case: a.b.DST is dst, and "x." has
  // nothing there to match.
  for (const Case& c : {Case{"a.exp", "exp"}, Case{"a.b.DST", "dst"}, Case{"A.Pes", "pes"}, Case{"x.jef", "jef"},
                        Case{"x.tap", "tap"}, Case{"x.vp3", std::nullopt}, Case{"x.xxx", std::nullopt},
                        Case{"noextension", std::nullopt}, Case{"x.", std::nullopt}}) {
    EXPECT_EQ(stitchFormatFromName(c.name), c.format) << c.name;
  }
  const Result<StitchPlan> tooLarge = openStitchFile("huge.exp", Bytes(kMaxStitchFileBytes + 1, 0x01));
  ASSERT_TRUE(tooLarge.isError());
  EXPECT_EQ(tooLarge.error().message, "Stitch file too large (more than 32 MiB): huge.exp");
  Bytes changes;
  // The loop includes its upper bound, so it writes 65536 colour changes of four bytes each, one
  // more than allowed.
  for (long k = 0; k <= kMaxColorChanges; ++k) changes.insert(changes.end(), {0x80, 0x01, 0x00, 0x00});
  EXPECT_EQ(openStitchFile("many.exp", changes).error().message,
            "Stitch file has too many colour changes (more than 65535): many.exp");
  // One record fewer leaves exactly 65535 changes, which is still accepted and makes 65536 blocks.
  changes.resize(changes.size() - 4);
  EXPECT_EQ(openStitchFile("many.exp", changes).value().threadOrder.size(), 65536u);
  const Result<StitchPlan> refused = openStitchFile("design.vp3", Bytes{1, 2, 3});
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "Unsupported stitch file: design.vp3");
}

TEST(OpenStitchFile, SaysWhatIsMissingWhenADamagedFileYieldsNoStitches) {
  const plan::StitchPlan design = stitchPlan({jump(1, 1), stitch(2, 2), stitch(3, 1), end()}, {thread("#ff0000")});
  const Bytes pes = writePes(design, "Rose").value();
  // Bytes 8 to 11 of a PES hold the little-endian offset of its PEC section. The offset serves
  // below as a place to cut, and overwritten with 0xFF it becomes 4294967295, far past the end.
  const std::size_t pecAt = u32le(pes, 8);
  Bytes pecOffsetPastEnd = pes;
  for (int k = 0; k < 4; ++k) pecOffsetPastEnd[8 + k] = 0xFF;
  // A PEC file is its signature and the PEC section of a PES.
  Bytes pecFile = bytesOf({'#', 'P', 'E', 'C', '0', '0', '0', '1'});
  pecFile.insert(pecFile.end(), pes.begin() + static_cast<std::ptrdiff_t>(pecAt), pes.end());
  const Bytes jef = writeJef(design);
  Bytes jefStitchesPastEnd = jef;
  // Fills the low half of the little-endian stitch offset that opens a JEF, so it points to 65535
  // or beyond, past the end of this small file.
  jefStitchesPastEnd[0] = 0xFF, jefStitchesPastEnd[1] = 0xFF;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* missing;
  };
  // The PES cuts follow the layout: 10 bytes stop inside the offset field, 21 bytes keep the field
  // but not what it points to, and pecAt bytes end exactly where the section would begin.
  const std::vector<Case> cases = {
      {"a.tap", {}, "the file is empty"},
      {"a.tap", {0x00}, "no complete stitch record"},
      {"a.exp", {}, "the file is empty"},
      {"a.exp", {0x05}, "no complete stitch record"},
      {"a.jef", {}, "the file is empty"},
      {"a.jef", {0x00}, "the header is cut off"},
      {"a.jef", slice(jef, 0, 21), "the header is cut off"},
      {"a.jef", jefStitchesPastEnd, "the stitch data is missing"},
      {"a.pes", {}, "the file is empty"},
      {"a.pes", {'#'}, "the PES signature is missing"},
      {"a.pes", slice(pes, 0, 10), "the header is cut off"},
      {"a.pes", slice(pes, 0, 21), "the PEC section is missing"},
      {"a.pes", slice(pes, 0, pecAt), "the PEC section is missing"},
      {"a.pes", pecOffsetPastEnd, "the PEC section is missing"},
      {"Rose.pes", pecFile, "it is a PEC file, not a PES file"},
  };
  for (const Case& c : cases) {
    const Result<StitchPlan> read = openStitchFile(c.name, c.bytes);
    ASSERT_TRUE(read.isError()) << c.name << " of " << c.bytes.size() << " bytes";
    EXPECT_EQ(read.error().message, std::string("Stitch file is damaged: ") + c.name + " (" + c.missing + ")");
  }
  // Cut off after its first stitch, a file still opens with what it holds.
  EXPECT_GT(openStitchFile("a.jef", slice(jef, 0, jef.size() - 3)).value().stats.stitchCount, 0);
}

TEST(OpenStitchFile, OpensAWellFormedFileWithoutStitchesAsAnEmptyPlan) {
  const plan::StitchPlan empty = stitchPlan({});
  // A zero-byte EXP counts as damaged, so the jump gives this file something to hold without
  // adding a stitch.
  const plan::StitchPlan onlyAJump = stitchPlan({jump(1, 1), end()});
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"a.dst", writeDst(empty, "A")},      {"a.tap", writeTap(empty)},
      {"a.exp", writeExp(onlyAJump)},       {"a.jef", writeJef(empty)},
      {"a.pes", writePes(empty, "A").value()},
  };
  for (const auto& [name, bytes] : files) {
    const Result<StitchPlan> read = openStitchFile(name, bytes);
    ASSERT_FALSE(read.isError()) << name << ": " << read.error().message;
    EXPECT_EQ(read.value().stats.stitchCount, 0) << name;
  }
}

// The table that ui/engine/machine-parity.test.ts also runs through the
// WebAssembly build, where a size_t of 32 bits once let an offset near 2^32
// wrap past the bounds check.
Json damagedCases() {
  std::ifstream in(std::filesystem::path(TSR_CORE_TEST_DATA) / "machine" / "damaged_cases.json");
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readJsonText(text).value();
}

// Builds a file from compact parts: an array [value, count] is a run of one byte, and a string is
// a row of hex pairs. [32, 512] gives 512 bytes of 0x20, and "80f3" gives 0x80, 0xF3.
Bytes bytesOfParts(const Json& parts) {
  Bytes out;
  for (const Json& part : parts) {
    if (part.is_array()) {
      out.insert(out.end(), part[1].get<std::size_t>(), part[0].get<std::uint8_t>());
      continue;
    }
    const std::string hex = part.get<std::string>();
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  }
  return out;
}

TEST(OpenStitchFile, RefusesTheTableOfDamagedFilesAndOpensItsWellFormedEmptyOnes) {
  const Json all = damagedCases();
  // With an empty list the loop below would pass without testing anything.
  ASSERT_FALSE(all["damaged"].empty());
  for (const Json& c : all["damaged"]) {
    const std::string name = c["name"].get<std::string>();
    const Result<StitchPlan> read = openStitchFile(name, bytesOfParts(c["parts"]));
    ASSERT_TRUE(read.isError()) << name;
    EXPECT_EQ(read.error().message, "Stitch file is damaged: " + name + " (" + c["missing"].get<std::string>() + ")");
    EXPECT_EQ(read.error().stage, "open") << name;
  }
  for (const Json& c : all["empty"]) {
    const std::string name = c["name"].get<std::string>();
    const Result<StitchPlan> read = openStitchFile(name, bytesOfParts(c["parts"]));
    ASSERT_FALSE(read.isError()) << name << ": " << read.error().message;
    EXPECT_EQ(read.value().stats.stitchCount, 0) << name;
  }
}

TEST(ReadBackStitchFile, RefusesAVp3OrXxxCutOffBeforeItsFirstStitch) {
  const StitchPlan design = stitchPlan({jump(1, 1), stitch(2, 2), stitch(3, 1), end()}, {thread("#ff0000")});
  for (const char* format : {"vp3", "xxx"}) {
    const Bytes whole = machineFileBytes(format, design, "Rose").value();
    EXPECT_EQ(readBackStitchFile(format, whole).value().stats.stitchCount, 2) << format;
    // Tries no bytes at all and then 40, which for a VP3 end inside the producer text near its
    // start.
    for (std::size_t cut : {0, 40}) {
      const Result<StitchPlan> read = readBackStitchFile(format, slice(whole, 0, cut));
      ASSERT_TRUE(read.isError()) << format << " cut at " << cut;
      // readBackStitchFile gets a format and no file name, so the format stands where
      // openStitchFile puts the name.
      EXPECT_EQ(read.error().message, std::string("Stitch file is damaged: ") + format + " (the stitch data is cut off)");
    }
  }
}

}  // namespace
}  // namespace tsr::machine
