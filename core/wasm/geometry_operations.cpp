// The geometry kit operations the interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> geometryOperations() { return {}; }

}  // namespace tsr::wasm
