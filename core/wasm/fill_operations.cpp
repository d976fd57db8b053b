// The fills operations the interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> fillOperations() { return {}; }

}  // namespace tsr::wasm
