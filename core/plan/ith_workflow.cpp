#include "plan/ith_workflow.h"

#include <algorithm>
#include <map>

#include "common/calculation_error.h"
#include "model/internal/json_fields.h"
#include "model/ith_expansion.h"
#include "model/ith_params.h"
#include "model/object_queries.h"

namespace tsr::ith {
namespace {

using model::isFalse;
using model::isList;
using model::member;
using model::numberOf;
using model::textMember;

std::vector<std::string> textList(const Json& record, std::string_view key) {
  std::vector<std::string> out;
  const Json* list = member(record, key);
  if (!isList(list)) return out;
  for (const Json& item : *list) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The checks of one in-the-hoop object; each failure names it.
class IthChecker {
 public:
  IthChecker(const Json& object, std::size_t index, const std::map<std::string, std::size_t>& indexOfId,
             const Json& objects)
      : m_object(object), m_index(index), m_indexOfId(indexOfId), m_objects(objects) {}

  Result<void> check(const Json& params, std::set<std::string>& taken) {
    TSR_TRY(checkReferences(params, taken));
    if (!objectVisible(m_object)) return {};
    const double front = numberOf(member(params, "frontSeamOffsetMm"));
    if (front > numberOf(member(params, "allowanceMm"))) return fail("frontOffset", "ith-front");
    TSR_TRY(checkConstruction(params));
    TSR_TRY(checkSteps(params));
    return checkPreparedParts(params);
  }

  Error fail(std::string_view code, std::string_view stage = "ith-validation") const {
    return withObject(IthError{std::string(code), objectId(m_object)}.error(), stage);
  }

  Error withObject(const Error& error, std::string_view stage = "ith-validation") const {
    return wrapCalculationError(error, stage, ObjectRef{objectId(m_object), textMember(m_object, "name")});
  }

 private:
  bool isIthAt(const std::string& id) const {
    auto found = m_indexOfId.find(id);
    return found != m_indexOfId.end() && isIthObject(m_objects[found->second]);
  }

  Result<void> checkReferences(const Json& params, std::set<std::string>& taken) const {
    for (const Json& step : params["steps"]) {
      const std::vector<std::string> ids = textList(step, "objectIds");
      const bool motif = textMember(step, "kind") == "motif";
      if (!motif && !ids.empty()) return fail("references");
      for (const std::string& id : ids) {
        if (!m_indexOfId.contains(id)) return fail("motifsMissing");
        if (isIthAt(id)) return fail("references");
        if (!taken.insert(id).second) {
          Error error = IthError{"references", objectId(m_object)}.error();
          Diagnostic detail;
          detail.messageKey = "compute.ithMotifAlreadyAssigned";
          error.diagnostic = std::make_shared<const Diagnostic>(detail);
          return withObject(error);
        }
      }
    }
    return {};
  }

  bool hasLayer(const Json& params, std::string_view id) const {
    for (const Json& layer : params["layers"]) {
      if (textMember(layer, "id") == id) return true;
    }
    return false;
  }

  bool hasStep(const Json& params, std::string_view kind) const {
    for (const Json& step : params["steps"]) {
      if (textMember(step, "kind") == kind) return true;
    }
    return false;
  }

  Result<void> checkConstruction(const Json& params) const {
    const std::string kind = textMember(params, "kind");
    if (!hasStep(params, "seam") || !hasStep(params, "placement")) return fail("workflow");
    const bool openings = !params["openings"].empty();
    if (kind == "envelope" && (openings || !hasLayer(params, "back-overlap"))) return fail("envelope");
    if (kind != "envelope" && kind != "raw-edge" && !openings) return fail("opening");
    if (!hasLayer(params, "front") || !hasLayer(params, "back")) return fail("workflow");
    return {};
  }

  // The steps in order with the layers laid so far.
  Result<void> checkSteps(const Json& params) const {
    const std::string ithKind = textMember(params, "kind");
    const bool zip = ithKind == "zip-pouch";
    const bool prepared = !params["preparedPartIds"].empty();
    std::vector<std::string> allLayers;
    for (const Json& layer : params["layers"]) allLayers.push_back(textMember(layer, "id"));
    std::set<std::string> laid;
    bool finished = false, placed = false, attached = false;
    for (const Json& step : params["steps"]) {
      const std::string kind = textMember(step, "kind");
      const std::string action = textMember(step, "action");
      const std::vector<std::string> layers = textList(step, "layerIds");
      const bool isAction = kind == "action";
      if (member(step, "construction") && !(zip && (kind == "placement" || kind == "fix"))) return fail("workflow");
      if (member(step, "seamRole") && !(zip && kind == "seam")) return fail("workflow");
      if (action == "open-zipper" && (!zip || !isAction)) return fail("workflow");
      if (finished && kind != "finish") return fail("workflow");
      finished = finished || kind == "finish";
      if (kind == "placement") {
        if (!laid.empty()) return fail("workflow");
        placed = true;
      }
      if (isAction && !layers.empty() && !placed) return fail("workflow");
      const std::string key = textMember(step, "messageKey");
      if (isAction && (key.empty() || key == "ith.action.custom") && isBlank(textMember(step, "note"))) {
        return fail("workflow");
      }
      if (!isAction && !layers.empty()) return fail("workflow");
      if (action == "attach-parts") {
        if (!isAction || laid.contains("back")) return fail("workflow");
        attached = true;
      }
      if (isAction) laid.insert(layers.begin(), layers.end());
      if ((kind == "fix" || kind == "motif") && laid.contains("back")) return fail("workflow");
      if (kind == "seam") {
        const bool closedSeam = isFalse(member(step, "useOpenings"));
        if (closedSeam != (ithKind == "envelope")) return fail("workflow");
      }
      if ((kind == "fix" || kind == "motif" || kind == "seam") && laid.empty()) return fail("workflow");
      if (kind == "seam") {
        for (const std::string& layer : allLayers) {
          if (!laid.contains(layer)) return fail("workflow");
        }
        if (prepared && !attached) return fail("workflow");
      }
    }
    return {};
  }

  Result<void> checkPreparedParts(const Json& params) const {
    std::set<std::string> attachedParts;
    if (const Json* attachments = member(params, "attachments"); isList(attachments)) {
      for (const Json& attachment : *attachments) attachedParts.insert(textMember(attachment, "partId"));
    }
    for (const std::string& id : textList(params, "preparedPartIds")) {
      auto found = m_indexOfId.find(id);
      if (found == m_indexOfId.end() || found->second >= m_index || !isIthObject(m_objects[found->second]) ||
          !objectVisible(m_objects[found->second])) {
        return fail("references");
      }
      if (!attachedParts.contains(id)) return fail("parts");
    }
    return {};
  }

  const Json& m_object;
  std::size_t m_index;
  const std::map<std::string, std::size_t>& m_indexOfId;
  const Json& m_objects;
};

}  // namespace

Result<std::set<std::string>> ithMotifObjectIds(const Json& raw) {
  TSR_TRY(ithProjectAvailability(raw));
  TSR_TRY(throwFirstIthIssue(raw));
  const Json project = expandIthProject(raw).project;
  static const Json kNoObjects = Json::array();
  const Json* list = member(project, "objects");
  const Json& objects = isList(list) ? *list : kNoObjects;
  std::map<std::string, std::size_t> indexOfId;
  for (std::size_t i = 0; i < objects.size(); ++i) indexOfId.emplace(objectId(objects[i]), i);
  std::set<std::string> taken;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& object = objects[i];
    if (!isIthObject(object)) continue;
    IthChecker checker(object, i, indexOfId, objects);
    Result<Json> params = model::validateIthParams(object["params"]);
    if (params.isError()) return checker.withObject(params.error());
    TSR_TRY(checker.check(params.value(), taken));
  }
  return taken;
}

}  // namespace tsr::ith
