/*
 * Reads a Path from JSON and writes it back. Text is bounded by size and nesting before parsing;
 * the parsed tree then goes down through subpaths, anchors, points and coordinates, and the first
 * error ends the whole read. Text and ready-made trees meet in pathFromJson, so the count limits
 * and the read counter apply to both. A Location goes down with each anchor so that an error can
 * name the exact member that failed.
 */
#include "geometry/path_json.h"

#include <cmath>
#include <string>

#include "common/cache_registry.h"

namespace tsr::geometry {
namespace {

// Every read of a path from its JSON: the work the path caches and the
// record table keep from being done again.
const NamedCounter& pathReads() {
  // Built on the first call and shared by pathFromJson, which counts, and pathJsonReads, which
  // reports.
  static const NamedCounter reads("geometry.pathReads");
  return reads;
}

Error readError(std::string message) {
  return Error{.message = std::move(message), .stage = std::string(kPathJsonStage)};
}

// Where a value sits in the document, spelled out only when reading fails.
struct Location {
  std::size_t subpath;
  std::size_t anchor;

  // Location{1, 0} with the field "hOut.x" gives "subpaths[1].anchors[0].hOut.x"; an empty field
  // stops after the anchor's index, for errors about the anchor as a whole.
  std::string describe(std::string_view field) const {
    // Appended in steps: GCC 12 misreads "literal" + std::string at
    // -O2 as an overlapping copy (a known false -Wrestrict warning).
    std::string text = "subpaths[";
    text += std::to_string(subpath);
    text += "].anchors[";
    text += std::to_string(anchor);
    text += ']';
    if (!field.empty()) {
      text += '.';
      text += field;
    }
    return text;
  }
};

Result<double> readCoordinate(const Json& point, const char* name, const Location& at,
                              std::string_view field) {
  // Messages are put together only on failure, so a good coordinate costs no string work.
  auto fail = [&](std::string_view problem) {
    return readError(at.describe(std::string(field) + "." + name) + " " + std::string(problem));
  };
  auto found = point.find(name);
  if (found == point.end()) return fail("is missing");
  if (!found->is_number()) return fail("is not a number");
  const double value = found->get<double>();
  // Matters for trees handed straight to pathFromJson; in text, a number such as 1e400 already
  // fails in the parser.
  if (!std::isfinite(value)) return fail("is not a finite number");
  return value;
}

Result<Point> readPoint(const Json& value, const Location& at, std::string_view field) {
  if (!value.is_object()) return readError(at.describe(field) + " is not a point object");
  // x is read first, so a point with two bad coordinates is reported by its x.
  const double x = TSR_TRY(readCoordinate(value, "x", at, field));
  const double y = TSR_TRY(readCoordinate(value, "y", at, field));
  return Point{x, y};
}

// Absent and null both succeed with no handle. A value of another kind, such as [1, 2], is an
// error and is not taken as a missing handle.
Result<std::optional<Point>> readHandle(const Json& anchor, const char* name, const Location& at) {
  auto found = anchor.find(name);
  if (found == anchor.end() || found->is_null()) return std::optional<Point>();
  return std::optional<Point>(TSR_TRY(readPoint(*found, at, name)));
}

// Never an error: a missing member, 1 or "true" all read as false. The type is checked before
// get<bool>, which throws on anything but a boolean.
bool isTrue(const Json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

Result<Anchor> readAnchor(const Json& value, const Location& at) {
  if (!value.is_object()) return readError(at.describe("") + " is not an anchor object");
  auto p = value.find("p");
  if (p == value.end()) return readError(at.describe("p") + " is missing");
  Anchor anchor;
  anchor.p = TSR_TRY(readPoint(*p, at, "p"));
  anchor.hIn = TSR_TRY(readHandle(value, "hIn", at));
  anchor.hOut = TSR_TRY(readHandle(value, "hOut", at));
  anchor.smooth = isTrue(value, "smooth");
  return anchor;
}

// anchorsLeft is one budget for the whole path, lowered by each subpath. With a limit of 3,
// subpaths of 2 and 1 anchors take it from 3 to 1 to 0; with a limit of 2 the second subpath finds
// 0 left and fails.
Result<Subpath> readSubpath(const Json& value, std::size_t index, const PathJsonLimits& limits,
                            std::size_t& anchorsLeft) {
  const std::string where = "subpaths[" + std::to_string(index) + "]";
  if (!value.is_object()) return readError(where + " is not a subpath object");
  auto anchors = value.find("anchors");
  if (anchors == value.end() || !anchors->is_array()) {
    return readError(where + ".anchors is not an array");
  }
  // Compared before the subtraction, which would wrap around in an unsigned count, and before
  // reserve, so an oversized array claims no memory for anchors.
  if (anchors->size() > anchorsLeft) {
    return readError("path has more than " + std::to_string(limits.maxAnchors) + " anchors");
  }
  anchorsLeft -= anchors->size();
  Subpath subpath;
  subpath.closed = isTrue(value, "closed");
  subpath.anchors.reserve(anchors->size());
  for (std::size_t i = 0; i < anchors->size(); ++i) {
    subpath.anchors.push_back(TSR_TRY(readAnchor((*anchors)[i], Location{index, i})));
  }
  return subpath;
}

// A braced list of pairs that each begin with a string becomes a JSON object, here and in
// pathToJson.
Json pointJson(Point p) { return {{"x", p.x}, {"y", p.y}}; }

Json handleJson(const std::optional<Point>& handle) {
  return handle ? pointJson(*handle) : Json(nullptr);
}

}  // namespace

// Both limits are checked on the raw text, so an oversized or deeply nested one is refused before
// any tree is built.
Result<Path> readPathJson(std::string_view text, const PathJsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return readError("path JSON is larger than " + std::to_string(limits.maxBytes) + " bytes");
  }
  if (jsonNestingExceeds(text, limits.maxDepth)) {
    return readError("path JSON nests deeper than " + std::to_string(limits.maxDepth) + " levels");
  }
  Json document;
  try {
    // Only Json::exception becomes an error result; anything else thrown here, such as
    // std::bad_alloc, goes on to the caller.
    document = parseJson(text);
  } catch (const Json::exception& error) {
    // Both syntax errors and numbers beyond the double range land here.
    return readError("invalid JSON: " + jsonFailureMessage(error.what()));
  }
  return pathFromJson(document, limits);
}

Result<Path> pathFromJson(const Json& value, const PathJsonLimits& limits) {
  // Counted before any check, so a tree that turns out malformed counts as a read, while text
  // refused by readPathJson's limits or by the parser does not.
  pathReads().count();
  if (!value.is_object()) return readError("path is not a JSON object");
  auto subpaths = value.find("subpaths");
  if (subpaths == value.end() || !subpaths->is_array()) {
    return readError("subpaths is not an array");
  }
  if (subpaths->size() > limits.maxSubpaths) {
    return readError("path has more than " + std::to_string(limits.maxSubpaths) + " subpaths");
  }
  std::size_t anchorsLeft = limits.maxAnchors;
  Path path;
  path.subpaths.reserve(subpaths->size());
  for (std::size_t i = 0; i < subpaths->size(); ++i) {
    path.subpaths.push_back(TSR_TRY(readSubpath((*subpaths)[i], i, limits, anchorsLeft)));
  }
  return path;
}

Json pathToJson(const Path& path) {
  // Json::array() and not a default Json, which is null: a path without subpaths must be written
  // as [] for pathFromJson to accept it again.
  Json subpaths = Json::array();
  for (const Subpath& subpath : path.subpaths) {
    Json anchors = Json::array();
    for (const Anchor& anchor : subpath.anchors) {
      anchors.push_back({{"p", pointJson(anchor.p)},
                         {"hIn", handleJson(anchor.hIn)},
                         {"hOut", handleJson(anchor.hOut)},
                         {"smooth", anchor.smooth}});
    }
    subpaths.push_back({{"closed", subpath.closed}, {"anchors", std::move(anchors)}});
  }
  return {{"subpaths", std::move(subpaths)}};
}

std::uint64_t pathJsonReads() { return pathReads().value(); }

}  // namespace tsr::geometry
