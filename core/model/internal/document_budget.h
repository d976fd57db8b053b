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
#pragma once

#include <cstddef>
#include <string_view>

namespace tsr::model::internal {

// Whether the text holds more than `limit` values, counted as the separators
// and openings outside strings (each value but the first of a list or record
// follows one). Stops as soon as the count passes the limit.
inline bool documentValuesExceed(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if ((c == ',' || c == ':' || c == '[' || c == '{') && ++count > limit) {
      return true;
    }
  }
  return false;
}

}  // namespace tsr::model::internal
