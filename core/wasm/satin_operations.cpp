// The satin operations the interface calls by name.
//
//   resolveSatinStyle(path, style?) → "rails" | "centerline" | "contour"
//   satinPath(path, params, options?) → {runs}: underlay runs, then cover runs
//   satinSplitLong(runs, rings, longestMm?, simplifyStepMm?, clearanceMm?) → {runs}
//   railPairs(path) → [{outer, inner}] or null
//   skeletonBranches(path) → [{points, widths, closed}]
//   decomposeIntoColumns(path) → [{rings, areaMm2, butts, bridged, rayCut}] or null
//   satinMeasure(path, style?) → {resolved, maxWidthMm, minWidthMm}: widths null for contour
//   widthProfileSamples(profile, count) → count widths from position 0 to 1
//   smoothWidthProfile(profile) → profile
//
// Runs, rings and lines cross as flat lists x0, y0, x1, y1, … in millimetres.
// options: {maxStitchMm?, startNear?, endNear?, trimMm?, lockStart?}.
#include <cmath>

#include "geometry/path_json.h"
#include "geometry/width_profile.h"
#include "model/satin_params.h"
#include "model/stitch_params.h"
#include "satin/column_decomposition.h"
#include "satin/rails.h"
#include "satin/satin_driver.h"
#include "satin/satin_style.h"
#include "satin/satin_underlay.h"
#include "satin/skeleton_satin.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Point;
using geometry::Polyline;

namespace {

// Points one call may carry in all its runs and rings together.
constexpr std::size_t kMaxCallPoints = 2'000'000;
// Handed to each optional-member reader below. The lockStart check is written by hand and spells
// the same words in its own message, so change both together.
constexpr char kOption[] = "satin option";
// Samples one call may ask of a width profile's curve.
constexpr std::size_t kMaxProfileSamples = 10'000;

using internal::requestFault;

// Both operations that answer with runs go through here, so their answers keep the same one-key
// form. The number given to jsonRecord matches the count of keys set on the record, here and in
// the other answers of this file.
Json runsAnswer(const satin::Runs& runs) {
  Json out = jsonRecord(1);
  out["runs"] = internal::flatRunsJson(runs);
  return out;
}

// A list of flat point lists, counted against the call's bound.
Result<std::vector<Polyline>> flatLists(const Json& value, const char* what, std::size_t& points) {
  // One message serves every malformed list: a value that is no list, an odd count, an entry that
  // is no number, or a coordinate that is not finite.
  const std::string shape = std::string(what) + " must be lists of x, y numbers";
  if (!value.is_array()) return requestFault(shape);
  std::vector<Polyline> out;
  for (const Json& flat : value) {
    // An even count is what lets the loop below read flat[i + 1] without running past the end. An
    // empty list passes and becomes an empty line.
    if (!flat.is_array() || flat.size() % 2 != 0) return requestFault(shape);
    // The total belongs to the caller and is raised before memory is reserved, so the list that
    // crosses the bound is refused before its points are read. With 1,500,000 points in the runs,
    // rings of 600,000 points bring the total to 2,100,000 and the call faults.
    points += flat.size() / 2;
    if (points > kMaxCallPoints) {
      return requestFault("too many points: at most " + std::to_string(kMaxCallPoints) + " in one call");
    }
    Polyline line;
    line.reserve(flat.size() / 2);
    for (std::size_t i = 0; i < flat.size(); i += 2) {
      if (!flat[i].is_number() || !flat[i + 1].is_number()) return requestFault(shape);
      const Point p{flat[i].get<double>(), flat[i + 1].get<double>()};
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return requestFault(shape);
      line.push_back(p);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Null stands for no options at all, while any other value that is not a record is refused.
Result<satin::SatinPathOptions> satinOptionsArg(const Json& raw) {
  if (!raw.is_null() && !raw.is_object()) return requestFault("satin options must be a record");
  satin::SatinPathOptions options;
  // The test asks whether a number was given, not whether it is nonzero. A missing maxStitchMm
  // keeps the default that SatinPathOptions starts with.
  if (auto longest = TSR_TRY(internal::optionalNumberMember(raw, "maxStitchMm", kOption))) options.maxStitchMm = *longest;
  satin::SatinHints hints;
  hints.startNear = TSR_TRY(internal::optionalPointMember(raw, "startNear", kOption));
  hints.endNear = TSR_TRY(internal::optionalPointMember(raw, "endNear", kOption));
  hints.trimMm = TSR_TRY(internal::optionalNumberMember(raw, "trimMm", kOption));
  // The raw value may still be null here, so it must be known to be a record before it is indexed.
  // A lockStart that is present but null is refused, because null is not a boolean.
  if (raw.is_object() && raw.contains("lockStart")) {
    if (!raw["lockStart"].is_boolean()) return requestFault("satin option lockStart must be true or false");
    hints.lockStart = raw["lockStart"].get<bool>();
  }
  // Hints are attached only when at least one says something. A trimMm of 0 counts, since it is a
  // given value, but {lockStart: false} alone leaves options.hints unset, exactly as if no options
  // were passed.
  if (hints.startNear || hints.endNear || hints.trimMm || hints.lockStart) options.hints = hints;
  return options;
}

Result<model::SatinParams> satinParamsArg(const Json& raw) {
  // Validation runs first, and everything after it reads the validated record rather than the raw
  // argument. A record without a mode reads as empty text below and is refused like a wrong mode.
  Json params = TSR_TRY(model::validateStitchParams(raw, "satin request"));
  if (params.value("mode", "") != "satin") return requestFault("satin params must have the mode satin");
  return model::satinParamsFrom(params);
}

Result<Json> runResolveSatinStyle(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const std::optional<model::SatinStyle> requested = TSR_TRY(internal::satinStyleArg(a[1]));
  return Json(std::string(satin::satinStyleName(satin::resolveSatinStyle(path, requested))));
}

// Arguments are read in order and the first fault becomes the answer, so satinPath runs only once
// path, params and options have all been read.
Result<Json> runSatinPath(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const model::SatinParams params = TSR_TRY(satinParamsArg(a[1]));
  const satin::SatinPathOptions options = TSR_TRY(satinOptionsArg(a[2]));
  return runsAnswer(TSR_TRY(satin::satinPath(path, params, options)));
}

Result<Json> runSatinSplitLong(const CallArgs& a, OperationContext&) {
  // One counter runs through both flatLists calls, which makes the bound apply to runs and rings
  // together rather than to each.
  std::size_t points = 0;
  const std::vector<Polyline> runs = TSR_TRY(flatLists(a[0], "runs", points));
  const std::vector<Polyline> rings = TSR_TRY(flatLists(a[1], "rings", points));
  // A null length takes its fallback, and any other value that is not a number is a fault. With
  // only runs and rings given, the split uses kDefaultMaxSatinStitchMm, 0.2 and 0.
  auto numberAt = [&](std::size_t i, double fallback) -> Result<double> {
    if (a[i].is_null()) return fallback;
    if (!a[i].is_number()) return requestFault("satinSplitLong: lengths must be numbers");
    return a[i].get<double>();
  };
  const double longest = TSR_TRY(numberAt(2, satin::kDefaultMaxSatinStitchMm));
  const double simplify = TSR_TRY(numberAt(3, 0.2));
  const double clearance = TSR_TRY(numberAt(4, 0));
  return runsAnswer(satin::satinSplitLong(runs, rings, longest, simplify, clearance));
}

Result<Json> runRailPairs(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const std::optional<std::vector<satin::RailPair>> pairs = satin::railPairs(*path);
  // Null says the path has no answer as rail pairs. It is distinct from an empty list, which a
  // present but empty result would give.
  if (!pairs) return Json();
  Json out = Json::array();
  for (const satin::RailPair& pair : *pairs) {
    Json item = jsonRecord(2);
    item["outer"] = internal::flatRunJson(pair.outer);
    item["inner"] = internal::flatRunJson(pair.inner);
    out.push_back(std::move(item));
  }
  return out;
}

Result<Json> runSkeletonBranches(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  Json out = Json::array();
  for (const satin::SkeletonLine& line : *satin::skeletonBranches(path)) {
    Json item = jsonRecord(3);
    item["points"] = internal::flatRunJson(line.points);
    item["widths"] = line.widths;
    // The closure enum crosses as a plain boolean, true only for kClosed.
    item["closed"] = line.closure == geometry::Closure::kClosed;
    out.push_back(std::move(item));
  }
  return out;
}

Result<Json> runDecomposeIntoColumns(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  // The decomposition works on the rings taken from the path, not on the path itself. As with
  // railPairs, no result crosses as null.
  const std::optional<std::vector<satin::SatinColumn>> columns = satin::decomposeIntoColumns(satin::shapeRings(*path));
  if (!columns) return Json();
  Json out = Json::array();
  for (const satin::SatinColumn& column : *columns) {
    Json item = jsonRecord(5);
    item["rings"] = internal::flatRunsJson(column.rings);
    item["areaMm2"] = column.areaMm2;
    item["butts"] = column.butts;
    item["bridged"] = column.bridged;
    item["rayCut"] = column.rayCut;
    out.push_back(std::move(item));
  }
  return out;
}

// An absent number becomes null instead of a missing key, so a satinMeasure record carries both
// width keys in every case.
Json optionalNumberJson(std::optional<double> value) { return value ? Json(*value) : Json(); }

Result<Json> runSatinMeasure(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const std::optional<model::SatinStyle> requested = TSR_TRY(internal::satinStyleArg(a[1]));
  // The resolved style and the widths come from this one call, so the answer reports the style
  // that the measure itself settled on.
  const satin::SatinMeasure measure = satin::satinMeasure(path, requested);
  Json out = jsonRecord(3);
  out["resolved"] = std::string(satin::satinStyleName(measure.resolved));
  out["maxWidthMm"] = optionalNumberJson(measure.maxWidthMm);
  out["minWidthMm"] = optionalNumberJson(measure.minWidthMm);
  return out;
}

// An object's profile or a branch profile: both are drawn by the editor.
Result<geometry::WidthProfile> drawnProfileArg(const Json& raw) {
  // The reader can succeed without yielding a profile. That case gets the same fault as an invalid
  // one, so callers receive a real profile or an error.
  const std::optional<geometry::WidthProfile> profile = TSR_TRY(internal::profileArg(raw));
  if (!profile || !(geometry::isValidWidthProfile(*profile) || geometry::isValidSubpathProfile(*profile))) {
    return requestFault("the width profile is not valid");
  }
  return *profile;
}

Result<Json> runWidthProfileSamples(const CallArgs& a, OperationContext&) {
  const geometry::WidthProfile profile = TSR_TRY(drawnProfileArg(a[0]));
  const Json& count = a[1];
  // The integer test must come first, because converting 2.5 would cut it to 2 and let it through.
  // The comparison is made in signed numbers, so a negative count is refused rather than wrapped
  // to a huge one. Both 2 and kMaxProfileSamples are accepted.
  if (!count.is_number_integer() || count.get<long long>() < 2 || count.get<long long>() > static_cast<long long>(kMaxProfileSamples)) {
    return requestFault("the sample count must be a whole number from 2 to " + std::to_string(kMaxProfileSamples));
  }
  return Json(geometry::widthProfileSamples(profile, count.get<std::size_t>()));
}

Result<Json> runSmoothWidthProfile(const CallArgs& a, OperationContext&) {
  const std::optional<geometry::WidthProfile> profile = TSR_TRY(internal::profileArg(a[0]));
  // Stricter than drawnProfileArg: a profile that is valid only as a subpath profile can be
  // sampled but not smoothed.
  if (!profile || !geometry::isValidWidthProfile(*profile)) return requestFault("the width profile is not valid");
  return internal::profileJson(geometry::smoothWidthProfile(*profile));
}

// Each entry ties a call name to its function. An operation added above cannot be reached through
// this table until it is listed here.
constexpr Operation kSatinOperations[] = {
    Operation{"resolveSatinStyle", runResolveSatinStyle},
    Operation{"satinPath", runSatinPath},
    Operation{"satinSplitLong", runSatinSplitLong},
    Operation{"railPairs", runRailPairs},
    Operation{"skeletonBranches", runSkeletonBranches},
    Operation{"decomposeIntoColumns", runDecomposeIntoColumns},
    Operation{"satinMeasure", runSatinMeasure},
    Operation{"widthProfileSamples", runWidthProfileSamples},
    Operation{"smoothWidthProfile", runSmoothWidthProfile},
};

}  // namespace

// The span only views the table, which lives as long as the program, so callers may keep it.
std::span<const Operation> satinOperations() { return kSatinOperations; }

}  // namespace tsr::wasm
