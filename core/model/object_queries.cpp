/*
 * Reads single members straight from the JSON record on each call and keeps nothing between calls,
 * so a query always reflects the record it is given.
 */
#include "model/object_queries.h"

#include "geometry/path_json.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using geometry::Path;
using internal::member;
using internal::textMember;

std::string objectId(const Json& object) { return textMember(object, "id"); }
std::string objectColorId(const Json& object) { return textMember(object, "colorId"); }

std::string objectMode(const Json& object) {
  const Json* params = member(object, "params");
  return params ? textMember(*params, "mode") : std::string();
}

bool objectFlag(const Json& object, const char* key) { return internal::isTrue(member(object, key)); }
bool objectVisible(const Json& object) { return !internal::isFalse(member(object, "visible")); }

// Parses the path anew on every call and returns a fresh shared record; a caller that needs it
// repeatedly should hold on to the result.
geometry::PathRef objectPath(const Json& object) {
  static const Json kNoPath;
  const Json* raw = member(object, "path");
  Result<Path> path = geometry::pathFromJson(raw ? *raw : kNoPath);
  return std::make_shared<const Path>(path.isError() ? Path{} : path.releaseValue());
}

}  // namespace tsr::model
