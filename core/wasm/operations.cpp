#include "wasm/operations.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "common/calculation_error.h"
#include "model/design_object.h"
#include "model/ith_params.h"
#include "model/palette.h"
#include "model/satin_outline.h"
#include "model/stitch_params.h"

namespace tsr::wasm {
namespace {

Error failure(std::string message) { return Error{.message = std::move(message)}; }


Result<std::set<std::string>> idSet(const Json& list) {
  if (!list.is_array()) return failure("ids must be a list of strings");
  std::set<std::string> ids;
  for (const Json& id : list) {
    if (!id.is_string()) return failure("ids must be a list of strings");
    ids.insert(id.get<std::string>());
  }
  return ids;
}

Result<Json> runValidateStitchParams(const Json& a, OperationContext&) {
  return model::validateStitchParams(arg(a, 0), textArg(a, 1));
}
Result<Json> runValidateThreadColor(const Json& a, OperationContext&) {
  const Json& fallback = arg(a, 1);
  return model::validateThreadColor(
      arg(a, 0), fallback.is_string() ? std::optional(fallback.get<std::string>()) : std::nullopt);
}
Result<Json> runValidateIthParams(const Json& a, OperationContext&) {
  return model::validateIthParams(arg(a, 0));
}
Result<Json> runValidateDesignObject(const Json& a, OperationContext&) {
  const Json& index = arg(a, 1);
  const double value = index.is_number() ? index.get<double>() : -1;
  if (!(value >= 0 && value <= model::kMaxObjects && value == std::trunc(value))) {
    return failure("object index must be a whole number from 0 to " + std::to_string(model::kMaxObjects));
  }
  return model::validateDesignObject(arg(a, 0), static_cast<std::size_t>(value));
}
Result<Json> runNormalizeProject(const Json& a, OperationContext& c) {
  return model::normalizeProject(arg(a, 0), textArg(a, 1), c.known);
}
Result<Json> runNewProject(const Json& a, OperationContext&) {
  model::ProjectDefaults defaults = model::ProjectDefaults::builtIn();
  if (const Json& settings = arg(a, 0); settings.is_object()) {
    if (auto palette = settings.find("defaultPalette"); palette != settings.end() && palette->is_array() &&
                                                         !palette->empty()) {
      defaults.palette = *palette;
    }
    if (auto hoop = settings.find("defaultHoop"); hoop != settings.end() && hoop->is_object()) {
      defaults.hoop = *hoop;
    }
  }
  return model::newProject(defaults);
}
Result<Json> runNormalizeRecentColors(const Json& a, OperationContext&) {
  return model::normalizeRecentColors(arg(a, 0));
}
Result<Json> runRememberRecentColors(const Json& a, OperationContext&) {
  return model::rememberRecentColors(arg(a, 0), arg(a, 1));
}
Result<Json> runDesignNameFor(const Json& a, OperationContext&) {
  return Json(model::designNameFor(&arg(a, 0), textArg(a, 1)));
}
Result<Json> runFileBaseName(const Json& a, OperationContext&) {
  return Json(model::fileBaseName(textArg(a, 0)));
}
Result<Json> runObjectDisplayColor(const Json& a, OperationContext&) {
  return Json(model::objectDisplayColor(arg(a, 0), arg(a, 1)));
}
Result<Json> runColorIdentityKey(const Json& a, OperationContext&) {
  return Json(model::colorIdentityKey(arg(a, 0)));
}
Result<Json> runSameColor(const Json& a, OperationContext&) {
  return Json(model::sameColor(arg(a, 0), arg(a, 1)));
}
Result<Json> runThreadLabel(const Json& a, OperationContext&) {
  return Json(model::threadLabel(arg(a, 0)));
}
Result<Json> runHasThreadIdentity(const Json& a, OperationContext&) {
  return Json(model::hasThreadIdentity(arg(a, 0)));
}
Result<Json> runMergePalette(const Json& a, OperationContext& c) {
  return model::mergePalette(arg(a, 0), arg(a, 1), c.uuids);
}
Result<Json> runUsedColorIds(const Json& a, OperationContext&) {
  return Json(model::usedColorIds(arg(a, 0)));
}
Result<Json> runReplacePalette(const Json& a, OperationContext&) {
  const Json& replacements = arg(a, 2);
  return model::replacePalette(arg(a, 0), arg(a, 1),
                               replacements.is_null() ? Json::object() : replacements);
}
Result<Json> runRelativeLuminance(const Json& a, OperationContext&) {
  auto value = model::relativeLuminance(textArg(a, 0));
  return value ? Json(*value) : Json();
}
Result<Json> runContrastVariant(const Json& a, OperationContext&) {
  return Json(model::contrastVariant(textArg(a, 0), textArg(a, 1)));
}
Result<Json> runReverseWidthProfile(const Json& a, OperationContext&) {
  return model::reverseWidthProfile(arg(a, 0));
}
Result<Json> runSatinReach(const Json& a, OperationContext&) {
  return Json(model::satinReach(arg(a, 0)));
}
Result<Json> runSatinOutlinePathText(const Json& a, OperationContext&) {
  auto text = model::satinOutlinePathText(arg(a, 0), arg(a, 1));
  return text ? Json(*text) : Json();
}
Result<Json> runClampSatinWidth(const Json& a, OperationContext&) {
  const Json& width = arg(a, 0);
  return Json(model::clampSatinWidth(width.is_number() ? width.get<double>() : NAN));
}
Result<Json> runDefaultStitchParams(const Json& a, OperationContext&) {
  auto params = model::defaultStitchParams(textArg(a, 0));
  if (!params) return failure("no default stitch params for mode '" + textArg(a, 0) + "'");
  return *params;
}
Result<Json> runIsRetiredTurnStyle(const Json& a, OperationContext&) {
  const Json& value = arg(a, 0);
  return Json(model::isRetiredTurnStyle(value.is_null() ? nullptr : &value));
}
Result<Json> runWithoutTurnStyle(const Json& a, OperationContext&) {
  return model::withoutTurnStyle(arg(a, 0));
}
Result<Json> runValidatePositionCompensation(const Json& a, OperationContext&) {
  return model::validatePositionCompensation(arg(a, 0));
}
Result<Json> runPruneIthReferences(const Json& a, OperationContext&) {
  return model::pruneIthReferences(arg(a, 0));
}
Result<Json> runRemoveIthReferences(const Json& a, OperationContext&) {
  return model::removeIthReferences(arg(a, 0), TSR_TRY(idSet(arg(a, 1))));
}
Result<Json> runDropIthReferencesOfRemovedObjects(const Json& a, OperationContext&) {
  return model::dropIthReferencesOfRemovedObjects(arg(a, 0), arg(a, 1));
}
Result<Json> runRemapIthReferences(const Json& a, OperationContext&) {
  const Json& map = arg(a, 1);
  if (!map.is_object()) return failure("id map must be a record of strings");
  std::map<std::string, std::string> ids;
  for (const auto& [from, to] : map.items()) {
    if (!to.is_string()) return failure("id map must be a record of strings");
    ids.emplace(from, to.get<std::string>());
  }
  return model::remapIthReferences(arg(a, 0), ids);
}
Result<Json> runExpandIthMotifReferences(const Json& a, OperationContext&) {
  const Json& map = arg(a, 1);
  if (!map.is_object()) return failure("split map must be a record of id lists");
  std::map<std::string, std::vector<std::string>> split;
  for (const auto& [from, to] : map.items()) {
    std::set<std::string> check = TSR_TRY(idSet(to));
    (void)check;
    std::vector<std::string> pieces;
    for (const Json& id : to) pieces.push_back(id.get<std::string>());
    split.emplace(from, std::move(pieces));
  }
  return model::expandIthMotifReferences(arg(a, 0), split);
}
Result<Json> runObjectGradient(const Json& a, OperationContext&) {
  return model::objectGradient(arg(a, 0)).value_or(Json());
}
Result<Json> runIsGradientPrimary(const Json& a, OperationContext&) {
  return Json(model::isGradientPrimary(arg(a, 0)));
}
Result<Json> runIsGradientPartner(const Json& a, OperationContext&) {
  return Json(model::isGradientPartner(arg(a, 0)));
}
Result<Json> runWithoutGradient(const Json& a, OperationContext&) {
  return model::withoutGradient(arg(a, 0));
}
Result<Json> runMakeGradientPartner(const Json& a, OperationContext&) {
  const Json& existing = arg(a, 1);
  return model::makeGradientPartner(arg(a, 0), existing.is_object() ? &existing : nullptr).value_or(Json());
}
Result<Json> runSanitizeDiagnostic(const Json& a, OperationContext&) {
  auto diagnostic = diagnosticFromJson(arg(a, 0));
  return diagnostic ? diagnosticToJson(*diagnostic) : Json();
}
Result<Json> runRandomUuid(const Json&, OperationContext& c) { return Json(c.uuids.next()); }

constexpr auto kProjectObjects = AnswerRecords::kProjectObjects;

const std::array kOperations = {
    Operation{"validateStitchParams", runValidateStitchParams, 0},
    Operation{"validateThreadColor", runValidateThreadColor, 0},
    Operation{"validateIthParams", runValidateIthParams, 0},
    Operation{"validateDesignObject", runValidateDesignObject, 0, AnswerRecords::kDesignObject},
    Operation{"normalizeProject", runNormalizeProject, 0, kProjectObjects},
    Operation{"newProject", runNewProject, -1, kProjectObjects},
    Operation{"normalizeRecentColors", runNormalizeRecentColors, 0},
    Operation{"rememberRecentColors", runRememberRecentColors, 1},
    Operation{"designNameFor", runDesignNameFor},
    Operation{"fileBaseName", runFileBaseName},
    Operation{"objectDisplayColor", runObjectDisplayColor},
    Operation{"colorIdentityKey", runColorIdentityKey},
    Operation{"sameColor", runSameColor},
    Operation{"threadLabel", runThreadLabel},
    Operation{"hasThreadIdentity", runHasThreadIdentity},
    Operation{"mergePalette", runMergePalette, 0},
    Operation{"usedColorIds", runUsedColorIds},
    Operation{"replacePalette", runReplacePalette, 0},
    Operation{"relativeLuminance", runRelativeLuminance},
    Operation{"contrastVariant", runContrastVariant},
    Operation{"reverseWidthProfile", runReverseWidthProfile, 0},
    Operation{"satinReach", runSatinReach},
    Operation{"satinOutlinePathText", runSatinOutlinePathText},
    Operation{"clampSatinWidth", runClampSatinWidth},
    Operation{"defaultStitchParams", runDefaultStitchParams},
    Operation{"isRetiredTurnStyle", runIsRetiredTurnStyle},
    Operation{"withoutTurnStyle", runWithoutTurnStyle, 0},
    Operation{"validatePositionCompensation", runValidatePositionCompensation, 0},
    Operation{"pruneIthReferences", runPruneIthReferences, 0},
    Operation{"removeIthReferences", runRemoveIthReferences, 0},
    Operation{"dropIthReferencesOfRemovedObjects", runDropIthReferencesOfRemovedObjects, 1},
    Operation{"remapIthReferences", runRemapIthReferences, 0},
    Operation{"expandIthMotifReferences", runExpandIthMotifReferences, 0},
    Operation{"objectGradient", runObjectGradient},
    Operation{"isGradientPrimary", runIsGradientPrimary},
    Operation{"isGradientPartner", runIsGradientPartner},
    Operation{"withoutGradient", runWithoutGradient, 0},
    Operation{"makeGradientPartner", runMakeGradientPartner},
    Operation{"sanitizeDiagnostic", runSanitizeDiagnostic},
    Operation{"randomUuid", runRandomUuid},
};

}  // namespace

std::span<const Operation> modelOperations() { return kOperations; }

const Json& arg(const Json& args, std::size_t i) {
  static const Json none;
  return args.is_array() && i < args.size() ? args[i] : none;
}

std::string textArg(const Json& args, std::size_t i) {
  const Json& value = arg(args, i);
  return value.is_string() ? value.get<std::string>() : std::string();
}

const Operation* findOperation(std::string_view name) {
  for (auto table : {modelOperations(), geometryOperations(), routingOperations(), fileOperations(), planOperations(),
                     machineOperations(), fillOperations()}) {
    for (const Operation& op : table) {
      if (op.name == name) return &op;
    }
  }
  return nullptr;
}

Json errorToJson(const Error& error) {
  Json out = Json::object();
  out["message"] = error.message;
  out["stage"] = error.stage;
  if (error.objectIndex) out["objectIndex"] = *error.objectIndex;
  if (error.diagnostic) out["diagnostic"] = diagnosticToJson(*error.diagnostic);
  return out;
}

}  // namespace tsr::wasm
