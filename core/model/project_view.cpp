/*
 * Reads a project's members in place through a borrowed pointer and, in toJson, joins them with
 * the object views into one new record.
 */
#include "model/project_view.h"

#include "model/internal/json_fields.h"

namespace tsr::model {

ProjectView ProjectView::borrow(const Json& project) {
  ProjectView view;
  // The empty owner makes this a plain pointer in shared form: it frees nothing and does not
  // extend the record's life.
  view.fields = std::shared_ptr<const Json>(std::shared_ptr<const void>(), &project);
  if (const Json* objects = internal::member(project, "objects")) view.objects = borrowObjects(*objects);
  return view;
}

const Json& ProjectView::palette() const {
  static const Json kNone = Json::array();
  const Json* palette = member("palette");
  return palette && palette->is_array() ? *palette : kNone;
}

const Json* ProjectView::member(const char* key) const { return internal::member(*fields, key); }

Json ProjectView::toJson() const {
  Json objectList = Json::array();
  objectList.get_ptr<Json::array_t*>()->reserve(objects.size());
  for (const ObjectViewRef& object : objects) objectList.push_back(object->raw());
  Json out = jsonRecord(fields->is_object() ? fields->size() + 1 : 1);
  bool placed = false;
  if (fields->is_object()) {
    for (const auto& [key, value] : fields->items()) {
      // The views replace the record's own list at the same position, so the member order
      // survives; a record without one gets it last.
      if (key == "objects") {
        out["objects"] = std::move(objectList);
        placed = true;
      } else {
        out[key] = value;
      }
    }
  }
  if (!placed) out["objects"] = std::move(objectList);
  return out;
}

}  // namespace tsr::model
