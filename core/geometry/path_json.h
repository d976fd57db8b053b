// The document form of a Path in JSON, as the interface sends it:
//
//   {"subpaths": [{"closed": true, "anchors": [
//       {"p": {"x": 0, "y": 0}, "hIn": null, "hOut": {"x": 1, "y": 2}, "smooth": false}]}]}
//
// Reading accepts only finite numbers as coordinates, takes an absent handle
// as none and "closed" and "smooth" as true only when they are the JSON
// value true. Input is bounded (size, nesting, anchor count) so a hostile
// text fails with an error instead of exhausting memory.
//
//   Result<Path> path = readPathJson(text);
//   if (path.isError()) return path.releaseError();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"

namespace tsr::geometry {

// Bounds on what the reader accepts. The defaults leave room for any real
// design shape (a traced outline rarely passes 100,000 anchors) while
// keeping the parsed tree well inside a WebAssembly heap.
struct PathJsonLimits {
  std::size_t maxBytes = 64 * 1024 * 1024;
  // The document form nests six levels deep; more is not a path.
  int maxDepth = 32;
  // Over all subpaths together.
  std::size_t maxAnchors = 1'000'000;
  std::size_t maxSubpaths = 1'000'000;
};

// The stage named by errors of the reader.
inline constexpr std::string_view kPathJsonStage = "pathJson";

Result<Path> readPathJson(std::string_view text, const PathJsonLimits& limits = {});
Result<Path> pathFromJson(const Json& value, const PathJsonLimits& limits = {});

// Members in the order shown above; absent handles are written as null.
Json pathToJson(const Path& path);

// How many paths this engine copy has read from their JSON since the cache
// counters were last reset (the registry's "geometry.pathReads"). Records
// keep their parsed path, so a caller can check that a record sent once is
// read once.
std::uint64_t pathJsonReads();

}  // namespace tsr::geometry
