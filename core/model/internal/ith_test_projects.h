// Small projects for the in-the-hoop tests: squares, lines and points as
// document paths, objects of a mode, and a complete turn-flat record.
#pragma once

#include <string>
#include <vector>

#include "common/js_json.h"

namespace tsr::model::testing {

inline Json anchorAt(double x, double y) {
  return Json{{"p", {{"x", x}, {"y", y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}};
}

inline Json subpathOf(const std::vector<std::pair<double, double>>& points, bool closed) {
  Json anchors = Json::array();
  for (auto [x, y] : points) anchors.push_back(anchorAt(x, y));
  return Json{{"closed", closed}, {"anchors", anchors}};
}

// The closed square from (x, y) with side size.
inline Json squareSubpath(double x, double y, double size) {
  return subpathOf({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

inline Json pathOf(std::vector<Json> subpaths) { return Json{{"subpaths", subpaths}}; }
inline Json squarePath(double x, double y, double size) { return pathOf({squareSubpath(x, y, size)}); }

inline Json objectOf(const std::string& id, Json path, Json params) {
  return Json{{"id", id}, {"name", "Object " + id}, {"path", std::move(path)}, {"colorId", "c1"},
              {"params", std::move(params)}, {"visible", true}};
}

inline Json fillObject(const std::string& id, Json path) {
  return objectOf(id, std::move(path), Json{{"mode", "fill"}});
}

// A turn-flat record that keeps every workflow rule: placement, front,
// fixing, motif, back, seam, finish.
inline Json turnFlatParams() {
  return Json::parse(R"({"mode":"ith","kind":"turn-flat","stitchLenMm":2.5,"passes":2,
    "frontSeamOffsetMm":0.5,"allowanceMm":5,
    "openings":[{"ring":0,"position":0.1,"lengthMm":20,"purpose":"turn"}],
    "layers":[{"id":"front","name":"ith.layer.front","location":"top","face":"right"},
              {"id":"back","name":"ith.layer.back","location":"top","face":"wrong"}],
    "steps":[{"id":"placement","kind":"placement"},
             {"id":"front","kind":"action","messageKey":"ith.action.front","layerIds":["front"]},
             {"id":"fix","kind":"fix"},
             {"id":"motif","kind":"motif","objectIds":[]},
             {"id":"back","kind":"action","messageKey":"ith.action.back","layerIds":["back"]},
             {"id":"seam","kind":"seam"},
             {"id":"finish","kind":"finish","messageKey":"ith.finish.flat"}],
    "preparedPartIds":[]})");
}

inline Json ithObject(const std::string& id, Json path, Json params = turnFlatParams()) {
  return objectOf(id, std::move(path), std::move(params));
}

// Step `step` of object `object`'s in-the-hoop record.
inline Json& stepOf(Json& project, std::size_t object, std::size_t step) {
  return project["objects"][object]["params"]["steps"][step];
}

inline Json projectOf(std::vector<Json> objects) {
  return Json{{"designName", "Test"},
              {"objects", objects},
              {"palette", Json::array()},
              {"hoop", {{"name", "100 x 100"}, {"widthMm", 100}, {"heightMm", 100}}}};
}

}  // namespace tsr::model::testing
