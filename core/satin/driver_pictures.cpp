// Pictures of the whole satin of a shape as the driver lays it (see
// tests/support/satin_picture.h): every letter and band of the satin
// fixture in auto style, a few in centerline style, and the shapes the
// driver's own roads are chosen for.
#include "geometry/path.h"
#include "satin/satin_driver.h"
#include "tests/satin_letters.h"
#include "tests/support/satin_picture.h"

namespace tsr::satin {
namespace {

using geometry::Path;
using geometry::PathRef;
using geometry::Polyline;
using testing::registerSatinPicture;
using testing::SatinPicture;

model::SatinParams letterParams(std::optional<model::SatinStyle> style) {
  model::SatinParams params;
  params.profile.widthMm = 2.5;
  params.spacingMm = 0.4;
  params.underlay = model::SatinUnderlay::kCenterZigzag;
  params.style = style;
  return params;
}

SatinPicture wholeSatin(const std::string& title, const PathRef& path, const model::SatinParams& params) {
  SatinPicture picture{.title = title};
  picture.rings = geometry::pathPolylines(*path, 0.05);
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

SatinPicture assembledSatin(const std::string& title, const PathRef& path, const model::SatinParams& params) {
  SatinPicture picture{.title = title + ", assembled"};
  picture.rings = geometry::pathPolylines(*path, 0.05);
  const Result<Runs> runs = satinPath(path, params);
  if (runs.isError()) {
    picture.title += " (" + runs.error().message + ")";
    return picture;
  }
  picture.cover = runs.value();
  return picture;
}

bool registerShapes() {
  for (const testing::SatinShape& shape : testing::satinShapes()) {
    const std::string name = shape.kind + "-" + shape.name;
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

const bool registered = registerShapes();

}  // namespace
}  // namespace tsr::satin
