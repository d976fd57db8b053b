// Pictures of the column decomposition and of the centerline satin over
// the letter fixture (see tests/support/satin_picture.h): each letter's
// columns as guides, and its skeleton satin with the prepared lines.
#include "satin/column_decomposition.h"
#include "satin/skeleton_satin.h"
#include "tests/satin_letters.h"
#include "tests/support/satin_picture.h"

namespace tsr::satin {
namespace {

using geometry::Polyline;
using tsr::testing::registerSatinPicture;
using tsr::testing::SatinPicture;

// Decomposes the same rings it draws, so the guides land on the letter. Only the first ring of
// each column becomes a guide, and the number of columns goes into the title. When there is no
// decomposition, the letter is still drawn and the title ends in "(none)".
SatinPicture columnsPicture(const tsr::testing::SatinShape& shape) {
  SatinPicture picture{.title = shape.name + ": columns", .rings = shapeRings(*shape.path)};
  if (auto columns = decomposeIntoColumns(picture.rings)) {
    for (const SatinColumn& column : *columns) picture.guides.push_back(column.rings[0]);
    picture.title += " (" + std::to_string(columns->size()) + ")";
  } else {
    picture.title += " (none)";
  }
  return picture;
}

SatinPicture skeletonPicture(const tsr::testing::SatinShape& shape) {
  SatinPicture picture{.title = shape.name + ": centerline satin, centre zigzag underlay",
                       .rings = shapeRings(*shape.path)};
  for (const SkeletonLine& line : skeletonBranches(*shape.path)) picture.guides.push_back(line.points);
  SatinPieces pieces = skeletonSatin(*shape.path, 0.4, 1.5, model::SatinUnderlay::kCenterZigzag);
  picture.underlay = std::move(pieces.underlay);
  picture.cover = std::move(pieces.cover);
  return picture;
}

// Turns spaces into hyphens and keeps other characters, so "a b" gives "a-b".
std::string fileName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == ' ' ? '-' : c;
  return out;
}

// The constant exists for its initializer, which registers the pictures during static
// initialization. Each callback holds a reference to its shape, so the list from satinShapes()
// must live as long as the callbacks can be called.
const bool registered = [] {
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    registerSatinPicture("columns-" + fileName(shape.name), [&shape] { return columnsPicture(shape); });
    registerSatinPicture("skeleton-" + fileName(shape.name), [&shape] { return skeletonPicture(shape); });
  }
  return true;
}();

}  // namespace
}  // namespace tsr::satin
