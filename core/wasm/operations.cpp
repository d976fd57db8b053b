/*
 * Finds an operation by name and turns a failed call's Error into JSON.
 */
#include "wasm/operations.h"

#include "common/calculation_error.h"

namespace tsr::wasm {

// Tables are searched in the order listed, by exact name, so a name held by two tables resolves to
// the earlier one. Null means no table has it. The result points into the table itself, not at a
// copy.
const Operation* findOperation(std::string_view name) {
  for (auto table : {modelOperations(), geometryOperations(), symmetryOperations(), routingOperations(),
                     arrangementOperations(), pathEditOperations(),
                     ithOperations(), planOperations(), machineOperations(), blockEditOperations(), fillOperations(),
                     satinOperations(), quiltOperations(), appliqueOperations(), cacheOperations(), jobOperations(),
                     snapOperations(), previewOperations(), workloadOperations(), vectorOperations(), strokeOperations(),
                     threadOperations()}) {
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
  // An unset optional leaves its key out instead of writing null.
  if (error.objectIndex) out["objectIndex"] = *error.objectIndex;
  if (error.diagnostic) out["diagnostic"] = diagnosticToJson(*error.diagnostic);
  return out;
}

}  // namespace tsr::wasm
