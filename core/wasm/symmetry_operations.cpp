// The symmetry transforms and joined symmetry of geometry that the
// interface calls by name: the copies of an axis, the sectors of a point
// and the clipping and joining of a path to a sector.
#include <array>

#include "geometry/joined_symmetry.h"
#include "geometry/path_json.h"
#include "geometry/symmetry.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::WidthProfile;

namespace {

using internal::affineArg;
using internal::affineJson;
using internal::argumentFault;
using internal::axisArg;
using internal::pathArg;
using internal::pointArg;
using internal::pointJson;
using internal::profileArg;
using internal::profileJson;
using internal::joinedSectorArg;
using internal::sectorArg;

// Adapts the geometry library's symmetry functions to calls that carry JSON arguments. Each runner
// reads its arguments by position, converts them with the shared argument readers, calls one
// geometry function and turns the answer back into JSON. A failed conversion leaves the runner
// through TSR_TRY with its fault, before the geometry function runs. The runners keep no state
// between calls; the table near the end binds them to their public names, and symmetryOperations
// hands that table out.
Result<Json> runSymmetryTransforms(const CallArgs& a, OperationContext&) {
  // Two steps can fail here: the inner TSR_TRY covers reading the axis, the outer one the building
  // of the transforms.
  const std::vector<geometry::Affine> list = TSR_TRY(symmetryTransforms(TSR_TRY(axisArg(arg(a, 0)))));
  Json out = Json::array();
  for (const geometry::Affine& m : list) out.push_back(affineJson(m));
  return out;
}
// The first argument goes on as raw JSON and only the matrix is converted here, so judging the
// parameters is left to the geometry function, whose Result is returned as it is.
Result<Json> runTransformStitchParams(const CallArgs& a, OperationContext&) {
  return geometry::transformStitchParams(arg(a, 0), TSR_TRY(affineArg(arg(a, 1))));
}
Result<Json> runTransformObject(const CallArgs& a, OperationContext&) {
  return geometry::transformObject(arg(a, 0), TSR_TRY(affineArg(arg(a, 1))));
}
Result<Json> runSectorSides(const CallArgs& a, OperationContext&) {
  // C++ leaves the evaluation order of call arguments open, so when several are malformed, which
  // fault is reported isn't fixed.
  return Json(sectorSides(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2)))));
}
Result<Json> runInSector(const CallArgs& a, OperationContext&) {
  return Json(inSector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2)))));
}
Result<Json> runClampToSector(const CallArgs& a, OperationContext&) {
  // The distance is optional: a null or a text counts as 0 rather than failing the call, unlike
  // the three arguments before it.
  const Json& minDist = arg(a, 3);
  return pointJson(clampToSector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))),
                                 TSR_TRY(pointArg(arg(a, 2))), minDist.is_number() ? minDist.get<double>() : 0));
}
Result<Json> runOnSameBoundary(const CallArgs& a, OperationContext&) {
  return Json(onSameBoundary(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2))),
                             TSR_TRY(pointArg(arg(a, 3)))));
}
Result<Json> runSymmetrySector(const CallArgs& a, OperationContext&) {
  return Json(symmetrySector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(pointArg(arg(a, 1)))));
}

Result<Json> runClipToSector(const CallArgs& a, OperationContext&) {
  // Reading the path in its own statement means a malformed path is reported before any fault in
  // the axis or sector.
  const geometry::Path path = TSR_TRY(pathArg(arg(a, 0)));
  return Json(pathToJson(TSR_TRY(clipToSector(path, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2)))))));
}
Result<Json> runJoinedSymmetry(const CallArgs& a, OperationContext&) {
  const geometry::Path path = TSR_TRY(pathArg(arg(a, 0)));
  // A width that is not a number falls back to 2: 3.5 is passed on as 3.5, but null or "3" gives
  // 2.
  const Json& width = arg(a, 4);
  const geometry::JoinedResult joined =
      TSR_TRY(joinedSymmetry(path, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2))),
                             TSR_TRY(profileArg(arg(a, 3))), width.is_number() ? width.get<double>() : 2));
  Json components = Json::array();
  for (const geometry::JoinedComponent& c : joined.components) {
    Json out = jsonRecord(5);
    out["key"] = c.key;
    out["variants"] = Json(c.variants);
    out["path"] = pathToJson(c.path);
    out["centerline"] = c.centerline;
    // The key is left out when the component has no profiles, so a reader must tell a missing key
    // from an empty list.
    if (c.profiles) {
      Json profiles = Json::array();
      for (const WidthProfile& p : *c.profiles) profiles.push_back(profileJson(p));
      out["profiles"] = std::move(profiles);
    }
    // The record is built afresh on each pass, so moving it out is harmless, and the components
    // keep the order of the joined result.
    components.push_back(std::move(out));
  }
  // The source is taken from the joined result, not from the path argument.
  return Json{{"source", pathToJson(joined.source)}, {"components", std::move(components)}};
}

// The array takes its size from its entries, so a new operation needs just its runner and one line
// here.
const std::array kOperations = {
    Operation{"symmetryTransforms", runSymmetryTransforms},
    Operation{"transformStitchParams", runTransformStitchParams, 0},
    Operation{"transformObject", runTransformObject, 0},
    Operation{"sectorSides", runSectorSides},
    Operation{"inSector", runInSector},
    Operation{"clampToSector", runClampToSector},
    Operation{"onSameBoundary", runOnSameBoundary},
    Operation{"symmetrySector", runSymmetrySector},
    Operation{"clipToSector", runClipToSector},
    Operation{"joinedSymmetry", runJoinedSymmetry},
};

}  // namespace

// The span owns nothing; it stays valid because the table has static storage.
std::span<const Operation> symmetryOperations() { return kOperations; }

}  // namespace tsr::wasm
