// In-the-hoop objects and the design objects stitched inside them.
//
// An in-the-hoop object is the closed outline of a sewn item. The other
// objects of the design that lie inside its outline are its motifs: they are
// stitched in its motif step, between fixing the fabric and the joining
// seam. The expansion finds, for every motif unit (objects that belong
// together: a group, the objects of one generator, a gradient and its
// partner), the one in-the-hoop object that holds all of it, writes the
// motif steps afresh, and collects what is wrong on the way as issues rather
// than failing: an open outline, outlines that overlap, a motif across an
// outline's edge.
//
//   IthExpansion expansion = expandIthProject(project);
//   for (const IthIssue& issue : expansion.issues) ...
//   TSR_TRY(throwFirstIthIssue(project));  // the compile stops at the first
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"

namespace tsr::model {

// The failures the in-the-hoop rules raise: message "ith.error." and the
// code, naming the in-the-hoop object (empty id when there is none).
struct IthError {
  std::string code;
  std::string objectId{};

  std::string message() const { return "ith.error." + code; }
  // As an engine failure, with the id for its diagnostic.
  Error error() const;
};

// The code of an in-the-hoop failure, or empty for any other failure.
std::string ithErrorCode(const Error& error);

struct IthIssue {
  std::string objectId;
  std::string objectName;
  std::string stage = "ith-validation";
  std::string messageKey;
  friend bool operator==(const IthIssue&, const IthIssue&) = default;
};

// Members in the order objectId, objectName, stage, messageKey.
Json ithIssueToJson(const IthIssue& issue);

struct IthExpansion {
  Json project;  // with the motif steps rewritten
  std::map<std::string, std::string> owners{};  // motif object id → in-the-hoop object id
  std::vector<IthIssue> issues{};  // at most one per object and key
};

// A project without in-the-hoop objects comes back as it is. Cached per
// objects list and generators.
IthExpansion expandIthProject(const Json& project);
// Whether the project has any in-the-hoop object (else the expansion and
// the workflow checks have nothing to do).
bool holdsIthObjects(const Json& project);

// Fails with the first issue of the expansion as a calculation error whose
// diagnostic is that issue.
Result<void> throwFirstIthIssue(const Json& project);

// The kinds the engine can compute, in this order; "zip-pouch" is stored
// but refused.
inline constexpr std::string_view kComputableIthKinds[] = {"turn-flat", "turn-filled", "raw-edge",
                                                           "envelope"};

// Refuses an in-the-hoop object of a kind that cannot be computed with
// "ith.error.unavailable" (stage "ith-validation"); other objects pass.
Result<void> ithAvailability(const Json& object);
// The same for the first visible object of the project that is refused.
Result<void> ithProjectAvailability(const Json& project);
// The same for a request of the stitch worker: its project, every visible
// object of its object list and its own parameters of a refused kind.
Result<void> ithRequestAvailability(const Json& request);

// The outline containment judges an object by: the frame outline of
// imported stitches, the outline of a satin drawn along lines, else the
// object's path.
geometry::Path ithFootprint(const Json& object);

// The stitchable objects joined into motif units: each unit lists object
// indexes in object order; units are ordered by their first member.
std::vector<std::vector<std::size_t>> ithMotifUnits(const Json& project);

bool isIthObject(const Json& object);

}  // namespace tsr::model
