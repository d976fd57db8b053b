/*
 * Turns engine errors into diagnostics with checked fields, and moves diagnostics to and from
 * JSON. The lists and limits at the top are the rules, and sanitizeDiagnostic applies them as the
 * last step of reading JSON and of deriving a diagnostic from an error. Wrapping starts from that
 * derived diagnostic, adds a stage and an object where they are wanted, and sanitizes again, so an
 * error wrapped at several levels keeps its innermost stage. No state is kept between calls.
 */
#include "common/calculation_error.h"

#include <array>

#include "common/js_string.h"
#include "common/utf8.h"

namespace tsr {
namespace {

// The three lengths are inclusive and count UTF-16 units, so an emoji such as U+1F600 takes two.
constexpr std::size_t kMaxObjectIdLength = 256;
constexpr std::size_t kMaxObjectNameLength = 512;
constexpr std::size_t kMaxCharsLength = 512;
// Counts entries of Error::characters, not units; the joined text must also fit kMaxCharsLength.
constexpr std::size_t kMaxMissingCharacters = 64;
constexpr int kMaxObjectIndex = 99'999;

// The declared size must equal the number of names: a larger one compiles, but fills the rest with
// empty views that an empty stage would match.
constexpr std::array<std::string_view, 23> kStages = {
    "validation", "position-compensation", "fill", "satin", "running", "redwork", "quilt",
    "applique", "font", "ith-validation", "ith-placement", "ith-front", "ith-seam", "ith-motif",
    "ith-parts", "stitch-plan", "canvas", "counts", "footprints", "density", "check", "export",
    "worker"};

// Stored without the "ith.error." that ithError puts in front. A code absent from this list still
// makes an error, but its message gives no key.
constexpr std::array<std::string_view, 21> kIthCodes = {
    "closed", "frontOffset", "allowance", "allowanceLimit", "opening", "references",
    "motifsMissing", "motifOutside", "motifGeometry", "overlap", "workflow", "unsupported",
    "unavailable", "parts", "envelope", "zip", "hardware", "zipTravel", "zipVp3", "split",
    "package"};

constexpr std::array<std::string_view, 4> kQuiltCodes = {"frameRequired", "disconnected",
                                                         "tooLarge", "shapeRequired"};

constexpr std::array<std::string_view, 13> kPlainKeys = {
    "position.error.settings", "position.error.multihoop", "position.error.deformation",
    "position.error.satin", "position.error.tooLarge", "fonts.missing", "fonts.pathShort",
    "fonts.pathUnavailable", "fonts.originalSizeError", "compute.invalidParameters",
    "compute.fontColorSequence", "compute.fontGeometry", "compute.ithMotifAlreadyAssigned"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
  for (std::string_view item : list) {
    if (item == value) return true;
  }
  return false;
}

// Both ends are included; callers pass a low end of 1 so that an empty text counts as broken.
bool hasLengthIn(const std::string& text, std::size_t low, std::size_t high) {
  const std::size_t length = utf16Length(text);
  return length >= low && length <= high;
}

// At most maxUnits UTF-16 units, never splitting a character.
std::string cutToUnits(const std::string& text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t at = 0;
  // Stops before the first character that would pass the limit. With maxUnits 2, "a😀" uses 1 unit
  // for the letter, the emoji would make 3, and the result is "a".
  while (at < text.size()) {
    const Utf8Char c = decodeUtf8At(text, at);
    const std::size_t width = utf16UnitsOf(c.codePoint);
    if (units + width > maxUnits) break;
    units += width;
    at += c.length;
  }
  return text.substr(0, at);
}

// A missing member and one of the wrong type both give none, so bad data costs that field and not
// the whole diagnostic.
std::optional<std::string> textMember(const Json& raw, const char* key) {
  auto found = raw.find(key);
  if (found == raw.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

bool isDiagnosticStage(std::string_view stage) { return contains(kStages, stage); }

bool isCalculationMessageKey(std::string_view key) {
  if (contains(kPlainKeys, key)) return true;
  // The offsets 10 here and 12 below are the prefix lengths: "ith.error.zip" leaves "zip" to look
  // up. Change them together with the prefixes.
  if (key.starts_with("ith.error.")) return contains(kIthCodes, key.substr(10));
  if (key.starts_with("quilt.error.")) return contains(kQuiltCodes, key.substr(12));
  return false;
}

// Matches whole texts, so rewording an engine message loses its key. The keys returned must also
// stand in kPlainKeys, or sanitizeDiagnostic drops them.
std::optional<std::string> messageKeyForEngineText(std::string_view message) {
  if (message == "invalid ITH parameters") return "compute.invalidParameters";
  if (message == "Stitch font colour sequence missing") return "compute.fontColorSequence";
  if (message == "Stitch font source missing" || message == "Stitch font pose missing" ||
      message == "Stitch font pose invalid") {
    return "compute.fontGeometry";
  }
  if (message == "fonts.originalSize") return "fonts.originalSizeError";
  return std::nullopt;
}

std::optional<Diagnostic> sanitizeDiagnostic(Diagnostic d) {
  if (d.stage && !isDiagnosticStage(*d.stage)) d.stage.reset();
  if (d.objectId && !hasLengthIn(*d.objectId, 1, kMaxObjectIdLength)) d.objectId.reset();
  if (d.objectName && !hasLengthIn(*d.objectName, 1, kMaxObjectNameLength)) d.objectName.reset();
  if (d.objectIndex && (*d.objectIndex < 0 || *d.objectIndex > kMaxObjectIndex)) d.objectIndex.reset();
  if (d.messageKey && !isCalculationMessageKey(*d.messageKey)) d.messageKey.reset();
  // An absent key also compares unequal to "fonts.missing", so characters without a key are
  // dropped too.
  if (d.missingChars && (d.messageKey != "fonts.missing" ||
                         !hasLengthIn(*d.missingChars, 1, kMaxCharsLength))) {
    d.missingChars.reset();
  }
  if (d.empty()) return std::nullopt;
  return d;
}

std::optional<Diagnostic> diagnosticFromJson(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  Diagnostic d;
  d.stage = textMember(raw, "stage");
  d.objectId = textMember(raw, "objectId");
  d.objectName = textMember(raw, "objectName");
  if (auto index = raw.find("objectIndex"); index != raw.end() && index->is_number()) {
    const double value = index->get<double>();
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined. 7.0 gives index 7; 7.5 and -1 leave it unset.
    if (std::isfinite(value) && value == std::trunc(value) && value >= 0 && value <= kMaxObjectIndex) {
      d.objectIndex = static_cast<int>(value);
    }
  }
  d.messageKey = textMember(raw, "messageKey");
  if (auto params = raw.find("messageParams"); params != raw.end() && params->is_object()) {
    d.missingChars = textMember(*params, "chars");
  }
  return sanitizeDiagnostic(std::move(d));
}

Json diagnosticToJson(const Diagnostic& d) {
  Json out = Json::object();
  if (d.stage) out["stage"] = *d.stage;
  if (d.objectId) out["objectId"] = *d.objectId;
  if (d.objectName) out["objectName"] = *d.objectName;
  if (d.objectIndex) out["objectIndex"] = *d.objectIndex;
  if (d.messageKey) out["messageKey"] = *d.messageKey;
  // Nested under messageParams, where diagnosticFromJson looks for it.
  if (d.missingChars) out["messageParams"] = Json{{"chars", *d.missingChars}};
  return out;
}

std::optional<Diagnostic> diagnosticOf(const Error& error) {
  Diagnostic d = error.diagnostic ? *error.diagnostic : Diagnostic{};
  // Fields already in the diagnostic win; the error's own members fill only the gaps. A message
  // that is itself a listed key is used as it stands, and other texts go through the engine table.
  if (!d.messageKey) {
    if (isCalculationMessageKey(error.message)) {
      d.messageKey = error.message;
    } else {
      d.messageKey = messageKeyForEngineText(error.message);
    }
  }
  if (!d.objectId && hasLengthIn(error.objectId, 1, kMaxObjectIdLength)) d.objectId = error.objectId;
  if (!d.missingChars && !error.characters.empty()) {
    std::string chars;
    for (std::size_t i = 0; i < error.characters.size() && i < kMaxMissingCharacters; ++i) {
      if (i > 0) chars += ' ';
      chars += error.characters[i];
    }
    // Cutting keeps the start of a long list; uncut, a text over the limit would be dropped whole
    // by sanitizeDiagnostic.
    d.missingChars = cutToUnits(chars, kMaxCharsLength);
  }
  return sanitizeDiagnostic(std::move(d));
}

Error wrapCalculationError(const Error& error, std::string_view stage,
                           const std::optional<ObjectRef>& object, bool forceObject) {
  Diagnostic d = diagnosticOf(error).value_or(Diagnostic{});
  if (!d.stage) d.stage = std::string(stage);
  // Id and name are replaced together, so the name stays that of the object identified. When the
  // ids already agree, this supplies the name that an error from ithError lacks.
  if (object && (forceObject || !d.objectId || *d.objectId == object->id)) {
    d.objectId = object->id;
    d.objectName = object->name;
  }
  std::optional<Diagnostic> sanitized = sanitizeDiagnostic(std::move(d));
  Error wrapped = error;
  // A null pointer stands for no diagnostic, as when the stage is unlisted and nothing else is
  // known. The copied error keeps its message either way.
  wrapped.diagnostic = sanitized ? std::make_shared<const Diagnostic>(*sanitized) : nullptr;
  if (sanitized && sanitized->stage) wrapped.stage = *sanitized->stage;
  if (wrapped.message.empty()) wrapped.message = "Calculation failed";
  return wrapped;
}

// An empty objectId is harmless to pass: diagnosticOf requires at least one unit and then names no
// object.
Error ithError(std::string_view code, std::string objectId) {
  Error error{.message = "ith.error." + std::string(code)};
  error.objectId = std::move(objectId);
  return error;
}

}  // namespace tsr
