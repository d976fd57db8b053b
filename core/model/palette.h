// Palette entries (the design's thread colours) and colour identity.
//
// An entry is a free colour (hex and name) or a real thread (manufacturer,
// series, code), optionally tied to a thread catalogue. Two entries are the
// same colour when their identity keys are equal: for a thread the key is
// the thread itself, so two threads of equal hex stay distinct and a free
// colour never merges with a thread.
//
//   Json entry = TSR_TRY(validateThreadColor(raw));
//   if (sameColor(entry, other)) ...
//   Json palette = TSR_TRY(mergePalette(palette, additions, uuids));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"

namespace tsr::model {

// A palette entry as plain values, as the machine-file writers put it in
// their thread tables; a missing or non-text member reads as "".
struct ThreadFields {
  std::string hex, name, manufacturer, series, code;
  bool hasThread = false;  // the entry carries a thread identity object
};
ThreadFields threadFields(const Json& entry);

// Fails with "invalid thread colour", "invalid thread identity" or
// "invalid thread catalog reference". The fallback id stands in for a
// missing `id`.
Result<Json> validateThreadColor(const Json& raw, std::optional<std::string> fallbackId = {});

// "#" and three or six hex digits, either case.
bool isHexColor(std::string_view text);
// Lower case, a three-digit form expanded ("#AbC" gives "#aabbcc"). The
// text must pass isHexColor.
std::string expandHexColor(std::string_view hex);

std::string colorIdentityKey(const Json& entry);
bool sameColor(const Json& a, const Json& b);
std::string threadLabel(const Json& entry);
bool hasThreadIdentity(const Json& entry);

// Appends the additions whose identity is new (validated, without `locked`,
// under a fresh id when theirs is taken).
Result<Json> mergePalette(const Json& palette, const Json& additions, UuidSource& uuids);

// The colour references of the design's objects and generators, each once,
// in the order first met.
std::vector<std::string> usedColorIds(const Json& project);

// Fails with "invalid palette ids", "used colour needs replacement" or
// "invalid colour replacement"; replacements maps old ids to new ids.
Result<Json> replacePalette(const Json& project, const Json& newPalette,
                            const Json& replacements = Json::object());

std::optional<double> relativeLuminance(std::string_view hex);
// "light" or "dark"; theme is "light" or "dark".
std::string contrastVariant(std::string_view hex, std::string_view theme);

}  // namespace tsr::model
