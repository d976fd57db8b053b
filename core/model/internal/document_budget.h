// The memory budget of reading a document (a project file or a stitch
// document) in the WebAssembly module, checked on the text before any of it
// is parsed.
//
// A read costs per value of the text, not per byte: the JSON tree, the
// normalised document and its answer take about 110 bytes per value counted
// here for paths and 180 for stitch lists (measured), so 32 MB of paths need
// 0.8 GiB and 30 MB of stitches 1.7 GiB, while a long text holds few values.
// The module's heap grows to at most 2 GiB and never gives back what it grew
// to; a text over the budget would fail late, after filling it.
//
//   if (internal::documentValuesExceed(text, kMaxProjectFileValues)) return failure(…);
//
// The writers hold their text to the same budget, so that nothing is saved
// that would not open again.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/js_json.h"

namespace tsr::model::internal {

inline bool documentValuesExceed(std::string_view text, std::size_t limit) { return jsonValuesExceed(text, limit); }

// The failure of a writer whose text its reader would refuse: a message key,
// which the interface shows from its catalogue.
inline constexpr std::string_view kTooLargeToSave = "documents.tooLargeToSave";

inline bool documentOverBudget(std::string_view text, std::size_t maxBytes, std::size_t maxValues) {
  return text.size() > maxBytes || documentValuesExceed(text, maxValues);
}

}  // namespace tsr::model::internal
