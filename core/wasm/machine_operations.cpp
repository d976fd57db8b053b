// The machine-file operations the interface calls by name. Files themselves
// cross through the typed-array exports of wasm/machine_facade.cpp.
#include "machine/stitch_file.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

Result<Json> stitchFormatFromNameOp(const Json& args, OperationContext&) {
  if (!args.is_array() || args.empty() || !args[0].is_string()) {
    return Error{"stitchFormatFromName needs a file name", "open"};
  }
  std::optional<std::string> format = stitchFormatFromName(args[0].get<std::string>());
  return format ? Json(*format) : Json(nullptr);
}

constexpr Operation kMachineOperations[] = {
    {"stitchFormatFromName", &stitchFormatFromNameOp},
};

}  // namespace

std::span<const Operation> machineOperations() { return kMachineOperations; }

}  // namespace tsr::wasm
