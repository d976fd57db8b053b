/*
 * Pins down the reference upkeep on one small project in which object i is an ith record naming
 * the objects a, b and p: calls with nothing to do return equal JSON, and removal clears what
 * named p.
 */
#include "model/ith_params.h"

#include <gtest/gtest.h>

namespace tsr::model {
namespace {

Json project() {
  return Json::parse(R"({"objects":[
    {"id":"i","params":{"mode":"ith","steps":[{"id":"m","kind":"motif","objectIds":["a","b"]}],
                        "preparedPartIds":["p"],"attachments":[{"partId":"p"}]}},
    {"id":"a"},{"id":"b"},{"id":"p"}]})");
}

TEST(IthReferences, NothingToRemoveReturnsTheProjectUnchanged) {
  const Json p = project();
  EXPECT_EQ(pruneIthReferences(p), p);
  EXPECT_EQ(removeIthReferences(p, {"zz"}), p);
  EXPECT_EQ(expandIthMotifReferences(p, {{"zz", {"y"}}}), p);
  Json after = p;
  EXPECT_EQ(dropIthReferencesOfRemovedObjects(p, after), p);
}

TEST(IthReferences, RemovingThePreparedPartKeepsANotedStep) {
  Json p = project();
  // The two added steps differ only in id and note. Of three steps, two must be left with t
  // second: the note "mine" keeps its step, while the blank "  " does not count as one.
  p["objects"][0]["params"]["steps"].push_back(Json::parse(
      R"({"id":"s","kind":"action","action":"attach-parts","messageKey":"ith.action.attachParts","note":"  "})"));
  p["objects"][0]["params"]["steps"].push_back(Json::parse(
      R"({"id":"t","kind":"action","action":"attach-parts","messageKey":"ith.action.attachParts","note":"mine"})"));
  const Json out = removeIthReferences(p, {"p"});
  const Json& ith = out["objects"][0]["params"];
  EXPECT_TRUE(ith["preparedPartIds"].empty());
  EXPECT_TRUE(ith["attachments"].empty());
  ASSERT_EQ(ith["steps"].size(), 2u);
  EXPECT_EQ(ith["steps"][1]["id"], "t");
}

TEST(IthReferences, DetectsRecordsInEveryPlace) {
  EXPECT_TRUE(holdsIthRecord(project()));
  EXPECT_TRUE(holdsIthRecord(Json::parse(
      R"({"objects":[],"generators":{"g":{"kind":"pattern","parts":[{"params":{"mode":"ith"}}]}}})")));
  // The mode is ith here too, but the generator's kind is text rather than pattern, so it must not
  // count.
  EXPECT_FALSE(holdsIthRecord(Json::parse(
      R"({"objects":[],"generators":{"g":{"kind":"text","params":{"mode":"ith"}}}})")));
}

}  // namespace
}  // namespace tsr::model
