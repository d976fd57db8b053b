// The interface's side of the record wire, for tests and benchmarks: it
// numbers records as ui/engine/records.ts does and names known ones.
#pragma once

#include <string>

#include "common/js_json.h"
#include "wasm/record_wire.h"

namespace tsr::wasm::testing {

inline const std::string kRef("\0r", 2);
inline const std::string kNew("\0n", 2);
inline const std::string kValue("\0v", 2);

inline Json ref(RecordNumber n) { return Json{{kRef, n}}; }

// Every object and list down to kNumberedDepth below the root, which
// stands at `depth`, gets the next number.
inline Json numbered(const Json& value, RecordNumber& next, int depth = 0) {
  if (!(value.is_object() || value.is_array()) || depth > kNumberedDepth) return value;
  const RecordNumber number = next++;
  Json content = value.is_array() ? Json::array() : Json::object();
  if (value.is_array()) {
    for (const Json& item : value) content.push_back(numbered(item, next, depth + 1));
  } else {
    for (const auto& [key, item] : value.items()) content[key] = numbered(item, next, depth + 1);
  }
  return Json{{kNew, number}, {kValue, std::move(content)}};
}

// A record sent before, by its number; any other value as it is.
inline Json known(const Json& wire) {
  return wire.is_object() && wire.contains(kNew) ? ref(wire[kNew].get<RecordNumber>()) : wire;
}

// An answer's value with its new-record markers taken away: core numbers the
// records of every answer afresh, so two answers are compared by value.
inline Json unwired(const Json& wire) {
  if (wire.is_object() && wire.contains(kNew)) return unwired(wire[kValue]);
  if (!wire.is_object() && !wire.is_array()) return wire;
  Json out = wire.is_array() ? Json::array() : Json::object();
  for (const auto& [key, item] : wire.items()) {
    if (wire.is_array()) {
      out.push_back(unwired(item));
    } else {
      out[key] = unwired(item);
    }
  }
  return out;
}

}  // namespace tsr::wasm::testing
