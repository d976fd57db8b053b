/*
 * Reworks the commands and colours of stitch blocks without changing its input: each function
 * reads spans or JSON and returns new commands, index ranges or colours for the caller to put in
 * place. The command edits turn on where jumps and trims stand next to each other. The colour
 * functions work on one entry per block, and their results refer to blocks by position.
 */
#include "machine/block_edits.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "model/palette.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchCommand;

std::vector<StitchCommand> joinBlocks(std::span<const std::span<const StitchCommand>> blocks) {
  std::size_t total = 0;
  // Room for each block plus a trim and a jump, an upper bound that spares reallocation.
  for (const auto& block : blocks) total += block.size() + 2;
  std::vector<StitchCommand> out;
  out.reserve(total);
  for (const auto& block : blocks) {
    if (block.empty()) continue;
    // Testing the output rather than the block index means leading empty blocks do not cause a
    // trim before the first real command.
    if (!out.empty()) {
      // Cutting the thread at the join keeps the jump from stitching out as
      // one long stitch across the design.
      out.push_back({out.back().x, out.back().y, StitchCmd::kTrim});
      if (block.front().cmd != StitchCmd::kJump) out.push_back({block.front().x, block.front().y, StitchCmd::kJump});
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

std::vector<BlockPiece> jumpPieces(std::span<const StitchCommand> stitches) {
  std::vector<BlockPiece> out;
  std::size_t begin = 0;
  bool stitched = false;
  // Runs one step past the end so that the last piece is closed by the same code. Only the first
  // jump of a series cuts. For stitch, stitch, jump, jump, stitch, trim, jump the pieces are [0,
  // 2) and [2, 6), and the lone jump at the end is dropped.
  for (std::size_t k = 0; k <= stitches.size(); ++k) {
    const bool cut = k == stitches.size() || (k > 0 && stitches[k].cmd == StitchCmd::kJump && stitches[k - 1].cmd != StitchCmd::kJump);
    if (cut) {
      if (stitched) out.push_back({begin, k});
      begin = k;
      stitched = false;
    }
    if (k < stitches.size() && stitches[k].cmd == StitchCmd::kStitch) stitched = true;
  }
  return out;
}

std::optional<TrimToggle> toggleTrimBefore(std::span<const StitchCommand> stitches, std::size_t at) {
  if (at < 1 || at >= stitches.size() || stitches[at].cmd != StitchCmd::kJump) return std::nullopt;
  // Walks back over the whole group of trims, so first ends at the earliest of them, or stays at
  // `at` when there are none.
  std::size_t first = at;
  while (first > 0 && stitches[first - 1].cmd == StitchCmd::kTrim) --first;
  TrimToggle out;
  out.stitches.reserve(stitches.size() + 1);
  out.stitches.insert(out.stitches.end(), stitches.begin(), stitches.begin() + static_cast<std::ptrdiff_t>(first));
  if (first == at) {
    out.stitches.push_back({stitches[at - 1].x, stitches[at - 1].y, StitchCmd::kTrim});
    out.shift = 1;
  } else {
    // Two trims before a jump at 3 give −2, which puts the jump at 1.
    out.shift = -static_cast<std::ptrdiff_t>(at - first);
  }
  out.stitches.insert(out.stitches.end(), stitches.begin() + static_cast<std::ptrdiff_t>(at), stitches.end());
  return out;
}

std::vector<ColorRun> sameColorRuns(std::span<const Json> colors, const std::vector<bool>& hidden) {
  // A hidden list shorter than the colours leaves the remaining blocks visible.
  const auto isHidden = [&](std::size_t k) { return k < hidden.size() && hidden[k]; };
  std::vector<ColorRun> out;
  std::size_t k = 0;
  while (k < colors.size()) {
    if (isHidden(k)) {
      ++k;
      continue;
    }
    const std::string key = model::colorIdentityKey(colors[k]);
    std::size_t end = k + 1;
    while (end < colors.size() && !isHidden(end) && model::colorIdentityKey(colors[end]) == key) ++end;
    if (end - k >= 2) out.push_back({k, end - k});
    // Resumes at the block that broke the run, which may be hidden or start a run of its own. Red,
    // red, hidden, red, blue, blue gives the runs {0, 2} and {4, 2}.
    k = end;
  }
  return out;
}

std::vector<std::size_t> colorSortOrder(std::span<const std::string> hexes) {
  std::vector<std::string> keys(hexes.begin(), hexes.end());
  for (std::string& key : keys) {
    // Only the letters A to Z are changed, so the order does not depend on the locale.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
  }
  std::vector<std::size_t> order(hexes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts positions, not texts: #FF0000, #00ff00, #ff0000 gives 1, 0, 2, and the two reds keep
  // their order because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

namespace {

Error paletteFailure(const char* message) { return Error{message, "palette"}; }

// The pointer leads into the palette passed in, so it holds only while that palette is left
// unchanged. An entry without an id compares as null and matches no text.
const Json* entryWithId(const Json& palette, const std::string& id) {
  for (const Json& entry : palette) {
    if (entry.is_object() && entry.value("id", Json()) == id) return &entry;
  }
  return nullptr;
}

// Hex and name are compared as well, so a block whose thread was merely renamed still receives the
// new entry. A field absent from both counts as equal.
bool sameShownColor(const Json& a, const Json& b) {
  return model::sameColor(a, b) && a.value("hex", Json()) == b.value("hex", Json()) && a.value("name", Json()) == b.value("name", Json());
}

}  // namespace

Result<BlockPalette> applyBlockPalette(std::span<const Json> colors, const Json& oldPalette, const Json& newPalette,
                                       const Json& replacements) {
  if (!newPalette.is_array()) return paletteFailure("invalid palette ids");
  BlockPalette out{Json::array(), {}};
  std::unordered_set<std::string> ids;
  for (const Json& raw : newPalette) {
    // The whole new palette and all replacement targets are checked before any block is looked at,
    // so the lookups below can read ids and targets as text.
    Json entry = TSR_TRY(model::validateThreadColor(raw));
    if (!ids.insert(entry["id"].get<std::string>()).second) return paletteFailure("invalid palette ids");
    out.palette.push_back(std::move(entry));
  }
  const Json noReplacements = Json::object();
  // Anything but an object, null included, counts as no replacements.
  const Json& replaced = replacements.is_object() ? replacements : noReplacements;
  for (const auto& [from, to] : replaced.items()) {
    if (!to.is_string() || ids.count(to.get<std::string>()) == 0) return paletteFailure("invalid replacement");
  }
  out.colors.reserve(colors.size());
  for (const Json& color : colors) {
    const Json* old = nullptr;
    if (oldPalette.is_array() && color.is_object()) {
      for (const Json& entry : oldPalette) {
        if (entry.is_object() && model::sameColor(entry, color)) {
          // The first matching old entry wins when several have the same colour.
          old = &entry;
          break;
        }
      }
    }
    if (!old || !old->value("id", Json()).is_string()) {
      // An empty optional is still added, because out.colors must stay in step with the blocks.
      out.colors.emplace_back();
      continue;
    }
    const std::string oldId = (*old)["id"].get<std::string>();
    const std::string target = replaced.contains(oldId) ? replaced[oldId].get<std::string>() : oldId;
    const Json* entry = entryWithId(out.palette, target);
    // Only colours in use reach this point, so an old entry that no block uses may vanish from the
    // palette without a replacement.
    if (!entry) return paletteFailure("used colour needs replacement");
    if (sameShownColor(*entry, color)) out.colors.emplace_back();
    else out.colors.emplace_back(*entry);
  }
  return out;
}

}  // namespace tsr::machine
