// Private-use characters by which an outline-font text addresses glyphs
// that have no character of their own. The text dialog keeps, per text
// generator, the aliases {character → {index, name?}} its text uses.
//
// The font crosses as a small record of what these helpers need:
//   {glyphCount, cmap: {"<code point>": glyph index}, names: [glyph names],
//    unicodes?: [[code points] per glyph], outlines?: [[commands] per glyph]}
// An outline command is {type: "M" | "L" | "Q" | "C" | "Z", x?, y?, x1?, y1?,
// x2?, y2?}, as the interface's font reader gives it.
//
//   GlyphAlias a = TSR_TRY(allocateGlyphAlias(font, glyph, aliases, text));
//   int index = glyphIndexFor(font, a.character, &a.aliases[a.character]);
#pragma once

#include <string>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::lettering {

struct GlyphAlias {
  std::string character;
  Json aliases;  // the aliases record with the one used
};

// glyph: {index, character (text or null), name}. Fails with "No free
// private glyph character" when every candidate code point is taken.
Result<GlyphAlias> allocateGlyphAlias(const Json& font, const Json& glyph, const Json& aliases,
                                      const std::string& text);

// The glyph index a character stands for (0 when none): the font's own
// mapping, or through its alias.
int glyphIndexFor(const Json& font, const std::string& character, const Json* alias);

// The glyphs worth offering in the glyph picker, {index, character or null,
// name}, in index order: glyph 0, the placeholder glyphs (".notdef",
// ".null", "nonmarkingreturn"), glyphs without outline, with an empty or
// non-finite box, or drawn like glyph 0 are left out. A glyph's character is
// its first usable code point that the font maps back to it.
Json fontGlyphList(const Json& font);

}  // namespace tsr::lettering
