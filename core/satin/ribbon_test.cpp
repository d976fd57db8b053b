/*
 * Checks that ribbonRails splits the outline of a band with two cap ends into two sides, and that
 * other outlines give no ribbon. Shape helpers supply the outlines, and the sides that come back
 * are judged by their shared ends, lengths and band width. Two tests go on to lay rung satin at
 * 0.4 mm between the sides and check where the stitches land, so they also cover the mapping along
 * the rungs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fill/internal/test_rings.h"
#include "geometry/polyline.h"
#include "satin/internal/test_shapes.h"
#include "satin/rails.h"

namespace tsr::satin {
namespace {

using fill::testing::disc;
using geometry::Point;
using geometry::Polyline;
using testing::ellipse;
using testing::ringsShape;
using testing::squareU;
using testing::stadium;

struct RibbonCase {
  std::string name;
  Polyline ring;
  bool ribbon;
  double width = 0;
};

TEST(RibbonRails, ABandWithTwoCapEndsHasTwoSidesAndOthersNone) {
  const std::vector<RibbonCase> cases = {
      {"a stadium", stadium({0, 0}, 40, 3), true, 3},
      {"a long thin ellipse", ellipse({0, 0}, 20, 1.5), true, 2.8},
      {"a square U", squareU(3, 10, 20), true, 3},
      {"a disc", disc({0, 0}, 10), false},
      // Round all over: no stretch of the outline turns round within the
      // window its width asks for, or all of it does.
      {"a fat ellipse", ellipse({0, 0}, 20, 14), false},
      {"a rectangle of four points", fill::testing::rect(0, 0, 40, 3), false},
  };
  for (const RibbonCase& c : cases) {
    const std::optional<Ribbon> ribbon = ribbonRails(ringsShape({c.ring}));
    ASSERT_EQ(ribbon.has_value(), c.ribbon) << c.name;
    if (!ribbon) continue;
    EXPECT_NEAR(ribbon->bandWidthMm, c.width, 0.35) << c.name;
    const Polyline& a = ribbon->pair.a;
    const Polyline& b = ribbon->pair.b;
    EXPECT_EQ(a.front(), b.front()) << c.name << ": both sides start at the first cap";
    EXPECT_EQ(a.back(), b.back()) << c.name << ": and end at the second";
    const double la = geometry::polylineLength(a);
    const double lb = geometry::polylineLength(b);
    EXPECT_LT(std::abs(la - lb), 0.35 * std::max(la, lb)) << c.name;
  }
}

TEST(RibbonRails, CapsSitAtTheEndsOfAStraightBand) {
  const std::optional<Ribbon> ribbon = ribbonRails(ringsShape({stadium({0, 0}, 40, 3)}));
  ASSERT_TRUE(ribbon);
  const Point first = ribbon->pair.a.front();
  const Point second = ribbon->pair.a.back();
  // Either cap may come first, hence min and max. The band runs from x 0 to 40 and a cap adds half
  // the width of 3, so the ends lie at 0 - 1.5 and 40 + 1.5.
  EXPECT_NEAR(std::min(first.x, second.x), -1.5, 0.1);
  EXPECT_NEAR(std::max(first.x, second.x), 41.5, 0.1);
  EXPECT_NEAR(first.y, 0, 0.1);
  EXPECT_NEAR(second.y, 0, 0.1);
  EXPECT_TRUE(ribbon->pair.rungs.empty()) << "a straight band has no corners to pin";
  // Rung satin between the sides crosses the band.
  const RailResult satin = rungSatin(ribbon->pair, 0.4);
  ASSERT_GT(satin.run.size(), 100u);
  for (std::size_t k = 1; k < satin.run.size(); ++k) {
    const Point p = satin.run[k];
    // Within the caps y moves between 0 and 1.5, so only points on the straight part can be held
    // to half the width.
    if (p.x < 2 || p.x > 38) continue;
    EXPECT_NEAR(std::abs(p.y), 1.5, 1e-6) << k;
    EXPECT_LT(std::abs(p.x - satin.run[k - 1].x), 0.5) << k;
  }
}

TEST(RibbonRails, DegenerateOutlinesGiveNoneOrARibbon) {
  Polyline jagged;
  for (int i = 0; i < 100000; ++i) {
    // Radii alternate between 29.8 and 30.2 while neighbours are only about 0.002 mm apart round
    // the circle, so nearly all of the length is zigzag: about 40 m against 0.19 m for the circle.
    const double a = 2 * std::numbers::pi * i / 100000;
    const double r = 30 + (i % 2 == 0 ? -0.2 : 0.2);
    jagged.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const std::vector<RibbonCase> cases = {
      {"a bow tie crossing itself", {{0, 0}, {20, 10}, {20, 0}, {0, 10}, {0, 0}, {20, 10}, {20, 0}, {0, 10}}, false},
      {"eight points on one spot", Polyline(8, Point{3, 3}), false},
      {"a jagged ring of 100,000 points", jagged, false},
      {"a stadium of 100,000 points", stadium({0, 0}, 40, 3, 50000), true, 3},
  };
  for (const RibbonCase& c : cases) {
    for (RibbonMode mode : {RibbonMode::kStrict, RibbonMode::kLoose}) {
      const std::optional<Ribbon> ribbon = ribbonRails(ringsShape({c.ring}), mode);
      ASSERT_EQ(ribbon.has_value(), c.ribbon) << c.name;
      if (ribbon) {
        EXPECT_NEAR(ribbon->bandWidthMm, c.width, 0.05) << c.name;
      }
    }
  }
}

TEST(RibbonRails, OnlyAClosedSinglePathCounts) {
  // The same outline gives a ribbon when closed, so the cleared flag alone accounts for the
  // refusal.
  geometry::Path open = ringsShape({stadium({0, 0}, 40, 3)});
  open.subpaths[0].closed = false;
  EXPECT_FALSE(ribbonRails(open));
  EXPECT_FALSE(ribbonRails(ringsShape({stadium({0, 0}, 40, 3), stadium({0, 10}, 40, 3)})));
  EXPECT_FALSE(ribbonRails(geometry::Path{}));
}

// Around each corner of a square U the rungs pin 3 mm of the inner side
// (half the band width each way) to 6 mm of the outer one, so the stitches
// fan round the inside of the turn instead of sliding across the corner.
TEST(RibbonRails, AUBendGetsRungsSoTheStitchesFanRoundTheInside) {
  const Polyline u = squareU(3, 10, 20);
  const std::optional<Ribbon> ribbon = ribbonRails(ringsShape({u}));
  ASSERT_TRUE(ribbon);
  const RungPair& pair = ribbon->pair;
  const double la = geometry::polylineLength(pair.a);
  const double lb = geometry::polylineLength(pair.b);
  // The 3 and 6 mm expected below belong to the inner and the outer side, so this order has to
  // hold first.
  ASSERT_LT(la, lb) << "a is the inner side here";
  ASSERT_EQ(pair.rungs.size(), 4u);
  // Rungs come in pairs, one before and one after a corner, so 0 and 2 start the pairs. A
  // difference of shares times the length of its side gives millimetres.
  for (std::size_t corner : {0u, 2u}) {
    const RungPin& before = pair.rungs[corner];
    const RungPin& after = pair.rungs[corner + 1];
    EXPECT_NEAR((after.ta - before.ta) * la, 3, 0.05) << corner;
    EXPECT_NEAR((after.tb - before.tb) * lb, 6, 0.05) << corner;
  }
  const RailResult satin = rungSatin(pair, 0.4);
  EXPECT_LT(fill::testing::worstOutside({satin.run}, {u}), 0.01);
  // Stitches are checked along their length as well, since two points inside the U can be joined
  // by a line across its gap.
  for (std::size_t k = 1; k < satin.run.size(); ++k) {
    EXPECT_TRUE(fill::testing::sampledInside(satin.run[k - 1], satin.run[k], {u}, 0.05)) << k;
  }
}

}  // namespace
}  // namespace tsr::satin
