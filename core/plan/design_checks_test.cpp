/*
 * Feeds small designs built in memory to analyzeDesign and compares the returned messages by key,
 * object, order and, where a case asks for it, parameters. The builders at the top produce JSON
 * objects for project(); a case either lets the call compile a plan or passes a hand-made one from
 * planOf, so that an exact stitch pattern reaches the checks. Separate tests cover the reported
 * spot and its JSON, a refused design and number formatting. The last test runs named operations
 * from a JSON case table and can rewrite that table from the current answers.
 */
#include "plan/design_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "plan/internal/design_check_support.h"
#include "plan/internal/test_designs.h"
#include "tests/case_table.h"

namespace tsr::plan {

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;
using testing::runningLine;

Json square(double x, double y, double size) {
  return polylineSubpath({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

// Underlay and pull compensation are switched off so that a case depends on the position, size,
// spacing and angle it passes.
Json fill(const std::string& id, double x, double y, double size, double spacingMm = 0.4, double angleDeg = 0) {
  return designObject(id, "red", Json::array({square(x, y, size)}),
                      Json{{"mode", "fill"}, {"angleDeg", angleDeg}, {"spacingMm", spacingMm},
                           {"maxStitchLenMm", 3}, {"pullCompMm", 0}, {"underlay", "none"}});
}

// Parts made here share one genId and the same corner, so two of them form one gradient over one
// square. With the default spacing of 0.4 mm, a size of 3 spans 7.5 spacings, and the case below
// expects rows=7.
Json gradientPart(const std::string& id, int part, double size) {
  Json object = fill(id, 0, 0, size);
  object["genId"] = "g";
  object["params"]["gradient"] = Json{{"colorId", "blue"}, {"position", 0.5}, {"width", 0.2}, {"part", part}};
  return object;
}

// Takes the object by value and returns the changed copy. The link is the same for every object
// made here, so two of them count as counterparts told apart by their variant.
Json mirrored(Json object, double variant) {
  object["symmetry"] = Json{{"linkId", "l"}, {"sourceId", "s"}, {"variant", variant}};
  return object;
}

// Two points make a single segment, so the length passed in is also the length of the unsplit
// stitch.
Json manualLine(const std::string& id, double length, bool splitLong) {
  return designObject(id, "red", Json::array({polylineSubpath({{0, 0}, {length, 0}})}),
                      Json{{"mode", "manual"}, {"splitLong", splitLong}});
}

// A plan of the given stitches owned by object "a": enough to show what the
// plan walks see, without a planner that would spread or join them.
std::shared_ptr<const StitchPlan> planOf(std::vector<StitchCommand> commands) {
  // The end command takes the x of the last command and y 0, because the stitch patterns in these
  // tests lie on the x axis. An empty list ends at 0/0.
  commands.push_back({commands.empty() ? 0 : commands.back().x, 0, StitchCmd::kEnd});
  StitchPlan built;
  built.stitches = std::move(commands);
  auto plan = std::make_shared<const StitchPlan>(std::move(built));
  // The range is half-open and covers the end command too, so every command of the plan belongs to
  // "a".
  attachOwnerRanges(plan, {{0, static_cast<int>(plan->stitches.size()), "a"}});
  return plan;
}

// 200 stitches of 1 mm back and forth at each x: 22 mm of thread per mm²
// around the spot, five times a normal fill.
std::shared_ptr<const StitchPlan> pilesAt(std::initializer_list<double> xs) {
  std::vector<StitchCommand> commands;
  for (double x : xs) {
    commands.push_back({x, 0, StitchCmd::kJump});
    // 201 points give 200 steps of 1 mm: i = 0 lands on the jump target, odd i on x + 1, and i =
    // 200 is back at x, where the trim follows.
    for (int i = 0; i <= 200; ++i) commands.push_back({x + (i % 2), 0, StitchCmd::kStitch});
    commands.push_back({x, 0, StitchCmd::kTrim});
  }
  return planOf(std::move(commands));
}

// One stitch at 0, then the given number of 0.2 mm steps along x. The interruption comes before
// the fourth step.
std::shared_ptr<const StitchPlan> microSeries(int steps, StitchCmd interruption = StitchCmd::kJump) {
  std::vector<StitchCommand> commands{{0, 0, StitchCmd::kStitch}};
  for (int i = 1; i <= steps; ++i) {
    // The interruption sits on the third stitch, at 0.6, so it adds no distance. With a trim, 9
    // steps fall into 3 and 6, both short of the 8 that are reported.
    if (i == 4) commands.push_back({0.2 * (i - 1), 0, interruption});
    commands.push_back({0.2 * i, 0, StitchCmd::kStitch});
  }
  return planOf(std::move(commands));
}

// The defaults keep the rows short: a null plan makes analyzeDesign compile the design itself, and
// an empty params array skips the parameter comparison.
struct CheckCase {
  const char* name;
  Json objects;
  std::vector<std::string> expected;  // "key object" per message, in order
  std::shared_ptr<const StitchPlan> plan = nullptr;
  std::optional<BadAngleSetting> badAngle = std::nullopt;
  Json params = Json::array();  // the first message's parameters, "name" left out
};

// Renders the parameters as a JSON array of "name=value" in message order, the same form the cases
// use, so both sides can be compared as text.
std::string paramText(const CheckMessage& m) {
  Json out = Json::array();
  for (const auto& [name, value] : m.messageParams) {
    if (name != "name") out.push_back(name + "=" + value);
  }
  return out.dump();
}

// Several cases stand in pairs on either side of a limit, such as spacing 0.14 and 0.15, or 7 and
// 8 tiny stitches. Moving a threshold means moving its pair.
TEST(AnalyzeDesign, EveryCheckFiresOnItsDesignAndStaysQuietOnAClean) {
  // The line runs at 90 degrees, inside the bad range of 80 to 100 that the clean case sets, yet
  // must give no message because running lines are not angle-checked. The fill's rows at 0 degrees
  // lie outside the range.
  const Json clean = Json::array({runningLine("a", "red", {{-40, -40}, {-40, -10}}), fill("b", 0, 0, 10)});
  const CheckCase cases[] = {
      {"clean design", clean, {}, nullptr, BadAngleSetting{true, 80, 100}},
      {"spacing 0.14 is dense", Json::array({fill("a", 0, 0, 10, 0.14)}), {"check.dense a"}, nullptr, {},
       Json::array({"mm=0.14"})},
      {"spacing 0.15 is not", Json::array({fill("a", 0, 0, 10, 0.15)}), {}},
      {"0.05 mm beyond the hoop passes", Json::array({runningLine("a", "red", {{0, 0}, {50.05, 0}})}), {}},
      {"0.06 mm beyond fails", Json::array({runningLine("a", "red", {{0, 0}, {-50.06, 0}})}),
       {"check.outsideHoop a"}},
      {"a copy on top of another",
       Json::array({runningLine("a", "red", {{0, 0}, {99, 0}}, 1), runningLine("b", "red", {{0, 0}, {99, 0}}, 1)}),
       {"check.outsideHoop a", "check.outsideHoop b", "check.overlap b"}, nullptr, {},
       Json::array()},
      {"an overlap under 40 stitches", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}}, 1),
                                                    runningLine("b", "red", {{0, 0}, {30, 0}}, 1)}),
       {}},
      {"one thread pile", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}), {"check.threadPile a"},
       pilesAt({0}), {}, Json::array({"x=0", "y=0", "mult=5"})},
      {"four piles of one object", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}),
       {"check.threadPileGroup a"}, pilesAt({0, 10, 20, 30}), {},
       Json::array({"n=4", "orte=0/0, 10/0, 20/0, 30/0", "mult=5"})},
      {"7 tiny stitches pass", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}), {}, microSeries(7)},
      {"8 tiny stitches across a jump", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}),
       {"check.microSeries a"}, microSeries(8), {}, Json::array({"n=8", "x=2", "y=0"})},
      {"a trim ends the series", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}), {},
       microSeries(9, StitchCmd::kTrim)},
      {"horizontal rows in a wrapping bad range", Json::array({fill("a", 0, 0, 10)}), {"check.badAngle a"}, nullptr,
       BadAngleSetting{true, 170, 10}, Json::array({"pct=100", "from=170", "to=10"})},
      {"running lines are not angle-checked", Json::array({runningLine("a", "red", {{0, 0}, {30, 0}})}), {}, nullptr,
       BadAngleSetting{true, 170, 10}},
      {"an unsplit 20 mm manual stitch", Json::array({manualLine("a", 20, false)}), {"check.longManual a"}, nullptr,
       {}, Json::array({"mm=20.0"})},
      {"a split one", Json::array({manualLine("a", 20, true)}), {}},
      {"a gradient of 7 rows", Json::array({gradientPart("a", 1, 3)}), {"check.gradientTooSmall a"}, nullptr, {},
       Json::array({"rows=7"})},
      {"the second gradient colour first",
       Json::array({gradientPart("b", 2, 20), gradientPart("a", 1, 20)}),
       {"check.gradientOrder b"}},
      {"mirrored fills on one another",
       Json::array({mirrored(fill("a", 0, 0, 10), 0), mirrored(fill("b", 5, 0, 10), 1)}), {"symmetry.overlap b"}},
      {"mirrored lines sharing a stretch",
       Json::array({mirrored(runningLine("a", "red", {{0, 0}, {5, 0}}), 0),
                    mirrored(runningLine("b", "red", {{4, 0}, {9, 0}}), 1)}),
       {"symmetry.overlap b"}},
      {"counterparts apart", Json::array({mirrored(fill("a", 0, 0, 10), 0), mirrored(fill("b", 11, 0, 10), 1)}),
       {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Json design = project(c.objects);
    auto messages = analyzeDesign(model::ProjectView::borrow(design), {.badAngle = c.badAngle, .plan = c.plan}, {});
    ASSERT_FALSE(messages.isError()) << messages.error().message;
    std::vector<std::string> got;
    for (const CheckMessage& m : messages.value()) got.push_back(m.messageKey + " " + m.objectId);
    // Comparing whole vectors also catches extra messages and a changed order.
    EXPECT_EQ(got, c.expected);
    // EXPECT_EQ does not stop the test, so the list may still be empty here and front() needs the
    // guard. Later messages' parameters are not compared.
    if (!c.params.empty() && !messages.value().empty()) {
      EXPECT_EQ(paramText(messages.value().front()), c.params.dump());
    }
  }
}

// Both corners at x = 52 lie equally far outside, which makes this a tie between two stitches.
TEST(AnalyzeDesign, PointsAtTheSpot) {
  const Json design = project(Json::array({runningLine("a", "red", {{0, 10}, {52, 10}, {52, 30}})}));
  auto messages = analyzeDesign(model::ProjectView::borrow(design), {}, {});
  ASSERT_FALSE(messages.isError());
  ASSERT_EQ(messages.value().size(), 1u);
  const CheckMessage& outside = messages.value()[0];
  EXPECT_EQ(outside.severity, CheckSeverity::kError);
  // The farthest stitch outside, the later one of equal excess.
  EXPECT_EQ(outside.at, (geometry::Point{52, 30}));
  // Comparing the text also fixes the key order, the lower-case severity and whole numbers written
  // without decimals.
  EXPECT_EQ(toJsonText(checkMessageToJson(outside)),
            R"({"objectId":"a","severity":"error","messageKey":"check.outsideHoop","messageParams":{"name":"Object a"},"at":{"x":52,"y":30}})");
}

// The whole call must fail here instead of adding a finding to the list.
TEST(AnalyzeDesign, RefusesAnUnavailableInTheHoopKind) {
  Json pouch = designObject("p", "red", Json::array({square(0, 0, 10)}), Json{{"mode", "ith"}, {"kind", "zip-pouch"}});
  const Json design = project(Json::array({pouch}));
  auto messages = analyzeDesign(model::ProjectView::borrow(design), {}, {});
  ASSERT_TRUE(messages.isError());
  EXPECT_EQ(messages.error().message, "ith.error.unavailable");
}

// 0.125 and 2.5 are exact in binary and therefore real halves. Negative zero must lose its sign.
TEST(DesignCheckText, FixedDecimalsRoundHalvesAwayFromZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.14, 2, "0.14"}, {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"},
      // 1.005 is stored as 1.00499999999999989…, below the half.
      {1.005, 2, "1.00"}, {20, 1, "20.0"},  {2.5, 0, "3"},         {-0.0, 1, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(internal::toFixedText(c.value, c.decimals), c.text) << c.value;
}

// The facade's answers, shared with the WebAssembly build's test
// (ui/engine/check-parity.test.ts). TSR_UPDATE_CHECK_CASES=1 rewrites them.
TEST(CheckCases, TheFacadeAnswersEveryCase) {
  Json table = tsr::testing::readCaseTable("check_cases.json");
  // Guards against a truncated table, which would otherwise pass with little or nothing compared.
  ASSERT_GE(table["cases"].size(), 5u);
  // Any value switches the update on, even 0 or an empty one, since the test is whether the
  // variable exists.
  const bool update = std::getenv("TSR_UPDATE_CHECK_CASES") != nullptr;
  for (Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    Result<Json> answer = tsr::testing::runOperation(c["fn"].get<std::string>(), c["args"]);
    ASSERT_FALSE(answer.isError()) << answer.error().message;
    if (update) {
      // Stored through the same text form that the comparison uses, so a rewritten table matches
      // on the next run.
      c["expect"] = Json::parse(toJsonText(answer.value()));
    } else {
      EXPECT_EQ(toJsonText(answer.value()), toJsonText(c["expect"]));
    }
  }
  // Written after the loop: a failed ASSERT returns earlier and leaves the old file untouched.
  if (update) std::ofstream(std::string(TSR_CORE_TEST_DATA) + "/check_cases.json") << table.dump(1) << "\n";
}

}  // namespace

}  // namespace tsr::plan
