/*
 * Tests the stitch document by writing small hand-built documents, looking at the resulting JSON
 * and reading it, or hand-written file text, back. Two helpers build a source object and a block,
 * and a third parses text that has to be accepted. The cases cover rounding, the written version,
 * the key a source is stored under, the reader's defaults and refusals, and the exact size and
 * value limits, on which the check before saving and the parser must agree.
 */
#include "model/stitch_doc.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

// A closed path of three anchors with plain running params. Unchanged, it is stored under
// "source"; the tests replace or add single fields to reach the other keys.
Json squareObject(const std::string& id) {
  Json anchors = Json::array();
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 4}}) {
    anchors.push_back({{"p", {{"x", x}, {"y", y}}}, {"hIn", nullptr}, {"hOut", nullptr}, {"smooth", false}});
  }
  return {{"id", id},
          {"name", id},
          {"path", {{"subpaths", Json::array({{{"closed", true}, {"anchors", anchors}}})}}},
          {"colorId", "c1"},
          {"params", {{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", false}}},
          {"visible", true},
          {"locked", false}};
}

// The block id "b" and colour id "c" do not reach the file, so a test that reads the block back
// cannot expect them.
Json block(const std::string& hex, Json stitches) {
  return {{"id", "b"}, {"color", {{"id", "c"}, {"name", "Faden"}, {"hex", hex}}}, {"stitches", std::move(stitches)}};
}

// EXPECT_FALSE does not stop the test, so a failed parse returns a null Json instead of calling
// value() on an error.
Json read(const std::string& text) {
  SequenceUuidSource uuids;
  Result<Json> doc = parseStitchDoc(text, uuids);
  EXPECT_FALSE(doc.isError()) << doc.error().message;
  return doc.isError() ? Json() : doc.value();
}

TEST(StitchDoc, PositionsAreTenthsRoundedHalfUp) {
  const Json doc = {{"name", "A"}, {"sourceFormat", "dst"},
                    {"blocks", Json::array({block("#112233", Json::array({{{"x", 12.34}, {"y", -5.25}, {"cmd", "stitch"}},
                                                                          {{"x", 0.05}, {"y", -0.05}, {"cmd", "end"}}}))})},
                    {"palette", Json::array()}};
  const Json file = Json::parse(serializeStitchDoc(doc));
  // −52.5 rounds towards +∞ to −52, as JavaScript's Math.round does.
  EXPECT_EQ(file["blocks"][0]["stitches"][0], Json::array({123, -52, 0}));
  // 0.05 mm is 0.5 tenths and rounds up to 1; -0.05 mm is -0.5 tenths and rounds up to 0. The 5 is
  // the file's number for end.
  EXPECT_EQ(file["blocks"][0]["stitches"][1], Json::array({1, 0, 5}));
  const Json back = read(file.dump());
  // The hundredths are gone after one save: 12.34 comes back as 12.3, and -5.25 as -5.2.
  EXPECT_EQ(back["blocks"][0]["stitches"][0], Json({{"x", 12.3}, {"y", -5.2}, {"cmd", "stitch"}}));
}

TEST(StitchDoc, WrittenVersionFollowsColoursAndSources) {
  Json doc = {{"name", "A"}, {"sourceFormat", "pes"},
              {"blocks", Json::array({block("#112233", Json::array({{{"x", 0}, {"y", 0}, {"cmd", "stitch"}}}))})},
              {"palette", Json::array({{{"id", "c"}, {"name", "Faden"}, {"hex", "#112233"}}})}};
  Json file = Json::parse(serializeStitchDoc(doc));
  EXPECT_EQ(file["version"], 1);
  // Version 1 keeps only the hex texts in this list; the names are in "paletteEntries".
  EXPECT_EQ(file["palette"], Json::array({"#112233"}));
  Json redwork = squareObject("r");
  // The route alone turns the running object into redwork, which raises the version from 1 to 2.
  redwork["params"]["route"] = "redwork";
  doc["blocks"][0]["source"] = {{"object", redwork}};
  EXPECT_EQ(stitchDocFileVersion(doc), 2);
  // The redwork source is still in the document, so the 3 expected below also shows that thread
  // identity outranks it.
  doc["palette"][0]["thread"] = {{"manufacturer", "Acme"}, {"series", "40"}, {"code", "1"}};
  file = Json::parse(serializeStitchDoc(doc));
  EXPECT_EQ(file["version"], 3);
  EXPECT_EQ(file["palette"], file["paletteEntries"]);
}

// Each case sets one field on a fresh object and names the key that must hold it; a null key means
// the source must not be written at all.
TEST(StitchDoc, SourceObjectsChooseTheirKey) {
  const struct {
    const char* field;
    Json value;
    const char* key;
  } cases[] = {
      {"stopAfter", true, "stopSource"},
      {"params", {{"mode", "quilt"}, {"angleDeg", 0}}, "quiltSource"},
      {"params", {{"mode", "running"}, {"stitchLenMm", 2}, {"route", "redwork"}}, "redworkSource"},
      {"name", "plain", "source"},
      {"stitchPlacement", Json::array({1, 0, 0, 1, 0, 0}), nullptr},
      {"symmetry", {{"linkId", "l"}, {"sourceId", "s"}, {"variant", 0}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Json object = squareObject("s");
    object[c.field] = c.value;
    Json b = block("#112233", Json::array({{{"x", 0}, {"y", 0}, {"cmd", "stitch"}}}));
    b["source"] = {{"object", object}};
    const Json doc = {{"name", "A"}, {"sourceFormat", "exp"}, {"blocks", Json::array({b})}, {"palette", Json::array()}};
    const Json file = Json::parse(serializeStitchDoc(doc));
    // Looks for all four keys, so a source written twice or under a second key fails too. c.key is
    // tested first because a std::string cannot be built from null.
    for (const char* key : {"stopSource", "quiltSource", "redworkSource", "source"}) {
      EXPECT_EQ(file["blocks"][0].contains(key), c.key && std::string(c.key) == key) << key;
    }
    // Whatever the key, the object must come back unchanged, including a stopAfter that is true.
    if (c.key) EXPECT_EQ(read(file.dump())["blocks"][0]["source"]["object"], object);
  }
}

TEST(StitchDoc, ReaderFallbacks) {
  // Uses the older kind and gives no version, name, format or palette, so the parser has to supply
  // or accept each of these.
  const std::string text = R"({"kind":"hemforge-stitchdoc","blocks":[
      {"stitches":[[1,2,4],[3,4,9],[5,6],["x",1]]},
      {"color":{"name":"Gelb"},"stitches":[]},
      {"color":{"name":"Gelb"},"name":7,"hidden":"yes","stitches":[[0,0,3]],
       "source":{"id":"s","name":"s","path":{"subpaths":[]},"colorId":"c"}}]})";
  const Json doc = read(text);
  ASSERT_EQ(doc["blocks"].size(), 2u);  // the empty block is dropped
  EXPECT_EQ(doc["blocks"][0]["color"], Json({{"id", "blk-0"}, {"name", "Faden 1"}, {"hex", "#2f6df0"}}));
  EXPECT_EQ(doc["blocks"][0]["stitches"][0]["cmd"], "colorChange");
  // Code 9 lies outside the six known commands and falls back to a stitch.
  EXPECT_EQ(doc["blocks"][0]["stitches"][1]["cmd"], "stitch");
  // Of the four entries, ["x",1] is skipped for its text coordinate, while [5,6] has no code and
  // stays as a stitch.
  EXPECT_EQ(doc["blocks"][0]["stitches"].size(), 3u);
  // The third block keeps its index for the fallback colour and its own name.
  EXPECT_EQ(doc["blocks"][1]["color"], Json({{"id", "blk-2"}, {"name", "Gelb"}, {"hex", "#1f9d55"}}));
  EXPECT_EQ(doc["blocks"][1]["stitches"][0]["cmd"], "stop");
  // The name 7 is no string and hidden "yes" is not true, so both are left out rather than
  // converted.
  EXPECT_FALSE(doc["blocks"][1].contains("name"));
  EXPECT_FALSE(doc["blocks"][1].contains("hidden"));
  EXPECT_FALSE(doc["blocks"][1].contains("source"));  // a source object without params
  EXPECT_NE(doc["blocks"][0]["id"], doc["blocks"][1]["id"]);
  EXPECT_EQ(doc["name"], "Stickdatei");
  EXPECT_EQ(doc["sourceFormat"], "exp");
  // Without a palette list, one entry per colour identity in block order.
  ASSERT_EQ(doc["palette"].size(), 2u);
  // The id is the colour's identity key, not the "blk-0" of the block it came from.
  EXPECT_EQ(doc["palette"][0]["id"], "#2f6df0");
}

// Found by fuzzing: a palette text that is no colour was kept and written
// as a full entry, which the reader then refused, so the saved document
// could not be opened again.
TEST(StitchDoc, PaletteTextsThatAreNoColourAreDropped) {
  const Json doc = read(R"({"kind":"tessaryn-stitchdoc","version":1,"palette":[":112233","#445566"],
                            "blocks":[{"stitches":[[0,0]]}]})");
  ASSERT_EQ(doc["palette"].size(), 1u);
  // The id keeps the position in the file, so dropping the first text does not renumber the second
  // to "palette-0".
  EXPECT_EQ(doc["palette"][0], Json({{"id", "palette-1"}, {"name", "#445566"}, {"hex", "#445566"}}));
  // Saving writes the entry in full and reading takes that one, so a second round changes nothing.
  EXPECT_EQ(read(serializeStitchDoc(doc))["palette"], doc["palette"]);
}

TEST(StitchDoc, ReaderRefusals) {
  SequenceUuidSource uuids;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"kind":"tessaryn-stitchdoc","version":4,"blocks":[]})", "unsupported stitch document version 4"},
      {R"({"kind":"tessaryn-stitchdoc","version":1.5,"blocks":[]})", "unsupported stitch document version 1.5"},
      {R"({"kind":"tessaryn-stitchdoc","blocks":{}})", "Not a Tessaryn stitch document"},
      {R"({"kind":"tessaryn-project","blocks":[]})", "Not a Tessaryn stitch document"},
      {R"({"kind":"tessaryn-stitchdoc","blocks":[{"color":{"hex":"red"},"stitches":[[0,0]]}]})",
       "invalid thread colour"},
  };
  // The last case has a hex that is text but no colour: the fallback colour does not step in, and
  // the whole document is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Json> doc = parseStitchDoc(c.text, uuids);
    ASSERT_TRUE(doc.isError());
    EXPECT_EQ(doc.error().message, c.message);
  }
  // The version "9" is text, and only numeric versions are range-checked, so the document opens.
  EXPECT_FALSE(parseStitchDoc(R"({"kind":"tessaryn-stitchdoc","version":"9","blocks":[]})", uuids).isError());
  EXPECT_TRUE(parseStitchDoc(R"({"kind":)", uuids).isError());
  EXPECT_TRUE(isStitchDocFileName("Rose.TSRSTITCH"));
  EXPECT_TRUE(isStitchDocFileName("alt.hfstitch"));
  EXPECT_FALSE(isStitchDocFileName("Rose.tsr"));
}

TEST(StitchDoc, ATextOverTheMemoryBudgetIsRefusedUnread) {
  SequenceUuidSource uuids;
  std::string text = R"({"kind":"tessaryn-stitchdoc","blocks":[]})";
  // Pads with spaces, which JSON allows after the document, up to the exact limit. That text must
  // still open, and one more byte must not.
  text.resize(kMaxStitchDocBytes, ' ');
  EXPECT_FALSE(parseStitchDoc(text, uuids).isError());
  text.push_back(' ');
  const Result<Json> refused = parseStitchDoc(text, uuids);
  ASSERT_TRUE(refused.isError());
  EXPECT_EQ(refused.error().message, "Stitch document too large (more than 64 MiB)");
  // Well under the size, a dense list of stitches costs more than the memory budget.
  std::string dense = R"({"kind":"tessaryn-stitchdoc","blocks":[{"stitches":[)";
  // Each stitch is an array and three numbers, four values in about 8 bytes, so 3,000,001 of them
  // exceed 12 million values in about 24 MB.
  for (std::size_t k = 0; k < 3'000'001; ++k) dense += k ? ",[1,2,0]" : "[1,2,0]";
  dense += "]}]}";
  // Makes sure the refusal below comes from the value count and not from the size.
  ASSERT_LT(dense.size(), kMaxStitchDocBytes);
  EXPECT_EQ(parseStitchDoc(dense, uuids).error().message,
            "Stitch document too large for memory (more than 11 million values)");
}

// What the reader refuses for its size or its values is never handed out to
// be saved; the name makes the document one byte over the bound, or at it.
TEST(StitchDoc, ATextTheReaderWouldRefuseIsNotHandedOutToSave) {
  Json doc = {{"name", ""}, {"sourceFormat", "dst"}, {"palette", Json::array()}, {"blocks", Json::array()}};
  // With the empty name as the base, each "n" adds one byte to the text, so the name can be sized
  // to hit the limit exactly.
  const std::size_t bare = serializeStitchDoc(doc).size();
  doc["name"] = std::string(kMaxStitchDocBytes - bare, 'n');
  const Result<std::string> kept = readableStitchDocText(serializeStitchDoc(doc));
  ASSERT_FALSE(kept.isError()) << kept.error().message;
  EXPECT_EQ(kept.value().size(), kMaxStitchDocBytes);
  EXPECT_EQ(read(kept.value())["name"], doc["name"]);
  doc["name"] = doc["name"].get<std::string>() + "n";
  EXPECT_EQ(readableStitchDocText(serializeStitchDoc(doc)).error().message, "documents.tooLargeToSave");
  // Values past the budget in few bytes: refused though well under the size.
  EXPECT_EQ(readableStitchDocText("[" + std::string(kMaxStitchDocValues, ',') + "]").error().message,
            "documents.tooLargeToSave");
  // One comma fewer passes, which fixes the boundary. The text is no valid JSON, so the check
  // looks at size and count and does not parse.
  EXPECT_FALSE(readableStitchDocText("[" + std::string(kMaxStitchDocValues - 1, ',') + "]").isError());
}

}  // namespace
}  // namespace tsr::model
