// Edits of one design object that the editor's actions make: the object
// stitched the other way round or started at another anchor, and its shape
// generator keeping up.
//
//   Json reversed = TSR_TRY(reverseObject(object));
//   Json spec = reversedShapeSpec(generator, reversed);
//   Json started = TSR_TRY(startObjectAt(object, 1, 3));
//   Json startSpec = startedShapeSpec(generator, started, 1);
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

// The object stitched from anchor `anchor` of subpath `sub`, its start
// locked. A redwork line takes that subpath first: a closed one turned to
// start there, an open one reversed when the anchor is its last, or cut in
// two at an inner anchor, both halves leaving from it. Other objects keep
// their subpath order: a closed subpath is turned to start at the anchor,
// an open one reversed when the anchor is its last, else left alone. The
// appliqué cover gaps of a turned subpath keep their anchors. Fails on a
// path that does not read or a subpath or anchor that is not there.
Result<Json> startObjectAt(const Json& object, int sub, int anchor);

// The shape generator of an object started at subpath `sub`: `pathStart`
// {sub (0 for a redwork line, which took it first), near: that subpath's
// first point in the started object, in the shape's own frame}.
Json startedShapeSpec(const Json& spec, const Json& startedObject, int sub);

}  // namespace tsr::model
