// The in-the-hoop operations the interface calls by name.
//
//   expandIthProject(project) → {project, owners, issues}
//   ithContainment(objectPath, ithPath) → "inside" | "partial" | "outside"
//   ithSeamRuns(path, openings, stitchLenMm, passes) → {runs}
//   ithStepRuns(object, kind, useOpenings?) → {runs}: kind "placement", "fix" or "seam"
//   ithOpenOutline(path, openings) → {runs}: the outline with the openings left out
//   ithOpeningGaps(path, openings) → [null | {ring, points, start, end, center, ringLengthMm}]
//   ithRingPlace(path, point, ring | null) → null | {ring, position, ringLengthMm, point, distanceMm}
//   ithPlacedPart(part, {partId, position, angleDeg}) → {runs}: the part's outline at the pose
//   ithAllowanceLine(path, params), ithFrontLine(path, params) → path
//   ithActionParams(params, note?) → {text, parts, zipFold, offset, hemFold, overlap}
//   envelopeGeometry(path, params) → {front, backs, folds}
//   ithPartLayout(object, quantity) → [{ownerId, name, path, folds, quantity, mirrored}]
//   preparedPartCounts(project) → {partId: count}
//   ithAvailability(request) → null, or "ith.error.unavailable" for a refused kind
//   ithMotifObjectIds(project, full?) → the motif object ids, after the workflow checks
//   defaultIthParams(path | null, kind?), defaultEnvelope(path), autoOpening(path, preferredMm?),
//   withAutoOpening(path, params) → records
//   moveOpeningEdge(opening, "start" | "end" | "center", position, ringLength) → opening
//   envelopeSplitFields(path, envelope) → {positionPct, angleDeg, envelope}: the line in use, as the panel shows it
//   withEnvelopeSplit(path, envelope, positionPct | null, angleDeg | null) → envelope
//   remapIthGeometry(oldPath, newPath, params, pointMap?), remapIthObject(oldObject, newObject, pointMap?)
//     with pointMap an affine [a, b, c, d, e, f] or null
//   planIthPackage(project, settings?) → {frames: [{index, rootId?, quantity, project, plan, ownerRanges,
//     objectIds, pieces}]}
//   pageTiles(path) → [{row, col, rows, cols, x, y, width, height}]: the printed pages of a cutting piece
//
// Runs are flat lists x0, y0, x1, y1, … in mm; params are stored
// in-the-hoop records.
#include <cmath>

#include "ith/ith_defaults.h"
#include "ith/ith_envelope.h"
#include "ith/ith_envelope_split.h"
#include "ith/ith_lines.h"
#include "ith/ith_overlay.h"
#include "ith/ith_parts.h"
#include "ith/ith_seam.h"
#include "ith/ith_steps.h"
#include "geometry/path_json.h"
#include "model/ith_containment.h"
#include "model/ith_expansion.h"
#include "model/ith_params.h"
#include "model/project_view.h"
#include "model/project.h"
#include "plan/ith_package.h"
#include "plan/ith_workflow.h"
#include "plan/page_tiles.h"
#include "wasm/internal/arguments.h"
#include "wasm/internal/stitch_options.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

using geometry::Point;
using geometry::Polyline;
using internal::pathArg;

using internal::requestFault;
using internal::pointJson;

// Validation comes before conversion: ithParamsFrom gets what validateIthParams returns, so a
// record that breaks the rules ends here as an error and is not half read.
Result<model::IthParams> ithParamsArg(const Json& raw) {
  return model::ithParamsFrom(TSR_TRY(model::validateIthParams(raw)));
}

// Params are checked for an object in in-the-hoop mode alone; one in another mode passes with its
// params unread. The validated result is dropped: the check stops a bad record, and the object
// itself goes on as it came.
Result<model::ObjectViewRef> ithObjectArg(const CallArgs& a, std::size_t i) {
  model::ObjectViewRef object = a.object(i);
  if (!object) return requestFault("the object must be a design object");
  if (object->mode() == model::StitchMode::kIth) TSR_TRY(model::validateIthParams(object->raw().at("params")));
  return object;
}

// The list is set before the loop, so no runs at all answer {runs: []} rather than a null member.
// As elsewhere below, jsonRecord gets the number of members that are then set on it; keep the two
// in step when adding one.
Json runsJson(const std::vector<Polyline>& runs) {
  Json out = jsonRecord(1);
  out["runs"] = Json::array();
  for (const Polyline& run : runs) out["runs"].push_back(internal::flatRunJson(run));
  return out;
}

// Fold lines cross in this form, as {x, y} records, while stitch runs go through flatRunJson as
// bare numbers. The two are not interchangeable for the interface.
Json pointsJson(const Polyline& points) {
  Json out = Json::array();
  for (Point p : points) out.push_back(Json{{"x", p.x}, {"y", p.y}});
  return out;
}

// Compares JSON values, so a number or null matches none of the names and ends in the fault
// instead of throwing.
Result<model::IthStepKind> sewnStepArg(const Json& raw) {
  if (raw == "placement") return model::IthStepKind::kPlacement;
  if (raw == "fix") return model::IthStepKind::kFix;
  if (raw == "seam") return model::IthStepKind::kSeam;
  return requestFault("the step kind must be placement, fix or seam");
}

// Problems found while expanding travel as issues inside a successful answer, next to the expanded
// project, and not as an error. The project goes in as it was given; runPlanIthPackage, in
// contrast, normalizes its project first.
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

// The order of the arguments matters: the object comes first and the outline it is tested against
// second. Swapped, they would ask the opposite question.
Result<Json> runIthContainment(const CallArgs& a, OperationContext&) {
  const geometry::Path object = TSR_TRY(pathArg(arg(a, 0)));
  const geometry::Path outline = TSR_TRY(pathArg(arg(a, 1)));
  return Json(model::containmentName(TSR_TRY(model::ithContainment(object, outline))));
}

// Openings are read as a record's, so they pass the record's rules.
Result<std::vector<model::IthOpening>> openingsArg(const Json& raw) {
  // A minimal record that serves to carry the list through ithParamsArg. Its other values must
  // themselves keep passing validateIthParams; if a rule changes so that they do not, each opening
  // list is refused, whatever it holds.
  Json record = Json::parse(R"({"mode":"ith","kind":"raw-edge","stitchLenMm":2.5,"passes":1,"allowanceMm":0,
    "openings":[],"layers":[],"steps":[],"preparedPartIds":[]})");
  // raw goes in unchecked, whether it is a list or not, and the validation of the whole record
  // then judges it.
  record["openings"] = raw;
  return TSR_TRY(ithParamsArg(record)).openings;
}

Result<Json> runIthSeamRuns(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const std::vector<model::IthOpening> openings = TSR_TRY(openingsArg(arg(a, 1)));
  if (!arg(a, 2).is_number() || !arg(a, 3).is_number()) return requestFault("stitch length and passes must be numbers");
  // The count is compared as a double before the cast, so 1 and 2 pass and everything else, such
  // as 1.5 or 3, goes on as 0 for ithSeamRuns to deal with. Casting first would turn 1.5 into a
  // valid 1, and casting a double beyond the range of int is undefined.
  const double passes = arg(a, 3).get<double>();
  return runsJson(TSR_TRY(ith::ithSeamRuns(path, openings, arg(a, 2).get<double>(),
                                           passes == 1 || passes == 2 ? static_cast<int>(passes) : 0)));
}

// The path and the openings are the two things that can fail here; the outline call itself returns
// plain runs, with no error to pass on.
Result<Json> runIthOpenOutline(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  return runsJson(ith::ithOpenOutline(*path, TSR_TRY(openingsArg(arg(a, 1)))));
}

Result<Json> runIthOpeningGaps(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  Json out = Json::array();
  for (const std::optional<ith::OpeningGap>& gap : ith::ithOpeningGaps(*path, TSR_TRY(openingsArg(arg(a, 1))))) {
    // A missing gap keeps its place as null, so the answer has as many entries as ithOpeningGaps
    // gave, in the same order. Dropping it would shift the index of those that follow.
    if (!gap) {
      out.push_back(nullptr);
      continue;
    }
    Json entry = jsonRecord(6);
    entry["ring"] = gap->ring;
    entry["points"] = internal::flatRunJson(gap->points);
    entry["start"] = pointJson(gap->start);
    entry["end"] = pointJson(gap->end);
    entry["center"] = pointJson(gap->center);
    entry["ringLengthMm"] = gap->ringLengthMm;
    out.push_back(std::move(entry));
  }
  return out;
}

Result<Point> pointArg(const Json& raw) {
  // value() gives null for a missing coordinate, which is_number() refuses, so the reads below
  // find both members present and numeric. Finiteness is tested after that, with the same message.
  if (!raw.is_object() || !raw.value("x", Json()).is_number() || !raw.value("y", Json()).is_number()) {
    return requestFault("the point must be {x, y} numbers");
  }
  const Point p{raw["x"].get<double>(), raw["y"].get<double>()};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return requestFault("the point must be {x, y} numbers");
  return p;
}

Result<Json> runIthRingPlace(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const Point point = TSR_TRY(pointArg(arg(a, 1)));
  // A ring is passed on when it is an integer; null, 1.5 or a string all count as no ring given.
  const std::optional<int> ring = arg(a, 2).is_number_integer() ? std::optional(arg(a, 2).get<int>()) : std::nullopt;
  const std::optional<ith::RingPlace> place = ith::ithRingPlace(*path, point, ring);
  // Finding no place is a valid answer, null, and not an error.
  if (!place) return Json(nullptr);
  Json out = jsonRecord(5);
  out["ring"] = place->ring;
  out["position"] = place->position;
  out["ringLengthMm"] = place->ringLengthMm;
  out["point"] = pointJson(place->point);
  out["distanceMm"] = place->distanceMm;
  return out;
}

Result<Json> runIthPlacedPart(const CallArgs& a, OperationContext&) {
  const model::ObjectViewRef part = TSR_TRY(ithObjectArg(a, 0));
  const Json& raw = arg(a, 1);
  if (!raw.is_object() || !raw.value("angleDeg", Json()).is_number()) return requestFault("the attachment must be a record");
  // A missing position reaches pointArg as null and fails there with the point's message, not the
  // attachment's. A missing partId becomes an empty string and is not refused here.
  const model::IthAttachment attachment{raw.value("partId", ""), TSR_TRY(pointArg(raw.value("position", Json()))),
                                        raw["angleDeg"].get<double>()};
  if (!std::isfinite(attachment.angleDeg)) return requestFault("the attachment must be a record");
  return runsJson(TSR_TRY(ith::ithPlacedPart(*part, attachment)));
}

Result<Json> runIthStepRuns(const CallArgs& a, OperationContext&) {
  const model::ObjectViewRef object = TSR_TRY(ithObjectArg(a, 0));
  const model::IthStepKind kind = TSR_TRY(sewnStepArg(arg(a, 1)));
  // Openings are left out of account on an exact false; null, 0 or a string keeps them in use.
  const ith::OpeningUse use = arg(a, 2) == false ? ith::OpeningUse::kIgnore : ith::OpeningUse::kUse;
  return runsJson(TSR_TRY(ith::ithStepRuns(*object, kind, use)));
}

// One body serves both the allowance line and the front line. The function to call is a template
// argument rather than a parameter, so each instance keeps the plain operation signature that the
// table below needs. A further line operation fits if it takes a path and params and returns a
// Result of a path.
template <Result<geometry::PathRef> (*Line)(const geometry::PathRef&, const model::IthParams&)>
Result<Json> runOffsetLine(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const model::IthParams params = TSR_TRY(ithParamsArg(arg(a, 1)));
  return geometry::pathToJson(*TSR_TRY(Line(path, params)));
}

Result<Json> runIthActionParams(const CallArgs& a, OperationContext&) {
  const model::IthParams params = TSR_TRY(ithParamsArg(arg(a, 0)));
  const Json& note = arg(a, 1);
  // A note that is not a string counts as an empty one.
  return ith::ithActionParams(params, note.is_string() ? note.get<std::string>() : std::string());
}

Result<Json> runEnvelopeGeometry(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const model::IthParams params = TSR_TRY(ithParamsArg(arg(a, 1)));
  const ith::EnvelopeGeometry envelope = TSR_TRY(ith::envelopeGeometry(path, params));
  Json out = jsonRecord(3);
  out["front"] = geometry::pathToJson(*envelope.front);
  // The indexes are fixed: the answer carries two backs and two folds, in the order
  // envelopeGeometry gives them. Front and backs go out as path records, the folds as point lists.
  out["backs"] = Json::array({geometry::pathToJson(*envelope.backs[0]), geometry::pathToJson(*envelope.backs[1])});
  out["folds"] = Json::array({pointsJson(envelope.folds[0]), pointsJson(envelope.folds[1])});
  return out;
}

Result<Json> runIthPartLayout(const CallArgs& a, OperationContext&) {
  const model::ObjectViewRef object = TSR_TRY(ithObjectArg(a, 0));
  const Json& quantity = arg(a, 1);
  // A quantity that is no integer or lies below 1 counts as 1 and is not an error: 4 stays 4,
  // while 0, -3 and 2.5 become 1. The type test comes first because get<int>() throws on a string.
  const int count = quantity.is_number_integer() && quantity.get<int>() >= 1 ? quantity.get<int>() : 1;
  Json out = Json::array();
  for (const ith::IthPiece& piece : TSR_TRY(ith::ithPartLayout(*object, count))) out.push_back(ith::ithPieceToJson(piece));
  return out;
}

// The counting works on the objects of the project view, not on the raw record, so an argument
// without a view is refused before anything is read. No counts answer {}, as out starts as an
// object and not as null.
Result<Json> runPreparedPartCounts(const CallArgs& a, OperationContext&) {
  const std::shared_ptr<const model::ProjectView> project = a.project(0);
  if (!project) return requestFault("the project must be a project record");
  Json out = Json::object();
  for (const auto& [id, count] : TSR_TRY(ith::preparedPartCounts(project->objects))) out[id] = count;
  return out;
}

// A refusal is the error that TSR_TRY returns. Getting past that line is the whole result, so null
// means the request may go ahead.
Result<Json> runIthAvailability(const CallArgs& a, OperationContext&) {
  TSR_TRY(model::ithRequestAvailability(arg(a, 0)));
  return Json(nullptr);
}

Result<Json> runIthMotifObjectIds(const CallArgs& a, OperationContext&) {
  // The geometry checks run unless the argument is exactly false, so leaving them out has to be
  // asked for.
  const plan::IthGeometry geometry = arg(a, 1) == false ? plan::IthGeometry::kSkipped : plan::IthGeometry::kChecked;
  Json out = Json::array();
  for (const std::string& id : TSR_TRY(plan::ithMotifObjectIds(arg(a, 0), geometry))) out.push_back(id);
  return out;
}

// An empty optional is a success and means that no map was given. Otherwise the six numbers are
// taken in list order, and a single one that is missing or not finite refuses the whole map; a
// partly filled one never gets out.
Result<std::optional<geometry::Affine>> pointMapArg(const Json& raw) {
  if (raw.is_null()) return std::optional<geometry::Affine>();
  if (!raw.is_array() || raw.size() != 6) return requestFault("the point map must be six numbers");
  geometry::Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!raw[i].is_number() || !std::isfinite(raw[i].get<double>())) return requestFault("the point map must be six numbers");
    m[i] = raw[i].get<double>();
  }
  return std::optional(m);
}

Result<Json> runDefaultIthParams(const CallArgs& a, OperationContext&) {
  // A null path is allowed and goes on as nullptr, without a call to a.path. A kind that is not a
  // string becomes turn-flat.
  const geometry::PathRef path = arg(a, 0).is_null() ? nullptr : TSR_TRY(a.path(0));
  return ith::defaultIthParams(path, arg(a, 1).is_string() ? arg(a, 1).get<std::string>() : "turn-flat");
}

Result<Json> runDefaultEnvelope(const CallArgs& a, OperationContext&) {
  return ith::defaultEnvelope(*TSR_TRY(a.path(0)));
}

Result<Json> runAutoOpening(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  // The default replaces a length that is not a number. A number that is given must be finite and
  // above zero: 0 or -5 is refused, not replaced by the default.
  const double preferred = arg(a, 1).is_number() ? arg(a, 1).get<double>() : ith::kPreferredOpeningMm;
  if (!std::isfinite(preferred) || preferred <= 0) return requestFault("the preferred length must be a positive number");
  Json out = Json::array();
  for (const model::IthOpening& opening : ith::autoOpening(*path, preferred)) out.push_back(ith::openingToJson(opening));
  return out;
}

Result<Json> runWithAutoOpening(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  // The check is a gate and its result is dropped: withAutoOpening works on the record as given,
  // not on parsed IthParams.
  TSR_TRY(model::validateIthParams(arg(a, 1)));
  return ith::withAutoOpening(*path, arg(a, 1));
}

Result<Json> runMoveOpeningEdge(const CallArgs& a, OperationContext&) {
  const Json& raw = arg(a, 0);
  const Json& edge = arg(a, 1);
  if (!raw.is_object() || !arg(a, 2).is_number() || !arg(a, 3).is_number()) {
    return requestFault("moveOpeningEdge takes an opening, an edge, a position and a ring length");
  }
  // A value other than start and end selects the center.
  const ith::OpeningEdge which = edge == "start" ? ith::OpeningEdge::kStart
                                 : edge == "end" ? ith::OpeningEdge::kEnd
                                                 : ith::OpeningEdge::kCenter;
  // Missing members take defaults: ring 0, position 0, length 0 and the purpose turn. The ring is
  // read as a double and then cut to an int, so both 1 and 1.0 give ring 1.
  const model::IthOpening opening{static_cast<int>(raw.value("ring", 0.0)), raw.value("position", 0.0),
                                  raw.value("lengthMm", 0.0), raw.value("purpose", "turn")};
  return ith::openingToJson(ith::moveOpeningEdge(opening, which, arg(a, 2).get<double>(), arg(a, 3).get<double>()));
}

// Both calls get the same path and the same raw envelope, so the two numbers and the returned
// envelope describe one split. Keep the arguments alike when changing either call.
Result<Json> runEnvelopeSplitFields(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  const ith::SplitFields fields = ith::envelopeSplitFields(*path, arg(a, 1));
  Json out = jsonRecord(3);
  out["positionPct"] = fields.positionPct;
  out["angleDeg"] = fields.angleDeg;
  out["envelope"] = ith::envelopeInUse(*path, arg(a, 1));
  return out;
}

Result<Json> runWithEnvelopeSplit(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  // Position and angle are optional one by one: 30 and null pass on a position of 30 and no angle.
  // An empty optional differs from 0, which is passed on as a real value.
  const auto number = [&](std::size_t i) {
    return arg(a, i).is_number() ? std::optional(arg(a, i).get<double>()) : std::nullopt;
  };
  return ith::withEnvelopeSplit(*path, arg(a, 1), number(2), number(3));
}

// The old path comes first and the new one second. Both paths and the point map are read before
// remapping starts, so a malformed map returns its error with nothing remapped.
Result<Json> runRemapIthGeometry(const CallArgs& a, OperationContext&) {
  const geometry::PathRef before = TSR_TRY(a.path(0));
  const geometry::PathRef after = TSR_TRY(a.path(1));
  return ith::remapIthGeometry(*before, *after, arg(a, 2), TSR_TRY(pointMapArg(arg(a, 3))));
}

// Both objects go on as raw JSON, old before new, without the params check of ithObjectArg; the
// point map is the one argument examined here.
Result<Json> runRemapIthObject(const CallArgs& a, OperationContext&) {
  return ith::remapIthObject(arg(a, 0), arg(a, 1), TSR_TRY(pointMapArg(arg(a, 2))));
}

Result<Json> runPlanIthPackage(const CallArgs& a, OperationContext&) {
  // Planning starts from the normalized project, not from the caller's record, and a project that
  // cannot be normalized ends here before any planning.
  const Json project = TSR_TRY(model::normalizeProject(arg(a, 0)));
  const plan::IthPackage package = TSR_TRY(plan::planIthPackage(project, plan::settingsSnapshotFromJson(arg(a, 1))));
  Json frames = Json::array();
  for (const plan::IthFrame& frame : package.frames) frames.push_back(plan::ithFrameToJson(frame));
  Json out = jsonRecord(1);
  out["frames"] = std::move(frames);
  return out;
}

// Tiles go out in the order pageTiles gives them; its failure is passed on in place of a partial
// list.
Result<Json> runPageTiles(const CallArgs& a, OperationContext&) {
  const geometry::PathRef path = TSR_TRY(a.path(0));
  Json out = Json::array();
  for (const plan::PageTile& tile : TSR_TRY(plan::pageTiles(*path))) out.push_back(plan::pageTileToJson(tile));
  return out;
}

// The strings are the names the interface calls by, so renaming one breaks its callers. The
// functions are local to this namespace, which makes a row here their way out: a new operation
// cannot be reached until it has one. runOffsetLine stands twice, once for each line function.
constexpr Operation kIthOperations[] = {
    {"expandIthProject", runExpandIthProject},
    {"ithContainment", runIthContainment},
    {"ithSeamRuns", runIthSeamRuns},
    {"ithStepRuns", runIthStepRuns},
    {"ithOpenOutline", runIthOpenOutline},
    {"ithOpeningGaps", runIthOpeningGaps},
    {"ithRingPlace", runIthRingPlace},
    {"ithPlacedPart", runIthPlacedPart},
    {"ithAllowanceLine", runOffsetLine<&ith::ithAllowanceLine>},
    {"ithFrontLine", runOffsetLine<&ith::ithFrontLine>},
    {"ithActionParams", runIthActionParams},
    {"envelopeGeometry", runEnvelopeGeometry},
    {"ithPartLayout", runIthPartLayout},
    {"preparedPartCounts", runPreparedPartCounts},
    {"ithAvailability", runIthAvailability},
    {"ithMotifObjectIds", runIthMotifObjectIds},
    {"defaultIthParams", runDefaultIthParams},
    {"defaultEnvelope", runDefaultEnvelope},
    {"autoOpening", runAutoOpening},
    {"withAutoOpening", runWithAutoOpening},
    {"moveOpeningEdge", runMoveOpeningEdge},
    {"envelopeSplitFields", runEnvelopeSplitFields},
    {"withEnvelopeSplit", runWithEnvelopeSplit},
    {"remapIthGeometry", runRemapIthGeometry},
    {"remapIthObject", runRemapIthObject},
    {"planIthPackage", runPlanIthPackage},
    {"pageTiles", runPageTiles},
};

}  // namespace

// The span is a view of the table and not a copy. It stays valid for the whole run because the
// table has static storage, and its length follows the rows by itself.
std::span<const Operation> ithOperations() { return kIthOperations; }

}  // namespace tsr::wasm
