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
Result<Affine> affineArg(const Json& raw);
Result<Point> pointArg(const Json& raw);
Result<Path> pathArg(const Json& raw);
Result<int> sectorArg(const Json& raw);
// The same for a joined symmetry, failing with "symmetry.joined.invalidRegion".
Result<int> joinedSectorArg(const Json& raw);
Result<SymmetryAxis> axisArg(const Json& raw);

// Negative zero is written as 0, as JavaScript's JSON.stringify would.
Json affineJson(const Affine& m);
Json pointJson(Point p);

}  // namespace tsr::wasm::internal
