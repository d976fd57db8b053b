// A read-only typed view of a project for the computations: its objects as
// object views and the few project members a compile reads, without
// copying the project.
//
//   ProjectView project = ProjectView::borrow(json);  // json outlives the view
//   for (const ObjectViewRef& object : project.objects) ...
#pragma once

#include <memory>
#include <vector>

#include "common/js_json.h"
#include "model/object_view.h"

namespace tsr::model {

struct ProjectView {
  std::vector<ObjectViewRef> objects{};
  // The project's own members; its "objects" member, if any, is not read
  // (the views above stand for it).
  std::shared_ptr<const Json> fields = std::make_shared<const Json>(Json::object());

  // Views of a project record the caller keeps alive for as long as this.
  static ProjectView borrow(const Json& project);

  // The palette list (an empty list when the project has none).
  const Json& palette() const;
  // The project's member key, or null.
  const Json* member(const char* key) const;
  // The whole project as one record, the objects' records copied into it
  // where they stand: for the few readers that take a project whole.
  Json toJson() const;
};

}  // namespace tsr::model
