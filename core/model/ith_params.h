// The in-the-hoop parameter record (stitch mode "ith") and the upkeep of its
// references to other design objects.
//
// An in-the-hoop object references other objects by id: the objects of its
// motif steps, its prepared parts and their attachments. Deleting, copying
// or splitting objects must keep those references pointing at objects that
// exist; the helpers below do that and return the very same value (equal
// JSON) when nothing had to change.
//
//   Json ith = TSR_TRY(validateIthParams(raw));
//   project = removeIthReferences(project, {"id-1", "id-2"});
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

// Every failure is "invalid ITH parameters", whatever the field.
Result<Json> validateIthParams(const Json& raw);

Json pruneIthReferences(const Json& project);
// The same on the caller's record, without copying the project.
void pruneIthReferencesInPlace(Json& project);
Json removeIthReferences(const Json& project, const std::set<std::string>& ids);
Json dropIthReferencesOfRemovedObjects(const Json& before, const Json& after);
Json remapIthReferences(const Json& ithParams, const std::map<std::string, std::string>& idMap);
Json expandIthMotifReferences(const Json& project,
                              const std::map<std::string, std::vector<std::string>>& split);

// True when any object's params or remembered "ith" params, or any pattern
// generator's params or parts, are in-the-hoop.
bool holdsIthRecord(const Json& project);

}  // namespace tsr::model
