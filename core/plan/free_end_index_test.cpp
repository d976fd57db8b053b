/*
 * Checks which satin ends count as free when another object's line runs nearby, and when the index
 * giving that answer must change its signature. Each design is built as JSON, borrowed as a view
 * and turned into an index, which is then asked about points or compared by signature.
 */
#include "plan/free_end_index.h"

#include <gtest/gtest.h>

#include "model/project_view.h"
#include "plan/internal/test_designs.h"

namespace tsr::plan {

namespace {

using testing::designObject;
using testing::polylineSubpath;
using testing::project;
using testing::runningLine;

Json autoCapSatin(const std::string& id) {
  return designObject(id, "red", Json::array({polylineSubpath({{0, 0}, {0, 10}})}),
                      Json{{"mode", "satin"}, {"widthMm", 1}, {"spacingMm", 0.4}, {"cap", "auto"}});
}

TEST(FreeEndIndex, AnEndNearAnotherObjectsOpenLineIsNotFree) {
  const Json design = project(Json::array({autoCapSatin("s"), runningLine("l", "red", {{-5, 0}, {5, 0}})}));
  const model::ProjectView view = model::ProjectView::borrow(design);
  const FreeEndIndex index = freeEndIndexOf(view.objects);
  // Line l lies on y = 0 from x = -5 to 5, so above it an end's distance is simply its y: 0.7 is
  // too near, 0.9 is not. In the fourth case only l itself is within reach, as the satin's line at
  // x = 0 is 3 mm away.
  const struct {
    geometry::Point end;
    double widthMm;
    const char* owner;
    bool free;
  } cases[] = {
      {{0, 0.7}, 0.4, "s", false},  // within the 0.8 mm floor of the radius
      {{0, 0.9}, 0.4, "s", true},
      {{0, 1.9}, 1, "s", false},    // twice the width reaches further
      {{3, 0.1}, 0.4, "l", true},   // an object's own lines never count
      {{9.9, 0}, 0.4, "s", true},   // beyond the line's end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.isFreeEnd(c.end, c.widthMm, c.owner), c.free) << c.end.x << "," << c.end.y << " " << c.owner;
  }
}

TEST(FreeEndIndex, NeutralUnlessASatinAsksAndSignedByTheLines) {
  const Json plain = project(Json::array({runningLine("l", "red", {{-5, 0}, {5, 0}})}));
  EXPECT_EQ(freeEndIndexOf(model::ProjectView::borrow(plain).objects).signature, "-");
  const Json design = project(Json::array({autoCapSatin("s"), runningLine("l", "red", {{-5, 0}, {5, 0}})}));
  Json moved = design;
  // A shift of 0.004 mm at one end must already change the signature, so coordinates cannot be
  // rounded much more coarsely when signing.
  moved["objects"][1] = runningLine("l", "red", {{-5, 0.004}, {5, 0}});
  Json hidden = design;
  hidden["objects"][1]["visible"] = false;
  const std::string before = freeEndIndexOf(model::ProjectView::borrow(design).objects).signature;
  EXPECT_NE(before, "-");
  EXPECT_EQ(freeEndIndexOf(model::ProjectView::borrow(design).objects).signature, before);
  EXPECT_NE(freeEndIndexOf(model::ProjectView::borrow(moved).objects).signature, before);
  EXPECT_NE(freeEndIndexOf(model::ProjectView::borrow(hidden).objects).signature, before);
  // With l hidden, only the satin's own line passes near this point, and that one is ignored for
  // its owner.
  EXPECT_TRUE(freeEndIndexOf(model::ProjectView::borrow(hidden).objects).isFreeEnd({0, 0.1}, 0.4, "s"));
}

}  // namespace

}  // namespace tsr::plan
