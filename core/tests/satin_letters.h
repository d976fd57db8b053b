// The satin test shapes of tests/data/satin_letters.json: outline capitals
// A to Z about 40 mm tall with 3 to 6 mm strokes (each in its own box from
// (0, 0), holes as further closed subpaths), and bands: straight bands of
// 0.8 to 10 mm, arc bands, an S band, a U bend and a ring with a neck.
// Tests and the picture program read them alike.
//
//   for (const SatinShape& shape : satinShapes()) {
//     SCOPED_TRACE(shape.name);
//     check(decomposeIntoColumns(*pathPolylines(shape.path, 0.05)));
//   }
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "geometry/path.h"
#include "geometry/path_json.h"

namespace tsr::testing {

struct SatinShape {
  std::string name;  // "A" … "Z", or the band's name ("u bend", "necked o", …)
  std::string kind;  // "letter" or "band"
  geometry::PathRef path;
};

// Read once per program; empty when the file cannot be read, which the
// fixture's own test reports.
inline const std::vector<SatinShape>& satinShapes() {
  static const std::vector<SatinShape> shapes = [] {
    std::vector<SatinShape> out;
#ifdef TSR_CORE_TEST_DATA
    const std::filesystem::path file = std::filesystem::path(TSR_CORE_TEST_DATA) / "satin_letters.json";
#else
    // The picture program has no data folder of its own: the file sits
    // beside this header.
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / "data" / "satin_letters.json";
#endif
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    Result<Json> doc = readJsonText(text.str());
    if (doc.isError() || !doc.value().contains("shapes")) return out;
    for (const Json& item : doc.value()["shapes"]) {
      Result<geometry::Path> path = geometry::pathFromJson(item["path"]);
      if (path.isError()) continue;
      out.push_back({item["name"].get<std::string>(), item["kind"].get<std::string>(),
                     std::make_shared<const geometry::Path>(path.releaseValue())});
    }
    return out;
  }();
  return shapes;
}

// The shape of that name; an empty path when there is none.
inline geometry::PathRef satinShape(const std::string& name) {
  for (const SatinShape& shape : satinShapes()) {
    if (shape.name == name) return shape.path;
  }
  return std::make_shared<const geometry::Path>();
}

}  // namespace tsr::testing
