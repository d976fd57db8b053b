// The thread-matching operations the interface calls by name: the nearest
// catalogue threads for a design's colours, and the colour facts the
// catalogue's search and colour order read.
//
//   threadSuggestions(colour, candidates) → [position]           (at most 3)
//   threadSuggestionsFor([colour], candidates) → [[position]]
//   threadColorFacts([hex]) → [{family, neutral, hueBucket, lightness} | null]
//   colorDifference(hexA, hexB) → CIEDE2000 | null
#include <string>

#include "model/thread_match.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using internal::requestFault;

// Far more than every chart together; a longer list is a fault of the caller.
constexpr std::size_t kMaxCandidates = 100'000;

Result<const Json*> listOf(const Json& raw, const char* what) {
  if (!raw.is_array() || raw.size() > kMaxCandidates) return requestFault(std::string(what) + " must be a list");
  return &raw;
}

Result<Json> runThreadSuggestions(const CallArgs& a, OperationContext&) {
  const Json* candidates = TSR_TRY(listOf(arg(a, 1), "candidates"));
  return Json(model::threadSuggestions(arg(a, 0), *candidates));
}

Result<Json> runThreadSuggestionsFor(const CallArgs& a, OperationContext&) {
  const Json* colours = TSR_TRY(listOf(arg(a, 0), "colours"));
  const Json* candidates = TSR_TRY(listOf(arg(a, 1), "candidates"));
  return Json(model::threadSuggestionsFor(*colours, *candidates));
}

Json factsJson(const Json& hex) {
  if (!hex.is_string()) return Json();
  const std::optional<model::Hsl> hsl = model::hslOfHex(hex.get<std::string>());
  if (!hsl) return Json();
  const model::ColorSortKey key = model::colorSortKey(*hsl);
  return {{"family", model::hueFamilyName(model::hueFamily(*hsl))},
          {"neutral", key.neutral},
          {"hueBucket", key.hueBucket},
          {"lightness", key.lightness}};
}

Result<Json> runThreadColorFacts(const CallArgs& a, OperationContext&) {
  const Json* hexes = TSR_TRY(listOf(arg(a, 0), "colours"));
  Json out = Json::array();
  for (const Json& hex : *hexes) out.push_back(factsJson(hex));
  return out;
}

Result<Json> runColorDifference(const CallArgs& a, OperationContext&) {
  const std::optional<model::Lab> first = model::labOfHex(textArg(a, 0));
  const std::optional<model::Lab> second = model::labOfHex(textArg(a, 1));
  return first && second ? Json(model::ciede2000(*first, *second)) : Json();
}

const Operation kOperations[] = {
    Operation{"threadSuggestions", runThreadSuggestions},
    Operation{"threadSuggestionsFor", runThreadSuggestionsFor},
    Operation{"threadColorFacts", runThreadColorFacts},
    Operation{"colorDifference", runColorDifference},
};

}  // namespace

std::span<const Operation> threadOperations() { return kOperations; }

}  // namespace tsr::wasm
