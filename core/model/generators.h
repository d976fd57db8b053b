// Generator records: the stored form of the records in `project.generators`
// that own objects through `genId` (outline-font text, stitch-font text,
// parametric shapes, motif patterns along a path or around a pivot), their
// reader, and the dissolving of the retired "stitch-build" construction on
// read.
//
//   std::optional<Json> spec = TSR_TRY(readGenerator(raw));  // nothing: drop it
//   Json project = TSR_TRY(dissolveRetiredStitchBuilds(raw, version));
#pragma once

#include <optional>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

// Stitch-text records and malformed glyph aliases fail loudly; text, shape
// and pattern records that break their rules, and unknown kinds, give nothing.
Result<std::optional<Json>> readGenerator(const Json& raw);

// The retired "stitch-build" generators replaced by the objects they were
// built from; fails with "invalid retired stitch construction".
Result<Json> dissolveRetiredStitchBuilds(const Json& project, double fileVersion);

// One code point in U+E000..U+F8FF, U+F0000..U+FFFFD or U+100000..U+10FFFD.
bool isPrivateGlyphCharacter(std::string_view text);

// Whether a pattern generator (its params or a part) or a shape generator
// uses a shape older files cannot hold.
bool generatorUsesNewerShapes(const Json& generator);

}  // namespace tsr::model
