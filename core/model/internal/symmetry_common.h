// Lookups and small edits shared by the symmetry registry's operations.
#pragma once

#include <set>
#include <unordered_map>
#include <string>

#include "common/js_json.h"
#include "model/internal/json_fields.h"
#include "model/symmetry_registry.h"

namespace tsr::model::internal {

// Finds objects and registry records inside a project's JSON and makes small edits to it. The
// lookups return pointers into the project they were given, or null when the list, map or id is
// missing, so the caller has to keep that project alive and unchanged while using the result.
// withRegistryEntry leaves its input alone and returns an edited copy, while
// dropUnusedGeneratorsAndGroups edits the project in place.
inline Error symmetryFailure(std::string key) {
  return Error{.message = std::move(key), .stage = std::string(kSymmetryStage)};
}

inline const Json* objectById(const Json& project, const std::string& id) {
  const Json* objects = member(project, "objects");
  if (!isList(objects)) return nullptr;
  for (const Json& object : *objects) {
    if (isOneOf(member(object, "id"), {id})) return &object;
  }
  return nullptr;
}

// The objects of a project by id, for lookups in loops over many objects.
// The pointers stay valid while the project is not changed.
class ObjectIndex {
 public:
  // When two objects share an id, emplace keeps the first, which agrees with objectById taking the
  // first hit in list order. Objects without a string id are left out.
  explicit ObjectIndex(const Json& project) {
    if (const Json* objects = member(project, "objects"); isList(objects)) {
      for (const Json& object : *objects) {
        if (const Json* id = member(object, "id"); isString(id)) m_byId.emplace(textOf(id), &object);
      }
    }
  }
  const Json* find(const std::string& id) const {
    auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string, const Json*> m_byId;
};

// A map that is missing or not a record gives null, the same answer as an unknown id, so callers
// have one case to test.
inline const Json* registryEntry(const Json& project, const char* map, const std::string& id) {
  const Json* entries = member(project, map);
  return isRecord(entries) ? member(*entries, id) : nullptr;
}
inline const Json* axisById(const Json& project, const std::string& id) {
  return registryEntry(project, "symmetryAxes", id);
}
inline const Json* linkById(const Json& project, const std::string& id) {
  return registryEntry(project, "symmetryLinks", id);
}
inline const Json* generatorOf(const Json& project, const std::string& id) {
  return registryEntry(project, "generators", id);
}

inline Json withRegistryEntry(const Json& project, const char* map, const std::string& id, const Json& entry) {
  Json out = project;
  // A missing map, or a value of another type in its place, is replaced by an empty record so that
  // the entry can be set by id. An entry already stored under that id is overwritten.
  if (!out.contains(map) || !out[map].is_object()) out[map] = Json::object();
  out[map][id] = entry;
  return out;
}

// Generators no object uses any more and names of groups no object is in.
inline void dropUnusedGeneratorsAndGroups(Json& project) {
  // Both sets are complete before anything is removed, since the last object in the list may be
  // the one that still uses an id.
  std::set<std::string> owners, groups;
  for (const Json& object : project["objects"]) {
    if (const Json* gen = member(object, "genId"); isString(gen)) owners.insert(textOf(gen));
    if (const Json* group = member(object, "groupId"); isString(group)) groups.insert(textOf(group));
  }
  if (project.contains("generators") && project["generators"].is_object()) {
    Json kept = Json::object();
    for (const auto& [id, g] : project["generators"].items()) {
      if (owners.count(id)) kept[id] = g;
    }
    // An emptied map is removed as a whole instead of staying behind as an empty record. Otherwise
    // it is written back only when an entry fell out: with three generators stored and one unused,
    // kept holds 2 of 3 and replaces the map.
    if (kept.empty()) {
      project.erase("generators");
    } else if (kept.size() != project["generators"].size()) {
      project["generators"] = std::move(kept);
    }
  }
  if (project.contains("groupNames") && project["groupNames"].is_object()) {
    Json kept = Json::object();
    for (const auto& [id, name] : project["groupNames"].items()) {
      if (groups.count(id)) kept[id] = name;
    }
    if (kept.empty()) {
      project.erase("groupNames");
    } else if (kept.size() != project["groupNames"].size()) {
      project["groupNames"] = std::move(kept);
    }
  }
}

}  // namespace tsr::model::internal
