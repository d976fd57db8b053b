// The small queries every part asks of a design object's record: its id,
// colour, stitch mode, flags, visibility and path. They read the record as
// stored and never fail: a member that is absent or of another type reads
// as the default (empty text, not flagged, visible, an empty path).
//
//   if (objectVisible(object) && objectMode(object) == "fill") fill(objectPath(object));
#pragma once

#include <string>

#include "common/js_json.h"
#include "geometry/path.h"

namespace tsr::model {

std::string objectId(const Json& object);
std::string objectColorId(const Json& object);
// The mode of the object's stitch parameters ("fill", "running", …).
std::string objectMode(const Json& object);
// True only when stored as true.
bool objectFlag(const Json& object, const char* key);
// Hidden only when stored as false.
bool objectVisible(const Json& object);

// The object's path as a shared record; an unreadable path is empty.
geometry::PathRef objectPath(const Json& object);

}  // namespace tsr::model
