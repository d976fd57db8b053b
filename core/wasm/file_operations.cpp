// The project files, stitch documents, shapes, generators and symmetry operations the interface calls by name.
#include "wasm/operations.h"

namespace tsr::wasm {

std::span<const Operation> fileOperations() { return {}; }

}  // namespace tsr::wasm
