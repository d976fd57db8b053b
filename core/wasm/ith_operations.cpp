// The in-the-hoop operations the interface calls by name: the expansion of
// a project's in-the-hoop objects and the containment of one path in an
// outline.
#include "model/ith_containment.h"
#include "model/ith_expansion.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using internal::pathArg;

Result<Json> runExpandIthProject(const CallArgs& a, OperationContext&) {
  model::IthExpansion expansion = model::expandIthProject(arg(a, 0));
  Json owners = Json::object();
  for (const auto& [id, owner] : expansion.owners) owners[id] = owner;
  Json issues = Json::array();
  for (const model::IthIssue& issue : expansion.issues) issues.push_back(model::ithIssueToJson(issue));
  Json out = jsonRecord(3);
  out["project"] = std::move(expansion.project);
  out["owners"] = std::move(owners);
  out["issues"] = std::move(issues);
  return out;
}
Result<Json> runIthContainment(const CallArgs& a, OperationContext&) {
  const geometry::Path object = TSR_TRY(pathArg(arg(a, 0)));
  const geometry::Path outline = TSR_TRY(pathArg(arg(a, 1)));
  return Json(model::containmentName(TSR_TRY(model::ithContainment(object, outline))));
}

constexpr Operation kIthOperations[] = {
    {"expandIthProject", runExpandIthProject},
    {"ithContainment", runIthContainment},
};

}  // namespace

std::span<const Operation> ithOperations() { return kIthOperations; }

}  // namespace tsr::wasm
