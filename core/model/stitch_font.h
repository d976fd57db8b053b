// Stitch fonts: lettering whose letters are ready-made needle paths. A letter
// placed in a design is a manual-mode object that carries its glyph in a
// `stitchSource` record, so the design stays complete without the font
// library. This header holds the validators of the glyph, the font and the
// source record, the colours a letter sews with, and the pose check that
// maps glyph coordinates into the design.
//
//   Json glyph = TSR_TRY(validateStitchGlyph(raw));
//   GlyphPose pose = TSR_TRY(placeStitchGlyph(object));
//   Point p = pose.map(x, y);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

inline constexpr std::size_t kMaxGlyphCommands = 2'000'000;
inline constexpr std::size_t kMaxGlyphThreads = 256;
inline constexpr std::size_t kMaxFontGlyphs = 4096;
inline constexpr std::size_t kMaxFontStitches = 8'000'000;

// Messages begin "Invalid stitch font", "Stitch font colour sequence
// mismatch" or "Stitch glyph has no needle commands".
Result<Json> validateStitchGlyph(const Json& raw);
Result<Json> validateStitchFont(const Json& raw);
// subpathCount is the object's: the glyph's subpaths plus three frame points.
Result<Json> validateStitchSource(const Json& raw, std::size_t subpathCount);

// The palette ids the object sews with, one per glyph thread (just its
// colorId without a stitch source).
std::vector<std::string> stitchSourceColors(const Json& object);

// Where a glyph point lands in the design: origin + u·(x − fx) + v·(y − fy).
struct GlyphPose {
  double originX, originY;  // P0
  double ux, uy, vx, vy;    // unit axes
  double frameX, frameY;    // F0
  double mapX(double x, double y) const { return originX + ux * (x - frameX) + vx * (y - frameY); }
  double mapY(double x, double y) const { return originY + uy * (x - frameX) + vy * (y - frameY); }
};

// Fails with "Stitch font source missing", "Stitch font pose missing",
// "Stitch font pose invalid", or the key "fonts.originalSize" (stage
// "lettering") when the letter has been scaled or sheared.
Result<GlyphPose> placeStitchGlyph(const Json& object);

}  // namespace tsr::model
