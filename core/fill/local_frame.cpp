// Local-frame forms of symmetric copies, from cover_thin.h.
#include <cmath>
#include <algorithm>
#include <deque>

#include "common/js_round.h"
#include "common/cache_registry.h"
#include "fill/cover_thin.h"
#include "geometry/affine.h"

namespace tsr::fill {

using geometry::Affine;
using geometry::invertAffine;

namespace {

// Rounds in place, at any depth, to nine decimals: 0.1234567894 becomes 0.123456789. Integers,
// strings and floats that are not finite stay as they are.
void roundNumbers(Json& value) {
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (std::isfinite(v)) value = jsRound(v * 1e9) / 1e9;
  } else if (value.is_array() || value.is_object()) {
    for (Json& item : value) roundNumbers(item);
  }
}

// None unless the member is an array of exactly six numbers; the callers then do no move at all.
std::optional<Affine> placementOf(const Json& object) {
  const auto it = object.find("stitchPlacement");
  if (it == object.end() || !it->is_array() || it->size() != 6) return std::nullopt;
  Affine m{};
  for (std::size_t k = 0; k < 6; ++k) {
    if (!(*it)[k].is_number()) return std::nullopt;
    m[k] = (*it)[k].get<double>();
  }
  return m;
}

// The comma after each number keeps neighbours apart: 1, 23 and 12, 3 give different keys.
std::string placementKey(const Affine& m) {
  std::string key;
  for (double v : m) key += toJsonText(Json(v)) + ",";
  return key;
}

// Only path and params are rounded; other members stay as the transform left them. The contains
// checks keep operator[] from inserting a null under a missing key.
Json movedAndRounded(const Json& object, const Affine& inverse, const TransformObjectFn& transform) {
  Json moved = transform(object, inverse);
  if (moved.contains("path")) roundNumbers(moved["path"]);
  if (moved.contains("params")) roundNumbers(moved["params"]);
  return moved;
}

}  // namespace

// Undoes the object's own placement and drops what tells one copy from another, so copies of one
// source can come out as equal objects. Without a usable placement, a transform or an inverse, the
// object comes back unchanged.
Json localFrameObject(const Json& object, const TransformObjectFn& transform) {
  const std::optional<Affine> placement = placementOf(object);
  if (!placement || !transform) return object;
  // The key is the object's whole text and leaves the transform out, so a given object must move
  // the same way whichever caller passes the transform.
  const std::string key = toJsonText(object);
  static const NamedLruCache<std::shared_ptr<const Json>> cache("fill.localFrame", kLruDefaultMaxEntries,
                                                                kLruDefaultMaxWeight);
  if (auto hit = cache.get(key)) return **hit;
  Result<Affine> inverse = invertAffine(*placement);
  if (inverse.isError()) return object;
  Json local = movedAndRounded(object, inverse.value(), transform);
  local.erase("stitchPlacement");
  local.erase("patternPose");
  std::string id = object.value("id", "");
  if (object.contains("symmetry") && object["symmetry"].is_object()) {
    // A copy takes the id of its source: id "b" with sourceId "a" becomes "a". Without a sourceId
    // it keeps its own id, or an empty one if it has none.
    id = object["symmetry"].value("sourceId", id);
  }
  local.erase("symmetry");
  local["id"] = id;
  cache.set(key, std::make_shared<const Json>(local), key.size() * 2);
  return local;
}

// Moves the later objects by the inverse of this object's placement, not of their own, so that
// they keep their position relative to it. The result has one entry per later object, in the same
// order.
std::optional<std::vector<Json>> localFrameLater(const Json& object, const std::vector<Json>& later,
                                                 const TransformObjectFn& transform) {
  const std::optional<Affine> placement = placementOf(object);
  const auto params = object.find("params");
  const bool fill = params != object.end() && params->is_object() && params->value("mode", "") == "fill";
  if (!placement || !fill || !transform) return std::nullopt;
  Result<Affine> inverse = invertAffine(*placement);
  if (inverse.isError()) return std::nullopt;
  // Per later object its moved forms by placement, the oldest dropped past
  // 32 placements.
  struct Forms {
    std::deque<std::pair<std::string, Json>> byPlacement;
  };
  static const NamedLruCache<std::shared_ptr<Forms>> cache("fill.localFrameLater", kLruDefaultMaxEntries * 4,
                                                           kLruDefaultMaxWeight);
  const std::string pk = placementKey(*placement);
  std::vector<Json> out;
  out.reserve(later.size());
  for (const Json& other : later) {
    const std::string key = toJsonText(other);
    std::shared_ptr<Forms> forms;
    if (auto hit = cache.get(key)) {
      forms = *hit;
    } else {
      forms = std::make_shared<Forms>();
      // The entry is cached while still empty and filled through the shared pointer below. Its
      // weight is fixed here and does not follow the forms added later.
      cache.set(key, forms, key.size() * 2 * 4);
    }
    const Json* found = nullptr;
    for (const auto& [k, v] : forms->byPlacement) {
      // At most one entry matches, because a form is added only when its placement was not found.
      if (k == pk) found = &v;
    }
    if (found) {
      out.push_back(*found);
      continue;
    }
    Json moved = movedAndRounded(other, inverse.value(), transform);
    forms->byPlacement.push_back({pk, moved});
    // Forms leave in the order they were added, and a hit does not renew one: the 33rd placement
    // drops the first, even if that was just used.
    if (forms->byPlacement.size() > kLocalFramePlacementsPerObject) forms->byPlacement.pop_front();
    out.push_back(std::move(moved));
  }
  return out;
}

// Works as the JSON overload does, but looks the forms up by the later record itself instead of
// its text, which saves writing each record out as a key.
std::optional<std::vector<model::ObjectViewRef>> localFrameLater(const model::ObjectView& object,
                                                                 model::ObjectViews later,
                                                                 const TransformObjectFn& transform) {
  const std::optional<Affine>& placement = object.placement();
  if (!placement || object.mode() != model::StitchMode::kFill || !transform) return std::nullopt;
  Result<Affine> inverse = invertAffine(*placement);
  if (inverse.isError()) return std::nullopt;
  // Per later record its moved views by placement, the oldest dropped past
  // 32 placements: a moved record is read (and its path parsed) once.
  using Forms = std::deque<std::pair<std::string, model::ObjectViewRef>>;
  static const NamedIdentityCache<model::ObjectView, Forms> cache("fill.movedViews");
  const std::string pk = placementKey(*placement);
  std::vector<model::ObjectViewRef> out;
  out.reserve(later.size());
  for (const model::ObjectViewRef& other : later) {
    Forms& forms = cache.emplace(other);
    auto found = std::find_if(forms.begin(), forms.end(), [&](const auto& form) { return form.first == pk; });
    if (found != forms.end()) {
      // A hit hands out the stored view, so nothing is transformed or parsed again.
      out.push_back(found->second);
      continue;
    }
    auto moved = model::ObjectView::of(std::make_shared<const Json>(movedAndRounded(other->raw(), inverse.value(), transform)));
    forms.push_back({pk, moved});
    if (forms.size() > kLocalFramePlacementsPerObject) forms.pop_front();
    out.push_back(std::move(moved));
  }
  return out;
}

}  // namespace tsr::fill
