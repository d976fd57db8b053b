// The shape commands' path geometry the interface calls by name: the knife,
// smoothing, dropping holes and joining open ends. Paths cross as the model
// stores them.
//
//   knifePath(path, blade) → {changed, pieces: [path]}
//   smoothPath(path) → path | null
//   removeHoles(path) → {path, removed}
//   joinPathEnds(first, {sub, idx}, second | null, {sub, idx}) → {path} | null
//
// and the node tool's anchor and handle edits (a ref is {sub, idx}):
//
//   moveNodes(path, [ref], {x, y}) → path
//   deleteNodes(path, [ref]) → path | null
//   moveHandle(path, ref, "in" | "out", {x, y}, alt, shift) → path | null
//   toggleSmooth(path, ref) → path | null
//   insertNode(path, sub, segment, t) → path | null
//   closeAtEnd(path, ref) → path | null
//   openAtNode(path, ref) → path | null
//   nearestOnPath(path, {x, y}, samples = 32) → {sub, segment, t, point, distance} | null
//   nodeSnapNearest(objects, [excluded id], [{x, y}], {x, y}, radius) → {key, p, smooth} | null
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/cache_registry.h"
#include "geometry/knife.h"
#include "geometry/node_edits.h"
#include "geometry/path_edits.h"
#include "geometry/path_json.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using geometry::HandleRule;
using geometry::HandleSide;
using geometry::HolesRemoved;
using geometry::JoinedEnds;
using geometry::KnifeCut;
using geometry::NodeRef;
using geometry::NodeSnapIndex;
using geometry::Path;
using geometry::PathHit;
using geometry::PathRef;
using geometry::Point;
using internal::argumentFault;
using internal::pointArg;
using internal::pointJson;

// An argument that cannot be read or a cut that fails leaves early as an error. Otherwise the
// pieces keep the order knifePath gave them, and "changed" is passed on as its own field, so a
// caller need not compare the pieces with the shape.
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
  // No smoothed path is an ordinary answer, null, and not an error.
  return smooth ? pathToJson(*smooth) : Json(nullptr);
}

Result<Json> runRemoveHoles(const CallArgs& a, OperationContext&) {
  const HolesRemoved kept = removeHoles(*TSR_TRY(a.path(0)));
  return Json{{"path", pathToJson(kept.path)}, {"removed", kept.removed}};
}

// Reads one {sub, idx} reference. Only its form is checked here, not whether the path has such an
// anchor; `what` opens the error message, so the caller can tell which argument was wrong.
Result<NodeRef> nodeArg(const Json& raw, const char* what) {
  const auto index = [&](const char* key) -> Result<std::size_t> {
    const Json value = raw.is_object() ? raw.value(key, Json()) : Json();
    // A raw value that is no object, a missing key and a non-number all become -1, which the range
    // test below turns down.
    const double n = value.is_number() ? value.get<double>() : -1;
    // Written as a negated condition so that NaN fails too. The upper bound keeps the cast to
    // size_t in range even where that is 32 bits. For example 2 passes, while 2.5 fails because
    // its truncation is 2.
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
  // Stays empty when the third argument is null, and joinPathEnds then gets no second path. The
  // second end is still read below, so it must be a well-formed reference in either case.
  PathRef second;
  if (!arg(a, 2).is_null()) second = TSR_TRY(a.path(2));
  const NodeRef to = TSR_TRY(nodeArg(arg(a, 3), "the second end"));
  const std::optional<JoinedEnds> joined = joinPathEnds(*first, from, second.get(), to);
  if (!joined) return Json(nullptr);
  return Json{{"path", pathToJson(joined->path)}};
}


// One malformed entry fails the whole list. An empty list is accepted, and order and duplicates
// are passed on as they came.
Result<std::vector<NodeRef>> nodeListArg(const Json& raw) {
  if (!raw.is_array()) return argumentFault("the nodes must be a list of {sub, idx}");
  std::vector<NodeRef> refs;
  for (const Json& item : raw) refs.push_back(TSR_TRY(nodeArg(item, "a node")));
  return refs;
}

// Shared by the edits that may yield no path: an empty optional becomes null, which the interface
// receives as a normal answer.
Json pathOrNull(const std::optional<Path>& path) { return path ? pathToJson(*path) : Json(nullptr); }

Result<Json> runMoveNodes(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return pathToJson(moveNodes(*path, TSR_TRY(nodeListArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2)))));
}

Result<Json> runDeleteNodes(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return pathOrNull(deleteNodes(*path, TSR_TRY(nodeListArg(arg(a, 1)))));
}

Result<Json> runMoveHandle(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  const NodeRef ref = TSR_TRY(nodeArg(arg(a, 1), "the anchor"));
  const std::string side = textArg(a, 2);
  // Must come before the call below, which takes whatever is not "in" as the outgoing handle.
  if (side != "in" && side != "out") return argumentFault("the handle must be \"in\" or \"out\"");
  const Point point = TSR_TRY(pointArg(arg(a, 3)));
  // The fourth argument (alt) is tested first, so it wins when both flags are true. The comparison
  // is with the JSON value true, so a null flag counts as not held, and with neither flag the rule
  // is kKeepLength.
  const HandleRule rule = arg(a, 4) == true ? HandleRule::kCorner
                          : arg(a, 5) == true ? HandleRule::kMirror
                                              : HandleRule::kKeepLength;
  return pathOrNull(moveHandle(*path, ref, side == "in" ? HandleSide::kIn : HandleSide::kOut, point, rule));
}

Result<Json> runToggleSmooth(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return pathOrNull(toggleSmooth(*path, TSR_TRY(nodeArg(arg(a, 1), "the anchor"))));
}

Result<Json> runInsertNode(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  // Sub and segment arrive as two separate arguments; wrapping them as a reference puts them
  // through the same whole-number check. Sub 0 and segment 3 become {sub: 0, idx: 3}, so at.idx is
  // the segment number here.
  const NodeRef at = TSR_TRY(nodeArg(Json{{"sub", arg(a, 1)}, {"idx", arg(a, 2)}}, "the segment"));
  if (!arg(a, 3).is_number()) return argumentFault("t must be a number");
  return pathOrNull(insertNode(*path, at.sub, at.idx, arg(a, 3).get<double>()));
}

Result<Json> runCloseAtEnd(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return pathOrNull(closeAtEnd(*path, TSR_TRY(nodeArg(arg(a, 1), "the end"))));
}

Result<Json> runOpenAtNode(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return pathOrNull(openAtNode(*path, TSR_TRY(nodeArg(arg(a, 1), "the anchor"))));
}

Result<Json> runNearestOnPath(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  const Point point = TSR_TRY(pointArg(arg(a, 1)));
  const Json& samples = arg(a, 2);
  // Anything that is not a number, null included, falls back to 32 samples.
  const double n = samples.is_number() ? samples.get<double>() : 32;
  // Checked before the cast to int, which cuts off a fraction: 12.7 samples as 12, while 0.5 is
  // turned down instead of becoming 0. NaN fails as well.
  if (!(n >= 1 && n <= 4096)) return argumentFault("samples must be 1 to 4096");
  const std::optional<PathHit> hit = nearestOnPath(*path, point, static_cast<int>(n));
  if (!hit) return Json(nullptr);
  return Json{{"sub", hit->sub}, {"segment", hit->segment}, {"t", hit->t},
              {"point", pointJson(hit->point)}, {"distance", hit->distance}};
}

// Extra targets first (corners), then every anchor of every shown object
// that is neither excluded nor a stitch-font letter, keyed "<id>:<sub>:<idx>".
Result<std::shared_ptr<const NodeSnapIndex>> buildSnapIndex(const Json& objects, const Json& excludedIds, const Json& extras) {
  if (!objects.is_array()) return argumentFault("the objects must be a list");
  if (!extras.is_array()) return argumentFault("the extra targets must be a list of points");
  const std::vector<std::string> excludedList = TSR_TRY(internal::idList(excludedIds));
  const std::unordered_set<std::string> excluded(excludedList.begin(), excludedList.end());
  std::vector<geometry::SnapTarget> targets;
  for (const Json& extra : extras) {
    // The running size numbers both the key and the last field: two extras become "extra:0" and
    // "extra:1", and the first anchor after them carries position 2. Extras are entered as not
    // smooth.
    targets.push_back({"extra:" + std::to_string(targets.size()), TSR_TRY(pointArg(extra)), false, targets.size()});
  }
  for (const Json& object : objects) {
    // An entry that is no object is passed over, but a path that cannot be read further down fails
    // the whole build.
    if (!object.is_object()) continue;
    const std::string id = object.value("id", std::string());
    const auto source = object.find("stitchSource");
    const bool glyph = source != object.end() && source->is_object();
    // An object without "visible" counts as shown. A glyph is recognised by its stitchSource being
    // an object; a null there does not exclude it.
    if (object.value("visible", true) == false || glyph || excluded.contains(id)) continue;
    const auto raw = object.find("path");
    if (raw == object.end()) continue;
    const Path path = TSR_TRY(internal::pathArg(*raw));
    for (std::size_t sub = 0; sub < path.subpaths.size(); ++sub) {
      const auto& anchors = path.subpaths[sub].anchors;
      for (std::size_t idx = 0; idx < anchors.size(); ++idx) {
        // The first anchor of the second subpath of object "a" gets the key "a:1:0". Both indices
        // count from zero, as the references read by nodeArg do.
        targets.push_back({id + ":" + std::to_string(sub) + ":" + std::to_string(idx), anchors[idx].p,
                           anchors[idx].smooth, targets.size()});
      }
    }
  }
  return std::make_shared<const NodeSnapIndex>(std::move(targets));
}

// An estimate in bytes for the cache: the index, then each target with the characters of its key.
// A target keyed "a:1:0" adds sizeof(target) + 5.
std::size_t snapIndexWeight(const NodeSnapIndex& index) {
  std::size_t weight = sizeof(NodeSnapIndex);
  for (const geometry::SnapTarget& target : index.targets()) weight += sizeof(target) + target.key.size();
  return weight;
}

// A drag asks once a frame against the same objects: the index of the last
// question is kept while the objects record and the rest of it stay the same.
Result<std::shared_ptr<const NodeSnapIndex>> snapIndexOf(const CallArgs& a) {
  static const NamedLruCache<std::shared_ptr<const NodeSnapIndex>> memo("wasm.nodeSnapIndex", 1);
  const RecordNumber objects = a.number(0);
  // Zero means the objects did not come as a numbered record, so there is no short identity to use
  // in a key and the index is built afresh.
  if (objects == 0) return buildSnapIndex(arg(a, 0), arg(a, 1), arg(a, 2));
  // The record number stands in for the objects' content, so they need not be serialised on each
  // question. Record 7 with ["a"] excluded and no extras gives "7", a NUL, then ["a"][]. The
  // pointer position and radius are left out, since they change during a drag without changing the
  // index.
  const std::string key = std::to_string(objects) + '\0' + arg(a, 1).dump() + arg(a, 2).dump();
  if (auto hit = memo.get(key)) return *hit;
  // A failed build returns here, before the cache is touched, so an error is not remembered.
  auto index = TSR_TRY(buildSnapIndex(arg(a, 0), arg(a, 1), arg(a, 2)));
  memo.set(key, index, snapIndexWeight(*index));
  return index;
}

Result<Json> runNodeSnapNearest(const CallArgs& a, OperationContext&) {
  // Point and radius are checked first, so a malformed call does not pay for building an index.
  const Point point = TSR_TRY(pointArg(arg(a, 3)));
  if (!arg(a, 4).is_number()) return argumentFault("the radius must be a number");
  // The shared pointer must be held until the answer is written: hit points into the index, and
  // the cache may let go of its own copy.
  const std::shared_ptr<const NodeSnapIndex> index = TSR_TRY(snapIndexOf(a));
  const geometry::SnapTarget* hit = index->nearest(point, arg(a, 4).get<double>());
  if (!hit) return Json(nullptr);
  return Json{{"key", hit->key}, {"p", pointJson(hit->p)}, {"smooth", hit->smooth}};
}

// Entries give only a name and a function, so mirrorsArgument stays -1 and records stays kPlain:
// these answers are not matched against an argument or remembered as design objects. A new
// operation needs a line here before findOperation can see it.
constexpr Operation kPathEditOperations[] = {
    {"knifePath", &runKnifePath},
    {"smoothPath", &runSmoothPath},
    {"removeHoles", &runRemoveHoles},
    {"joinPathEnds", &runJoinPathEnds},
    {"moveNodes", &runMoveNodes},
    {"deleteNodes", &runDeleteNodes},
    {"moveHandle", &runMoveHandle},
    {"toggleSmooth", &runToggleSmooth},
    {"insertNode", &runInsertNode},
    {"closeAtEnd", &runCloseAtEnd},
    {"openAtNode", &runOpenAtNode},
    {"nearestOnPath", &runNearestOnPath},
    {"nodeSnapNearest", &runNodeSnapNearest},
};

}  // namespace

// The span views an array with static storage, so the pointers findOperation hands out stay valid
// for the life of the program.
std::span<const Operation> pathEditOperations() { return kPathEditOperations; }

}  // namespace tsr::wasm
