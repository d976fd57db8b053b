// Readers of the arguments that the model's file, shape and symmetry
// operations share (affines, points, paths, axes, sectors, id lists), and
// writers of the values they answer. A malformed argument is a fault of the
// crossing, not of the design: it fails with the stage "facade".
#pragma once

#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/affine.h"
#include "geometry/path.h"
#include "geometry/symmetry.h"

namespace tsr::wasm::internal {

Error argumentFault(std::string message);

Result<std::vector<std::string>> idList(const Json& list);
Result<geometry::Affine> affineArg(const Json& raw);
Result<geometry::Point> pointArg(const Json& raw);
Result<geometry::Path> pathArg(const Json& raw);
Result<int> sectorArg(const Json& raw);
// The same for a joined symmetry, failing with "symmetry.joined.invalidRegion".
Result<int> joinedSectorArg(const Json& raw);
Result<geometry::SymmetryAxis> axisArg(const Json& raw);

// Negative zero is written as 0, as JavaScript's JSON.stringify would.
Json affineJson(const geometry::Affine& m);
Json pointJson(geometry::Point p);

}  // namespace tsr::wasm::internal
