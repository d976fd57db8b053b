/*
 * Builds a typed view of an object record by reading its members once in the constructor; the
 * accessors then return the stored results. Construction goes through ObjectView::of, which shares
 * ownership of the record, or ObjectView::borrow, which leaves ownership with the caller and then
 * calls of. The path is either handed in or parsed here, and the control box is computed from it.
 * Only paramsRecord and stage go back to the JSON later, so the record must stay alive as long as
 * the view.
 */
#include "model/object_view.h"

#include "geometry/path_json.h"
#include "model/internal/json_fields.h"

namespace tsr::model {

using geometry::Path;
using geometry::PathRef;
using internal::finiteOr;
using internal::isRecord;
using internal::isTrue;
using internal::member;
using internal::textMember;

namespace {

// All or nothing: a wrong length or one entry that is not a number discards the whole matrix, so
// no half-filled transform gets out.
std::optional<geometry::Affine> placementOf(const Json* raw) {
  if (!internal::isList(raw) || raw->size() != 6) return std::nullopt;
  geometry::Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!(*raw)[i].is_number()) return std::nullopt;
    m[i] = (*raw)[i].get<double>();
  }
  return m;
}

std::optional<PatternPose> poseOf(const Json* raw) {
  if (!isRecord(raw)) return std::nullopt;
  PatternPose pose;
  pose.rigid = isTrue(member(*raw, "rigid"));
  pose.angle = finiteOr(*raw, "angle", 0);
  pose.x = finiteOr(*raw, "x", 0);
  pose.y = finiteOr(*raw, "y", 0);
  pose.part = finiteOr(*raw, "part", 0);
  pose.sourceRevision = textMember(*raw, "sourceRevision");
  // Left empty when absent or not a number, so that a missing source angle can be told from an
  // angle of 0.
  if (const Json* angle = member(*raw, "sourceAngleDeg"); angle && angle->is_number()) {
    pose.sourceAngleDeg = angle->get<double>();
  }
  return pose;
}

PathRef readPath(const Json& record) {
  static const Json kNoPath;
  const Json* raw = member(record, "path");
  Result<Path> path = geometry::pathFromJson(raw ? *raw : kNoPath);
  return std::make_shared<const Path>(path.isError() ? Path{} : path.releaseValue());
}

}  // namespace

std::optional<TrimAfter> trimAfterOf(const Json& record) {
  const std::string value = textMember(record, "trimAfter");
  if (value == "trim") return TrimAfter::kTrim;
  if (value == "jump") return TrimAfter::kJump;
  return std::nullopt;
}

const char* trimAfterName(TrimAfter trimAfter) {
  switch (trimAfter) {
    case TrimAfter::kTrim:
      return "trim";
    case TrimAfter::kJump:
      return "jump";
    case TrimAfter::kAuto: break;
  }
  // Reached for kAuto through the break above, and for a value outside the enum.
  return "auto";
}

ObjectView::ObjectView(std::shared_ptr<const Json> record, PathRef path) : m_record(std::move(record)) {
  const Json& raw = *m_record;
  m_id = textMember(raw, "id");
  m_name = textMember(raw, "name");
  m_colorId = textMember(raw, "colorId");
  m_genId = textMember(raw, "genId");
  if (const Json* group = member(raw, "groupId"); group && group->is_string()) m_groupId = group->get<std::string>();
  m_visible = !internal::isFalse(member(raw, "visible"));
  // Presence alone counts here, so a stored null sets m_stitchSource; m_stitchGlyph further needs
  // the value to be a record.
  m_stitchSource = member(raw, "stitchSource") != nullptr;
  m_stitchGlyph = isRecord(member(raw, "stitchSource"));
  m_flags = ObjectFlags{.locked = isTrue(member(raw, "locked")),
                        .startLocked = isTrue(member(raw, "startLocked")),
                        .registration = isTrue(member(raw, "registration")),
                        .stopAfter = isTrue(member(raw, "stopAfter")),
                        .bastingFrame = isTrue(member(raw, "bastingFrame"))};
  m_trimAfter = trimAfterOf(raw);
  m_placement = placementOf(member(raw, "stitchPlacement"));
  if (const Json* symmetry = member(raw, "symmetry")) m_symmetrySourceId = textMember(*symmetry, "sourceId");
  m_patternPose = poseOf(member(raw, "patternPose"));
  // paramsRecord reads m_record, which the initialiser list has already set.
  m_params = stitchParamsFrom(paramsRecord());
  // A path handed in is used without comparing it with the record, so the caller must pass the one
  // that belongs to it. The box below dereferences m_path, so this has to come first.
  m_path = path ? std::move(path) : readPath(raw);
  m_controlBox = controlPointBox(*m_path);
}

ObjectViewRef ObjectView::of(std::shared_ptr<const Json> record, PathRef path) {
  // A null pointer becomes a JSON null record, so the constructor can dereference it and its
  // members read as defaults.
  if (!record) record = std::make_shared<const Json>();
  // The constructor is private, which rules out std::make_shared here.
  return ObjectViewRef(new ObjectView(std::move(record), std::move(path)));
}

ObjectViewRef ObjectView::borrow(const Json& record, PathRef path) {
  // No owner: the caller's record outlives the view.
  return of(std::shared_ptr<const Json>(std::shared_ptr<const void>(), &record), std::move(path));
}

const Json& ObjectView::paramsRecord() const {
  // Static, because the function returns a reference that must outlive the call.
  static const Json kNone;
  const Json* params = member(*m_record, "params");
  return params ? *params : kNone;
}

std::string ObjectView::stage() const {
  // Order matters: a stitch source wins over the mode, so a satin object that has one reports
  // "font".
  if (m_stitchSource) return "font";
  if (!isRecord(member(*m_record, "params"))) return "stitch-plan";
  switch (mode()) {
    case StitchMode::kRunning: {
      const RunningParams* running = m_params.as<RunningParams>();
      return running && running->route == RunningRoute::kRedwork ? "redwork" : "running";
    }
    case StitchMode::kFill: return "fill";
    case StitchMode::kSatin: return "satin";
    case StitchMode::kQuilt: return "quilt";
    case StitchMode::kApplique: return "applique";
    case StitchMode::kIth: return "ith-seam";
    default: return "stitch-plan";
  }
}

std::vector<ObjectViewRef> borrowObjects(const Json& objects) {
  std::vector<ObjectViewRef> out;
  if (!objects.is_array()) return out;
  out.reserve(objects.size());
  // The views point at the elements of the array itself. Adding to or removing from the array
  // while they are in use can leave them dangling.
  for (const Json& object : objects) out.push_back(ObjectView::borrow(object));
  return out;
}

}  // namespace tsr::model
