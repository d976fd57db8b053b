#include "wasm/operations.h"

#include "common/calculation_error.h"

namespace tsr::wasm {

const Json& arg(const Json& args, std::size_t i) {
  static const Json none;
  return args.is_array() && i < args.size() ? args[i] : none;
}

std::string textArg(const Json& args, std::size_t i) {
  const Json& value = arg(args, i);
  return value.is_string() ? value.get<std::string>() : std::string();
}

const Operation* findOperation(std::string_view name) {
  for (auto table : {modelOperations(), geometryOperations(), symmetryOperations(), routingOperations(),
                     ithOperations(), planOperations(), machineOperations(), fillOperations(),
                     cacheOperations()}) {
    for (const Operation& op : table) {
      if (op.name == name) return &op;
    }
  }
  return nullptr;
}

Json errorToJson(const Error& error) {
  Json out = Json::object();
  out["message"] = error.message;
  out["stage"] = error.stage;
  if (error.objectIndex) out["objectIndex"] = *error.objectIndex;
  if (error.diagnostic) out["diagnostic"] = diagnosticToJson(*error.diagnostic);
  return out;
}

}  // namespace tsr::wasm
