// The stitch planner operations the interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> planOperations() { return {}; }

}  // namespace tsr::wasm
