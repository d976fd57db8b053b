/*
 * Checks layer names and the text of whole drawings. The empty design is compared character by
 * character; richer ones are split into code and value pairs, and each check picks the values of
 * one group code in file order. Positions in these lists therefore carry meaning: header first,
 * then the layer table, then the entities.
 */
#include "vector/dxf_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "vector/internal/test_project.h"

namespace tsr::vector {
namespace {

using namespace testing;

// A record built inside the call lives until the full expression ends, and the result is a string
// of its own, so a temporary may be passed.
std::string dxfOf(const Json& record) { return exportDxf(model::ProjectView::borrow(record)); }

struct Group {
  std::string code;
  std::string value;
};

// The drawing as its (code, value) pairs; fails on a dangling code line.
std::vector<Group> groupsOf(const std::string& dxf) {
  std::vector<Group> out;
  std::istringstream in(dxf);
  for (std::string code, value; std::getline(in, code);) {
    EXPECT_TRUE(std::getline(in, value)) << "code " << code << " without a value";
    out.push_back({code, value});
  }
  return out;
}

// One code can play several roles: 70 is the unit in the header, the size of the table, a flag on
// each layer and the closed flag of a polyline. Callers tell them apart by position.
std::vector<std::string> valuesAfter(const std::vector<Group>& groups, const std::string& code) {
  std::vector<std::string> out;
  for (const Group& g : groups) {
    if (g.code == code) out.push_back(g.value);
  }
  return out;
}

TEST(DxfLayerName, SpellsOutAndCollapsesWhatALayerCannotHold) {
  const struct {
    const char* name;
    std::size_t index;
    const char* layer;
  } cases[] = {
      {"Größe 1", 0, "Groesse_1"}, {"ÄÖÜ äöü ß", 0, "AeOeUe_aeoeue_ss"}, {"!!!", 2, "OBJEKT_3"},
      {"", 0, "OBJEKT_1"},         {"__a--b__", 0, "a--b"},            {"Herz ♥ rot", 4, "Herz_rot"},
      {"é", 9, "OBJEKT_10"},
  };
  // "é" begins with the same byte as the umlauts but has no spelling, so both its bytes collapse
  // into one underscore, which trimming removes; index 9 then gives "OBJEKT_10".
  for (const auto& c : cases) EXPECT_EQ(dxfLayerName(c.name, c.index), c.layer) << c.name;
}

TEST(DxfExport, AnEmptyDesignIsTheBareFrameOfTheFormat) {
  EXPECT_EQ(dxfOf(project("Leer", {})),
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n"
            "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

TEST(DxfExport, WritesOneLayerPerVisibleObjectAndFlipsY) {
  // Covers a repeated name, a name without usable characters, a hidden object and an outline of a
  // single point.
  const Json record =
      project("Namen", {designObject("Größe 1", squarePath(10), fillParams()),
                        designObject("Größe 1", polygonPath({{0, 12.34567}, {5, 12.34567}}, false), runningParams()),
                        designObject("!!!", polygonPath({{0, 0}, {1, 0}}, false), noneParams()),
                        designObject("Versteckt", squarePath(3), fillParams(), "c1", false),
                        designObject("Punkt", polygonPath({{1, 1}}, false), runningParams())});
  const std::vector<Group> groups = groupsOf(dxfOf(record));
  // Four visible objects and the layer 0, though one name repeats.
  EXPECT_EQ(valuesAfter(groups, "70")[1], "5");
  const std::vector<std::string> names = valuesAfter(groups, "2");
  // The repeated name appears once, the hidden object not at all, and "Punkt" keeps its layer
  // although nothing is drawn on it.
  EXPECT_EQ(names, (std::vector<std::string>{"HEADER", "TABLES", "LAYER", "0", "Groesse_1", "OBJEKT_3", "Punkt",
                                             "ENTITIES"}));
  // The lone point gives no polyline; the object of mode none gives one.
  EXPECT_EQ(valuesAfter(groups, "8"), (std::vector<std::string>{"Groesse_1", "Groesse_1", "OBJEKT_3"}));
  EXPECT_EQ(valuesAfter(groups, "90"), (std::vector<std::string>{"4", "2", "2"}));
  const std::vector<std::string> ys = valuesAfter(groups, "20");
  // The square's corners run -10, -10, 10, 10 in y and come out negated; 12.34567 also shows the
  // rounding to three decimals. The two values left out are the flipped zeros of "!!!".
  EXPECT_EQ(std::vector<std::string>(ys.begin(), ys.begin() + 6),
            (std::vector<std::string>{"10", "10", "-10", "-10", "-12.346", "-12.346"}));
  EXPECT_EQ(groups.back().value, "EOF");
}

TEST(DxfExport, FlattensCurvesAndMarksClosedOutlines) {
  Json circle = Json{{"subpaths", Json::array()}};
  // Handle length for a quarter circle of radius 10 as a cubic curve, about 5.523; the curve
  // strays from the true circle by less than 0.003 mm, far below the tolerance tested.
  const double k = 0.5522847498307936 * 10;
  Json anchors = Json::array();
  const double pts[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  const double tangents[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    const double x = pts[i][0], y = pts[i][1], tx = tangents[i][0] * k, ty = tangents[i][1] * k;
    anchors.push_back(Json{{"p", {{"x", x}, {"y", y}}},
                           {"hIn", {{"x", x - tx}, {"y", y - ty}}},
                           {"hOut", {{"x", x + tx}, {"y", y + ty}}},
                           {"smooth", true}});
  }
  circle["subpaths"].push_back(Json{{"closed", true}, {"anchors", anchors}});
  const std::vector<Group> groups = groupsOf(dxfOf(project("Kreis", {designObject("Kreis", circle, fillParams())})));
  const std::vector<std::string> xs = valuesAfter(groups, "10");
  const std::vector<std::string> ys = valuesAfter(groups, "20");
  // Joining the four anchors alone would give 4 points; more than 16 shows that the quarters were
  // subdivided.
  ASSERT_GT(xs.size(), 16u);
  EXPECT_EQ(valuesAfter(groups, "90").at(0), std::to_string(xs.size()));
  // Entities come last in the file, so the last 70 belongs to the polyline.
  EXPECT_EQ(valuesAfter(groups, "70").back(), "1");
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The distance from the origin does not depend on the sign of y, so the flip needs no undoing.
    const double r = std::hypot(std::stod(xs[i]), std::stod(ys[i]));
    EXPECT_NEAR(r, 10, 0.1) << i;  // every point on the circle within the tolerance
  }
  EXPECT_NE(xs.front() + "," + ys.front(), xs.back() + "," + ys.back()) << "the closing point is not repeated";
}

}  // namespace
}  // namespace tsr::vector
