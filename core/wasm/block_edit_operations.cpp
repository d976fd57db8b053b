// The block edits of stitch documents that rework commands, by name. Blocks
// cross packed (coords, cmds), several laid end to end with the index each
// starts at (starts, a Uint32Array), as blockFigures takes them.
//
//   joinStitchBlocks(coords, cmds, starts)    → {coords, cmds}
//   jumpPieces(coords, cmds)                  → [[begin, end], …]
//   toggleTrimBefore(coords, cmds, at)        → {coords, cmds, shift} | null
//   sameColorRuns(colors, hidden)             → [{first, count}, …]
//   colorSortOrder(hexes)                     → [index, …]
//   applyBlockPalette(colors, oldPalette, newPalette, replacements) → {palette, colors: [entry | null, …]}
//   recogniseStitchPiece(coords, cmds, {colorId, name}, snap, scale?) → {object, coords, cmds} | null
//     (scale: {fx, fy, cx, cy}, applied to the recognised object before it is stitched)
#include <cmath>
#include <string>
#include <vector>

#include "machine/block_edits.h"
#include "machine/recognised_shapes.h"
#include "wasm/internal/packed_commands.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using plan::StitchCommand;

namespace {

// Arguments 0 and 1 are the coords and cmds of every operation here that works on stitches. A bad
// pair comes back as an error, which the callers' TSR_TRY passes on before they look at their
// other arguments.
Result<std::vector<StitchCommand>> commandsArg(const CallArgs& a, OperationContext& c) {
  return internal::packedCommandsArg(arg(a, 0), arg(a, 1), c.buffers);
}

Result<Json> runJoinStitchBlocks(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> stitches = TSR_TRY(commandsArg(a, c));
  const std::vector<std::uint32_t> starts = TSR_TRY(c.buffers.take<std::uint32_t>(arg(a, 2), "starts"));
  // The spans only view stitches, which must stay alive and unchanged until joinBlocks has
  // returned.
  std::vector<std::span<const StitchCommand>> blocks;
  blocks.reserve(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k];
    // A block ends where the next one starts, and the last ends with the stitches. With 5
    // commands, starts [0, 3, 3] give 0 to 3, an empty block at 3, and 3 to 5.
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : stitches.size();
    // This has to come before subspan, which has undefined behaviour outside its range. Starts [0,
    // 4, 2] fail at the second block, whose begin 4 lies past its end 2. Equal starts pass as an
    // empty block.
    if (begin > end || end > stitches.size()) return Error{"joinStitchBlocks: block starts out of order", "stitch"};
    blocks.push_back(std::span(stitches).subspan(begin, end - begin));
  }
  Json out = jsonRecord(2);
  internal::attachPackedCommands(out, machine::joinBlocks(blocks), c.buffers);
  return out;
}

Result<Json> runJumpPieces(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> stitches = TSR_TRY(commandsArg(a, c));
  Json out = Json::array();
  // Only index pairs go back, not stitches; a block without pieces gives an empty list.
  for (const machine::BlockPiece& piece : machine::jumpPieces(stitches)) out.push_back(Json::array({piece.begin, piece.end}));
  return out;
}

Result<Json> runToggleTrimBefore(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> stitches = TSR_TRY(commandsArg(a, c));
  const Json& at = arg(a, 2);
  // An unusable position answers null, as does a toggle that yields nothing, while unreadable
  // stitches are an error. The test precedes the cast below because converting NaN or a negative
  // number to an unsigned index is undefined.
  if (!at.is_number() || !std::isfinite(at.get<double>()) || at.get<double>() < 0) return Json(nullptr);
  // The cast drops a fraction, so 3.7 toggles at 3.
  const std::optional<machine::TrimToggle> toggled = machine::toggleTrimBefore(stitches, static_cast<std::size_t>(at.get<double>()));
  if (!toggled) return Json(nullptr);
  Json out = jsonRecord(3);
  internal::attachPackedCommands(out, toggled->stitches, c.buffers);
  out["shift"] = toggled->shift;
  return out;
}

Result<Json> runSameColorRuns(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_array()) return Error{"sameColorRuns: the colours are not a list", "stitch"};
  const std::vector<Json> colors(arg(a, 0).begin(), arg(a, 0).end());
  std::vector<bool> hidden(colors.size(), false);
  if (arg(a, 1).is_array()) {
    // A flag list that is too short leaves the remaining colours visible, and extra flags are
    // ignored. Only a JSON true hides: 1 or "true" does not.
    for (std::size_t k = 0; k < colors.size() && k < arg(a, 1).size(); ++k) hidden[k] = arg(a, 1)[k] == true;
  }
  Json out = Json::array();
  for (const machine::ColorRun& run : machine::sameColorRuns(colors, hidden)) {
    out.push_back(Json{{"first", run.first}, {"count", run.count}});
  }
  return out;
}

Result<Json> runColorSortOrder(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_array()) return Error{"colorSortOrder: the colours are not a list", "stitch"};
  std::vector<std::string> hexes;
  hexes.reserve(arg(a, 0).size());
  // An entry that is not text becomes an empty string instead of being skipped, so the answered
  // indices still point into the caller's list.
  for (const Json& hex : arg(a, 0)) hexes.push_back(hex.is_string() ? hex.get<std::string>() : std::string());
  Json out = Json::array();
  for (std::size_t index : machine::colorSortOrder(hexes)) out.push_back(index);
  return out;
}

Result<Json> runApplyBlockPalette(const CallArgs& a, OperationContext&) {
  if (!arg(a, 0).is_array()) return Error{"applyBlockPalette: the colours are not a list", "palette"};
  const std::vector<Json> colors(arg(a, 0).begin(), arg(a, 0).end());
  machine::BlockPalette applied = TSR_TRY(machine::applyBlockPalette(colors, arg(a, 1), arg(a, 2), arg(a, 3)));
  Json out = jsonRecord(2);
  Json blockColors = Json::array();
  // An entry without a colour turns into null and keeps its place in the list. The colours are
  // moved out, so applied.colors must not be read afterwards.
  for (std::optional<Json>& color : applied.colors) blockColors.push_back(color ? std::move(*color) : Json(nullptr));
  out["palette"] = std::move(applied.palette);
  out["colors"] = std::move(blockColors);
  return out;
}

// Gives the fallback when the record is no object, or the member is missing, not a number or not
// finite. The contains test must come first, since reading a missing key of a const record is
// undefined.
double numberOr(const Json& record, const char* key, double fallback) {
  const Json* value = record.is_object() && record.contains(key) ? &record[key] : nullptr;
  return value && value->is_number() && std::isfinite(value->get<double>()) ? value->get<double>() : fallback;
}

Result<Json> runRecogniseStitchPiece(const CallArgs& a, OperationContext& c) {
  const std::vector<StitchCommand> piece = TSR_TRY(commandsArg(a, c));
  const Json& owner = arg(a, 2);
  machine::PieceOwner who;
  // An owner that is no object, or a member that is not text, leaves the PieceOwner default in
  // place.
  if (owner.is_object() && owner.contains("colorId") && owner["colorId"].is_string()) who.colorId = owner["colorId"].get<std::string>();
  if (owner.is_object() && owner.contains("name") && owner["name"].is_string()) who.name = owner["name"].get<std::string>();
  const Json& scaleArg = arg(a, 4);
  // Without a scale argument the factors are 1 and the centre values 0; {"fx": 2} alone stretches
  // one factor and leaves fy at 1.
  const machine::PieceScale scale{numberOr(scaleArg, "fx", 1), numberOr(scaleArg, "fy", 1), numberOr(scaleArg, "cx", 0),
                                  numberOr(scaleArg, "cy", 0)};
  // numberOr lets zero and negative numbers through because they are finite, so they are refused
  // here. A factor of 0 is an error, while a null one has already become 1.
  if (!(scale.fx > 0) || !(scale.fy > 0)) return Error{"recogniseStitchPiece: the factors must be positive", "stitch"};
  const plan::SettingsSnapshot settings = plan::settingsSnapshotFromJson(arg(a, 3).is_object() ? arg(a, 3) : Json::object());
  std::optional<machine::RecognisedShape> shape = TSR_TRY(machine::recogniseStitchPiece(piece, who, settings, c.uuids, scale));
  // A piece that matches no shape is an ordinary null answer; errors are left to unreadable input
  // and failed recognition.
  if (!shape) return Json(nullptr);
  Json out = jsonRecord(3);
  out["object"] = std::move(shape->object);
  internal::attachPackedCommands(out, shape->stitches, c.buffers);
  return out;
}

// The strings are the names callers use, so renaming one changes the interface even if its
// function stays the same.
constexpr Operation kBlockEditOperations[] = {
    {"joinStitchBlocks", &runJoinStitchBlocks},
    {"jumpPieces", &runJumpPieces},
    {"toggleTrimBefore", &runToggleTrimBefore},
    {"sameColorRuns", &runSameColorRuns},
    {"colorSortOrder", &runColorSortOrder},
    {"applyBlockPalette", &runApplyBlockPalette},
    {"recogniseStitchPiece", &runRecogniseStitchPiece},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Operation> blockEditOperations() { return kBlockEditOperations; }

}  // namespace tsr::wasm
