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

#include "machine/stitch_file.h"

namespace tsr {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::vector<Point> needles;  // 0.1 mm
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
  std::vector<Point> stitches;  // stitch positions alone
  std::vector<Point> all;       // with the start point of every run after a jump
};

Needles needlePositions(const StitchPlan& plan) {
  Needles out;
  for (std::size_t k = 0; k < plan.stitches.size(); ++k) {
    const StitchCommand& c = plan.stitches[k];
    if (c.cmd != StitchCmd::kStitch) continue;
    if (k > 0 && plan.stitches[k - 1].cmd == StitchCmd::kJump) {
      out.all.push_back({plan.stitches[k - 1].x * 10, plan.stitches[k - 1].y * 10});
    }
    out.stitches.push_back({c.x * 10, c.y * 10});
    out.all.push_back(out.stitches.back());
  }
  return out;
}

Box boxOf(const std::vector<Point>& points) {
  Box box;
  for (const Point& p : points) extendBox(box, p);
  return box;
}

Point centre(const Box& box) { return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2}; }

// How many reference points, in order, find a file point within 2 units
// once the box centres agree.
int matchedInOrder(const std::vector<Point>& reference, const std::vector<Point>& file, const Box& fileBox) {
  const Point shift = subtract(centre(boxOf(reference)), centre(fileBox));
  int matched = 0;
  std::size_t at = 0;
  for (const Point& r : reference) {
    for (std::size_t k = at; k < file.size(); ++k) {
      if (std::hypot(file[k].x + shift.x - r.x, file[k].y + shift.y - r.y) <= 2.0) {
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
bool sameExtents(const Box& box, const Reference& reference) {
  return std::abs(box.maxX - box.minX - reference.width) <= 2.0 &&
         std::abs(box.maxY - box.minY - reference.height) <= 2.0;
}

// Files whose own encoding leaves reference points out. The counts are what
// these files hold, not what the reader could recover.
struct Exception {
  int matched;        // reference needles found in order
  int colorChanges;   // colour changes in the file
  bool sameExtents;   // the needle box has the reference's width and height
};
const std::map<std::string, Exception>& exceptions() {
  static const std::map<std::string, Exception> table = {
      // The first colour block is written as jumps alone, without its stitches.
      {"random1-janome.jef", {27, 9, true}},
      {"random3-janome.jef", {27, 9, true}},
      // As above, and two blocks are merged into one.
      {"random2-janome.jef", {28, 8, true}},
      // One colour block: the colour changes are written as trims.
      {"random1-premier-v2.pes", {30, 0, true}},
      {"random1-premier-v4.pes", {30, 0, true}},
      {"random1-premier-v10.pes", {30, 0, true}},
      // One stitch is moved onto a tie-in point more than 0.2 mm away.
      {"random2-premier.dst", {29, 9, true}},
      {"random2-premier.exp", {29, 9, true}},
      {"random2-premier.jef", {29, 9, true}},
      {"random2-premier-v2.pes", {29, 9, true}},
      // Every long move carries the trim flag alone, which the PEC stream
      // defines as a trim followed by a jump: read that way these files
      // hold almost no stitches.
      {"random1-me.pes", {0, 9, false}},
      {"random2-me.pes", {0, 9, false}},
      {"random3-me.pes", {0, 9, false}},
  };
  return table;
}

TEST(MachineFixtures, EveryReadableFileGivesTheReferenceNeedles) {
  const fs::path folder = TSR_FIXTURES;
  ASSERT_TRUE(fs::is_directory(folder)) << "machine-file fixtures not found at " << folder;
  std::map<std::string, Reference> references;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!stitchFormatFromName(name)) continue;
    const std::string design = name.substr(0, name.find_first_of("-."));
    if (!references.count(design)) references[design] = readReference(folder / (design + ".csv"));
    const Reference& reference = references[design];
    ASSERT_FALSE(reference.needles.empty()) << design;
    std::optional<Bytes> inf;
    fs::path infPath = entry.path();
    infPath.replace_extension(".inf");
    if (fs::exists(infPath)) inf = readBytes(infPath);

    Result<StitchPlan> plan = openStitchFile(name, readBytes(entry.path()), inf);
    ASSERT_FALSE(plan.isError()) << name << ": " << plan.error().message;
    const Needles needles = needlePositions(plan.value());
    const Box stitchBox = boxOf(needles.stitches), needleBox = boxOf(needles.all);
    auto exception = exceptions().find(name);
    const Exception expected = exception != exceptions().end()
                                   ? exception->second
                                   : Exception{static_cast<int>(reference.needles.size()), reference.colorBreaks - 1, true};
    const int matched = std::max(matchedInOrder(reference.needles, needles.all, stitchBox),
                                 matchedInOrder(reference.needles, needles.all, needleBox));
    const bool extents = sameExtents(stitchBox, reference) || sameExtents(needleBox, reference);
    EXPECT_EQ(matched, expected.matched) << name;
    EXPECT_EQ(plan.value().stats.colorChanges, expected.colorChanges) << name;
    EXPECT_EQ(plan.value().threadOrder.size(), static_cast<std::size_t>(expected.colorChanges + 1)) << name;
    EXPECT_EQ(extents, expected.sameExtents) << name;
    ASSERT_FALSE(plan.value().stitches.empty()) << name;
    EXPECT_EQ(plan.value().stitches.back().cmd, StitchCmd::kEnd) << name;
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tsr
