// Small designs for the planner's tests: running lines, rings and
// stitch-font letters as the document model stores them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "common/js_json.h"

namespace tsr::plan::testing {

inline Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

// The null handles leave each anchor a plain corner. A single point is allowed and gives a subpath
// of one anchor, which glyphObject uses for its frame.
inline Json polylineSubpath(std::initializer_list<std::pair<double, double>> points, bool closed = false) {
  Json anchors = Json::array();
  for (auto [x, y] : points) {
    anchors.push_back(Json{{"p", pointJson(x, y)}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return Json{{"closed", closed}, {"anchors", anchors}};
}

// The display name comes from the id, so "a" is called "Object a". subpaths must already be an
// array, even for one subpath.
inline Json designObject(const std::string& id, const std::string& colorId, Json subpaths, Json params) {
  return Json{{"id", id},          {"name", "Object " + id},
              {"path", Json{{"subpaths", std::move(subpaths)}}},
              {"colorId", colorId}, {"params", std::move(params)},
              {"visible", true},    {"locked", false}};
}

inline Json runningParams(double stitchLenMm = 2.5) {
  return Json{{"mode", "running"}, {"stitchLenMm", stitchLenMm}, {"bean", false}};
}

inline Json runningLine(const std::string& id, const std::string& colorId,
                        std::initializer_list<std::pair<double, double>> points, double stitchLenMm = 2.5) {
  return designObject(id, colorId, Json::array({polylineSubpath(points)}), runningParams(stitchLenMm));
}

// The colorId of a test object refers to one of these ids, "red" or "blue".
inline Json palette() {
  return Json::array({Json{{"id", "red"}, {"hex", "#ff0000"}, {"name", "Red"}},
                      Json{{"id", "blue"}, {"hex", "#0000ff"}, {"name", "Blue"}}});
}

// objects is stored as it comes, so the caller passes an array even for a single object.
inline Json project(Json objects) {
  return Json{{"designName", "Test"},
              {"objects", std::move(objects)},
              {"palette", palette()},
              {"hoop", Json{{"name", "100 x 100"}, {"widthMm", 100}, {"heightMm", 100}}},
              {"image", nullptr}};
}

// A letter placed by translation (dx, dy): frame (0,0), (1,0), (0,1) and
// its three frame subpaths; the glyph's commands are given in glyph space.
inline Json glyphObject(const std::string& id, const std::string& colorId, Json stitches, Json threads,
                        Json threadIds, double dx, double dy, const std::string& group = "") {
  // The subpaths follow the order of the frame points below, which is what pairs them. With dx = 5
  // and dy = 2 they stand at (5,2), (6,2) and (5,3), so the glyph point (1,1) lands at (6,3).
  Json subpaths = Json::array({polylineSubpath({{dx, dy}}), polylineSubpath({{dx + 1, dy}}),
                               polylineSubpath({{dx, dy + 1}})});
  Json source{{"frame", Json::array({pointJson(0, 0), pointJson(1, 0), pointJson(0, 1)})},
              {"frameSubpath", 0},
              {"glyph", Json{{"character", "A"}, {"stitches", std::move(stitches)}, {"threads", std::move(threads)}}},
              {"threadIds", std::move(threadIds)}};
  // Without a group the key is left out altogether rather than stored as an empty string.
  if (!group.empty()) source["colorOrderGroup"] = group;
  Json object = designObject(id, colorId, std::move(subpaths), Json{{"mode", "manual"}});
  object["stitchSource"] = std::move(source);
  return object;
}

// One entry for the stitches of glyphObject, in glyph space, before dx and dy apply.
inline Json cmd(const char* name, double x, double y) { return Json{{"cmd", name}, {"x", x}, {"y", y}}; }

}  // namespace tsr::plan::testing
