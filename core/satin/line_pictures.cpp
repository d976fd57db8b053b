// Pictures of the along-line satin and of the stitching every satin shares
// (see tests/support/satin_picture.h).
#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

#include "common/js_math.h"
#include "geometry/test_shapes.h"
#include "geometry/width_profile.h"
#include "satin/along_line.h"
#include "satin/column_planner.h"
#include "satin/internal/test_shapes.h"
#include "satin/satin_underlay.h"
#include "tests/satin_letters.h"
#include "tests/support/satin_picture.h"

namespace tsr::satin {
namespace {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using tsr::testing::registerSatinPicture;
using tsr::testing::SatinPicture;
using geometry::testing::rectangleRing;
using testing::arcLine;
using testing::quarterBand;

// Keeps the two ends of each rung and its width w, the form narrowColumnRun takes; the middle
// point is left out.
std::vector<Rung> rungsOf(const Column& column) {
  std::vector<Rung> rungs;
  for (const ColumnRung& r : column) rungs.push_back({r.a, r.b, r.w});
  return rungs;
}

// The outline and the underlay come from a band of 60 steps, the cover from the same band in 90.
// Along the middle radius of 8.5 mm the quarter turn is about 13.4 mm, so the cover's rungs lie
// about 0.15 mm apart and the underlay's about 0.22 mm.
SatinPicture bandUnderlay(model::SatinUnderlay kind, const char* title) {
  const testing::QuarterBand band = quarterBand(6, 11, 60);
  SatinPicture picture{.title = title, .rings = {band.ring}};
  // The rings must be in the picture before this call, since the underlay is worked out against
  // the same rings that are drawn.
  picture.underlay = satinColumnUnderlay({band.column}, picture.rings, kind);
  picture.cover = {narrowColumnRun(rungsOf(quarterBand(6, 11, 90).column))};
  return picture;
}

SatinPicture alongLine(const char* title, const Polyline& line, Closure closure, double width,
                       const AlongLineOptions& options = {}) {
  SatinPicture picture{.title = title, .guides = {line}};
  // Only the guide repeats the first point, to draw the closing side; satinAlongLine gets the line
  // without the repeat and learns of the closing from closure. The test for an empty line comes
  // first because front() needs a point.
  if (closure == Closure::kClosed && !line.empty()) picture.guides[0].push_back(line.front());
  picture.cover = {satinAlongLine(line, closure, width, 0.4, options)};
  return picture;
}

// The lambda runs once while the program's statics are set up, and the bool exists only to make
// that happen. Shared lines such as corner are captured by value, so a picture can still be built
// after this function has returned and its locals are gone.
const bool registeredLines = [] {
  const Polyline corner{{0, 10}, {10, 10}, {10, 0}};
  registerSatinPicture("line-l-corner", [corner] {
    return alongLine("Line, 3 mm, L corner, split 8", corner, Closure::kOpen, 3, {.splitMm = 8});
  });
  registerSatinPicture("line-l-corner-wide-split", [corner] {
    return alongLine("Line, 6 mm, L corner, split 4", corner, Closure::kOpen, 6, {.splitMm = 4});
  });
  // Each segment runs 12 mm across and 4 mm down, so the heading swings between 18.4 and 161.6
  // degrees, a turn of 143 degrees at both inner points. The two pictures of this line differ only
  // in splitMm.
  const Polyline sharp{{0, 0}, {12, 4}, {0, 8}, {12, 12}};
  registerSatinPicture("line-sharp-turns-no-split", [sharp] {
    return alongLine("Line, 3 mm, 143 degree turns, split 0 (miter 2.5)", sharp, Closure::kOpen, 3);
  });
  registerSatinPicture("line-sharp-turns-split", [sharp] {
    return alongLine("Line, 3 mm, 143 degree turns, split 8 (miter 6)", sharp, Closure::kOpen, 3, {.splitMm = 8});
  });
  registerSatinPicture("line-hairpin", [] {
    return alongLine("Line, 2 mm, hairpin of 170 degrees: no corner", {{0, 0}, {12, 0.5}, {0, 2.6}}, Closure::kOpen, 2);
  });
  registerSatinPicture("line-round-caps", [] {
    // The arc spans 5.6 - 3.4 = 2.2 radians at a radius of 12 mm, a line of about 26.4 mm in 60
    // pieces of 0.44 mm.
    return alongLine("Line, 4 mm, round caps", arcLine({0, 0}, 12, 3.4, 5.6, 60), Closure::kOpen, 4,
                     {.caps = SatinCaps{true, true}});
  });
  registerSatinPicture("line-straight-round-caps", [] {
    return alongLine("Line, 4 mm, round caps", {{0, 0}, {8, 0}}, Closure::kOpen, 4,
                     {.caps = SatinCaps{true, true}});
  });
  registerSatinPicture("line-foam-bars", [] {
    return alongLine("Line, 4 mm, foam bars, caps ignored", {{0, 0}, {14, 0}}, Closure::kOpen, 4,
                     {.foam = true, .caps = SatinCaps{true, true}});
  });
  registerSatinPicture("line-profile-taper-caps", [] {
    // Pairs of position along the line, 0 to 1, and width in mm. On this line of 26 mm the width
    // climbs from 1 to 4 mm over the first 0.3 · 26 = 7.8 mm and falls to 0.6 mm over the last 7.8
    // mm.
    const geometry::WidthProfile profile{{0, 1}, {0.3, 4}, {0.7, 4}, {1, 0.6}};
    const Polyline line = arcLine({0, 20}, 20, -2.2, -0.9, 80);
    // Radius times the angle from -2.2 to -0.9 radians. The end slopes need this length because
    // the profile knows only shares of the line, not millimetres; change the arc and this must
    // change with it.
    const double length = 20 * 1.3;
    AlongLineOptions options{.caps = SatinCaps{true, true}, .width = geometry::satinWidthProfile(profile)};
    options.slopes = ProfileEndSlopes{geometry::profileEndSlope(profile, length, geometry::LineEnd::kStart),
                                      geometry::profileEndSlope(profile, length, geometry::LineEnd::kEnd)};
    return alongLine("Line with a width profile 1 > 4 > 0.6 mm, profile caps", line, Closure::kOpen, 4, options);
  });
  // Four corners without a repeat of the first: Closure::kClosed stands for the fourth side.
  registerSatinPicture("line-closed-square", [] {
    return alongLine("Closed square, 3 mm", {{0, 0}, {12, 0}, {12, 12}, {0, 12}}, Closure::kClosed, 3,
                     {.splitMm = 8});
  });
  registerSatinPicture("line-tight-s-curve", [] {
    // The first arc goes from (-4, 0) through (0, 4) to (4, 0), the second on through (8, -4) to
    // (12, 0). Both head the same way where they meet, so the S has no corner there. Half the
    // width is 2.5 mm, which leaves the inner edge a radius of only 1.5 mm against 6.5 mm outside.
    Polyline s = arcLine({0, 0}, 4, std::numbers::pi, 0, 60);
    const Polyline second = arcLine({8, 0}, 4, std::numbers::pi, 2 * std::numbers::pi, 60);
    // Starts at the second point, as the second arc begins at (4, 0), where the first one ends.
    s.insert(s.end(), second.begin() + 1, second.end());
    return alongLine("S curve of 4 mm radius, 5 mm wide", s, Closure::kOpen, 5, {.splitMm = 8});
  });
  registerSatinPicture("rope-tilt-30", [] {
    const Polyline line = arcLine({0, 0}, 12, 3.4, 5.6, 60);
    return SatinPicture{.title = "Tilted rope, 3 mm, 30 degrees",
                        .guides = {line},
                        .cover = {tiltedSatin(line, Closure::kOpen, 3, 0.4, 30)}};
  });
  registerSatinPicture("rope-closed-tilt-minus-45", [] {
    Polyline circle = arcLine({0, 0}, 8, 0, 2 * std::numbers::pi, 90);
    // A full turn in 90 steps gives 91 points with the last back on the first; a closed line must
    // not hold that point twice.
    circle.pop_back();
    return SatinPicture{.title = "Tilted rope, closed, 2.5 mm, -45 degrees",
                        .guides = {circle},
                        .cover = {tiltedSatin(circle, Closure::kClosed, 2.5, 0.5, -45)}};
  });
  return true;
}();

// The planner's columns of a fixture shape, with the column underlay that
// follows them.
SatinPicture plannedWithUnderlay(const std::string& name, model::SatinUnderlay underlay) {
  const geometry::PathRef path = tsr::testing::satinShape(name);
  model::SatinParams params;
  params.underlay = underlay;
  SatinPicture picture{.title = "Planned columns of " + name + " with their column underlay",
                       .rings = *geometry::pathPolylines(path, 0.05)};
  // When the planner returns nothing, the picture still shows the shape's outline, without
  // stitches. The callback gives the planner no runs of its own.
  if (std::optional<PlannerResult> planned =
          satinColumnPlanner(*path, params, 0.4, 8, [](PlannerContext&) { return Runs{}; })) {
    picture.underlay = planned->underlay;
    picture.cover = planned->cover;
  }
  return picture;
}

const bool registeredPlanned = [] {
  for (const char* name : {"u bend", "s band 4", "arc band 6", "S"}) {
    // The file name gets hyphens for spaces, so "u bend" becomes planned-underlay-u-bend, while
    // the lookup of the shape keeps the name with its spaces. Capturing the bare pointer is sound
    // because it points to a string literal.
    std::string file = std::string("planned-underlay-") + name;
    std::replace(file.begin(), file.end(), ' ', '-');
    registerSatinPicture(file, [name] { return plannedWithUnderlay(name, model::SatinUnderlay::kCenterZigzag); });
  }
  return true;
}();

const bool registered = [] {
  registerSatinPicture("underlay-zigzag-curved-band", [] {
    return bandUnderlay(model::SatinUnderlay::kZigzag, "Column underlay, zigzag, 5 mm curved band");
  });
  registerSatinPicture("underlay-centre-zigzag-curved-band", [] {
    return bandUnderlay(model::SatinUnderlay::kCenterZigzag, "Column underlay, centre zigzag, 5 mm curved band");
  });
  registerSatinPicture("narrow-waist", [] {
    // 3 mm down to 0.5 mm and back: the waist is one centre line.
    Polyline top;
    Polyline bottom;
    std::vector<Rung> rungs;
    // The small tolerance lets the last rung at 14 mm through although x is a sum of rounded 0.4
    // mm steps; that makes 36 rungs.
    for (double x = 0; x <= 14 + 1e-9; x += 0.4) {
      // Full width up to 4 mm, then 1.25 mm less per mm: at x = 5 the rung is 1.75 mm, from 6 to 8
      // it is 0.5 mm, and by 10 it is back at 3 mm.
      const double w = x <= 4 ? 3 : x <= 6 ? 3 - 1.25 * (x - 4) : x <= 8 ? 0.5 : x <= 10 ? 0.5 + 1.25 * (x - 8) : 3;
      rungs.push_back({{x, -w / 2}, {x, w / 2}});
      top.push_back({x, -w / 2});
      // Put in at the front so that the lower edge runs backwards; appended to the top edge it
      // then closes a ring that does not cross itself.
      bottom.insert(bottom.begin(), {x, w / 2});
    }
    top.insert(top.end(), bottom.begin(), bottom.end());
    return SatinPicture{.title = "Column narrowing 3 > 0.5 > 3 mm", .rings = {top}, .cover = {narrowColumnRun(rungs)}};
  });
  registerSatinPicture("split-long-over-hole", [] {
    SatinPicture picture{.title = "20 mm satin cut at 8 mm, and at a hole",
                         .rings = {rectangleRing(0, 0, 20, 12), rectangleRing(8, 7, 12, 11)}};
    Run zigzag;
    // 17 needles swing between x = 0 and x = 20 while y goes from 0.5 to 11.7. Each stitch is
    // about 20 mm long, well over the 8 mm limit, so none can stay whole.
    for (int i = 0; i <= 16; ++i) zigzag.push_back({i % 2 == 0 ? 0.0 : 20.0, 0.5 + 0.7 * i});
    // The uncut zigzag stays as the guide, to compare with the cut cover.
    picture.guides = {zigzag};
    picture.cover = satinSplitLong({zigzag}, picture.rings, 8);
    return picture;
  });
  registerSatinPicture("centre-run-l-band", [] {
    SatinPicture picture{.title = "Centre run round the corner of a 0.8 mm band",
                         .rings = {{{-0.4, -0.4}, {5.4, -0.4}, {5.4, 5}, {4.6, 5}, {4.6, 0.4}, {-0.4, 0.4}}}};
    Polyline line;
    // The line follows the middle of both legs, 0.4 mm from either side, with points 0.1 mm apart.
    // The second loop starts at k = 1 so that the corner (5, 0) is not doubled, and it stops at y
    // = 4.5, half a millimetre before the band's end.
    for (int k = 0; k <= 50; ++k) line.push_back({0.1 * k, 0});
    for (int k = 1; k <= 45; ++k) line.push_back({5, 0.1 * k});
    picture.guides = {line};
    picture.cover = {columnCenterRun(line, picture.rings, CenterRunKind::kStem)};
    return picture;
  });
  return true;
}();

}  // namespace
}  // namespace tsr::satin
