// The project the symmetry tests start from: two colours, a 100 mm hoop,
// the given objects and one axis "ax" through the origin with `count`
// copies.
#pragma once

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "model/project.h"

namespace tsr::model::testing {

inline Json projectWithAxis(int count, Json objects, bool locked = false) {
  Json raw = {{"designName", "Sym"},
              {"objects", std::move(objects)},
              {"palette", Json::array({{{"id", "c1"}, {"name", "Rot"}, {"hex", "#cb3939"}},
                                       {{"id", "c2"}, {"name", "Blau"}, {"hex", "#2871c5"}}})},
              {"hoop", {{"name", "100 x 100"}, {"widthMm", 100}, {"heightMm", 100}}},
              {"image", nullptr}};
  Result<Json> project = normalizeProject(raw);
  EXPECT_FALSE(project.isError()) << project.error().message;
  if (project.isError()) return Json();
  Json out = project.value();
  out["symmetryAxes"] = {{"ax", {{"id", "ax"}, {"name", "Achse"}, {"center", {{"x", 0}, {"y", 0}}}, {"angleDeg", 0},
                                 {"count", count}, {"visible", true}, {"locked", locked}}}};
  return out;
}

}  // namespace tsr::model::testing
