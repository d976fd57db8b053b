/*
 * Carries out four jobs on a JSON payload: seam runs, an allowance outline, envelope folds and a
 * whole package of frames. The first three take their path through one keyed cache and their
 * parameters from the same member; the package job starts from a project instead. Results are
 * packed with the caller's buffers. Faults go back to the caller, except in the envelope job,
 * which answers them with an empty list of folds.
 */
#include "wasm/internal/ith_jobs.h"

#include <cstdint>
#include <memory>
#include <string>

#include "common/cache_registry.h"
#include "geometry/contour.h"
#include "ith/ith_envelope.h"
#include "ith/ith_seam.h"
#include "model/ith_params.h"
#include "model/project.h"
#include "plan/ith_package.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/packed_answers.h"
#include "wasm/internal/seed_wire.h"

namespace tsr::wasm::internal {

using geometry::Polyline;

namespace {

// Repeated requests for one outline name it by key: the first path that
// came under a key answers later ones, so the engine's caches kept per
// path record answer them too.
constexpr std::size_t kSourceKeysKept = 4;

Result<geometry::PathRef> sourcePath(const Json& payload) {
  const auto path = payload.find("path");
  // The path is required even when the key will find a kept one, though it is then not parsed: a
  // caller that changes the outline must change the key too.
  if (path == payload.end()) return argumentFault("a stitch job needs its path");
  const auto key = payload.find("sourceKey");
  static const NamedLruCache<geometry::PathRef> paths("wasm.ithSourcePaths", kSourceKeysKept);
  // A key that is not a text counts as none, so the path is parsed afresh and not kept.
  const bool keyed = key != payload.end() && key->is_string();
  if (keyed) {
    if (auto kept = paths.get(key->get<std::string>())) return *kept;
  }
  auto parsed = std::make_shared<const geometry::Path>(TSR_TRY(pathArg(*path)));
  // Reached only after a successful parse, so a malformed path does not occupy its key. The figure
  // grows with the subpaths: three give 64 * 3 + 64 = 256.
  if (keyed) paths.set(key->get<std::string>(), parsed, 64 * parsed->subpaths.size() + 64);
  return geometry::PathRef(parsed);
}

const Json& paramsOf(const Json& payload) {
  static const Json kNone = Json::object();
  const auto params = payload.find("params");
  return params != payload.end() && params->is_object() ? *params : kNone;
}

}  // namespace

Result<Json> ithSeamJob(const Json& payload, CallBuffers& buffers) {
  const geometry::PathRef path = TSR_TRY(sourcePath(payload));
  const model::IthParams params = model::ithParamsFrom(TSR_TRY(model::validateIthParams(paramsOf(payload))));
  std::vector<Polyline> runs;
  for (const model::IthStep& step : params.steps) {
    if (step.kind != model::IthStepKind::kSeam) continue;
    // Only a value equal to false ignores the openings.
    const ith::OpeningUse use = step.useOpenings == false ? ith::OpeningUse::kIgnore : ith::OpeningUse::kUse;
    // Runs follow the order of the steps. A failing step ends the job, and the runs gathered
    // before it are dropped.
    for (Polyline& run : TSR_TRY(ith::ithSeam(path, params, use))) runs.push_back(std::move(run));
  }
  return packedRunsJson(runs, buffers);
}

Result<Json> ithOutlineJob(const Json& payload, CallBuffers& buffers) {
  const geometry::PathRef path = TSR_TRY(sourcePath(payload));
  const Json& params = paramsOf(payload);
  const auto d = params.find("allowanceMm");
  if (d == params.end() || !d->is_number()) return argumentFault("an outline job needs its allowanceMm");
  const geometry::AllowanceResult grown = geometry::allowanceOutline(path, d->get<double>());
  Json out = jsonRecord(2);
  // A failure of the geometry is part of a successful answer: the job itself fails only for a bad
  // path or a missing allowance.
  out["error"] = grown.error ? Json(*grown.error) : Json(nullptr);
  out["rings"] = packedRunsJson(grown.rings, buffers);
  return out;
}

Result<Json> ithEnvelopeJob(const Json& payload, CallBuffers& buffers) {
  std::vector<Polyline> folds;
  Result<geometry::PathRef> path = sourcePath(payload);
  if (!path.isError()) {
    // The envelope's own fields read as a record of the kind, so they keep
    // the record's rules.
    Json record = Json::parse(R"({"mode":"ith","kind":"envelope","stitchLenMm":2.5,"passes":1,"allowanceMm":0,
      "openings":[],"layers":[],"steps":[],"preparedPartIds":[]})");
    const Json& params = paramsOf(payload);
    // Just these two members are copied over the fixed record, so a bad value elsewhere in the
    // parameters, such as in steps, cannot make the envelope invalid.
    if (params.contains("envelope")) record["envelope"] = params["envelope"];
    if (params.contains("allowanceMm")) record["allowanceMm"] = params["allowanceMm"];
    Result<Json> valid = model::validateIthParams(record);
    // Invalid parameters or a failed envelope leave folds empty, as an unreadable path does.
    if (!valid.isError()) {
      Result<ith::EnvelopeGeometry> envelope = ith::envelopeGeometry(path.value(), model::ithParamsFrom(valid.value()));
      if (!envelope.isError()) folds.assign(envelope.value().folds.begin(), envelope.value().folds.end());
    }
  }
  return packedRunsJson(folds, buffers);
}

Result<Json> ithPackageJob(const Json& payload, const plan::SettingsSnapshot& settings, CallBuffers& buffers) {
  const auto raw = payload.find("project");
  if (raw == payload.end() || raw->is_null()) return argumentFault("a stitch job needs its project");
  // Planning works on the normalized project, so a project that fails here is refused before any
  // frame is planned.
  const Json project = TSR_TRY(model::normalizeProject(*raw));
  const plan::IthPackage package = TSR_TRY(plan::planIthPackage(project, settings));
  Json frames = Json::array();
  for (const plan::IthFrame& frame : package.frames) {
    Json entry = plan::ithFrameToJson(frame);
    entry.erase("ownerRanges");
    // The packed form takes the place of any plan the frame's own JSON holds.
    entry["plan"] = packedPlanJson(frame.plan, buffers);
    frames.push_back(std::move(entry));
  }
  Json out = jsonRecord(1);
  out["frames"] = std::move(frames);
  return out;
}

}  // namespace tsr::wasm::internal
