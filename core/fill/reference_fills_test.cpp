// The fills of the four reference shapes (tests/reference_shapes.h),
// each compiled as one fill object: the faults they once showed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/cache_registry.h"
#include "fill/row_fill.h"
#include "tests/reference_shapes.h"

namespace tsr::fill {

using plan::StitchCommand;
using testing::referenceFillParams;
using testing::ReferenceShape;
using testing::referenceShapes;
using testing::SewnFill;

namespace {

const ReferenceShape& shapeNamed(const std::vector<ReferenceShape>& shapes, const std::string& name) {
  for (const ReferenceShape& shape : shapes) {
    if (shape.name == name) return shape;
  }
  return shapes.front();
}

// Rows 0.4 mm apart turn with stitches of 0.4 mm, which the cleaning's
// merge (below 0.4 mm) must leave alone however the row heights round:
// every row's two ends stay needle points on the outline.
TEST(ReferenceFills, RowsAtTheMergeThresholdReachTheOutline) {
  const std::vector<ReferenceShape> shapes = referenceShapes();
  const std::vector<ReferenceShape> squares{shapeNamed(shapes, "A4 sheet"),
                                            {"40 mm square", {testing::rect(0, 0, 40, 40)}}};
  for (const ReferenceShape& shape : squares) {
    SCOPED_TRACE(shape.name);
    const double width = shape.rings[0][1].x, height = shape.rings[0][2].y;
    const SewnFill sewn = sewnFill(referenceFillObject(shape, referenceFillParams()), shape);
    std::set<long long> left, right;  // rows by index
    for (const StitchCommand& c : sewn.commands) {
      if (c.cmd != plan::StitchCmd::kStitch) continue;
      const long long row = std::llround((c.y - 0.2) / 0.4);
      if (std::abs(c.y - (0.2 + 0.4 * static_cast<double>(row))) > 1e-6) continue;
      if (std::abs(c.x) < 1e-9) left.insert(row);
      if (std::abs(c.x - width) < 1e-9) right.insert(row);
    }
    // Rows lie at 0.2 + 0.4 k below the top edge.
    const std::size_t rows = static_cast<std::size_t>(std::ceil((height - 0.2) / 0.4 - 1e-9));
    EXPECT_EQ(left.size(), rows);
    EXPECT_EQ(right.size(), rows);
  }
}

// Moved across its rows by a micron, a fill gives the same stitches moved:
// the rows move with the shape, and no decision rests on a rounding error.
TEST(ReferenceFills, AMoveAcrossTheRowsMovesTheStitches) {
  const geometry::Point move{0, 0.001};
  for (const ReferenceShape& shape : referenceShapes()) {
    SCOPED_TRACE(shape.name);
    const SewnFill here = sewnFill(referenceFillObject(shape, referenceFillParams()), shape);
    // The planner keeps a fill's items under its anchors rounded to 0.01 mm,
    // so the moved shape would be handed the first one's stitches: this
    // test is about the fill itself.
    CacheRegistry::current().clearAll();
    const SewnFill moved = sewnFill(referenceFillObject(shape, referenceFillParams(), move), shape, move);
    ASSERT_GT(here.stitches, 0);
    ASSERT_EQ(here.commands.size(), moved.commands.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < here.commands.size(); ++i) {
      const StitchCommand& a = here.commands[i];
      const StitchCommand& b = moved.commands[i];
      differing += a.cmd != b.cmd || geometry::distance({a.x + move.x, a.y + move.y}, {b.x, b.y}) > 1e-6;
    }
    EXPECT_EQ(differing, 0u);
  }
}

// A sewn stitch between two needle points stays inside its shape within
// the inside tolerance of the joins (0.05 mm without pull compensation):
// turns between rows, travel between sections and the cleaning's merges
// never cut across a notch of the outline, such as the star's inner
// corners, even where every needle point lies inside.
TEST(ReferenceFills, SewnStitchesStayInsideTheShape) {
  for (const char* underlay : {"none", "zigzag"}) {
    for (const ReferenceShape& shape : referenceShapes()) {
      SCOPED_TRACE(shape.name + ", underlay " + underlay);
      Json params = referenceFillParams();
      params["underlay"] = underlay;
      const SewnFill sewn = sewnFill(referenceFillObject(shape, params), shape);
      ASSERT_GT(sewn.stitches, 0);
      EXPECT_LE(sewn.pointOutside, kInsideToleranceMm);
      EXPECT_LE(sewn.stitchOutside, kInsideToleranceMm);
    }
  }
}

}  // namespace
}  // namespace tsr::fill
