// Edits of one design object that the editor's actions make: the object
// stitched the other way round, and its shape generator keeping up.
//
//   Json reversed = TSR_TRY(reverseObject(object));
//   Json spec = reversedShapeSpec(generator, reversed);
#pragma once

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

// Every subpath's anchors in reverse order with their handles swapped, the
// start locked, and the satin width profiles mirrored (position p becomes
// 1 − p) in its params and in the stored params of its other modes. Fails
// on a path that does not read.
Result<Json> reverseObject(const Json& object);

// The shape generator of a reversed object: `pathReversed` toggled and the
// start recorded as `pathStart` {sub 0, near: the object's new first point
// in the shape's own frame, before its placement}.
Json reversedShapeSpec(const Json& spec, const Json& reversedObject);

}  // namespace tsr::model
