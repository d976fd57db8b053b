// The shared seed as it crosses between engine copies: runs as packed
// point lists (an x, y Float64Array and a Uint32Array of n + 1 offsets),
// plan items with each run's points replaced by the index of its list.
//
//   out["seed"] = seedJson(plan::collectSeed(), c.buffers);
//   plan::installSeed(TSR_TRY(seedArg(arg(a, 0), c.buffers)));
#pragma once

#include "common/js_json.h"
#include "common/result.h"
#include "plan/run_caches.h"
#include "wasm/buffers.h"

namespace tsr::wasm::internal {

// Point lists as {xy: Float64Array of x, y, offsets: Uint32Array of n + 1
// point offsets}.
Json packedRunsJson(const std::vector<geometry::Polyline>& runs, CallBuffers& buffers);
Result<std::vector<geometry::Polyline>> packedRunsArg(const Json& raw, CallBuffers& buffers);

// {prototypes: [[key, runs]], items: [[key, {runs, items}]], solos: [[key,
// runs]], designTokens: [key]}.
Json seedJson(const plan::SharedSeed& seed, CallBuffers& buffers);
// A seed in that form; a malformed one fails at the facade.
Result<plan::SharedSeed> seedArg(const Json& raw, CallBuffers& buffers);

}  // namespace tsr::wasm::internal
