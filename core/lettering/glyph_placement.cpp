/*
 * Reads the raw needle commands stored in a stitch letter, moves them into the design through the
 * letter's pose, and looks up its thread colours. The pose is checked before the stitches are
 * read, so a pose error is reported first.
 */
#include "lettering/glyph_placement.h"

#include "model/stitch_font.h"

namespace tsr::lettering {

Result<std::vector<StitchCommand>> glyphCommands(const model::ObjectView& object) {
  if (!object.isStitchGlyph()) return std::vector<StitchCommand>{};
  const model::GlyphPose pose = TSR_TRY(model::placeStitchGlyph(object.raw()));
  const Json& source = object.raw()["stitchSource"];
  auto glyph = source.find("glyph");
  if (glyph == source.end() || !glyph->is_object()) return Error{.message = "Stitch font source missing"};
  auto stitches = glyph->find("stitches");
  if (stitches == glyph->end() || !stitches->is_array()) return Error{.message = "Stitch font source missing"};
  std::vector<StitchCommand> out;
  out.reserve(stitches->size());
  for (const Json& raw : *stitches) {
    // raw.end() stands for "not found" throughout, so one test below covers entries that are no
    // object and missing fields alike. A single bad entry fails the whole letter.
    auto cmd = raw.is_object() ? raw.find("cmd") : raw.end();
    auto name = cmd != raw.end() && cmd->is_string() ? model::stitchCmdFromName(cmd->get<std::string>()) : std::nullopt;
    auto x = raw.is_object() ? raw.find("x") : raw.end();
    auto y = raw.is_object() ? raw.find("y") : raw.end();
    if (!name || x == raw.end() || y == raw.end() || !x->is_number() || !y->is_number()) {
      return Error{.message = "Stitch font source missing"};
    }
    const double gx = x->get<double>(), gy = y->get<double>();
    // Both mappings take x and y, since a turned letter mixes the two.
    out.push_back(StitchCommand{pose.mapX(gx, gy), pose.mapY(gx, gy), *name});
  }
  return out;
}

std::vector<std::string> glyphThreadIds(const model::ObjectView& object) {
  return model::stitchSourceColors(object.raw());
}

}  // namespace tsr::lettering
