// The skeleton, centre-line, travel-routing and order-search operations the
// interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> routingOperations() { return {}; }

}  // namespace tsr::wasm
