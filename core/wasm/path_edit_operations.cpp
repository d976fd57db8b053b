// The shape commands' path geometry the interface calls by name. Paths
// cross as the model stores them.
//
//   knifePath(path, blade) → {changed, pieces: [path]}
#include "geometry/knife.h"
#include "geometry/path_json.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

Result<Json> runKnifePath(const CallArgs& a, OperationContext&) {
  const PathRef shape = TSR_TRY(a.path(0));
  const PathRef blade = TSR_TRY(a.path(1));
  const KnifeCut cut = TSR_TRY(knifePath(*shape, *blade));
  Json pieces = Json::array();
  for (const Path& piece : cut.pieces) pieces.push_back(pathToJson(piece));
  return Json{{"changed", cut.changed}, {"pieces", std::move(pieces)}};
}

constexpr Operation kPathEditOperations[] = {
    {"knifePath", &runKnifePath},
};

}  // namespace

std::span<const Operation> pathEditOperations() { return kPathEditOperations; }

}  // namespace tsr::wasm
