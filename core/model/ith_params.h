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
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/point.h"

namespace tsr::model {

// Every failure is "invalid ITH parameters", whatever the field.
Result<Json> validateIthParams(const Json& raw);

enum class IthKind {
  kTurnFlat,    // turned right side out through an opening
  kTurnFilled,  // turned and filled through an opening
  kRawEdge,     // the edges stay raw
  kEnvelope,    // closed by an overlapping back
  kZipPouch,    // stored, but no computation takes it
};

enum class IthStepKind {
  kPlacement,  // the placement line of the first layer
  kFix,        // the fixing line
  kMotif,      // the motif objects
  kSeam,       // the joining seam
  kAction,     // a step of the operator's
  kFinish,     // after the last seam
};

struct IthOpening {
  int ring = 0;
  double position = 0;
  double lengthMm = 0;
  std::string purpose;  // "turn" or "fill"
};

struct IthLayer {
  std::string id;
  std::string name;
  std::string location;  // "top" or "bottom"
  std::string face;      // "right" or "wrong"
};

struct IthStep {
  std::string id;
  IthStepKind kind = IthStepKind::kPlacement;
  // The optional enumerated members as stored, empty when absent.
  std::string construction;
  std::string seamRole;
  std::string action;
  std::optional<std::string> messageKey{};
  std::optional<std::string> note{};
  std::optional<bool> useOpenings{};
  std::vector<std::string> layerIds{};
  std::vector<std::string> objectIds{};
};

struct IthEnvelope {
  geometry::Point start;
  geometry::Point end;
  double overlapMm = 0;
  double hemMm = 0;
};

struct IthHardware {
  geometry::Point center;
  double radiusMm = 0;
};

struct IthZip {
  geometry::Point start;
  geometry::Point end;
  double teethWidthMm = 0;
  double stitchOffsetMm = 0;
  double foldMm = 0;
  double sliderPosition = 0;
  double clearanceMm = 0;
  std::vector<IthHardware> hardware{};
};

struct IthAttachment {
  std::string partId;
  geometry::Point position;
  double angleDeg = 0;
};

// The in-the-hoop record as plain values.
struct IthParams {
  IthKind kind = IthKind::kTurnFlat;
  std::string kindName;  // as stored
  double stitchLenMm = 0;
  int passes = 1;
  double frontSeamOffsetMm = 0;
  double allowanceMm = 0;
  std::vector<IthOpening> openings{};
  std::vector<IthLayer> layers{};
  std::vector<IthStep> steps{};
  std::vector<std::string> preparedPartIds{};
  std::optional<IthEnvelope> envelope{};
  std::optional<IthZip> zip{};
  std::vector<IthAttachment> attachments{};
};

// Reads a validated in-the-hoop record; members that break their rule
// keep the defaults (the validator is what refuses them).
IthParams ithParamsFrom(const Json& params);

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
// The same for one object's params and remembered params, and for the
// generators of a project.
bool objectHoldsIthRecord(const Json* params, const Json* paramsByMode);
bool generatorsHoldIthRecord(const Json* generators);

}  // namespace tsr::model
