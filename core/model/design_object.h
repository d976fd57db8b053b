// One design object of a project: its validator (the normaliser every
// project read, joined-symmetry read and stitch-document read goes through)
// and the small queries other parts of the program ask of an object.
//
//   Json object = TSR_TRY(validateDesignObject(raw, 0));  // messages say "object 1"
//   if (isGradientPrimary(object)) ...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

// Bounds where the document form is silent: an object with more anchors
// than this is refused rather than exhausting the heap.
inline constexpr std::size_t kMaxAnchorsPerObject = 1'000'000;

// index counts from 0; messages count from 1 ("invalid object 1").
Result<Json> validateDesignObject(const Json& raw, std::size_t index);

// Six finite numbers that can be inverted; fails with "invalid affine
// transform" or "singular affine transform".
Result<Json> validateAffinePlacement(const Json& raw);

// An object's path alone, normalised as validateDesignObject does it;
// generators and pattern parts store paths under the same rules.
Result<Json> validateObjectPath(const Json* raw, std::size_t index);

// The gradient record of a fill object, or none.
std::optional<Json> objectGradient(const Json& object);
bool isGradientPrimary(const Json& object);
bool isGradientPartner(const Json& object);
// The object without its fill gradient; other objects come back unchanged.
Json withoutGradient(const Json& object);

// The id of the object's gradient partner: its own id and "~verlauf2".
std::string gradientPartnerId(const std::string& objectId);
// The partner that stitches the gradient's second colour: the object's
// path and name under the partner id (or the existing partner's id), the
// gradient's colour, the object's params with the gradient marked part 2;
// visible and locked as the existing partner had them, else visible as the
// object and unlocked. None when the object has no gradient.
std::optional<Json> makeGradientPartner(const Json& object, const Json* existing = nullptr);

// Sets a member of a design object; a member the object lacks goes where
// the validator would put it, so edited objects keep the records' order.
void setObjectMember(Json& object, std::string_view key, Json value);

// The appliqué fabric colour, else the palette entry's hex, else "#888888".
std::string objectDisplayColor(const Json& object, const Json& palette);

}  // namespace tsr::model
