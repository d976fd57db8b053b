// Small projects for the vector writers' tests: corner-anchored shapes,
// objects by mode and a palette, in the record form the interface sends.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/js_json.h"
#include "geometry/point.h"

namespace tsr::vector::testing {

// Null handles on both sides make a corner, so the edges between such anchors are straight.
inline Json anchorJson(geometry::Point p) {
  return Json{{"p", {{"x", p.x}, {"y", p.y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}};
}

inline Json polygonPath(const std::vector<geometry::Point>& points, bool closed) {
  Json anchors = Json::array();
  for (const geometry::Point& p : points) anchors.push_back(anchorJson(p));
  return Json{{"subpaths", Json::array({Json{{"closed", closed}, {"anchors", anchors}}})}};
}

// Takes half the side and centres the square on the origin: 10 gives corners from (-10, -10) to
// (10, 10). Coordinates of both signs make a flipped axis visible.
inline Json squarePath(double half) {
  return polygonPath({{-half, -half}, {half, -half}, {half, half}, {-half, half}}, true);
}

// The id is built from the name, so objects of equal name also share an id. The name is used twice
// and therefore copied, while the other arguments are moved.
inline Json designObject(std::string name, Json path, Json params, std::string colorId = "c1", bool visible = true) {
  return Json{{"id", name + "-id"}, {"name", name},  {"path", std::move(path)}, {"colorId", std::move(colorId)},
              {"params", std::move(params)}, {"visible", visible}, {"locked", false}};
}

inline Json fillParams() { return Json{{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.4}}; }
inline Json runningParams() { return Json{{"mode", "running"}, {"stitchLenMm", 2.5}}; }
inline Json noneParams() { return Json{{"mode", "none"}}; }
inline Json satinParams(double widthMm, std::string style) {
  return Json{{"mode", "satin"}, {"widthMm", widthMm}, {"style", std::move(style)}, {"spacingMm", 0.3}};
}

inline Json project(std::string designName, std::vector<Json> objects) {
  // Starting from an explicit array keeps "objects" an empty list, not null, for a design without
  // objects.
  Json list = Json::array();
  for (Json& object : objects) list.push_back(std::move(object));
  return Json{{"designName", std::move(designName)},
              {"objects", std::move(list)},
              {"palette", Json::array({Json{{"id", "c1"}, {"hex", "#ff0000"}, {"name", "Rot"}}})},
              {"hoop", {{"name", "100 x 100"}, {"widthMm", 100}, {"heightMm", 80}}}};
}

}  // namespace tsr::vector::testing
