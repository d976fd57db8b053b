// Visits the stitch parameter sets of a project that the file format's
// version rules look at. Each rule names its own places, so the caller says
// which ones to visit.
#pragma once

#include <functional>

#include "common/js_json.h"
#include "model/internal/json_fields.h"

namespace tsr::model::internal {

enum ParamsPlace : unsigned {
  kObjectParams = 1,     // every object's params and paramsByMode entries
  kPatternParams = 2,    // a pattern generator's own params
  kPatternParts = 4,     // the params of a pattern generator's parts
  kShapeStitch = 8,      // a shape generator's stitch params
};

// True when test holds for some parameter set in the places asked for.
inline bool anyParams(const Json& project, unsigned places, const std::function<bool(const Json&)>& test) {
  if (places & kObjectParams) {
    if (const Json* objects = member(project, "objects"); isList(objects)) {
      for (const Json& object : *objects) {
        if (const Json* params = member(object, "params"); isRecord(params) && test(*params)) return true;
        if (const Json* byMode = member(object, "paramsByMode"); isRecord(byMode)) {
          for (const auto& [mode, params] : byMode->items()) {
            if (params.is_object() && test(params)) return true;
          }
        }
      }
    }
  }
  const Json* generators = member(project, "generators");
  if (!isRecord(generators)) return false;
  for (const auto& [id, generator] : generators->items()) {
    const Json* kind = member(generator, "kind");
    if (isOneOf(kind, {"pattern"})) {
      const Json* params = member(generator, "params");
      if ((places & kPatternParams) && isRecord(params) && test(*params)) return true;
      const Json* parts = member(generator, "parts");
      if ((places & kPatternParts) && isList(parts)) {
        for (const Json& part : *parts) {
          if (const Json* p = member(part, "params"); isRecord(p) && test(*p)) return true;
        }
      }
    } else if (isOneOf(kind, {"shape"}) && (places & kShapeStitch)) {
      if (const Json* stitch = member(generator, "stitch"); isRecord(stitch) && test(*stitch)) return true;
    }
  }
  return false;
}

inline bool isMode(const Json& params, const char* mode) { return isOneOf(member(params, "mode"), {mode}); }

inline bool anyGenerator(const Json& project, const std::function<bool(const Json&)>& test) {
  const Json* generators = member(project, "generators");
  if (!isRecord(generators)) return false;
  for (const auto& [id, generator] : generators->items()) {
    if (generator.is_object() && test(generator)) return true;
  }
  return false;
}

inline bool anyObject(const Json& project, const std::function<bool(const Json&)>& test) {
  const Json* objects = member(project, "objects");
  if (!isList(objects)) return false;
  for (const Json& object : *objects) {
    if (test(object)) return true;
  }
  return false;
}

inline bool isKind(const Json& generator, const char* kind) {
  return isOneOf(member(generator, "kind"), {kind});
}

}  // namespace tsr::model::internal
