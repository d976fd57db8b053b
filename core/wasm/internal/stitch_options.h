// What the stitch operations (fills, satins) share at the crossing: the
// members of their options records and the flat form of their runs,
// x0, y0, x1, y1, … in millimetres.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/point.h"

namespace tsr::wasm::internal {

// A member of an options record: none when absent or null; a member that is
// not a finite point {x, y} (a finite number) fails "<what> <key> must be …".
Result<std::optional<geometry::Point>> optionalPointMember(const Json& options, const char* key, std::string_view what);
Result<std::optional<double>> optionalNumberMember(const Json& options, const char* key, std::string_view what);

Json flatRunJson(const std::vector<geometry::Point>& run);
Json flatRunsJson(const std::vector<std::vector<geometry::Point>>& runs);

}  // namespace tsr::wasm::internal
