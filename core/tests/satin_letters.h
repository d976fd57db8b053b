// The satin test shapes of tests/data/satin_letters.json: outline capitals
// A to Z about 40 mm tall with 3 to 6 mm strokes (each in its own box from
// (0, 0), holes as further closed subpaths), and bands: straight bands of
// 0.8 to 10 mm, arc bands, an S band, a U bend and a ring with a neck.
//
//   for (const SatinShape& shape : satinShapes()) {
//     SCOPED_TRACE(shape.name);
//     check(decomposeIntoColumns(*pathPolylines(shape.path, 0.05)));
//   }
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/js_json.h"
#include "geometry/path.h"
#include "geometry/path_json.h"
#include "tests/case_table.h"

namespace tsr::testing {

struct SatinShape {
  std::string name;  // "A" … "Z", or the band's name ("u bend", "necked o", …)
  std::string kind;  // "letter" or "band"
  PathRef path;
};

// Read once per test program; an unreadable file fails the calling test.
inline const std::vector<SatinShape>& satinShapes() {
  static const std::vector<SatinShape> shapes = [] {
    std::vector<SatinShape> out;
    Result<Json> doc = readJsonText(readTestData("satin_letters.json"));
    EXPECT_FALSE(doc.isError()) << (doc.isError() ? doc.error().message : "");
    if (doc.isError()) return out;
    for (const Json& item : doc.value()["shapes"]) {
      Result<Path> path = pathFromJson(item["path"]);
      EXPECT_FALSE(path.isError()) << item["name"].get<std::string>();
      if (path.isError()) continue;
      out.push_back({item["name"].get<std::string>(), item["kind"].get<std::string>(),
                     std::make_shared<const Path>(path.releaseValue())});
    }
    return out;
  }();
  return shapes;
}

inline PathRef satinShape(const std::string& name) {
  for (const SatinShape& shape : satinShapes()) {
    if (shape.name == name) return shape.path;
  }
  ADD_FAILURE() << "no satin shape " << name;
  return std::make_shared<const Path>();
}

}  // namespace tsr::testing
