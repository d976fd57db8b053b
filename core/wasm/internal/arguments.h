// Readers of the arguments that the facade's operations share (numbers,
// boxes, affines, points, paths, axes, sectors, id lists), and writers of
// the values they answer. A malformed argument is a fault of the crossing,
// not of the design: it fails with the stage "facade".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/affine.h"
#include "geometry/path.h"
#include "geometry/symmetry.h"
#include "geometry/width_profile.h"
#include "model/satin_params.h"

namespace tsr::wasm::internal {

Error argumentFault(std::string message);
// A fault of the request that the caller shows as its own plain error: it
// carries no stage.
Error requestFault(std::string message);

// The member itself, not a copy (lists are walked in place); null when the
// record is none or lacks it.
const Json& memberOf(const Json& record, const char* key);
// "<what> must be a finite number".
Result<double> finiteArg(const Json& value, const std::string& what);
// "<what> must have a finite <key>".
Result<double> finiteMember(const Json& record, const char* key, const std::string& what);
// {minX, minY, maxX, maxY}, each finite, checked in that order.
Result<geometry::Box> boxArg(const Json& raw, const std::string& what);

Result<std::vector<std::string>> idList(const Json& list);
Result<geometry::Affine> affineArg(const Json& raw);
Result<geometry::Point> pointArg(const Json& raw);
Result<geometry::Path> pathArg(const Json& raw);
Result<int> sectorArg(const Json& raw);
// The same for a joined symmetry, failing with "symmetry.joined.invalidRegion".
Result<int> joinedSectorArg(const Json& raw);
Result<geometry::SymmetryAxis> axisArg(const Json& raw);
// A satin style as asked for: "contour" and "centerline" are kept; any other
// text, or none, leaves the choice to the shape. Anything but a text fails
// as a fault of the satin parameters, without a stage.
Result<std::optional<model::SatinStyle>> satinStyleArg(const Json& raw);
// A list of {position, widthMm}, or none for null; the points are not checked.
Result<std::optional<geometry::WidthProfile>> profileArg(const Json& raw);

// Negative zero is written as 0, as JavaScript's JSON.stringify would.
Json affineJson(const geometry::Affine& m);
Json pointJson(geometry::Point p);
Json pointsJson(const geometry::Polyline& points);
Json pointListsJson(const std::vector<geometry::Polyline>& lists);
Json boxJson(const geometry::Box& box);
Json profileJson(const geometry::WidthProfile& profile);

}  // namespace tsr::wasm::internal
