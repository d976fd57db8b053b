/*
 * Checks the SVG text of small projects built in memory. svgOf runs the export on a record,
 * linesOf and pathLines cut the result into lines and path elements, and the tests then compare
 * whole texts or telling fragments. pathLines also holds each element against isPathElement, so a
 * malformed one fails whichever test reads it. Because that checker is handwritten, it has a test
 * of its own.
 */
#include "vector/svg_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "vector/internal/test_project.h"

namespace tsr::vector {
namespace {

using namespace testing;

std::string svgOf(const Json& record) { return exportSvg(model::ProjectView::borrow(record)); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether a line is one empty path element with quoted attributes and
// nothing else. Written by hand: the standard regex engine recurses once a
// character, and a long outline's "d" runs it off the stack.
bool isPathElement(const std::string& line) {
  const std::string open = "  <path", close = "/>";
  // The length test keeps the opening and the closing from overlapping, so the scan below never
  // starts beyond its end.
  if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size() ||
      line.compare(line.size() - close.size(), close.size(), close) != 0) {
    return false;
  }
  std::size_t at = open.size();
  const std::size_t end = line.size() - close.size();
  int attributes = 0;
  while (at < end) {
    // Each turn reads one attribute and starts at the single space before it, so attributes that
    // touch are rejected.
    if (line[at++] != ' ') return false;
    const std::size_t nameStart = at;
    while (at < end && ((line[at] >= 'a' && line[at] <= 'z') || line[at] == '-')) ++at;
    // A name needs at least one lower-case letter or hyphen, so D= stops here, as does a value
    // without its opening quote.
    if (at == nameStart || line.compare(at, 2, "=\"") != 0) return false;
    const std::size_t closing = line.find('"', at + 2);
    if (closing == std::string::npos || closing >= end) return false;
    // When neither bracket follows, find_first_of gives npos, the largest value, and the
    // comparison is false.
    if (line.find_first_of("<>", at + 2) < closing) return false;
    at = closing + 1;
    ++attributes;
  }
  // An element without attributes skips the loop and is refused here.
  return attributes > 0;
}

// The path elements of a drawing, one per line as the writer puts them.
std::vector<std::string> pathLines(const std::string& svg) {
  std::vector<std::string> out;
  for (const std::string& line : linesOf(svg)) {
    if (line.rfind("  <path", 0) != 0) continue;
    // A malformed line is reported but still kept, so the tests' element counts stay right.
    EXPECT_TRUE(isPathElement(line)) << line;
    out.push_back(line);
  }
  return out;
}

TEST(SvgExport, APathElementIsToldFromAnythingElse) {
  EXPECT_TRUE(isPathElement(R"(  <path d="M 0 0 L 1 1 Z" fill="#ff0000"/>)"));
  // A value of 200000 characters shows that the checker copes with very long outlines.
  EXPECT_TRUE(isPathElement("  <path d=\"M " + std::string(200000, '1') + " Z\"/>"));
  for (const char* bad : {"  <path/>", R"(  <path d="M 0 0"></path>)", R"(  <path d="M <0"/>)", R"(  <path d=M/>)",
                          R"(  <path d="M 0 0"fill="x"/>)", R"(  <path D="M"/>)", R"(  <path d="M/>)"}) {
    EXPECT_FALSE(isPathElement(bad)) << bad;
  }
}

// The square reaches 10 mm to each side of the origin: 20 mm plus twice the 2 mm margin gives 24,
// starting at -12.
TEST(SvgExport, FramesASquareInMillimetresWithTheMargin) {
  const std::string svg = svgOf(project("Rose", {designObject("Quadrat", squarePath(10), fillParams())}));
  EXPECT_EQ(svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24mm\" height=\"24mm\" viewBox=\"-12 -12 24 24\">\n"
            "  <title>Rose</title>\n"
            "  <path d=\"M -10 -10 L 10 -10 L 10 10 L -10 10 Z\" fill=\"#ff0000\" fill-rule=\"evenodd\" "
            "data-name=\"Quadrat\"/>\n"
            "</svg>\n");
}

// One object is hidden and the other has no stitches, so neither is drawn and the 30 mm guide does
// not widen the frame. The 100 by 80 mm hoop plus margins gives 104 by 84.
TEST(SvgExport, AnEmptyDesignTakesTheHoopAndKeepsItsTitle) {
  Json record = project("A & B \"1\" <x> 'y'", {designObject("hidden", squarePath(5), fillParams(), "c1", false),
                                                designObject("guide", squarePath(30), noneParams())});
  const std::vector<std::string> lines = linesOf(svgOf(record));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"104mm\" height=\"84mm\" viewBox=\"-52 -42 104 84\">");
  EXPECT_EQ(lines[1], "  <title>A &amp; B &quot;1&quot; &lt;x&gt; 'y'</title>");
  EXPECT_EQ(lines[2], "</svg>");
}

// The line is 10 mm high but has no width, which is what sends the frame to the hoop. The line
// itself must still be drawn.
TEST(SvgExport, AVerticalLineAloneHasNoWidthSoTheHoopFramesIt) {
  const std::string svg =
      svgOf(project("Line", {designObject("Strich", polygonPath({{3, -5}, {3, 5}}, false), runningParams())}));
  EXPECT_NE(svg.find("viewBox=\"-52 -42 104 84\""), std::string::npos) << svg;
  EXPECT_EQ(pathLines(svg).size(), 1u);
}

TEST(SvgExport, DrawsEachModeAsItWillLook) {
  Json ring = squarePath(10);
  // Both squares run in the same direction, so only the even-odd rule leaves the inner one open as
  // a hole.
  ring["subpaths"].push_back(squarePath(4)["subpaths"][0]);
  Json record = project(
      "Modes",
      {designObject("Area", ring, fillParams()),
       designObject("Run", polygonPath({{-20, 0}, {20, 0}}, false), runningParams()),
       designObject("Band", polygonPath({{-20, 8}, {0, 9}, {20, 8}}, false), satinParams(3.5, "contour")),
       designObject("Column", polygonPath({{-15, -2}, {15, -2}, {15, 2}, {-15, 2}}, true), satinParams(2, "auto")),
       designObject("Unknown colour", polygonPath({{0, 0}, {1, 1}}, false), runningParams(), "missing")});
  const std::vector<std::string> paths = pathLines(svgOf(record));
  ASSERT_EQ(paths.size(), 5u);
  EXPECT_NE(paths[0].find("d=\"M -10 -10 L 10 -10 L 10 10 L -10 10 Z M -4 -4 L 4 -4 L 4 4 L -4 4 Z\" fill=\"#ff0000\" "
                          "fill-rule=\"evenodd\""),
            std::string::npos);
  EXPECT_NE(paths[1].find("fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.4\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\" data-name=\"Run\""),
            std::string::npos);
  // The open contour satin is stroked at its own 3.5 mm, not at the 0.4 mm of a running line.
  EXPECT_NE(paths[2].find("stroke-width=\"3.5\""), std::string::npos) << paths[2];
  // The closed column with the automatic style is filled as an area instead.
  EXPECT_NE(paths[3].find("fill-rule=\"evenodd\" data-name=\"Column\""), std::string::npos) << paths[3];
  // No palette entry has the id "missing", so the line falls back to black.
  EXPECT_NE(paths[4].find("stroke=\"#000000\""), std::string::npos) << paths[4];
}

TEST(SvgExport, AProfiledSatinIsItsBandOutlineAndWidensTheFrame) {
  Json params = satinParams(2, "contour");
  params["widthProfile"] = Json::array({Json{{"position", 0}, {"widthMm", 1}}, Json{{"position", 1}, {"widthMm", 4}}});
  params["cap"] = "none";
  const std::string svg = svgOf(project("Taper", {designObject("Taper", polygonPath({{-10, 0}, {10, 0}}, false), params)}));
  const std::vector<std::string> paths = pathLines(svg);
  ASSERT_EQ(paths.size(), 1u);
  const std::string head = "  <path d=\"M ", tail = " Z\" fill=\"#ff0000\" data-name=\"Taper\"/>";
  ASSERT_GT(paths[0].size(), head.size() + tail.size()) << paths[0];
  EXPECT_EQ(paths[0].substr(0, head.size()), head) << paths[0];
  EXPECT_EQ(paths[0].substr(paths[0].size() - tail.size()), tail) << paths[0];
  // The first quote after the head is the one that ends d, which proves that nothing but path data
  // lies between head and tail.
  EXPECT_EQ(paths[0].find('"', head.size()), paths[0].size() - tail.size() + 2) << paths[0];
  // Half of the widest width, 2 mm, on every side of the line's box.
  EXPECT_NE(svg.find("width=\"28mm\" height=\"8mm\" viewBox=\"-14 -4 28 8\""), std::string::npos) << svg;
}

TEST(SvgExport, SameProjectSameText) {
  // The size has more than three decimals, so rounding takes part in the comparison.
  const Json record = project("Twice", {designObject("Quadrat", squarePath(7.123456), fillParams())});
  EXPECT_EQ(svgOf(record), svgOf(record));
}

}  // namespace
}  // namespace tsr::vector
