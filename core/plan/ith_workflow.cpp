/*
 * Checks each in-the-hoop object of a project, in project order, and collects the ids of the
 * objects its motif steps sew. ithMotifObjectIds first runs the project-wide checks, then expands
 * the project and gives each such object its own IthChecker. All checkers fill one shared set of
 * taken ids, which is how a motif claimed twice is found and also what the caller gets back.
 * Within an object the references come first, then its lines, its construction, its steps and its
 * prepared parts, and the first failure ends everything.
 */
#include "plan/ith_workflow.h"

#include <algorithm>
#include <map>

#include "common/calculation_error.h"
#include "ith/ith_envelope.h"
#include "ith/ith_lines.h"
#include "ith/ith_parts.h"
#include "ith/ith_seam.h"
#include "ith/ith_steps.h"
#include "model/internal/json_fields.h"
#include "model/ith_expansion.h"
#include "model/ith_params.h"
#include "model/object_queries.h"
#include "model/project_view.h"

namespace tsr::plan {

using model::isIthObject;
using model::objectId;

namespace {

using model::IthParams;
using model::IthStep;
using model::IthStepKind;

// Empty text counts as blank. The unsigned char matters because std::isspace is undefined for
// negative char values.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The checks of one in-the-hoop object; each failure names it.
class IthChecker {
 public:
  // `view` is the object's view when the geometry is checked, else null.
  IthChecker(const Json& object, std::size_t index, const std::map<std::string, std::size_t>& indexOfId,
             const Json& objects, const model::ObjectView* view, model::ObjectViews views)
      : m_object(object), m_index(index), m_indexOfId(indexOfId), m_objects(objects), m_view(view), m_views(views) {}

  // References are checked before visibility, so a hidden object still claims its motifs in
  // `taken`; the later rules apply to visible objects only.
  Result<void> check(const IthParams& params, std::set<std::string>& taken) {
    TSR_TRY(checkReferences(params, taken));
    if (!model::objectVisible(m_object)) return {};
    // An offset equal to the allowance passes: 4 against 4 is fine, 5 against 4 fails.
    if (params.frontSeamOffsetMm > params.allowanceMm) return fail("frontOffset", "ith-front");
    if (m_view) {
      TSR_TRY(built(ith::ithAllowanceLine(m_view->path(), params), "ith-placement"));
      TSR_TRY(built(ith::ithFrontLine(m_view->path(), params), "ith-front"));
    }
    TSR_TRY(checkConstruction(params));
    TSR_TRY(checkSteps(params));
    return checkPreparedParts(params);
  }

  // Wraps the rule's code with this object's id and name, so that each broken rule is reported in
  // the same form.
  Error fail(std::string_view code, std::string_view stage = "ith-validation") const {
    return withObject(model::IthError{std::string(code), objectId(m_object)}.error(), stage);
  }

  Error withObject(const Error& error, std::string_view stage = "ith-validation") const {
    return wrapCalculationError(error, stage,
                                ObjectRef{objectId(m_object), model::internal::textMember(m_object, "name")});
  }

 private:
  // An unknown id gives false, not an error.
  bool isIthAt(const std::string& id) const {
    auto found = m_indexOfId.find(id);
    return found != m_indexOfId.end() && isIthObject(m_objects[found->second]);
  }

  Result<void> checkReferences(const IthParams& params, std::set<std::string>& taken) const {
    for (const IthStep& step : params.steps) {
      const bool motif = step.kind == IthStepKind::kMotif;
      // Only motif steps may name objects. Each named object must exist and must not itself be an
      // in-the-hoop object.
      if (!motif && !step.objectIds.empty()) return fail("references");
      for (const std::string& id : step.objectIds) {
        if (!m_indexOfId.contains(id)) return fail("motifsMissing");
        if (isIthAt(id)) return fail("references");
        // The insert fails when the id was claimed before, whether by another object, another step
        // or twice in the same step.
        if (!taken.insert(id).second) {
          // Keeps the code "references" but carries its own message key, so this case can be told
          // from the other reference failures.
          Error error = model::IthError{"references", objectId(m_object)}.error();
          Diagnostic detail;
          detail.messageKey = "compute.ithMotifAlreadyAssigned";
          error.diagnostic = std::make_shared<const Diagnostic>(detail);
          return withObject(error);
        }
      }
    }
    return {};
  }

  static bool hasLayer(const IthParams& params, std::string_view id) {
    return std::any_of(params.layers.begin(), params.layers.end(), [&](const auto& layer) { return layer.id == id; });
  }

  static bool hasStep(const IthParams& params, IthStepKind kind) {
    return std::any_of(params.steps.begin(), params.steps.end(), [&](const IthStep& step) { return step.kind == kind; });
  }

  // Each kind needs a seam, a placement and the layers "front" and "back". An envelope must have a
  // "back-overlap" layer and no openings, a raw-edge item may go without openings, and the other
  // kinds need at least one.
  Result<void> checkConstruction(const IthParams& params) const {
    if (!hasStep(params, IthStepKind::kSeam) || !hasStep(params, IthStepKind::kPlacement)) return fail("workflow");
    const bool openings = !params.openings.empty();
    const model::IthKind kind = params.kind;
    const bool envelope = kind == model::IthKind::kEnvelope;
    if (envelope && (openings || !hasLayer(params, "back-overlap"))) return fail("envelope");
    if (envelope && m_view) TSR_TRY(built(ith::envelopeGeometry(m_view->path(), params), "ith-validation"));
    if (!envelope && kind != model::IthKind::kRawEdge && !openings) return fail("opening");
    if (m_view) {
      // An envelope has no openings to leave in the seam, so its seam is built without them.
      const ith::OpeningUse use = envelope ? ith::OpeningUse::kIgnore : ith::OpeningUse::kUse;
      TSR_TRY(built(ith::ithSeam(m_view->path(), params, use), "ith-seam"));
    }
    if (!hasLayer(params, "front") || !hasLayer(params, "back")) return fail("workflow");
    return {};
  }

  // A failure of the geometry, naming this object under the step's stage.
  template <typename T>
  Result<void> built(const Result<T>& result, std::string_view stage) const {
    // The built geometry is thrown away; only whether it could be built counts.
    if (!result.isError()) return {};
    Error error = result.error();
    // An error that already names an object keeps that id.
    if (error.objectId.empty()) error.objectId = objectId(m_object);
    return withObject(error, stage);
  }

  // The rules one step keeps, with the layers laid before it.
  struct StepState {
    // Ids of the layers laid by the action steps so far.
    std::set<std::string> laid;
    // Once set, only further finish steps may follow.
    bool finished = false;
    // Set by a placement step; an action may lay layers only after it.
    bool placed = false;
    // Set by an attach-parts action; the seam needs it when the object has prepared parts.
    bool attached = false;
  };

  // Reads and updates `state` as it goes, so the order of the tests is part of the rules.
  Result<void> checkStep(const IthParams& params, const IthStep& step, StepState& state) const {
    const bool zip = params.kind == model::IthKind::kZipPouch;
    const IthStepKind kind = step.kind;
    const bool isAction = kind == IthStepKind::kAction;
    const bool fixOrMotif = kind == IthStepKind::kFix || kind == IthStepKind::kMotif;
    // Only the placement and fix steps of a zip pouch may carry a construction; in the same way
    // only its seam may carry a seam role.
    if (!step.construction.empty() && !(zip && (kind == IthStepKind::kPlacement || kind == IthStepKind::kFix))) {
      return fail("workflow");
    }
    if (!step.seamRole.empty() && !(zip && kind == IthStepKind::kSeam)) return fail("workflow");
    if (step.action == "open-zipper" && (!zip || !isAction)) return fail("workflow");
    if (state.finished && kind != IthStepKind::kFinish) return fail("workflow");
    state.finished = state.finished || kind == IthStepKind::kFinish;
    if (kind == IthStepKind::kPlacement) {
      // Several placements may follow one another, but none may come once a layer is laid.
      if (!state.laid.empty()) return fail("workflow");
      state.placed = true;
    }
    if (isAction && !step.layerIds.empty() && !state.placed) return fail("workflow");
    const std::string key = step.messageKey.value_or("");
    // An action without a message key, or with the custom one, has no text of its own and needs a
    // note that is not blank.
    if (isAction && (key.empty() || key == "ith.action.custom") && isBlank(step.note.value_or(""))) {
      return fail("workflow");
    }
    if (!isAction && !step.layerIds.empty()) return fail("workflow");
    if (step.action == "attach-parts") {
      // This looks at the layers of earlier steps only, since the step's own are added below. One
      // action may therefore attach the parts and lay "back" together.
      if (!isAction || state.laid.contains("back")) return fail("workflow");
      state.attached = true;
    }
    if (isAction) state.laid.insert(step.layerIds.begin(), step.layerIds.end());
    if (fixOrMotif && state.laid.contains("back")) return fail("workflow");
    if (kind == IthStepKind::kSeam) {
      // An envelope's seam must have useOpenings set to false, and the seam of another kind must
      // not.
      const bool closedSeam = step.useOpenings == false;
      if (closedSeam != (params.kind == model::IthKind::kEnvelope)) return fail("workflow");
    }
    if ((fixOrMotif || kind == IthStepKind::kSeam) && state.laid.empty()) return fail("workflow");
    if (kind == IthStepKind::kSeam) {
      // Each declared layer must be down before the seam, not just the front and back.
      for (const auto& layer : params.layers) {
        if (!state.laid.contains(layer.id)) return fail("workflow");
      }
      if (!params.preparedPartIds.empty() && !state.attached) return fail("workflow");
    }
    return {};
  }

  // The steps in order with the layers laid so far.
  Result<void> checkSteps(const IthParams& params) const {
    StepState state;
    for (const IthStep& step : params.steps) TSR_TRY(checkStep(params, step, state));
    return {};
  }

  Result<void> checkPreparedParts(const IthParams& params) const {
    std::set<std::string> attachedParts;
    for (const auto& attachment : params.attachments) attachedParts.insert(attachment.partId);
    for (const std::string& id : params.preparedPartIds) {
      auto found = m_indexOfId.find(id);
      // A part must stand earlier in the project than the object that uses it. This rules out an
      // object naming itself and parts that need each other in a circle.
      if (found == m_indexOfId.end() || found->second >= m_index || !isIthObject(m_objects[found->second]) ||
          !model::objectVisible(m_objects[found->second])) {
        return fail("references");
      }
      if (!attachedParts.contains(id)) return fail("parts");
    }
    if (m_view) {
      for (const model::IthAttachment& attachment : params.attachments) {
        // The geometry's own error is replaced by "parts", so its cause does not reach the caller.
        if (ith::checkAttachment(m_views, *m_view, attachment).isError()) return fail("parts");
      }
    }
    return {};
  }

  // The checker holds references to the object, the list and the index map, so it must not outlive
  // them.
  const Json& m_object;
  std::size_t m_index;
  const std::map<std::string, std::size_t>& m_indexOfId;
  const Json& m_objects;
  const model::ObjectView* m_view;
  model::ObjectViews m_views;
};

}  // namespace

Result<std::set<std::string>> ithMotifObjectIds(const Json& raw, IthGeometry geometry, model::ObjectViews views) {
  // Both checks read the project as given, before the expansion rewrites its steps.
  TSR_TRY(model::ithProjectAvailability(raw));
  TSR_TRY(model::throwFirstIthIssue(raw));
  const Json project = model::expandIthProject(raw).project;
  // Static, so that `objects` can refer to it when the project has no list.
  static const Json kNoObjects = Json::array();
  const Json* list = model::internal::member(project, "objects");
  const Json& objects = model::internal::isList(list) ? *list : kNoObjects;
  std::map<std::string, std::size_t> indexOfId;
  // emplace keeps the first entry: an id used at 0 and again at 3 is found at 0.
  for (std::size_t i = 0; i < objects.size(); ++i) indexOfId.emplace(objectId(objects[i]), i);
  // The geometry reads parsed paths: the caller's, else this call's own.
  model::ProjectView borrowed;
  // Only the number of views is compared. A caller must pass them in the order of the expanded
  // objects, since they are read by index below.
  if (geometry == IthGeometry::kChecked && views.size() != objects.size()) {
    // `views` points into `borrowed`, which is declared outside this block to last through the
    // loop.
    borrowed = model::ProjectView::borrow(project);
    views = borrowed.objects;
  }
  std::set<std::string> taken;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    if (!isIthObject(object)) continue;
    const model::ObjectView* view = geometry == IthGeometry::kChecked ? views[i].get() : nullptr;
    IthChecker checker(object, i, indexOfId, objects, view, views);
    // Hidden objects must have valid parameters too, since this runs before visibility is looked
    // at.
    Result<Json> params = model::validateIthParams(object["params"]);
    if (params.isError()) return checker.withObject(params.error());
    TSR_TRY(checker.check(model::ithParamsFrom(params.value()), taken));
  }
  return taken;
}

}  // namespace tsr::plan
