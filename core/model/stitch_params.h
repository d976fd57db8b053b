// Stitch parameters by mode: the validator that every project read,
// generator record and worker payload passes, the built-in defaults of new
// objects and the small helpers the editor and the canvas use.
//
// A StitchParams record is JSON whose `mode` is "fill", "satin", "running",
// "quilt", "applique", "ith", "manual" or "none". The validator returns the
// normalised record: `mode` first, then the mode's keys in a fixed order,
// optional keys absent rather than null, values outside an enumeration
// dropped or replaced, clamped numbers clamped.
//
//   Json params = TSR_TRY(validateStitchParams(raw, "object 3"));
#pragma once

#include <optional>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

// The context names the place in messages ("object 3", "object 3
// paramsByMode.satin", "Formen-Generator", "pattern", "pattern part").
Result<Json> validateStitchParams(const Json& raw, std::string_view context);

// The defaults of a new object of that mode (fill, satin, running, quilt,
// applique, manual, none), as the settings store ships them; nullopt for a
// mode that has none here ("ith" takes its kind's defaults).
std::optional<Json> defaultStitchParams(std::string_view mode);

// Satin defaults as handed to new objects: width clamped, `autoDensity` removed.
Json satinDefaultsForNewObjects(const Json& satin);

// A satin width for settings and panels: at least 1 and at most 8 mm;
// anything not finite becomes 1.
double clampSatinWidth(double widthMm);
inline constexpr double kNarrowSatinWidthMm = 1.5;

// True for an absent turn style or one of the six retired ones.
bool isRetiredTurnStyle(const Json* turnStyle);
Json withoutTurnStyle(const Json& fillParams);

// Satin params with a valid width profile running the other way; anything
// else comes back unchanged.
Json reverseWidthProfile(const Json& params);

// Half the widest width of a satin object, widened by 1.3 where a capped
// profile reaches beyond its column.
double satinReach(const Json& satinParams);

bool isValidWidthProfile(const Json* profile);

namespace internal {
// Satin's part of validateStitchParams.
Result<Json> validateSatinParams(const Json& raw, std::string_view context);
}  // namespace internal

}  // namespace tsr::model
