// The machine-file writers and readers operations the interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> machineOperations() { return {}; }

}  // namespace tsr::wasm
