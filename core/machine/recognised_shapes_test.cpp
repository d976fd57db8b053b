// Recognised pieces against the cases the WebAssembly parity test also runs
// (ui/engine/recognition-parity.test.ts), and what the recognised objects
// carry beyond the table.
#include "machine/recognised_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace tsr::machine {
namespace {

using plan::StitchCommand;

// A missing file leaves the text empty, and parsing that throws, so the test fails instead of
// passing with no cases.
Json cases() {
  std::ifstream in(std::filesystem::path(TSR_CORE_TEST_DATA) / "machine" / "recognition_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

std::vector<StitchCommand> commandsOf(const Json& list) {
  std::vector<StitchCommand> out;
  // Each command is a list of x, y and command name. The name lookup is dereferenced unchecked, so
  // the table may hold only names that stitchCmdFromName knows.
  for (const Json& c : list) out.push_back({c[0].get<double>(), c[1].get<double>(), *plan::stitchCmdFromName(c[2].get<std::string>())});
  return out;
}

// Each call makes its own id source, so ids start over and do not depend on earlier calls or on
// test order.
std::optional<RecognisedShape> recognise(const std::vector<StitchCommand>& piece, const PieceOwner& owner = {"c1", ""},
                                         const PieceScale& scale = {}) {
  SequenceUuidSource uuids;
  return recogniseStitchPiece(piece, owner, plan::SettingsSnapshot{}, uuids, scale).value();
}

// The box over every anchor of the object's path.
std::array<double, 4> anchorBox(const Json& object) {
  // The order is min x, min y, max x, max y. Starting from the infinities lets the first anchor
  // replace all four values; an object without anchors would leave them infinite.
  std::array<double, 4> box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const Json& subpath : object["path"]["subpaths"]) {
    for (const Json& anchor : subpath["anchors"]) {
      const double x = anchor["p"]["x"].get<double>();
      const double y = anchor["p"]["y"].get<double>();
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST(RecognisedShapes, EveryTableCaseGivesItsShape) {
  const Json all = cases();
  const PieceOwner owner{all["owner"]["colorId"].get<std::string>(), all["owner"]["name"].get<std::string>()};
  for (const Json& c : all["recognise"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const std::optional<RecognisedShape> shape = recognise(commandsOf(c["stitches"]), owner);
    const Json& expect = c["expect"];
    // A null expectation means the piece must not be recognised at all. The continue is needed
    // because there is no object to compare.
    if (expect.is_null()) {
      EXPECT_FALSE(shape.has_value());
      continue;
    }
    // Stops the whole test, not just this case, because the lines below dereference the shape.
    // Cases later in the table are then not run.
    ASSERT_TRUE(shape.has_value());
    const Json& object = shape->object;
    EXPECT_FALSE(shape->stitches.empty());
    EXPECT_EQ(object["params"]["mode"], expect["mode"]);
    EXPECT_EQ(object["colorId"], "c1");
    if (expect["mode"] == "running") {
      // The fallback name appears only when the owner's name is empty, so the table's owner must
      // have no name, and its colorId must be c1.
      EXPECT_EQ(object["name"], "Linie");
      EXPECT_NEAR(object["params"]["stitchLenMm"].get<double>(), expect["stitchLenMm"].get<double>(), 0.01);
      // A missing bean key reads as false, since lineShape sets it only for bean lines.
      EXPECT_EQ(object["params"].value("bean", false), expect["bean"].get<bool>());
      ASSERT_EQ(object["path"]["subpaths"].size(), 1u);
      EXPECT_EQ(object["path"]["subpaths"][0]["closed"], expect["closed"]);
      EXPECT_EQ(object["path"]["subpaths"][0]["anchors"].size(), expect["anchors"].get<std::size_t>());
    } else {
      EXPECT_EQ(object["name"], "Fill");
      // The angle can be compared exactly because it is rounded to whole degrees. The spacing is a
      // raw measurement and needs a tolerance.
      EXPECT_EQ(object["params"]["angleDeg"], expect["angleDeg"]);
      EXPECT_NEAR(object["params"]["spacingMm"].get<double>(), expect["spacingMm"].get<double>(), expect["spacingTolerance"].get<double>());
      EXPECT_EQ(object["params"]["underlay"], "none");
      const std::array<double, 4> box = anchorBox(object);
      // The streamed k tells which side is off: 0 and 1 are the minimum x and y, 2 and 3 the
      // maximum x and y.
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(box[k], expect["box"][k].get<double>(), expect["boxTolerance"].get<double>()) << k;
    }
  }
}

TEST(RecognisedShapes, ObjectsAreNewVisibleUnlockedAndNamedAfterTheBlock) {
  std::vector<StitchCommand> line;
  // Ten stitches along y 0, 2 apart, from x 0 to 18.
  for (int i = 0; i < 10; ++i) line.push_back({i * 2.0, 0, plan::StitchCmd::kStitch});
  const std::optional<RecognisedShape> shape = recognise(line, {"thread-7", "Border"});
  ASSERT_TRUE(shape.has_value());
  // This is the first id of a fresh sequence. Had a fill object been built before the line, it
  // would have used this id and the line would carry the next one.
  EXPECT_EQ(shape->object["id"], "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(shape->object["name"], "Border");
  EXPECT_EQ(shape->object["colorId"], "thread-7");
  EXPECT_EQ(shape->object["visible"], true);
  EXPECT_EQ(shape->object["locked"], false);
}

TEST(RecognisedShapes, AScaledFillKeepsItsSpacingAtTheNewSize) {
  const Json all = cases();
  const Json* rectangle = nullptr;
  for (const Json& c : all["recognise"]) {
    // The null test comes first because a null expectation has no mode to read. The last fill in
    // the table wins, and the pointer refers into all, which must outlive it.
    if (!c["expect"].is_null() && c["expect"]["mode"] == "fill") rectangle = &c;
  }
  ASSERT_NE(rectangle, nullptr);
  const std::vector<StitchCommand> piece = commandsOf((*rectangle)["stitches"]);
  const std::optional<RecognisedShape> whole = recognise(piece);
  // Scales by one half in both directions about the origin, so the expected box is simply the
  // original coordinates halved.
  const std::optional<RecognisedShape> half = recognise(piece, {"c1", ""}, {0.5, 0.5, 0, 0});
  ASSERT_TRUE(whole && half);
  // Exact equality holds because both calls measure the same unscaled piece, and the scale reaches
  // only the anchors.
  EXPECT_EQ(half->object["params"]["spacingMm"], whole->object["params"]["spacingMm"]);
  const std::array<double, 4> box = anchorBox(half->object);
  // The limits 10 and 5 assume that the chosen fill reaches to about x 20 and y 10. Adding a
  // different fill at the end of the table would break them.
  EXPECT_NEAR(box[2], 10, 0.4);
  EXPECT_NEAR(box[3], 5, 0.4);
  // The same rows at half the area: about half the thread, not the same stitches pressed together.
  const double ratio = static_cast<double>(half->stitches.size()) / static_cast<double>(whole->stitches.size());
  // For a whole fill of 1000 stitches, the scaled one must have between 200 and 700. Squeezing the
  // original stitches into the smaller outline would keep their number and give a ratio of 1.
  EXPECT_GT(ratio, 0.2);
  EXPECT_LT(ratio, 0.7);
}

}  // namespace
}  // namespace tsr::machine
