/*
 * Checks the default in-the-hoop records and the edits that keep them matched to a changing
 * outline. Outlines are written as JSON and parsed by small helpers, and most cases use a 60 mm
 * square whose perimeter of 240 mm makes the expected shares easy to work out by hand. The first
 * tests cover automatic openings and the defaults of each kind, the next ones dragging an
 * opening's edges, and the last ones carrying a record from an old outline to a new one. The cases
 * share no state, so they can run in any order.
 */
#include "ith/ith_defaults.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "model/internal/ith_test_projects.h"
#include "model/ith_params.h"

namespace tsr::ith {
namespace {

using namespace model::testing;

geometry::Path pathFrom(const Json& json) { return geometry::pathFromJson(json).value(); }
geometry::PathRef refFrom(const Json& json) { return std::make_shared<const geometry::Path>(pathFrom(json)); }

// A circle of four cubic quarters.
Json circlePath(double cx, double cy, double r) {
  // The usual handle length for drawing a quarter circle as one cubic. With r = 10 each handle
  // lies about 5.52 mm from its anchor, along the tangent.
  const double k = 0.5522847498 * r;
  auto anchor = [](double x, double y, double ix, double iy, double ox, double oy) {
    return Json{{"p", {{"x", x}, {"y", y}}}, {"hIn", {{"x", ix}, {"y", iy}}}, {"hOut", {{"x", ox}, {"y", oy}}},
                {"smooth", true}};
  };
  // The anchors run from +x to +y to −x to −y. Each anchor's outgoing handle must point towards
  // the next one, so changing the order means swapping hIn and hOut too.
  return pathOf({Json{{"closed", true},
                      {"anchors",
                       {anchor(cx + r, cy, cx + r, cy - k, cx + r, cy + k), anchor(cx, cy + r, cx + k, cy + r, cx - k, cy + r),
                        anchor(cx - r, cy, cx - r, cy + k, cx - r, cy - k),
                        anchor(cx, cy - r, cx - k, cy - r, cx + k, cy - r)}}}});
}

TEST(AutoOpening, TakesTheLongestStraightStretchLowOnTheOutline) {
  // The square's bottom edge, centred, 30 mm long.
  const std::vector<model::IthOpening> square = autoOpening(pathFrom(squarePath(0, 0, 60)));
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].ring, 0);
  // Counted from the corner (0, 0) by way of (60, 0), the bottom edge spans 120 to 180 mm of the
  // 240 mm perimeter. Its middle is 150 mm, and 150 / 240 = 0.625.
  EXPECT_DOUBLE_EQ(square[0].position, 0.625);
  EXPECT_EQ(square[0].lengthMm, 30);
  // A 20 mm circle has no straight edge: a 15 mm window bends too much,
  // 7.5 mm with its margin is straight enough.
  const std::vector<model::IthOpening> circle = autoOpening(pathFrom(circlePath(0, 0, 10)));
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].lengthMm, 7.5);
  EXPECT_EQ(circle[0].purpose, "turn");
  // An outline of nothing but a hole-free tiny ring still finds nothing too long.
  EXPECT_TRUE(autoOpening(pathFrom(pathOf({subpathOf({{0, 0}, {5, 0}}, false)}))).empty());
}

TEST(DefaultIthParams, EachKindIsAValidRecordWithItsOwnLayersAndSteps) {
  const geometry::PathRef path = refFrom(squarePath(0, 0, 60));
  for (const char* kind : {"turn-flat", "turn-filled", "raw-edge", "envelope"}) {
    SCOPED_TRACE(kind);
    // The record is built from the path, so the validation also covers the opening or split line
    // derived from the outline, not just the fixed fields.
    const Json params = defaultIthParams(path, kind);
    EXPECT_FALSE(model::validateIthParams(params).isError());
  }
  const Json raw = defaultIthParams(path, "raw-edge");
  EXPECT_TRUE(raw["openings"].empty());
  EXPECT_EQ(raw["layers"][1]["location"], "bottom");
  EXPECT_EQ(raw["layers"][1]["face"], "right");
  EXPECT_EQ(raw["steps"][4]["messageKey"], "ith.action.backRaw");

  const Json envelope = defaultIthParams(path, "envelope");
  EXPECT_TRUE(envelope["openings"].empty());
  EXPECT_EQ(envelope["layers"].size(), 3u);
  EXPECT_EQ(envelope["steps"][5]["id"], "back-overlap");
  EXPECT_EQ(envelope["steps"][6]["useOpenings"], false);
  // A third of the square's 60 mm height. The split line lies at half that height, which gives the
  // y of 30 below.
  EXPECT_EQ(envelope["envelope"]["overlapMm"], 20);
  EXPECT_EQ(envelope["envelope"]["start"]["y"], 30);

  // With no kind given, the record still gets the square's automatic opening. Without a path there
  // is no outline to search, so the list stays empty.
  EXPECT_EQ(defaultIthParams(path)["openings"][0]["position"], 0.625);
  EXPECT_TRUE(defaultIthParams(nullptr)["openings"].empty());
  // A flat shape: a third of 9.5 mm is 3.1 mm, rounded down.
  EXPECT_EQ(defaultEnvelope(pathFrom(pathOf({subpathOf({{0, 0}, {40, 0}, {40, 9.5}, {0, 9.5}}, true)})))["overlapMm"],
            3.1);
}

// The parameters are built without a path so that they start with no openings. An opening already
// present blocks the automatic one even though its purpose is "fill", and a raw-edge record comes
// back equal to its input.
TEST(WithAutoOpening, OnlyATurnedItemWithoutOpeningsGetsOne) {
  const geometry::Path path = pathFrom(squarePath(0, 0, 60));
  Json params = defaultIthParams(nullptr, "turn-flat");
  EXPECT_EQ(withAutoOpening(path, params)["openings"].size(), 1u);
  params["openings"] = Json::array({Json{{"ring", 0}, {"position", 0.1}, {"lengthMm", 5}, {"purpose", "fill"}}});
  EXPECT_EQ(withAutoOpening(path, params), params);
  const Json raw = defaultIthParams(nullptr, "raw-edge");
  EXPECT_EQ(withAutoOpening(path, raw), raw);
}

TEST(MoveOpeningEdge, DraggedEdgesKeepTheOtherEdgeAndSomethingOpen) {
  // The edge being dragged moves to the given share of the ring while the opposite edge stays put,
  // so position and length both change. Dragging the end to 0.6 leaves 45 … 60, which is 15 mm
  // long and centred at 52.5. Dragging the centre keeps the length and wraps 1.2 to 0.2.
  const model::IthOpening opening{0, 0.5, 10, "turn"};  // 45 … 55 on a ring of 100
  struct Case {
    const char* name;
    OpeningEdge edge;
    double to;
    double position;
    double length;
  };
  const Case cases[] = {
      {"the end out to 0.6", OpeningEdge::kEnd, 0.6, 0.525, 15},
      {"the start back to 0.4", OpeningEdge::kStart, 0.4, 0.475, 15},
      {"the centre past the ring's start", OpeningEdge::kCenter, 1.2, 0.2, 10},
      {"the end dragged round behind the start: most of the ring", OpeningEdge::kEnd, 0.44, 0.945, 99},
      {"the end onto the start", OpeningEdge::kEnd, 0.45, 0.4505, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::IthOpening moved = moveOpeningEdge(opening, c.edge, c.to, 100);
    EXPECT_NEAR(moved.position, c.position, 1e-9);
    EXPECT_NEAR(moved.lengthMm, c.length, 1e-9);
  }
}

// Shifts the parsed path and writes it back as JSON, because the object test stores the result in
// a record while the geometry tests parse it again.
Json movedBy(const Json& path, double dx, double dy) {
  const geometry::Path moved = geometry::mapPath(pathFrom(path), [&](geometry::Point p) { return geometry::Point{p.x + dx, p.y + dy}; });
  return geometry::pathToJson(moved);
}

TEST(RemapIthGeometry, AMoveCarriesTheSplitLineAndAttachmentsAndKeepsOpenings) {
  const Json path = squarePath(0, 0, 60);
  Json params = defaultIthParams(refFrom(path), "envelope");
  // The default envelope record has no openings, so one is added to show that its share of the
  // ring survives a move unchanged while coordinates in millimetres shift.
  params["openings"] = Json::array({Json{{"ring", 0}, {"position", 0.3}, {"lengthMm", 10}, {"purpose", "turn"}}});
  params["preparedPartIds"] = Json::array({"p"});
  params["attachments"] = Json::array({Json{{"partId", "p"}, {"position", {{"x", 0}, {"y", 10}}}, {"angleDeg", 90}}});
  const Json out = remapIthGeometry(pathFrom(path), pathFrom(movedBy(path, 5, 0)), params);
  EXPECT_EQ(out["envelope"]["start"]["x"], 5);
  EXPECT_EQ(out["envelope"]["end"]["x"], 65);
  EXPECT_EQ(out["attachments"][0]["position"]["x"], 5);
  EXPECT_NEAR(out["attachments"][0]["angleDeg"].get<double>(), 90, 1e-9);
  EXPECT_NEAR(out["openings"][0]["position"].get<double>(), 0.3, 1e-9);

  // A turn through an affine map turns the attachment's direction with it.
  const geometry::Affine quarter{0, 1, -1, 0, 0, 0};
  const Json turned = remapIthGeometry(pathFrom(path), pathFrom(path), params, quarter);
  EXPECT_NEAR(turned["attachments"][0]["angleDeg"].get<double>(), 180, 1e-9);
  // Nothing to carry: the same record.
  const Json plain = defaultIthParams(nullptr, "raw-edge");
  EXPECT_EQ(remapIthGeometry(pathFrom(path), pathFrom(movedBy(path, 5, 0)), plain), plain);
}

// The ring index is matched by shape and place, not by number: once the first square is removed,
// the second keeps its opening under index 0 with the same share.
TEST(RemapIthGeometry, AnOpeningFollowsItsRingWhenRingsComeAndGo) {
  const Json two = pathOf({squareSubpath(0, 0, 10), squareSubpath(20, 0, 10)});
  const Json second = pathOf({squareSubpath(20, 0, 10)});
  Json params = defaultIthParams(nullptr, "turn-flat");
  params["openings"] = Json::array({Json{{"ring", 1}, {"position", 0.625}, {"lengthMm", 4}, {"purpose", "turn"}}});
  const Json out = remapIthGeometry(pathFrom(two), pathFrom(second), params);
  EXPECT_EQ(out["openings"][0]["ring"], 0);
  EXPECT_NEAR(out["openings"][0]["position"].get<double>(), 0.625, 1e-9);
  // The new square matches neither old ring, so the opening keeps index 1, which a path of one
  // ring does not have, and does not jump to an unrelated ring.
  const Json gone = remapIthGeometry(pathFrom(two), pathFrom(pathOf({squareSubpath(50, 50, 5)})), params);
  EXPECT_EQ(gone["openings"][0]["ring"], 1);  // past the last ring: no longer valid
}

TEST(RemapIthObject, OnlyRecordsTheEditKeptAreRemapped) {
  Json before = ithObject("i", squarePath(0, 0, 60), defaultIthParams(refFrom(squarePath(0, 0, 60)), "envelope"));
  Json after = before;
  after["path"] = movedBy(before["path"], 5, 0);
  EXPECT_EQ(remapIthObject(before, after)["params"]["envelope"]["start"]["x"], 5);
  EXPECT_EQ(remapIthObject(before, before), before);
  Json changed = after;
  // A record that the edit itself changed is left as the edit wrote it. The outline moved by 5 mm
  // here too, yet the split line still starts at x = 0.
  changed["params"]["allowanceMm"] = 3;
  EXPECT_EQ(remapIthObject(before, changed)["params"]["envelope"]["start"]["x"], 0);
}

}  // namespace
}  // namespace tsr::ith
