// Colour-part ordering of stitch-font lettering. Multi-colour letters would
// change thread once per colour per letter if each were stitched whole;
// consecutive letters of one colour-order group may instead be stitched
// colour part by colour part in an order that needs fewer changes, as long
// as no part comes before a part that must lie under it.
//
//   GlyphPartOrder order = TSR_TRY(optimizeGlyphColorParts(objects, {pen, penColor, nextColor}));
//   if (order.optimized) for (const GlyphColorPart& part : order.parts) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/point.h"
#include "model/object_view.h"
#include "model/stitch_command.h"

namespace tsr::lettering {

using model::StitchCommand;

// Letters whose stitch boxes come this close may overlap (thread width
// 0.4 mm and a margin).
inline constexpr double kGlyphOverlapMm = 0.5;
// Outline distance queries one ordering may make; pairs beyond it count as
// overlapping.
inline constexpr int kGlyphDistanceBudget = 4096;
// Letters one colour-order run may hold: the ordering compares every pair
// of letters, so a run is bounded rather than left to grow quadratically.
inline constexpr std::size_t kMaxColorOrderLetters = 10'000;

struct GlyphColorPart {
  const model::ObjectView* object = nullptr;
  std::string colorId;
  std::vector<StitchCommand> commands;  // without "end" and "colorChange"
  int index = 0;                        // colour index within the glyph
  bool last = false;                    // the object's last part
  bool preserveChange = false;
};

struct GlyphPartEnds {
  std::optional<geometry::Point> startAt;
  std::optional<std::string> startColorId;
  std::optional<std::string> endColorId;
};

struct GlyphPartOrder {
  std::vector<GlyphColorPart> parts;
  int originalChanges = 0;
  int colorChanges = 0;
  bool optimized = false;
};

bool isColorOrderEligible(const model::ObjectView& object);
// The object's colorOrderGroup, or "" when it has none.
std::string colorOrderGroupOf(const model::ObjectView& object);

// The placed commands cut at every colour change; none when the number of
// parts differs from the number of threads.
Result<std::vector<GlyphColorPart>> glyphColorParts(const model::ObjectView& object);

// One run of eligible objects of one group.
Result<GlyphPartOrder> orderGlyphColorParts(const std::vector<const model::ObjectView*>& objects,
                                            const GlyphPartEnds& ends);
// Any list of objects: runs of one group are ordered, others kept.
Result<GlyphPartOrder> optimizeGlyphColorParts(const std::vector<const model::ObjectView*>& objects,
                                               const GlyphPartEnds& ends);

}  // namespace tsr::lettering
