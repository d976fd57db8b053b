// Turning one jump-free piece of a plain stitch block back into a design
// object that stitches like it: a running line along the needle points, or
// a fill whose outline, row angle and spacing were measured from the rows.
// The object is new (its own id, visible, unlocked, the block's colour) and
// comes with the stitches it compiles to alone; an object that stitches to
// nothing is not a recognised shape.
//
//   std::optional<RecognisedShape> shape = recogniseStitchPiece(piece, {colorId, name}, settings, uuids);
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"
#include "plan/stitch_plan.h"

namespace tsr::machine {

// A recognised fill's outline holds fewer points than this share of the
// piece's stitches, else the piece is taken as a line.
inline constexpr double kFillOutlineShare = 0.75;

struct PieceOwner {
  std::string colorId;  // the block colour's id
  std::string name;     // the block's name; empty: "Linie" or "Fill"
};

// How the caller reshapes a recognised object before it is stitched:
// scaled about the centre (a keep-density resize); factors of 1 leave it.
struct PieceScale {
  double fx = 1;
  double fy = 1;
  double cx = 0;
  double cy = 0;
};

struct RecognisedShape {
  Json object;
  std::vector<plan::StitchCommand> stitches;
};

// Nothing when no shape was recognised; a failure only when compiling the
// object failed for another reason than stitching to nothing.
Result<std::optional<RecognisedShape>> recogniseStitchPiece(std::span<const plan::StitchCommand> piece, const PieceOwner& owner,
                                                            const plan::SettingsSnapshot& settings, UuidSource& uuids,
                                                            const PieceScale& scale = {});

}  // namespace tsr::machine
