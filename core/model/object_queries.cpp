#include "model/object_queries.h"

#include "geometry/path_json.h"
#include "model/internal/json_fields.h"

namespace tsr {

using geometry::Path;

std::string objectId(const Json& object) { return model::textMember(object, "id"); }
std::string objectColorId(const Json& object) { return model::textMember(object, "colorId"); }

std::string objectMode(const Json& object) {
  const Json* params = model::member(object, "params");
  return params ? model::textMember(*params, "mode") : std::string();
}

bool objectFlag(const Json& object, const char* key) { return model::isTrue(model::member(object, key)); }
bool objectVisible(const Json& object) { return !model::isFalse(model::member(object, "visible")); }

geometry::PathRef objectPath(const Json& object) {
  static const Json kNoPath;
  const Json* raw = model::member(object, "path");
  Result<Path> path = geometry::pathFromJson(raw ? *raw : kNoPath);
  return std::make_shared<const Path>(path.isError() ? Path{} : path.releaseValue());
}

}  // namespace tsr
