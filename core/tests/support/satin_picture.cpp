/*
 * Turns one set of millimetre polylines into SVG text and keeps the list of fixtures that supply
 * such sets. The geometry is measured first, because its extent fixes the scale, and line widths,
 * dots and labels are sized from that. Elements are then appended in painting order, so later ones
 * cover earlier ones: background, rings, guides, travel, underlay, cover, title.
 */
#include "tests/support/satin_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tsr::testing {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kMarginMm = 2;
constexpr double kLargestPx = 2400;
constexpr double kFinestPxPerMm = 60;

// Four decimals are enough for the smallest unit used here: 1/60 mm is written as 0.0167.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// Escapes what would open a tag or an entity in element text. Quotes stay as they are, so the
// result does not fit an attribute value.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

geometry::Box pictureBox(const SatinPicture& picture) {
  geometry::Box box;
  auto extend = [&](const std::vector<Polyline>& lines) {
    for (const Polyline& line : lines) {
      for (Point p : line) {
        // One infinite coordinate would stretch the box without limit and ruin the scale for the
        // whole picture.
        if (std::isfinite(p.x) && std::isfinite(p.y)) geometry::extendBox(box, p);
      }
    }
  };
  extend(picture.rings);
  extend(picture.guides);
  extend(picture.underlay);
  extend(picture.cover);
  // Without a finite point there is no extent to scale by; the 1 mm square still gives a picture
  // that shows its title.
  if (geometry::isEmptyBox(box)) box = {0, 0, 1, 1};
  return box;
}

// Serves both the points attribute and, after an "M", path data, where further pairs count as
// line-to.
std::string pointList(const Polyline& line) {
  std::string out;
  for (Point p : line) out += number(p.x) + "," + number(p.y) + " ";
  return out;
}

void drawTravel(std::string& svg, Point from, Point to, double unit) {
  svg += "<line x1='" + number(from.x) + "' y1='" + number(from.y) + "' x2='" + number(to.x) + "' y2='" +
         number(to.y) + "' stroke='#777' stroke-width='" + number(unit) + "' stroke-dasharray='" +
         number(6 * unit) + "," + number(4 * unit) + "'/>\n";
}

void drawRuns(std::string& svg, const satin::Runs& runs, const std::string& colour, const std::string& label,
              double unit) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Polyline& run = runs[i];
    if (run.empty()) continue;
    // Travel joins direct neighbours only: an empty run between two others leaves no dashed line
    // across the gap, and its number is missing from the labels.
    if (i > 0 && !runs[i - 1].empty()) drawTravel(svg, runs[i - 1].back(), run.front(), unit);
    svg += "<polyline points='" + pointList(run) + "' fill='none' stroke='" + colour + "' stroke-width='" +
           number(unit) + "' stroke-linejoin='round'/>\n";
    for (Point p : run) {
      svg += "<circle cx='" + number(p.x) + "' cy='" + number(p.y) + "' r='" + number(1.6 * unit) + "' fill='" +
             colour + "'/>\n";
    }
    const Point start = run.front();
    svg += "<circle cx='" + number(start.x) + "' cy='" + number(start.y) + "' r='" + number(6 * unit) +
           "' fill='none' stroke='#0a0' stroke-width='" + number(1.5 * unit) + "'/>\n";
    svg += "<text x='" + number(start.x + 7 * unit) + "' y='" + number(start.y - 7 * unit) + "' font-size='" +
           number(14 * unit) + "' fill='#0a0' font-family='sans-serif'>" + label + std::to_string(i) + "</text>\n";
  }
}

// The list is built on the first call, so a static initialiser in another source file can register
// before this file's own statics are set up.
std::vector<SatinPictureFixture>& fixtures() {
  static std::vector<SatinPictureFixture> list;
  return list;
}

}  // namespace

std::string satinPictureSvg(const SatinPicture& picture) {
  const geometry::Box box = pictureBox(picture);
  const double x0 = box.minX - kMarginMm;
  const double w = box.maxX - box.minX + 2 * kMarginMm;
  // The longer side sets the scale, up to the finest allowed. A box 96 mm wide is 100 mm with
  // margins and gets 2400 / 100 = 24 px per mm; one of 10 mm would get 2400 / 14 = 171 and is held
  // at 60.
  const double pxPerMm = std::min(kFinestPxPerMm, kLargestPx / std::max(w, box.maxY - box.minY + 2 * kMarginMm));
  // One screen pixel in millimetres: line widths stay thin at every scale.
  const double unit = 1 / pxPerMm;
  // Added after the scale is fixed, so a tall picture may be 24 px higher than the largest size.
  const double titleRoom = 24 * unit;
  const double y0 = box.minY - kMarginMm - titleRoom;
  const double h = box.maxY - box.minY + 2 * kMarginMm + titleRoom;
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + number(w * pxPerMm) + "' height='" +
                    number(h * pxPerMm) + "' viewBox='" + number(x0) + " " + number(y0) + " " + number(w) + " " +
                    number(h) + "'>\n";
  svg += "<rect x='" + number(x0) + "' y='" + number(y0) + "' width='" + number(w) + "' height='" + number(h) +
         "' fill='white'/>\n";
  if (!picture.rings.empty()) {
    std::string d;
    for (const Polyline& ring : picture.rings) {
      if (ring.empty()) continue;
      d += "M" + pointList(ring) + "Z ";
    }
    // Even-odd filling leaves holes open whichever way their rings turn.
    svg += "<path d='" + d + "' fill='#e8e4d8' fill-rule='evenodd' stroke='#444' stroke-width='" + number(unit) +
           "'/>\n";
  }
  for (const Polyline& guide : picture.guides) {
    svg += "<polyline points='" + pointList(guide) + "' fill='none' stroke='#c9a' stroke-width='" +
           number(2 * unit) + "'/>\n";
  }
  if (!picture.underlay.empty() && !picture.underlay.back().empty() && !picture.cover.empty() &&
      !picture.cover.front().empty()) {
    drawTravel(svg, picture.underlay.back().back(), picture.cover.front().front(), unit);
  }
  drawRuns(svg, picture.underlay, "#2a5db0", "u", unit);
  drawRuns(svg, picture.cover, "#b02a2a", "c", unit);
  svg += "<text x='" + number(x0 + 8 * unit) + "' y='" + number(y0 + 18 * unit) + "' font-size='" + number(16 * unit) +
         "' font-family='sans-serif'>" +
         escaped(picture.title) + "</text>\n";
  return svg + "</svg>\n";
}

const std::vector<SatinPictureFixture>& satinPictureFixtures() { return fixtures(); }

// Returning a value lets the call initialise a constant at namespace scope and so run before main.
// Names are not compared here, but each becomes a file name, so they need to differ.
bool registerSatinPicture(std::string name, std::function<SatinPicture()> make) {
  fixtures().push_back({std::move(name), std::move(make)});
  return true;
}

}  // namespace tsr::testing
