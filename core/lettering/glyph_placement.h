// Stitch-font letters in a design: a letter is an object carrying its
// ready-made needle commands, placed by the pose its three frame subpaths
// give (moved, turned or mirrored, never scaled). These helpers map the
// glyph's commands into the design and tell which palette colour each of
// the glyph's threads is sewn with.
//
//   std::vector<StitchCommand> commands = TSR_TRY(glyphCommands(*view));
//   std::vector<std::string> threads = glyphThreadIds(*view);
#pragma once

#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "model/object_view.h"
#include "model/stitch_command.h"

namespace tsr::lettering {

using model::StitchCmd;
using model::StitchCommand;

// The glyph's commands in design coordinates, each with its command kept;
// none for an object without a stitch source. Fails as the pose check does
// ("Stitch font pose missing", "fonts.originalSize", ...).
Result<std::vector<StitchCommand>> glyphCommands(const model::ObjectView& object);

// One palette id per glyph thread: the object's own colour for every thread
// of the same colour as the glyph's first, the source's thread id for the
// others; just the object's colour without a stitch source.
std::vector<std::string> glyphThreadIds(const model::ObjectView& object);

}  // namespace tsr::lettering
