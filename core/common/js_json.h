// JSON text exactly as JavaScript's JSON.stringify writes it, and a bounded
// reader for JSON that comes from the interface.
//
// Normalised records cross to the interface and are compared byte for byte
// with what the interface itself would write, so the writer follows
// JSON.stringify: numbers in JavaScript's shortest form (-0 as 0), strings
// escaped only where JSON requires it, and object members in JavaScript's
// property order (keys that are array indices first, ascending, then the
// others in insertion order).
//
//   Json record = TSR_TRY(readJsonText(text));
//   std::string out = toJsonText(record);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace tsr {

// Records keep their member order: normalised records have a fixed one.
using Json = nlohmann::ordered_json;

struct JsonTextLimits {
  std::size_t maxBytes = 256 * 1024 * 1024;
  // Records nest about a dozen levels; the bound keeps the recursive parser
  // and the tree's destructor far from the stack's end.
  int maxDepth = 64;
};

// Whether arrays and objects in text nest deeper than limit. Checked before
// parsing so a hostile text cannot make the parser or the destructor of its
// tree work through arbitrary depth; stops as soon as the bound is passed.
bool jsonNestingExceeds(std::string_view text, int limit);

// Whether text holds more than limit values, counted as the separators and
// openings outside strings (each value but the first of a list or record
// follows one). Stops as soon as the count passes the limit.
bool jsonValuesExceed(std::string_view text, std::size_t limit);

// The message of a parser failure without the library's "[json.exception…] " tag.
std::string jsonFailureMessage(std::string_view what);

// Fails with "invalid JSON: ..." or names the bound that was exceeded.
// Reads what JSON.parse reads, the escapes of lone surrogates ("\ud800",
// which the interface's JSON.stringify writes) included: core keeps them as
// the three-byte forms of their code points, and toJsonText writes them
// back as the same escapes.
Result<Json> readJsonText(std::string_view text, const JsonTextLimits& limits = {});

// The same reading without the bounds, for readers that check their own;
// throws what Json::parse throws.
Json parseJson(std::string_view text);

// An empty object with room for capacity members. Members of an ordered
// object are pairs with a const key, which std::vector copies (deeply)
// rather than moves when it grows; records built member by member reserve
// their size first.
inline Json jsonRecord(std::size_t capacity) {
  Json out = Json::object();
  out.get_ptr<Json::object_t*>()->reserve(capacity);
  return out;
}

std::string toJsonText(const Json& value);
void appendJsonText(std::string& out, const Json& value);
void appendJsonString(std::string& out, std::string_view text);

}  // namespace tsr
