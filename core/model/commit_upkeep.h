// The upkeep of an edited project that the editor's commit runs after the
// symmetry variants followed their sources: shape generators take their
// objects' colour, radial patterns with an edited member dissolve, gradient
// partners follow their primaries (with their symmetry), rotation angles
// follow turned paths, in-the-hoop references drop removed objects and the
// motif steps get their objects, and changed colours are remembered.
//
//   CommitUpkeep done = TSR_TRY(commitUpkeep(previous, next, {.rotations = TrackRotations::kYes}));
//   if (done.changed) next = std::move(done.project);
//
// Every step leaves a project it has nothing to do for untouched, so an
// edit that needs no upkeep comes back unchanged and keeps its identity on
// the interface's side.
#pragma once

#include <optional>

#include "common/js_json.h"
#include "common/result.h"
#include "model/project.h"

namespace tsr::model {

enum class TrackRotations {
  kNo,   // loading a design: stored angles stay as they are
  kYes,  // editing: an angle the edit did not set follows its path
};

enum class RememberColors {
  kNo,   // loading a design: its colours are not "recently used"
  kYes,  // editing: changed palette and fabric colours go first in recentColors
};

struct CommitUpkeepOptions {
  TrackRotations rotations = TrackRotations::kYes;
  RememberColors colors = RememberColors::kYes;
};

struct CommitUpkeep {
  Json project;
  bool changed = false;  // false: project is empty and `next` stands as it was
};

// Fails with "symmetry.tooLarge" when more than 10,000 objects would carry
// symmetry data.
Result<CommitUpkeep> commitUpkeep(const Json& previous, const Json& next, const CommitUpkeepOptions& options);

// Whether commitUpkeep would certainly leave `next` as it is, read from the
// projects as held in parts: objects the sources name as the same record
// are not read at all, so a commit of one changed object reads that object
// alone. False whenever an answer needs the whole project (an in-the-hoop
// object, a radial pattern, a gradient or appliqué touched, a palette
// change, an angle to carry), then commitUpkeep itself decides.
bool commitUpkeepIdle(const ProjectSource& previous, const ProjectSource& next, const CommitUpkeepOptions& options);

// Each step alone, answering a new project only when it changed something.
std::optional<Json> syncShapeGeneratorColors(const Json& project);
std::optional<Json> dissolveEditedRadialPatterns(const Json& previous, const Json& next);
std::optional<Json> syncGradientPartners(const Json& project);
std::optional<Json> trackRotations(const Json& previous, const Json& next);

}  // namespace tsr::model
