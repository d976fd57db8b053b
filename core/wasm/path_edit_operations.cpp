// The shape commands' path geometry the interface calls by name: the knife,
// smoothing, dropping holes and joining open ends. Paths cross as the model
// stores them.
//
//   knifePath(path, blade) → {changed, pieces: [path]}
//   smoothPath(path) → path | null
//   removeHoles(path) → {path, removed}
//   joinPathEnds(first, {sub, idx}, second | null, {sub, idx}) → {path} | null
#include <cmath>
#include <string>

#include "geometry/knife.h"
#include "geometry/path_edits.h"
#include "geometry/path_json.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using geometry::HolesRemoved;
using geometry::JoinedEnds;
using geometry::KnifeCut;
using geometry::NodeRef;
using geometry::Path;
using geometry::PathRef;
using internal::argumentFault;

Result<Json> runKnifePath(const CallArgs& a, OperationContext&) {
  const PathRef shape = TSR_TRY(a.path(0));
  const PathRef blade = TSR_TRY(a.path(1));
  const KnifeCut cut = TSR_TRY(knifePath(*shape, *blade));
  Json pieces = Json::array();
  for (const Path& piece : cut.pieces) pieces.push_back(pathToJson(piece));
  return Json{{"changed", cut.changed}, {"pieces", std::move(pieces)}};
}

Result<Json> runSmoothPath(const CallArgs& a, OperationContext&) {
  const std::optional<Path> smooth = smoothPath(*TSR_TRY(a.path(0)));
  return smooth ? pathToJson(*smooth) : Json(nullptr);
}

Result<Json> runRemoveHoles(const CallArgs& a, OperationContext&) {
  const HolesRemoved kept = removeHoles(*TSR_TRY(a.path(0)));
  return Json{{"path", pathToJson(kept.path)}, {"removed", kept.removed}};
}

Result<NodeRef> nodeArg(const Json& raw, const char* what) {
  const auto index = [&](const char* key) -> Result<std::size_t> {
    const Json value = raw.is_object() ? raw.value(key, Json()) : Json();
    const double n = value.is_number() ? value.get<double>() : -1;
    if (!(n >= 0 && n < 1e9 && std::trunc(n) == n)) {
      return argumentFault(std::string(what) + " must be {sub, idx} with whole numbers");
    }
    return static_cast<std::size_t>(n);
  };
  return NodeRef{TSR_TRY(index("sub")), TSR_TRY(index("idx"))};
}

Result<Json> runJoinPathEnds(const CallArgs& a, OperationContext&) {
  const PathRef first = TSR_TRY(a.path(0));
  const NodeRef from = TSR_TRY(nodeArg(arg(a, 1), "the first end"));
  PathRef second;
  if (!arg(a, 2).is_null()) second = TSR_TRY(a.path(2));
  const NodeRef to = TSR_TRY(nodeArg(arg(a, 3), "the second end"));
  const std::optional<JoinedEnds> joined = joinPathEnds(*first, from, second.get(), to);
  if (!joined) return Json(nullptr);
  return Json{{"path", pathToJson(joined->path)}};
}

constexpr Operation kPathEditOperations[] = {
    {"knifePath", &runKnifePath},
    {"smoothPath", &runSmoothPath},
    {"removeHoles", &runRemoveHoles},
    {"joinPathEnds", &runJoinPathEnds},
};

}  // namespace

std::span<const Operation> pathEditOperations() { return kPathEditOperations; }

}  // namespace tsr::wasm
