/*
 * Reads optional members of an options record and writes stitch runs as flat number lists. Both
 * readers look the key up through the same helper, so an absent member gives an empty optional,
 * and a present one is checked before it is converted.
 */
#include "wasm/internal/stitch_options.h"

#include <cmath>
#include <string>

namespace tsr::wasm::internal {

using geometry::Point;

namespace {

// The pointer leads into options, so it is good only while that record lives. Options that are not
// an object count as having no members.
const Json* member(const Json& options, const char* key) {
  if (!options.is_object()) return nullptr;
  auto found = options.find(key);
  return found == options.end() || found->is_null() ? nullptr : &*found;
}

// The type test comes first because get<double>() throws on a string.
bool finiteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

}  // namespace

Result<std::optional<Point>> optionalPointMember(const Json& options, const char* key, std::string_view what) {
  const Json* p = member(options, key);
  if (!p) return std::optional<Point>{};
  if (!p->is_object() || !p->contains("x") || !p->contains("y") || !finiteNumber((*p)["x"]) ||
      !finiteNumber((*p)["y"])) {
    return Error{.message = std::string(what) + " " + key + " must be a point"};
  }
  return std::optional<Point>(Point{(*p)["x"].get<double>(), (*p)["y"].get<double>()});
}

Result<std::optional<double>> optionalNumberMember(const Json& options, const char* key, std::string_view what) {
  const Json* v = member(options, key);
  if (!v) return std::optional<double>{};
  if (!finiteNumber(*v)) return Error{.message = std::string(what) + " " + key + " must be a finite number"};
  return std::optional<double>(v->get<double>());
}

// Points (1, 2) and (3, 4) give [1, 2, 3, 4].
Json flatRunJson(const std::vector<Point>& run) {
  Json flat = Json::array();
  for (Point p : run) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return flat;
}

Json flatRunsJson(const std::vector<std::vector<Point>>& runs) {
  Json out = Json::array();
  for (const std::vector<Point>& run : runs) out.push_back(flatRunJson(run));
  return out;
}

}  // namespace tsr::wasm::internal
