// Calculation errors: how a failure of the stitch engine names its stage,
// its object and a message key, so that the failure panel can select the
// object and explain what to change.
//
// The engine returns tsr::Error values; a calculation error is one that
// carries a Diagnostic. A Diagnostic crosses thread and module boundaries
// as data, so every field is checked against an allow-list and a field that
// breaks its rule is dropped; an empty diagnostic is no diagnostic.
//
//   Result<Items> items = withStage("satin", ObjectRef{id, name}, [&] { return planSatin(...); });
//   Error failure = wrapCalculationError(inner, "stitch-plan");
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr {

struct Diagnostic {
  std::optional<std::string> stage;
  std::optional<std::string> objectId;
  std::optional<std::string> objectName;
  std::optional<int> objectIndex;
  std::optional<std::string> messageKey;
  // messageParams.chars; kept only with the key "fonts.missing".
  std::optional<std::string> missingChars;

  bool empty() const {
    return !stage && !objectId && !objectName && !objectIndex && !messageKey && !missingChars;
  }
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The object a wrap names.
struct ObjectRef {
  std::string id;
  std::string name;
};

bool isDiagnosticStage(std::string_view stage);
bool isCalculationMessageKey(std::string_view key);
// The key an engine text stands for ("invalid ITH parameters" gives
// "compute.invalidParameters"), or none.
std::optional<std::string> messageKeyForEngineText(std::string_view message);

// Drops every field that breaks its rule; none when nothing is left.
std::optional<Diagnostic> sanitizeDiagnostic(Diagnostic diagnostic);
// The same for a diagnostic received as data (a worker's reply).
std::optional<Diagnostic> diagnosticFromJson(const Json& raw);
// Members in the order stage, objectId, objectName, objectIndex,
// messageKey, messageParams.
Json diagnosticToJson(const Diagnostic& diagnostic);

std::optional<Diagnostic> diagnosticOf(const Error& error);

// The failure with its diagnostic completed: the inner stage when it has
// one, else `stage`; the object named when given and forced, or when the
// inner diagnostic names no object or this very one.
Error wrapCalculationError(const Error& error, std::string_view stage,
                           const std::optional<ObjectRef>& object = std::nullopt,
                           bool forceObject = false);

// "ith.error.<code>", naming the in-the-hoop object when there is one.
Error ithError(std::string_view code, std::string objectId = {});

template <typename Action>
auto withStage(std::string_view stage, const std::optional<ObjectRef>& object, Action&& action)
    -> decltype(action()) {
  auto result = action();
  if (result.isError()) return wrapCalculationError(result.error(), stage, object);
  return result;
}

// For per-object answers of a request over many objects.
template <typename Action>
auto withObjectIndex(int index, Action&& action) -> decltype(action()) {
  auto result = action();
  if (!result.isError()) return result;
  Error wrapped = wrapCalculationError(result.error(), "stitch-plan");
  Diagnostic diagnostic = wrapped.diagnostic ? *wrapped.diagnostic : Diagnostic{};
  diagnostic.objectIndex = index;
  auto sanitized = sanitizeDiagnostic(diagnostic);
  wrapped.diagnostic = sanitized ? std::make_shared<const Diagnostic>(*sanitized) : nullptr;
  if (sanitized && sanitized->objectIndex) wrapped.objectIndex = index;
  return wrapped;
}

}  // namespace tsr
