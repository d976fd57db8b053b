// The vector drawings of a design the interface exports, by name:
//
//   exportSvg(project) → SVG text in millimetres
//   exportDxf(project) → DXF text (release 2000, one layer per object)
#include "vector/dxf_export.h"
#include "vector/svg_export.h"
#include "wasm/operations.h"

namespace tsr::wasm {

namespace {

Result<std::shared_ptr<const model::ProjectView>> projectArg(const CallArgs& a) {
  std::shared_ptr<const model::ProjectView> project = arg(a, 0).is_object() || a.number(0) ? a.project(0) : nullptr;
  if (!project) return Error{.message = "the project must be a project record", .stage = "export"};
  return project;
}

Result<Json> runExportSvg(const CallArgs& a, OperationContext&) {
  return Json(vector::exportSvg(*TSR_TRY(projectArg(a))));
}

Result<Json> runExportDxf(const CallArgs& a, OperationContext&) {
  return Json(vector::exportDxf(*TSR_TRY(projectArg(a))));
}

constexpr Operation kVectorOperations[] = {
    Operation{"exportSvg", runExportSvg},
    Operation{"exportDxf", runExportDxf},
};

}  // namespace

std::span<const Operation> vectorOperations() { return kVectorOperations; }

}  // namespace tsr::wasm
