// Machine files written by other programs, read against the reference
// decoding of each design (<design>.csv: the needle positions in 0.1 mm,
// y down, and the extents).
//
// Programs encode the same needle points differently: long stitches become
// jumps and a stitch, a block may start with a jump to its first point, some
// add tie-in stitches. So a file's needle positions are its stitch positions
// plus the point each run of stitches starts from, and the reference's
// points must appear among them in order, within 0.2 mm once the centres of
// the two bounding boxes are aligned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "common/js_math.h"
#include "common/js_round.h"
#include "machine/stitch_file.h"

namespace tsr::machine {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::vector<geometry::Point> needles;  // 0.1 mm
  int colorBreaks = 0;
  double width = 0, height = 0;
};

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The quoted fields of one csv line.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) {
    field.erase(std::remove(field.begin(), field.end(), '"'), field.end());
    out.push_back(field);
  }
  return out;
}

Reference readReference(const fs::path& csv) {
  Reference out;
  std::ifstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = csvFields(line);
    if (f.size() >= 5 && f[0] == "*" && f[2] == "STITCH") out.needles.push_back({std::stod(f[3]), std::stod(f[4])});
    if (f.size() >= 5 && f[0] == "*" && f[2] == "COLOR_BREAK") ++out.colorBreaks;
    if (f.size() >= 3 && f[1] == "EXTENTS_WIDTH:") out.width = std::stod(f[2]);
    if (f.size() >= 3 && f[1] == "EXTENTS_HEIGHT:") out.height = std::stod(f[2]);
  }
  return out;
}

struct Needles {
  std::vector<geometry::Point> stitches;  // stitch positions alone
  std::vector<geometry::Point> all;       // with the start point of every run after a jump
};

Needles needlePositions(const plan::StitchPlan& plan) {
  Needles out;
  for (std::size_t k = 0; k < plan.stitches.size(); ++k) {
    const plan::StitchCommand& c = plan.stitches[k];
    if (c.cmd != plan::StitchCmd::kStitch) continue;
    if (k > 0 && plan.stitches[k - 1].cmd == plan::StitchCmd::kJump) {
      out.all.push_back({plan.stitches[k - 1].x * 10, plan.stitches[k - 1].y * 10});
    }
    out.stitches.push_back({c.x * 10, c.y * 10});
    out.all.push_back(out.stitches.back());
  }
  return out;
}

geometry::Box boxOf(const std::vector<geometry::Point>& points) {
  geometry::Box box;
  for (const geometry::Point& p : points) extendBox(box, p);
  return box;
}

geometry::Point centre(const geometry::Box& box) { return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2}; }

// How many reference points, in order, find a file point within 2 units
// once the box centres agree.
int matchedInOrder(const std::vector<geometry::Point>& reference, const std::vector<geometry::Point>& file,
                   const geometry::Box& fileBox) {
  const geometry::Point shift = subtract(centre(boxOf(reference)), centre(fileBox));
  int matched = 0;
  std::size_t at = 0;
  for (const geometry::Point& r : reference) {
    for (std::size_t k = at; k < file.size(); ++k) {
      if (jsHypot(file[k].x + shift.x - r.x, file[k].y + shift.y - r.y) <= 2.0) {
        ++matched;
        at = k + 1;
        break;
      }
    }
  }
  return matched;
}

// Some programs end a long stitch a unit or two beside the jump before it,
// others start a block with a jump to its first point: the box of either
// the stitches or of all needle points has the reference's extents.
bool sameExtents(const geometry::Box& box, const Reference& reference) {
  return std::abs(box.maxX - box.minX - reference.width) <= 2.0 &&
         std::abs(box.maxY - box.minY - reference.height) <= 2.0;
}

// What each file holds as our readers open it: commands by kind, the
// reference needles found in order, and whether the needle box has the
// reference's extents. Most files give all 30 needles of their design and
// its 9 colour changes; the notes say why the others do not (the counts are
// what those files hold, not what a reader could recover).
struct Expected {
  const char* file;
  int stitches, jumps, trims, colorChanges;
  int matched;
  bool sameExtents;
};
constexpr Expected kExpected[] = {
      {"random1-brother-v1.pes", 20, 10, 0, 9, 30, true},
      {"random1-brother-v2.pes", 20, 10, 0, 9, 30, true},
      {"random1-brother-v3.pes", 20, 10, 0, 9, 30, true},
      {"random1-brother-v4.pes", 20, 10, 0, 9, 30, true},
      {"random1-brother-v5.pes", 20, 10, 0, 9, 30, true},
      {"random1-brother-v6.pes", 20, 10, 0, 9, 30, true},
      {"random1-ew-+.exp", 30, 130, 0, 9, 30, true},
      {"random1-ew.dst", 30, 139, 0, 9, 30, true},
      {"random1-ew.exp", 30, 130, 0, 9, 30, true},
      {"random1-ew.jef", 30, 141, 0, 9, 30, true},
      {"random1-ew.pes", 30, 21, 9, 9, 30, true},
      {"random1-janome.jef", 27, 95, 0, 9, 27, true},  // the first colour block is written as jumps alone
      {"random1-me.dst", 30, 263, 0, 9, 30, true},
      {"random1-me.exp", 30, 175, 0, 9, 30, true},
      {"random1-me.jef", 30, 117, 0, 9, 30, true},
      {"random1-me.pes", 9, 207, 196, 9, 0, false},  // long moves carry the trim flag alone: a trim and a jump each
      {"random1-me.tap", 30, 263, 0, 9, 30, true},
      {"random1-premier-v10.pes", 32, 12, 10, 0, 30, true},  // one colour block: the colour changes are written as trims
      {"random1-premier-v2.pes", 32, 12, 10, 0, 30, true},  // one colour block: the colour changes are written as trims
      {"random1-premier-v4.pes", 32, 12, 10, 0, 30, true},  // one colour block: the colour changes are written as trims
      {"random1-premier-v6.pes", 37, 12, 1, 9, 30, true},
      {"random1-premier-v9.pes", 37, 12, 1, 9, 30, true},
      {"random1-premier.dst", 38, 200, 0, 9, 30, true},
      {"random1-premier.exp", 38, 199, 0, 9, 30, true},
      {"random1-premier.jef", 38, 196, 0, 9, 30, true},
      {"random1-wilcom-bernina.EXP", 40, 107, 0, 9, 30, true},
      {"random1-wilcom-v1.PES", 30, 1, 0, 9, 30, true},
      {"random1-wilcom-v4.PES", 40, 31, 30, 9, 30, true},
      {"random1-wilcom-v5.PES", 40, 31, 30, 9, 30, true},
      {"random1-wilcom-v6.PES", 40, 31, 30, 9, 30, true},
      {"random1-wilcom.DST", 30, 179, 0, 9, 30, true},
      {"random1-wilcom.EXP", 40, 107, 0, 9, 30, true},
      {"random1-wilcom.TAP", 32, 179, 0, 9, 30, true},
      {"random1.dst", 30, 104, 0, 9, 30, true},
      {"random1.exp", 30, 107, 0, 9, 30, true},
      {"random1.jef", 30, 107, 0, 9, 30, true},
      {"random1.pes", 40, 11, 10, 9, 30, true},
      {"random2-brother-v1.pes", 20, 10, 0, 9, 30, true},
      {"random2-brother-v2.pes", 20, 10, 0, 9, 30, true},
      {"random2-brother-v3.pes", 20, 10, 0, 9, 30, true},
      {"random2-brother-v4.pes", 20, 10, 0, 9, 30, true},
      {"random2-brother-v5.pes", 20, 10, 0, 9, 30, true},
      {"random2-brother-v6.pes", 20, 10, 0, 9, 30, true},
      {"random2-ew-+.exp", 30, 129, 0, 9, 30, true},
      {"random2-ew.DST.dst", 30, 139, 0, 9, 30, true},
      {"random2-ew.exp", 30, 129, 0, 9, 30, true},
      {"random2-ew.jef", 30, 139, 0, 9, 30, true},
      {"random2-ew.pes", 30, 21, 9, 9, 30, true},
      {"random2-janome.jef", 28, 98, 0, 8, 28, true},  // as above, and two blocks merged into one
      {"random2-me.dst", 30, 266, 0, 9, 30, true},
      {"random2-me.exp", 30, 178, 0, 9, 30, true},
      {"random2-me.jef", 30, 120, 0, 9, 30, true},
      {"random2-me.pes", 10, 213, 202, 9, 0, false},  // long moves carry the trim flag alone: a trim and a jump each
      {"random2-me.tap", 30, 266, 0, 9, 30, true},
      {"random2-premier-v2.pes", 36, 12, 1, 9, 29, true},  // one stitch moved onto a tie-in point more than 0.2 mm away
      {"random2-premier.dst", 37, 189, 0, 9, 29, true},  // one stitch moved onto a tie-in point more than 0.2 mm away
      {"random2-premier.exp", 37, 188, 0, 9, 29, true},  // one stitch moved onto a tie-in point more than 0.2 mm away
      {"random2-premier.jef", 37, 185, 0, 9, 29, true},  // one stitch moved onto a tie-in point more than 0.2 mm away
      {"random2-wilcom-bernina.EXP", 40, 111, 0, 9, 30, true},
      {"random2-wilcom-v1.PES", 30, 1, 0, 9, 30, true},
      {"random2-wilcom-v4.PES", 40, 30, 29, 9, 30, true},
      {"random2-wilcom-v5.PES", 40, 30, 29, 9, 30, true},
      {"random2-wilcom-v6.PES", 40, 30, 29, 9, 30, true},
      {"random2-wilcom.DST", 30, 178, 0, 9, 30, true},
      {"random2-wilcom.EXP", 40, 111, 0, 9, 30, true},
      {"random2-wilcom.TAP", 32, 178, 0, 9, 30, true},
      {"random2.dst", 30, 109, 0, 9, 30, true},
      {"random2.exp", 30, 111, 0, 9, 30, true},
      {"random2.jef", 30, 111, 0, 9, 30, true},
      {"random2.pes", 40, 11, 10, 9, 30, true},
      {"random3-brother-v1.pes", 20, 10, 0, 9, 30, true},
      {"random3-brother-v2.pes", 20, 10, 0, 9, 30, true},
      {"random3-brother-v3.pes", 20, 10, 0, 9, 30, true},
      {"random3-brother-v4.pes", 20, 10, 0, 9, 30, true},
      {"random3-brother-v5.pes", 20, 10, 0, 9, 30, true},
      {"random3-brother-v6.pes", 20, 10, 0, 9, 30, true},
      {"random3-ew-+.exp", 30, 136, 0, 9, 30, true},
      {"random3-ew.DST.dst", 30, 144, 0, 9, 30, true},
      {"random3-ew.exp", 30, 136, 0, 9, 30, true},
      {"random3-ew.jef", 30, 147, 0, 9, 30, true},
      {"random3-ew.pes", 30, 21, 9, 9, 30, true},
      {"random3-janome.jef", 27, 105, 0, 9, 27, true},  // the first colour block is written as jumps alone
      {"random3-me.dst", 30, 283, 0, 9, 30, true},
      {"random3-me.exp", 30, 187, 0, 9, 30, true},
      {"random3-me.jef", 30, 124, 0, 9, 30, true},
      {"random3-me.pes", 10, 226, 215, 9, 0, false},  // long moves carry the trim flag alone: a trim and a jump each
      {"random3-me.tap", 30, 283, 0, 9, 30, true},
      {"random3-premier.dst", 39, 205, 0, 9, 30, true},
      {"random3-premier.exp", 39, 204, 0, 9, 30, true},
      {"random3-premier.jef", 39, 201, 0, 9, 30, true},
      {"random3-premier.pes", 38, 12, 1, 9, 30, true},
      {"random3-wilcom-bernina.EXP", 40, 115, 0, 9, 30, true},
      {"random3-wilcom-v1.PES", 30, 1, 0, 9, 30, true},
      {"random3-wilcom-v4.PES", 40, 30, 29, 9, 30, true},
      {"random3-wilcom-v5.PES", 40, 30, 29, 9, 30, true},
      {"random3-wilcom-v6.PES", 40, 30, 29, 9, 30, true},
      {"random3-wilcom.DST", 30, 167, 0, 9, 30, true},
      {"random3-wilcom.EXP", 40, 115, 0, 9, 30, true},
      {"random3-wilcom.TAP", 32, 167, 0, 9, 30, true},
      {"random3.dst", 30, 111, 0, 9, 30, true},
      {"random3.exp", 30, 115, 0, 9, 30, true},
      {"random3.jef", 30, 115, 0, 9, 30, true},
      {"random3.pes", 40, 11, 10, 9, 30, true},
};

const Expected* expectedFor(const std::string& name) {
  for (const Expected& e : kExpected) {
    if (name == e.file) return &e;
  }
  return nullptr;
}

TEST(MachineFixtures, EveryReadableFileGivesTheReferenceNeedles) {
  const fs::path folder = TSR_FIXTURES;
  ASSERT_TRUE(fs::is_directory(folder)) << "machine-file fixtures not found at " << folder;
  std::map<std::string, Reference> references;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!stitchFormatFromName(name)) continue;
    ++files;
    const Expected* expected = expectedFor(name);
    ASSERT_NE(expected, nullptr) << name << " is not in the table";
    const std::string design = name.substr(0, name.find_first_of("-."));
    if (!references.count(design)) references[design] = readReference(folder / (design + ".csv"));
    const Reference& reference = references[design];
    ASSERT_EQ(reference.needles.size(), 30u) << design;
    ASSERT_EQ(reference.colorBreaks, 10) << design;
    std::optional<Bytes> inf;
    fs::path infPath = entry.path();
    infPath.replace_extension(".inf");
    if (fs::exists(infPath)) inf = readBytes(infPath);

    Result<plan::StitchPlan> opened = openStitchFile(name, readBytes(entry.path()), inf);
    ASSERT_FALSE(opened.isError()) << name << ": " << opened.error().message;
    const plan::StitchPlan& plan = opened.value();
    const Needles needles = needlePositions(plan);
    const geometry::Box stitchBox = boxOf(needles.stitches), needleBox = boxOf(needles.all);
    const int matched = std::max(matchedInOrder(reference.needles, needles.all, stitchBox),
                                 matchedInOrder(reference.needles, needles.all, needleBox));
    EXPECT_EQ(matched, expected->matched) << name;
    EXPECT_EQ(sameExtents(stitchBox, reference) || sameExtents(needleBox, reference), expected->sameExtents) << name;
    EXPECT_EQ(plan.stats.stitchCount, expected->stitches) << name;
    EXPECT_EQ(plan.stats.jumpCount, expected->jumps) << name;
    EXPECT_EQ(plan.stats.trimCount, expected->trims) << name;
    EXPECT_EQ(plan.stats.colorChanges, expected->colorChanges) << name;
    EXPECT_EQ(plan.stats.stops, 0) << name;
    EXPECT_EQ(plan.threadOrder.size(), static_cast<std::size_t>(expected->colorChanges + 1)) << name;
    ASSERT_FALSE(plan.stitches.empty()) << name;
    EXPECT_EQ(plan.stitches.back().cmd, plan::StitchCmd::kEnd) << name;
  }
  EXPECT_EQ(files, std::size(kExpected));
}

// The write-only formats: the read-back that checks our own VP3 and XXX
// files reads the files of other programs that share our layout, to the
// reference needles, which says our layout is the one these files use. The
// XXX files of another header layout (no trailer offset at 252, or other
// long-stitch records) are not in the table.
struct WriteOnlyExpected {
  const char* file;
  int stitches;
  int matched;
  bool sameExtents = true;
};
constexpr WriteOnlyExpected kWriteOnly[] = {
    // Some files add tie-in stitches, so they hold more than the 30 needles.
    {"random1-me.vp3", 60, 30},   {"random1-wilcom.VP3", 40, 30}, {"random1.vp3", 30, 30},
    {"random2-me.vp3", 59, 30},   {"random2-wilcom.VP3", 40, 30}, {"random2.vp3", 30, 29},
    {"random2-premier.vp3", 30, 29},  // one stitch moved onto a tie-in point, as in its other formats
    {"random3-me.vp3", 59, 30},   {"random3-wilcom.VP3", 40, 30}, {"random3.vp3", 30, 30},
    {"random3-premier.vp3", 37, 30, false},  // its extra stitches widen the needle box
    {"random1-me.xxx", 30, 30},   {"random1.xxx", 30, 30},        {"random2-me-c.xxx", 30, 30},
    {"random2-me-s.xxx", 30, 30}, {"random2.xxx", 30, 30},        {"random3-me-c.xxx", 30, 30},
    {"random3-me-s.xxx", 30, 30}, {"random3.xxx", 30, 30},
};

TEST(MachineFixtures, OurVp3AndXxxLayoutsReadOtherProgramsFiles) {
  const fs::path folder = TSR_FIXTURES;
  for (const WriteOnlyExpected& expected : kWriteOnly) {
    const std::string name = expected.file;
    const std::string ext = name.substr(name.rfind('.') + 1);
    const Bytes bytes = readBytes(folder / name);
    ASSERT_GT(bytes.size(), 256u) << name;
    const std::string format = ext == "VP3" ? "vp3" : ext == "XXX" ? "xxx" : ext;
    const Result<plan::StitchPlan> read = readBackStitchFile(format, bytes);
    ASSERT_FALSE(read.isError()) << name;
    std::vector<geometry::Point> needles;
    for (const plan::StitchCommand& c : read.value().stitches) {
      if (c.cmd == plan::StitchCmd::kStitch) needles.push_back({jsRound(c.x * 10), jsRound(c.y * 10)});
    }
    // Every block names its thread, so the colours come back with the needles.
    EXPECT_EQ(read.value().threadOrder.size(), static_cast<std::size_t>(read.value().stats.colorChanges + 1)) << name;
    const std::string design = name.substr(0, name.find_first_of("-."));
    const Reference reference = readReference(folder / (design + ".csv"));
    const int matched = needles.empty() ? 0 : matchedInOrder(reference.needles, needles, boxOf(needles));
    EXPECT_EQ(static_cast<int>(needles.size()), expected.stitches) << name;
    EXPECT_EQ(matched, expected.matched) << name;
    EXPECT_EQ(sameExtents(boxOf(needles), reference), expected.sameExtents) << name;
  }
}

}  // namespace
}  // namespace tsr::machine
