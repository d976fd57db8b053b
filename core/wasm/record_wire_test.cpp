/*
 * Drives `RecordTable::call` with wire text and checks three things: the answer text, the error on
 * failure, and which record numbers the table holds afterwards. Most cases number a small project
 * with `numbered`, send it, and then send follow-up requests that name the kept records by `ref`.
 * That makes the order of calls within a test matter: a number can be named only after a
 * successful call brought it, and can be brought as new only while it is unknown. Every test
 * builds its own table, so numbers start afresh in each. The attachment tests also pass buffers
 * beside the text and check that markers and buffers agree in both directions.
 */
#include "wasm/record_wire.h"

#include <gtest/gtest.h>

#include "model/project.h"
#include "wasm/internal/test_wire.h"

namespace tsr::wasm {
namespace {

using testing::kNew;
using testing::kRef;
using testing::kValue;
using testing::numbered;
using testing::ref;

Json request(const Json& args) { return Json{{"args", args}}; }

// Uses EXPECT because googletest's ASSERT macros need a function returning void. A failed call
// therefore yields a null value, and the caller's own comparison fails too.
Json answerOf(RecordTable& table, const char* op, const Json& args) {
  CallAnswer answer = table.call(op, toJsonText(request(args)));
  EXPECT_TRUE(answer.ok) << answer.error.message;
  return answer.ok ? Json::parse(answer.text) : Json();
}

// Must stay in exactly the form `normalizeProject` leaves alone: several tests expect the
// project's own number back, and one default filled in or name trimmed would turn that answer into
// a new record.
Json normalisedProject() {
  Json project = model::newProject(model::ProjectDefaults::builtIn());
  project["objects"].push_back(Json::parse(
      R"({"id":"o1","name":"L","path":{"subpaths":[]},"colorId":"th-red",
          "params":{"mode":"none"},"visible":true,"locked":false})"));
  return project;
}

// The first call runs the operation and finds its result equal to record 1. The second sends a
// bare reference without a fallback name, the form `sameWithoutWork` can answer without running
// the operation.
TEST(RecordTable, UnchangedRecordIsAnsweredAsTheSame) {
  RecordTable table;
  RecordNumber next = 1;
  const Json wire = numbered(normalisedProject(), next);
  const Json answer = answerOf(table, "normalizeProject", Json::array({wire}));
  EXPECT_EQ(answer, ref(1));
  // Known now: the same project crosses as its number alone.
  EXPECT_EQ(answerOf(table, "normalizeProject", Json::array({ref(1)})), ref(1));
}

TEST(RecordTable, EditKeepsEveryUntouchedRecord) {
  RecordTable table;
  RecordNumber next = 1;
  const Json first = numbered(normalisedProject(), next);
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({first})), ref(1));
  const Json& v = first[kValue];
  // A new project record: the name changed, objects and palette did not.
  Json edited = Json::object();
  // Members that crossed as numbered records become references, since sending a held number as new
  // is refused. Unnumbered members are copied as they are.
  for (const auto& [key, item] : v.items()) {
    edited[key] = item.is_object() && item.contains(kNew) ? ref(item[kNew].get<RecordNumber>()) : item;
  }
  edited["designName"] = "Rose";
  // 100 lies clear of the numbers `numbered` gave out. The normaliser leaves "Rose" alone, so the
  // answer is the number the argument has just brought, not one made by core.
  const Json answer = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 100}, {kValue, edited}}}));
  EXPECT_EQ(answer, ref(100));

  // The reader trims names: this time core answers a new project that
  // still shares the objects and palette.
  edited["designName"] = "  Tulpe ";
  const Json changed = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 101}, {kValue, edited}}}));
  ASSERT_TRUE(changed.contains(kNew));
  // Core counts down from -1 for records it makes, so its numbers cannot meet the interface's
  // positive ones.
  EXPECT_LT(changed[kNew].get<RecordNumber>(), 0);
  EXPECT_EQ(changed[kValue]["designName"], "Tulpe");
  EXPECT_EQ(changed[kValue]["objects"], ref(v["objects"][kNew].get<RecordNumber>()));
  EXPECT_EQ(changed[kValue]["palette"], ref(v["palette"][kNew].get<RecordNumber>()));
  EXPECT_TRUE(table.holds(changed[kNew].get<RecordNumber>()));
}

// The records are taken into the session first, and the operation then fails on the second object.
// The session is dropped before its records reach the table, so number 1 stays free to be sent
// again.
TEST(RecordTable, FailedCallKeepsNothingItBrought) {
  RecordTable table;
  RecordNumber next = 1;
  Json project = normalisedProject();
  project["objects"].push_back({{"id", 7}});
  const std::size_t before = table.size();
  CallAnswer answer = table.call("normalizeProject", toJsonText(request(Json::array({numbered(project, next)}))));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error.message, "invalid object 2");
  EXPECT_EQ(table.size(), before);
  EXPECT_FALSE(table.holds(1));
}

TEST(RecordTable, WireFaultsAreErrors) {
  RecordTable table;
  // Each request fails before the operation runs, so the choice of operation does not matter. -3
  // is refused because new records from the interface need a positive number. An empty message
  // means that only the failure and its stage are checked.
  const std::pair<std::string, std::string> cases[] = {
      {toJsonText(request(Json::array({ref(5)}))), "unknown record number 5"},
      {toJsonText(request(Json::array({Json{{kNew, -3}, {kValue, Json::object()}}}))), "invalid new record -3"},
      {R"({"args":[{"\u0000x":1}]})", "unknown marker in record"},
      {R"({"args":{}})", "arguments must be a list"},
      {"not json", ""},
  };
  for (const auto& [text, message] : cases) {
    CallAnswer answer = table.call("withoutTurnStyle", text);
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_EQ(answer.error.stage, "facade");
    if (!message.empty()) {
      EXPECT_EQ(answer.error.message, message);
    }
  }
  // The arguments are a valid list here, so the name is the only fault.
  EXPECT_EQ(table.call("noSuchOperation", R"({"args":[]})").error.message, "unknown operation noSuchOperation");
}

TEST(RecordTable, KeysThatLookLikeMarkersRoundTrip) {
  RecordTable table;
  // The interface escapes a member "\u0000k" as "\u0000\u0000k".
  const Json args = Json::parse(R"([{"mode":"fill","\u0000\u0000k":{"\u0000\u0000r":1}}])");
  const Json answer = answerOf(table, "withoutTurnStyle", args);
  ASSERT_TRUE(answer.contains(kNew));
  // The explicit length is needed: built from the literal alone, the string would end at the first
  // U+0000 and be empty.
  const std::string escaped("\0\0k", 3);
  EXPECT_EQ(answer[kValue]["mode"], "fill");
  // The nested object is within `kNumberedDepth`, so it has a number of its own and its content
  // sits under `kValue`. If its key came back with a single U+0000, it would read as a reference
  // to record 1.
  EXPECT_EQ(toJsonText(answer[kValue][escaped][kValue]), R"({"\u0000\u0000r":1})");
}

TEST(RecordTable, ReleasedRecordsAreForgotten) {
  RecordTable table;
  RecordNumber next = 1;
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({numbered(normalisedProject(), next)})), ref(1));
  ASSERT_TRUE(table.holds(1));
  // Releases are applied before the operation runs, and by number only: dropping the project,
  // record 1, leaves record 3 held although it came inside it.
  CallAnswer answer = table.call("randomUuid", R"({"args":[],"release":[1,2]})");
  EXPECT_TRUE(answer.ok);
  EXPECT_FALSE(table.holds(1));
  EXPECT_FALSE(table.holds(2));
  EXPECT_TRUE(table.holds(3));
}

TEST(RecordTable, IdsComeFromTheInjectedSource) {
  RecordTable table(std::make_unique<SequenceUuidSource>());
  // A string is neither object nor list, so it crosses bare, without a number around it.
  EXPECT_EQ(answerOf(table, "randomUuid", Json::array()), "00000000-0000-4000-8000-000000000001");
}

}  // namespace
}  // namespace tsr::wasm

namespace tsr::wasm {
namespace {

// One object record standing twice in a new list: both places are the
// record core already holds, and the project that holds them is unchanged.
TEST(RecordTable, MovedListItemsAreAnsweredAsTheSame) {
  RecordTable table;
  RecordNumber next = 1;
  Json gradient = normalisedProject()["objects"][0];
  gradient["id"] = "g";
  gradient["params"] = Json{{"mode", "fill"}, {"gradient", {{"colorId", "c2"}, {"position", 0.5}, {"width", 0.2}}}};
  Json project = normalisedProject();
  project["objects"].insert(project["objects"].begin(), gradient);
  const Json before = numbered(normalisedProject(), next);
  // Continues the same counter, because both projects travel in one call and a number may be
  // brought as new only once.
  const Json after = numbered(project, next);
  const Json& objects = after[kValue]["objects"][kValue];
  // The gradient's partner goes in right after it, moving "o1" one place on.
  const Json answer = answerOf(table, "commitUpkeep", Json::array({before, after, Json::object()}));
  const Json& listed = answer[kValue]["objects"][kValue];
  // The list sent was [g, o1] and the answer is [g, partner, o1]. For an item returned as a plain
  // value, `ListPlaces` first tries the same index, then the id: "o1" at index 2 has no item
  // opposite and is found by id at index 1. The partner's id is unknown, so it is compared with
  // "o1", differs and becomes a new record.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], ref(objects[0][kNew].get<RecordNumber>()));
  EXPECT_EQ(listed[1][kValue]["id"], "g~verlauf2");
  EXPECT_EQ(listed[2], ref(objects[1][kNew].get<RecordNumber>()));
}

TEST(RecordTable, SharedRecordAnsweredAsTheSameInEveryPlace) {
  RecordTable table;
  RecordNumber next = 1;
  const Json first = numbered(normalisedProject(), next);
  ASSERT_EQ(answerOf(table, "normalizeProject", Json::array({first})), ref(1));
  const RecordNumber objectNumber = first[kValue]["objects"][kValue][0][kNew].get<RecordNumber>();
  Json again = first[kValue];
  again["objects"] = Json{{kNew, 500}, {kValue, Json::array({ref(objectNumber), ref(objectNumber)})}};
  // These members still carry their new-record form from the first call. Their numbers are held by
  // now, so they must be named by reference or the call would fail.
  for (const char* key : {"palette", "hoop"}) again[key] = ref(again[key][kNew].get<RecordNumber>());
  const Json answer = answerOf(table, "normalizeProject", Json::array({Json{{kNew, 501}, {kValue, again}}}));
  EXPECT_EQ(answer, ref(501));
}

}  // namespace
}  // namespace tsr::wasm

namespace tsr::wasm {
namespace {

const std::string kBuffer("\0b", 2);

Json marker(int index) { return Json{{kBuffer, index}}; }

// A 2 × 2 square as a packed region: one polygon of one closed ring.
std::vector<Buffer> squareBuffers() {
  // The closing point repeats the first, so the ring counts 5 points and the coordinates are 5 × 2
  // = 10 numbers. The element types matter as well: an operation refuses an attachment of another
  // kind.
  return {std::vector<std::uint32_t>{1}, std::vector<std::uint32_t>{5},
          std::vector<double>{0, 0, 2, 0, 2, 2, 0, 2, 0, 0}};
}

// Takes the markers as Json, not as indexes, so that a test can put a malformed one in any place.
std::string unionRequest(const Json& rings, const Json& points, const Json& coords) {
  return toJsonText(request(Json::array({Json{{"rings", rings}, {"points", points}, {"coords", coords}}, false})));
}

TEST(RecordTableAttachments, CrossByIndexBothWays) {
  RecordTable table;
  HeldBuffers buffers(squareBuffers());
  CallAnswer answer = table.call("unionPackedRegion", unionRequest(marker(0), marker(1), marker(2)), &buffers);
  ASSERT_TRUE(answer.ok) << answer.error.message;
  // A value that holds attachments crosses whole: no number, nothing kept.
  EXPECT_EQ(Json::parse(answer.text), Json::parse(toJsonText(Json{{"rings", marker(0)}, {"points", marker(1)},
                                                                   {"coords", marker(2)}})));
  // The argument was sent without a number, and the answer gets none because encoding it met
  // attachment markers.
  EXPECT_EQ(table.size(), 0u);
  ASSERT_EQ(answer.buffers.size(), 3u);
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(answer.buffers[0]), std::vector<std::uint32_t>{1});
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(answer.buffers[1]), std::vector<std::uint32_t>{5});
  // Compares the count alone, which leaves open at which corner the ring starts.
  EXPECT_EQ(std::get<std::vector<double>>(answer.buffers[2]).size(), 10u);
}

TEST(RecordTableAttachments, MarkerFaultsFailTheCall) {
  const Json square = Json{{"rings", marker(0)}, {"points", marker(1)}, {"coords", marker(2)}};
  // The first five faults are found while the arguments are taken in, the last three when the
  // operation reads them. With three attachments the valid indexes are 0 to 2, so 3 is the first
  // one refused. Where `coords` names attachment 1, already used for `points`, the wrong kind is
  // what gets reported, not the second read.
  const struct {
    const char* name;
    const char* op;
    std::string request;
    std::string message;
  } cases[] = {
      {"an index past the attachments", "unionPackedRegion", unionRequest(marker(0), marker(1), marker(3)),
       "attachment 3 is out of range: the request brought 3"},
      {"a negative index", "unionPackedRegion", unionRequest(marker(0), marker(1), marker(-1)),
       "invalid attachment marker -1"},
      {"an index that is text", "unionPackedRegion", unionRequest(marker(0), marker(1), Json{{kBuffer, "2"}}),
       "invalid attachment marker \"2\""},
      {"a marker with other members", "unionPackedRegion",
       unionRequest(marker(0), marker(1), Json{{kBuffer, 2}, {"x", 1}}), "invalid attachment marker 2"},
      {"a numbered record holding one", "unionPackedRegion",
       toJsonText(request(Json::array({Json{{kNew, 1}, {kValue, square}}}))),
       "a numbered record cannot hold an attachment"},
      {"an attachment of another kind", "unionPackedRegion", unionRequest(marker(0), marker(1), marker(1)),
       "coords must be a Float64Array"},
      {"one attachment read twice", "unionPackedRegion", unionRequest(marker(0), marker(0), marker(2)),
       "points names an attachment already read"},
      {"a list where an attachment stands", "writeBmpPreview",
       toJsonText(request(Json::array({Json::array({0, 0, 0, 0}), 1, 1}))), "rgba must be a Uint8Array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table and fresh buffers for each case, so that neither kept records nor attachments
    // already read carry over.
    RecordTable table;
    HeldBuffers buffers(squareBuffers());
    CallAnswer answer = table.call(c.op, c.request, &buffers);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error.message, c.message);
    EXPECT_EQ(answer.error.stage, "facade");
    EXPECT_TRUE(answer.buffers.empty());
    EXPECT_EQ(table.size(), 0u);
  }
}

// The interface escapes a member "\u0000b" of the design as "\u0000\u0000b":
// data, never an attachment, and it comes back escaped the same way.
TEST(RecordTableAttachments, EscapedMarkerKeyIsData) {
  RecordTable table;
  // Marker lookup matches the whole key, so the extra U+0000 keeps this member from being taken
  // for attachment 0. The call brings no buffers, and a marker here would fail as out of range.
  const Json args = Json::array({Json{{"mode", "fill"}, {std::string("\0\0b", 3), 0}}});
  CallAnswer answer = table.call("withoutTurnStyle", toJsonText(request(args)));
  ASSERT_TRUE(answer.ok) << answer.error.message;
  EXPECT_TRUE(answer.buffers.empty());
  EXPECT_EQ(Json::parse(answer.text)[kValue][std::string("\0\0b", 3)], 0);
}

// A file too large for the reader is refused before its bytes are copied
// into the module's memory.
TEST(RecordTableAttachments, OversizedFileIsRefusedUntaken) {
  class Untakeable final : public RequestBuffers {
   public:
    std::size_t count() const override { return 1; }
    std::size_t kind(std::size_t) const override { return 0; }
    // One byte over 32 MiB (33554432 + 1), the smallest length the limit refuses.
    std::size_t length(std::size_t) const override { return (32u << 20) + 1; }
    Buffer take(std::size_t) override {
      // Does not stop the test, so an empty buffer is returned and the checks on the answer still
      // run.
      ADD_FAILURE() << "the oversized file was copied";
      return std::vector<std::uint8_t>{};
    }
  } buffers;
  RecordTable table;
  CallAnswer answer =
      table.call("openStitchFile", toJsonText(request(Json::array({"rose.dst", marker(0), nullptr, 600}))), &buffers);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error.message, "Stitch file too large (more than 32 MiB): rose.dst");
}

TEST(RecordTable, IdSourceIsChosenThroughTheTable) {
  RecordTable table;
  // The chosen source belongs to the table and outlasts the call, so the next request draws the
  // first id of the sequence.
  ASSERT_TRUE(table.call("useUuidSource", R"({"args":["sequence"]})").ok);
  EXPECT_EQ(Json::parse(table.call("randomUuid", R"({"args":[]})").text), "00000000-0000-4000-8000-000000000001");
  const CallAnswer unknown = table.call("useUuidSource", R"({"args":["dice"]})");
  EXPECT_EQ(unknown.error.message, "unknown id source dice");
  EXPECT_EQ(unknown.error.stage, "facade");
}

}  // namespace
}  // namespace tsr::wasm
