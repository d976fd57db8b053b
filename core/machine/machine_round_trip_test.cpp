// Our own files opened again: every writer's file keeps the plan's needle
// positions, its trims and its colour blocks, and no record goes beyond the
// format's limits. VP3 and XXX are written only; their read-back checks them here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "common/js_math.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/internal/test_plan.h"
#include "machine/jef.h"
#include "machine/pes.h"
#include "machine/stitch_file.h"
#include "machine/vp3.h"
#include "machine/xxx.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

using namespace testing;

// A plan with every command kind, short and long stitches (up to 30 mm),
// long jumps (up to 120 mm), trims before stitches, jumps and colour changes.
StitchPlan variedPlan() {
  std::uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  StitchPlan p;
  p.threadOrder = {catalogueThread("#d12020", "Poppy", "Maker", "40", "1801"), thread("#2040d0", "Sky"),
                   thread("#20a040", "Leaf")};
  double x = 0, y = 0;
  for (int k = 0; k < 600; ++k) {
    const int roll = next(100);
    if (roll < 70) {
      const double reach = roll < 5 ? 30 : 3;
      x = std::clamp(x + (next(2001) - 1000) / 1000.0 * reach, -60.0, 60.0);
      y = std::clamp(y + (next(2001) - 1000) / 1000.0 * reach, -60.0, 60.0);
      p.stitches.push_back({x, y, StitchCmd::kStitch});
    } else if (roll < 85) {
      x = (next(1201) - 600) / 10.0;
      y = (next(1201) - 600) / 10.0;
      p.stitches.push_back({x, y, StitchCmd::kJump});
    } else if (roll < 93) {
      if (p.stitches.empty() || p.stitches.back().cmd != StitchCmd::kTrim) p.stitches.push_back({x, y, StitchCmd::kTrim});
    } else if (roll < 97) {
      p.stitches.push_back({x, y, StitchCmd::kColorChange});
    } else {
      p.stitches.push_back({x, y, StitchCmd::kStop});
    }
  }
  p.stitches.push_back({x, y, StitchCmd::kEnd});
  return p;
}

std::vector<MachinePoint> needlesOfPlan(const StitchPlan& p) {
  std::vector<MachinePoint> out;
  const std::vector<MachinePoint> at = absolutePositions(p);
  for (std::size_t k = 0; k < p.stitches.size(); ++k) {
    if (p.stitches[k].cmd == StitchCmd::kStitch) out.push_back(at[k]);
  }
  return out;
}

int countOf(const StitchPlan& p, StitchCmd cmd) {
  return static_cast<int>(
      std::count_if(p.stitches.begin(), p.stitches.end(), [&](const plan::StitchCommand& c) { return c.cmd == cmd; }));
}

// Trims that the file can carry: PES folds a trim and the one after it into one
// when nothing moves between them.
int effectiveTrims(const StitchPlan& p) { return countOf(p, StitchCmd::kTrim); }

class ReadableFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadableFormat, KeepsNeedlesTrimsAndColourBlocks) {
  const std::string format = GetParam();
  const StitchPlan p = variedPlan();
  const Bytes file = machineFileBytes(format, p, "Round trip").value();
  EXPECT_EQ(machineFileBytes(format, p, "Round trip").value(), file) << "the same plan gives the same bytes";
  const bool writeOnly = format == "vp3" || format == "xxx";
  const StitchPlan read = writeOnly ? readBackStitchFile(format, file).value() : openStitchFile("design." + format, file).value();
  std::vector<MachinePoint> readNeedles;
  for (const plan::StitchCommand& c : read.stitches) {
    if (c.cmd == StitchCmd::kStitch) readNeedles.push_back({toMachineUnits(c.x), toMachineUnits(c.y)});
  }
  std::vector<MachinePoint> expected = needlesOfPlan(p);
  if (format == "pes") {
    // A PES stream starts at the top-left corner of the stitches' box: the
    // opened design keeps its shape, moved by that corner.
    MachinePoint corner = expected.front();
    for (const MachinePoint& q : expected) corner = {std::min(corner.x, q.x), std::min(corner.y, q.y)};
    for (MachinePoint& q : expected) q = {q.x - corner.x, q.y - corner.y};
  }
  EXPECT_EQ(readNeedles, expected);
  EXPECT_EQ(read.stats.trimCount, effectiveTrims(p));
  // A machine stop is a colour change in every format.
  EXPECT_EQ(read.stats.colorChanges, countOf(p, StitchCmd::kColorChange) + countOf(p, StitchCmd::kStop));
  EXPECT_EQ(read.stats.stops, 0);
  EXPECT_EQ(read.stitches.back().cmd, StitchCmd::kEnd);
  // No stitch of the file is longer than 9 mm; VP3 has no jump record, so
  // the stitch after a jump spans it.
  for (std::size_t k = 1; k < read.stitches.size() && format != "vp3"; ++k) {
    if (read.stitches[k].cmd != StitchCmd::kStitch) continue;
    const double dx = read.stitches[k].x - read.stitches[k - 1].x, dy = read.stitches[k].y - read.stitches[k - 1].y;
    EXPECT_LE(jsHypot(dx, dy), 9.0 + 1e-9) << format << " command " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Machine, ReadableFormat, ::testing::Values("dst", "tap", "exp", "jef", "pes", "vp3", "xxx"));

TEST(RoundTrip, RecordsStayWithinEachFormatsLimit) {
  const StitchPlan p = variedPlan();
  auto maxDelta = [](const std::vector<MachineRecord>& records) {
    int most = 0;
    for (const MachineRecord& r : records) most = std::max({most, std::abs(r.dx), std::abs(r.dy)});
    return most;
  };
  EXPECT_LE(maxDelta(readDst(writeDst(p, "x")).value().records), 121);
  EXPECT_LE(maxDelta(readTap(writeTap(p)).records), 121);
  // EXP and JEF: 0x80 (-128) is the escape, so a move byte never reaches it.
  EXPECT_LE(maxDelta(readExp(writeExp(p)).records), 127);
  EXPECT_LE(maxDelta(readJef(writeJef(p)).records), 127);
  EXPECT_LE(maxDelta(readPes(writePes(p).value()).records), 2047);
  EXPECT_LE(maxDelta(readXxx(writeXxx(p)).records), 123);
}

TEST(RoundTrip, HeadersHoldTheExtentsOfThePlan) {
  const StitchPlan p = variedPlan();
  const std::vector<MachinePoint> at = absolutePositions(p);
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const MachinePoint& q : at) {
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  const Bytes dst = writeDst(p, "x");
  const std::string header(dst.begin(), dst.begin() + 124);
  auto field = [&](const std::string& name) { return std::stoi(header.substr(header.find(name) + 3, 5)); };
  EXPECT_EQ(field("+X:"), std::abs(maxX));
  EXPECT_EQ(field("-X:"), std::abs(minX));
  EXPECT_EQ(field("+Y:"), std::abs(maxY));
  EXPECT_EQ(field("-Y:"), std::abs(minY));
  const Bytes jef = writeJef(p);
  EXPECT_EQ(u32le(jef, 36), static_cast<std::uint32_t>(std::lround((maxX - minX) / 2.0 + 1e-9)));
  EXPECT_EQ(u32le(jef, 40), static_cast<std::uint32_t>(std::lround((maxY - minY) / 2.0 + 1e-9)));
  // PES: the box of the stitches alone.
  int sMinX = 1 << 30, sMaxX = -(1 << 30), sMinY = 1 << 30, sMaxY = -(1 << 30);
  for (const MachinePoint& q : needlesOfPlan(p)) {
    sMinX = std::min(sMinX, q.x), sMaxX = std::max(sMaxX, q.x), sMinY = std::min(sMinY, q.y), sMaxY = std::max(sMaxY, q.y);
  }
  const Bytes pes = writePes(p).value();
  const std::uint32_t pec = u32le(pes, 8);
  EXPECT_EQ(u16le(pes, pec + 520), static_cast<unsigned>(sMaxX - sMinX));
  EXPECT_EQ(u16le(pes, pec + 522), static_cast<unsigned>(sMaxY - sMinY));
  // JEF lists a thread per block; PES lists the plan's threads by name.
  EXPECT_EQ(u32le(jef, 24), static_cast<std::uint32_t>(countOf(p, StitchCmd::kColorChange) + countOf(p, StitchCmd::kStop) + 1));
  const PesFile read = readPes(pes);
  EXPECT_EQ(read.threads[0]["name"], "Poppy");
  EXPECT_EQ(read.threads[0]["thread"]["code"], "1801");
}

TEST(RoundTrip, WriteOnlyFormatsListTheThreadOfEveryBlock) {
  const StitchPlan p = variedPlan();
  // A stop repeats the thread before it; past the end of the thread order
  // XXX repeats the last thread and VP3 writes colour 0.
  std::vector<std::string> xxx, vp3;
  std::size_t next = 0;
  auto nextHex = [&](std::vector<std::string>& into, bool missingIsBlack) {
    const bool known = next < p.threadOrder.size();
    into.push_back(known ? p.threadOrder[next]["hex"].get<std::string>() : missingIsBlack ? "#000000" : into.back());
  };
  nextHex(xxx, false), nextHex(vp3, true), ++next;
  for (const plan::StitchCommand& c : p.stitches) {
    if (c.cmd == StitchCmd::kColorChange) nextHex(xxx, false), nextHex(vp3, true), ++next;
    if (c.cmd == StitchCmd::kStop) xxx.push_back(xxx.back()), vp3.push_back(vp3.back());
  }
  ASSERT_GT(next, p.threadOrder.size()) << "the plan should run out of threads";
  for (const auto& [format, expected] : {std::pair{"vp3", vp3}, std::pair{"xxx", xxx}}) {
    const StitchPlan read = readBackStitchFile(format, machineFileBytes(format, p, "x").value()).value();
    std::vector<std::string> colours;
    for (const Json& thread : read.threadOrder) colours.push_back(thread["hex"].get<std::string>());
    EXPECT_EQ(colours, expected) << format;
  }
  EXPECT_EQ(writeVp3(p).value(), writeVp3(p).value());
  EXPECT_EQ(writeXxx(p), writeXxx(p));
}

}  // namespace
}  // namespace tsr::machine
