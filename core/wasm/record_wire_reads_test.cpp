// The record table reads each record once: paths are parsed when a record
// first crosses and never again while it is held, an edit reads only what
// it changed, and a released record takes what was read of it along.
#include <gtest/gtest.h>

#include "geometry/path_json.h"
#include "model/project.h"
#include "plan/compile.h"
#include "plan/packed_plan.h"
#include "wasm/internal/test_wire.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {

using geometry::pathJsonReads;

namespace {

using testing::kNew;
using testing::kValue;
using testing::known;
using testing::numbered;
using testing::ref;
using testing::unwired;

RecordNumber numberOf(const Json& wire) { return wire[kNew].get<RecordNumber>(); }

Json runningLine(int i, double shift = 0) {
  Json anchors = Json::array();
  for (int k = 0; k < 4; ++k) {
    anchors.push_back({{"p", {{"x", i * 6 + shift}, {"y", k * 4.0}}}, {"hIn", nullptr},
                       {"hOut", {{"x", i * 6 + 1.5 + shift}, {"y", k * 4.0 + 1}}}, {"smooth", false}});
  }
  return {{"id", "line-" + std::to_string(i)}, {"name", "Line " + std::to_string(i)},
          {"path", {{"subpaths", Json::array({{{"closed", false}, {"anchors", anchors}}})}}},
          {"colorId", "th-red"}, {"params", {{"mode", "running"}, {"stitchLenMm", 2.5}}},
          {"visible", true}, {"locked", false}};
}

Json design(int objects) {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  for (int i = 0; i < objects; ++i) project["objects"].push_back(runningLine(i));
  return model::normalizeProject(project).releaseValue();
}

std::string request(const Json& args, const Json& release = Json::array()) {
  Json out{{"args", args}};
  if (!release.empty()) out["release"] = release;
  return toJsonText(out);
}

// A session of the interface's: the table, the project as sent, and
// commits that replace objects.
class Editor {
 public:
  explicit Editor(const Json& project) : m_wire(numbered(project, m_next)) {
    EXPECT_EQ(call("normalizeProject", Json::array({m_wire})), ref(numberOf(m_wire)));
  }

  Json call(const char* op, const Json& args) {
    CallAnswer answer = table.call(op, request(args));
    EXPECT_TRUE(answer.ok) << answer.error.message;
    return answer.ok ? Json::parse(answer.text) : Json();
  }

  // The number of paths the table parsed for one compile of the project.
  std::uint64_t compileReads() {
    const std::uint64_t before = pathJsonReads();
    CallAnswer answer = table.call("compileProjectPlanPacked", request(Json::array({projectRef()})));
    EXPECT_TRUE(answer.ok) << answer.error.message;
    lastMeta = answer.ok ? unwired(Json::parse(answer.text)["meta"]) : Json();
    return pathJsonReads() - before;
  }

  // A commit: object i becomes `object` (in wire form), every other record
  // crosses by number, and the normaliser answers the new project.
  void replace(std::size_t i, Json object) {
    Json objects = Json::array();
    for (const Json& item : m_wire[kValue]["objects"][kValue]) objects.push_back(known(item));
    objects[i] = std::move(object);
    Json root = Json::object();
    for (const auto& [key, item] : m_wire[kValue].items()) root[key] = known(item);
    root["objects"] = Json{{kNew, m_next++}, {kValue, objects}};
    m_wire = Json{{kNew, m_next++}, {kValue, root}};
    EXPECT_EQ(call("normalizeProject", Json::array({m_wire})), ref(numberOf(m_wire)));
  }

  Json newObject(const Json& object) { return numbered(object, m_next, 2); }
  const Json& objectWire(std::size_t i) const { return m_wire[kValue]["objects"][kValue][i]; }
  Json projectRef() const { return ref(numberOf(m_wire)); }
  RecordNumber lastNumber() const { return m_next - 1; }

  RecordTable table;
  Json lastMeta;

 private:
  RecordNumber m_next = 1;
  Json m_wire;
};

TEST(RecordTableReads, ARecordSentOnceIsParsedOnce) {
  Editor editor(design(5));
  EXPECT_EQ(editor.compileReads(), 5u);
  // An unchanged project compiled again reads nothing.
  EXPECT_EQ(editor.compileReads(), 0u);
  EXPECT_EQ(editor.compileReads(), 0u);
}

TEST(RecordTableReads, AOneObjectEditReparsesThatObjectAlone) {
  Editor editor(design(5));
  ASSERT_EQ(editor.compileReads(), 5u);
  editor.replace(2, editor.newObject(runningLine(2, 0.5)));
  EXPECT_EQ(editor.compileReads(), 1u);
  // The same plan as a compile of the edited design as one JSON record.
  Json edited = design(5);
  edited["objects"][2] = runningLine(2, 0.5);
  const auto native = plan::compileProjectPlan(edited, {}, {}).value();
  EXPECT_EQ(editor.lastMeta, packStitchPlan(native).meta);
}

TEST(RecordTableReads, AnEditThatKeepsThePathRecordParsesNone) {
  Editor editor(design(3));
  ASSERT_EQ(editor.compileReads(), 3u);
  // A colour change: a new object record that names the old path record.
  Json recoloured = Json::object();
  for (const auto& [key, item] : editor.objectWire(1)[kValue].items()) recoloured[key] = known(item);
  recoloured["colorId"] = "th-blue";
  editor.replace(1, Json{{kNew, editor.lastNumber() + 100}, {kValue, recoloured}});
  EXPECT_EQ(editor.compileReads(), 0u);
}

TEST(RecordTableReads, ReleasedRecordsFreeWhatWasReadOfThem) {
  Editor editor(design(2));
  ASSERT_EQ(editor.compileReads(), 2u);
  const RecordNumber path = numberOf(editor.objectWire(0)[kValue]["path"]);
  std::weak_ptr<const geometry::Path> read = editor.table.keptPath(path);
  ASSERT_FALSE(read.expired());
  Json release = Json::array();
  for (RecordNumber n = 1; n <= editor.lastNumber(); ++n) release.push_back(n);
  ASSERT_TRUE(editor.table.call("randomUuid", request(Json::array(), release)).ok);
  EXPECT_FALSE(editor.table.holds(path));
  EXPECT_TRUE(read.expired());
}

// A commit whose new object the normaliser changes: the answer is a new
// project and list holding the changed object anew and every known object
// by its number, which the table answers without reading it again.
TEST(RecordTableReads, KnownObjectsStayTheirRecordsBesideAChangedOne) {
  Editor editor(design(3));
  Json raw = runningLine(1, 0.25);
  raw.erase("visible");
  raw.erase("locked");
  Json objects = Json::array();
  for (std::size_t i = 0; i < 3; ++i) objects.push_back(known(editor.objectWire(i)));
  RecordNumber next = editor.lastNumber() + 1;
  objects[1] = numbered(raw, next, 2);
  Json root = model::newProject(model::ProjectDefaults::builtIn());
  root["objects"] = Json{{kNew, next++}, {kValue, objects}};
  root["palette"] = Json{{kNew, next++}, {kValue, root["palette"]}};
  const std::uint64_t before = pathJsonReads();
  const Json answer = editor.call("normalizeProject", Json::array({Json{{kNew, next++}, {kValue, root}}}));
  ASSERT_TRUE(answer.contains(kNew));
  const Json& list = answer[kValue]["objects"];
  ASSERT_TRUE(list.contains(kNew));
  EXPECT_EQ(list[kValue][0], known(editor.objectWire(0)));
  EXPECT_EQ(list[kValue][2], known(editor.objectWire(2)));
  ASSERT_TRUE(list[kValue][1].contains(kNew));
  EXPECT_EQ(list[kValue][1][kValue]["visible"], true);
  EXPECT_EQ(pathJsonReads(), before);
}

}  // namespace
}  // namespace tsr::wasm
