// Pictures of the whole satin of a shape as the driver lays it (see
// tests/support/satin_picture.h): every letter and band of the satin
// fixture in auto style, a few in centerline style, and the shapes the
// driver's own roads are chosen for.
#include "geometry/path.h"
#include "geometry/width_profile.h"
#include "satin/satin_driver.h"
#include "tests/satin_letters.h"
#include "tests/support/satin_picture.h"

namespace tsr::satin {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::Polyline;
using tsr::testing::registerSatinPicture;
using tsr::testing::SatinPicture;

// The settings shared by the pictures here; lineParams starts from them and overrides some. An
// empty style leaves the choice of style to the driver, which the titles call auto.
model::SatinParams letterParams(std::optional<model::SatinStyle> style) {
  model::SatinParams params;
  params.profile.widthMm = 2.5;
  params.spacingMm = 0.4;
  params.underlay = model::SatinUnderlay::kCenterZigzag;
  params.style = style;
  return params;
}

// Closed subpaths as the shape's rings, open ones as the lines followed.
void drawPath(SatinPicture& picture, const PathRef& path) {
  for (const geometry::FlatPolyline& line : geometry::flattenPath(*path, 0.05)) {
    (line.closed ? picture.rings : picture.guides).push_back(line.points);
  }
}

// Hands satinPath a collector and draws what that gathered, so underlay and cover stay apart in
// the picture. The returned runs serve only to tell success from failure. On an error the message
// goes into the title and the path is still drawn.
SatinPicture wholeSatin(const std::string& title, const PathRef& path, const model::SatinParams& params) {
  SatinPicture picture{.title = title};
  drawPath(picture, path);
  SatinCollector raw;
  const Result<Runs> runs = satinPath(path, params, {.collector = &raw});
  if (runs.isError()) {
    picture.title += " (" + runs.error().message + ")";
    return picture;
  }
  picture.underlay = raw.underlay;
  picture.cover = raw.cover;
  return picture;
}

// Passes no collector and draws the finished runs as they are returned. They all go into the
// cover, so underlay is not told apart from cover here, unlike in wholeSatin.
SatinPicture assembledSatin(const std::string& title, const PathRef& path, const model::SatinParams& params) {
  SatinPicture picture{.title = title + ", assembled"};
  drawPath(picture, path);
  const Result<Runs> runs = satinPath(path, params);
  if (runs.isError()) {
    picture.title += " (" + runs.error().message + ")";
    return picture;
  }
  picture.cover = runs.value();
  return picture;
}

// The path becomes shared and constant, so callbacks can hold it by value without copying its
// points.
PathRef shapeOf(Path path) { return std::make_shared<const Path>(std::move(path)); }

// Gathers the lines as separate subpaths of one path, taking the first subpath polylinePath makes
// of each. This is how the two rails reach the driver as a single shape.
Path openLines(const std::vector<Polyline>& lines) {
  Path path;
  for (const Polyline& line : lines) path.subpaths.push_back(geometry::polylinePath(line).subpaths.front());
  return path;
}

// Fixes the contour style and keeps the 0.4 mm spacing of letterParams, so the road pictures
// differ only in what a caller sets here or changes afterwards.
model::SatinParams lineParams(double width, model::SatinUnderlay underlay, const std::string& cap) {
  model::SatinParams params = letterParams(model::SatinStyle::kContour);
  params.profile.widthMm = width;
  params.underlay = underlay;
  params.profile.cap = cap;
  return params;
}

// The driver's own roads: lines with caps, corners and profiles, open
// rails, and the along-line underlay joined into its cover.
void registerRoads() {
  // One line with two corners serves four pictures. The callbacks capture by value, so each keeps
  // its share of the path after this function has returned.
  const PathRef zigzagLine = shapeOf(openLines({{{0, 0}, {20, 0}, {20, 15}, {35, 5}}}));
  registerSatinPicture("driver-line-corners-caps", [=] {
    return assembledSatin("line 3 mm, corners, round caps", zigzagLine,
                          lineParams(3, model::SatinUnderlay::kCenterZigzag, "both"));
  });
  registerSatinPicture("driver-line-profile", [=] {
    model::SatinParams params = lineParams(3, model::SatinUnderlay::kZigzag, "both");
    params.profile.widthProfile = geometry::WidthProfile{{0, 0.5}, {0.5, 5}, {1, 1}};
    return assembledSatin("line with a width profile and caps", zigzagLine, params);
  });
  registerSatinPicture("driver-line-foam", [=] {
    model::SatinParams params = lineParams(4, model::SatinUnderlay::kNone, "both");
    params.profile.foam = true;
    return assembledSatin("foam line, end bars", zigzagLine, params);
  });
  registerSatinPicture("driver-line-tilt", [=] {
    model::SatinParams params = lineParams(3, model::SatinUnderlay::kCenterZigzag, "");
    params.profile.tiltDeg = 30;
    return assembledSatin("rope, tilt 30", zigzagLine, params);
  });
  // The rails are not parallel: they stand 3 mm apart at the start, 3.5 mm in the middle and 4 mm
  // at the end.
  const PathRef rails = shapeOf(openLines({{{0, 0}, {15, -4}, {30, 0}}, {{0, 3}, {15, -0.5}, {30, 4}}}));
  registerSatinPicture("driver-open-rails", [=] {
    return assembledSatin("two open rails", rails, lineParams(2.5, model::SatinUnderlay::kCenterZigzag, ""));
  });
}

// Each fixture shape gets three pictures: auto style with underlay and cover apart, auto style as
// assembled runs, and centerline style. Names start with the shape's kind, which keeps shapes of
// the same name but different kinds apart.
bool registerShapes() {
  registerRoads();
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    const std::string name = shape.kind + "-" + shape.name;
    // The callbacks copy the name, path and shape of this pass, so they do not depend on loop
    // variables that are gone when they run.
    const PathRef path = shape.path;
    registerSatinPicture("driver-auto-" + name, [=] { return wholeSatin(shape.name + ", auto", path, letterParams({})); });
    registerSatinPicture("driver-runs-" + name,
                         [=] { return assembledSatin(shape.name + ", auto", path, letterParams({})); });
    registerSatinPicture("driver-centerline-" + name, [=] {
      return wholeSatin(shape.name + ", centerline", path, letterParams(model::SatinStyle::kCenterline));
    });
  }
  return true;
}

// Its initializer makes the registrations during static initialization; the value itself carries
// nothing.
const bool registered = registerShapes();

}  // namespace
}  // namespace tsr::satin
