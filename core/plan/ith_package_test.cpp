#include "plan/ith_package.h"

#include <gtest/gtest.h>

#include "machine/machine_encoding.h"
#include "machine/stitch_file.h"
#include "model/internal/ith_test_projects.h"

namespace tsr::plan {
namespace {

using namespace model::testing;

// A raw-edge tab sewn first, then caught in the left edge of the host's seam.
Json tabAndHost(double hoopMm = 100) {
  Json tab = turnFlatParams();
  tab["kind"] = "raw-edge";
  tab["openings"] = Json::array();
  Json host = turnFlatParams();
  host["preparedPartIds"] = Json::array({"tab"});
  host["attachments"] = Json::array({Json{{"partId", "tab"}, {"position", {{"x", 40}, {"y", 20}}}, {"angleDeg", 90}}});
  host["steps"].insert(host["steps"].begin() + 4,
                       Json{{"id", "attach"}, {"kind", "action"}, {"action", "attach-parts"}, {"note", "Tab"}});
  Json project = projectOf({ithObject("tab", squarePath(0, 0, 10), tab), ithObject("host", squarePath(40, 0, 40), host)});
  project["hoop"]["widthMm"] = hoopMm;
  project["hoop"]["heightMm"] = hoopMm;
  return project;
}

void expectCentred(const StitchPlan& plan) {
  EXPECT_NEAR(plan.stats.minX + plan.stats.maxX, 0, 1e-9);
  EXPECT_NEAR(plan.stats.minY + plan.stats.maxY, 0, 1e-9);
}

TEST(PlanIthPackage, EachPreparedPartHasItsFrameBeforeTheAssembly) {
  const IthPackage package = planIthPackage(tabAndHost(), {}).value();
  ASSERT_EQ(package.frames.size(), 2u);
  const IthFrame& part = package.frames[0];
  const IthFrame& assembly = package.frames[1];
  EXPECT_EQ(part.index, 1);
  EXPECT_EQ(part.rootId, "tab");
  EXPECT_EQ(assembly.index, 2);
  EXPECT_FALSE(assembly.rootId.has_value());
  EXPECT_EQ(part.objectIds, std::vector<std::string>{"tab"});
  EXPECT_EQ(assembly.objectIds, std::vector<std::string>{"host"});
  expectCentred(*part.plan);
  expectCentred(*assembly.plan);
  // The frame's project moved with its plan: the host's attachment too.
  const Json& host = assembly.project["objects"][1];
  const double dx = host["path"]["subpaths"][0]["anchors"][0]["p"]["x"].get<double>() - 40;
  EXPECT_NEAR(host["params"]["attachments"][0]["position"]["x"].get<double>(), 40 + dx, 1e-9);
  for (const OwnerRange& range : ownerRanges(assembly.plan)) EXPECT_EQ(range.objectId, "host");
  // A raw-edge part: a front and a back piece, the back lying below right side out.
  ASSERT_EQ(part.pieces.size(), 2u);
  EXPECT_EQ(part.pieces[1].quantity, 1);
  EXPECT_TRUE(part.pieces[1].mirrored);
}

TEST(PlanIthPackage, AFrameLargerThanTheHoopMustBeSplit) {
  // The host's frame: its placement line 5 mm round a 40 mm square.
  const IthPackage package = planIthPackage(tabAndHost(), {}).value();
  const PlanStats& stats = package.frames[1].plan->stats;
  const double size = std::max(stats.maxX - stats.minX, stats.maxY - stats.minY);
  EXPECT_TRUE(planIthPackage(tabAndHost(size - 0.05), {}).isError() == false);
  const Result<IthPackage> split = planIthPackage(tabAndHost(size - 0.06), {});
  ASSERT_TRUE(split.isError());
  EXPECT_EQ(split.error().message, "ith.error.split");
}

// Each frame written as a machine file and opened again keeps every needle
// point (PES moves its stream to the top-left corner of the stitches).
TEST(PlanIthPackage, FramesKeepTheirNeedlePointsThroughDstAndPes) {
  const IthPackage package = planIthPackage(tabAndHost(), {}).value();
  for (const char* format : {"dst", "pes"}) {
    for (const IthFrame& frame : package.frames) {
      SCOPED_TRACE(std::string(format) + " frame " + std::to_string(frame.index));
      const machine::Bytes bytes = machine::machineFileBytes(format, *frame.plan, "ITH").value();
      const StitchPlan read = machine::openStitchFile(std::string("frame.") + format, bytes).value();
      std::vector<machine::MachinePoint> written, back;
      const std::vector<machine::MachinePoint> at = machine::absolutePositions(*frame.plan);
      for (std::size_t k = 0; k < frame.plan->stitches.size(); ++k) {
        if (frame.plan->stitches[k].cmd == StitchCmd::kStitch) written.push_back(at[k]);
      }
      for (const StitchCommand& c : read.stitches) {
        if (c.cmd == StitchCmd::kStitch) back.push_back({machine::toMachineUnits(c.x), machine::toMachineUnits(c.y)});
      }
      if (std::string(format) == "pes") {
        machine::MachinePoint corner = written.front();
        for (const auto& q : written) corner = {std::min(corner.x, q.x), std::min(corner.y, q.y)};
        for (auto& q : written) q = {q.x - corner.x, q.y - corner.y};
      }
      EXPECT_EQ(back, written);
      EXPECT_EQ(read.stats.trimCount, frame.plan->stats.trimCount);
    }
  }
}

}  // namespace
}  // namespace tsr::plan
