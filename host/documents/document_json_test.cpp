// The envelope check before sealing and the member rewrite that gives a
// saved document the name of its file.
#include "documents/document_json.h"

#include <gtest/gtest.h>

namespace tsr::documents {
namespace {

// Folds success and failure into one string, so a table row can name its expected answer, be it
// "ok" or an error text.
std::string check(Kind kind, std::string_view json) {
    auto checked = check_document_json(kind, json);
    return checked ? "ok" : checked.error().text();
}

TEST(DocumentJsonTest, TheEnvelopeNeedsItsKindTextAndContent) {
    struct Case {
        Kind kind;
        const char* json;
        const char* answer;
    };
    // The passing rows show that content may have any type but null: [] and 0 are enough. The
    // refused rows each break one rule, among them a kind text that belongs to the other kind, a
    // repeated project, a kind that is not a string, an array as root, a missing closing brace and
    // a byte that is not UTF-8.
    const Case cases[] = {
        {Kind::Project, R"({"kind":"tessaryn-project","version":16,"project":{}})", "ok"},
        {Kind::Project, " \n{\"kind\":\"hemforge-project\",\"project\":[]} ", "ok"},
        {Kind::Stitch, R"({"kind":"tessaryn-stitchdoc","blocks":[]})", "ok"},
        {Kind::Stitch, R"({"kind":"hemforge-stitchdoc","blocks":0})", "ok"},
        {Kind::Project, R"({"kind":"tessaryn-project","project":null})", "documents.invalid"},
        {Kind::Project, R"({"project":{}})", "documents.invalid"},
        {Kind::Project, R"({"kind":"tessaryn-stitchdoc","project":{}})", "documents.invalid"},
        {Kind::Stitch, R"({"kind":"tessaryn-stitchdoc","project":{}})", "documents.invalid"},
        {Kind::Project, R"({"kind":"tessaryn-project","project":{},"project":{}})", "documents.invalid"},
        {Kind::Project, R"({"kind":1,"project":{}})", "documents.invalid"},
        {Kind::ProjectSession, R"({"kind":"tessaryn-project","project":{}})", "documents.invalid"},
        {Kind::Project, R"([{"kind":"tessaryn-project","project":{}}])", "documents.invalid"},
        {Kind::Project, R"({"kind":"tessaryn-project","project":{})", "documents.invalid"},
        {Kind::Project, "{\"kind\":\"tessaryn-project\",\"project\":{},\"x\":\"\xff\"}", "documents.invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.kind, c.json), c.answer) << c.json;
}

TEST(DocumentJsonTest, TheSizeLimitIsTheContainersBody) {
    std::string json = R"({"kind":"tessaryn-project","project":{},"pad":")";
    // The 2 leaves room for the closing quotation mark and brace, which brings the text to the
    // limit exactly; the limit itself still passes.
    json += std::string(kMaxBodyPlaintext - json.size() - 2, 'x') + "\"}";
    ASSERT_EQ(json.size(), kMaxBodyPlaintext);
    EXPECT_EQ(check(Kind::Project, json), "ok");
    // Inserted before the closing quotation mark and brace, so the JSON stays well formed and its
    // size is the only thing wrong.
    json.insert(json.size() - 2, "x");
    EXPECT_EQ(check(Kind::Project, json), "documents.tooLarge");
}

TEST(DocumentJsonTest, ReplacingAMemberSortsTheMembersAndKeepsTheirValuesByteForByte) {
    auto replaced = replace_json_member(R"( { "b" : [1, 2.50, "x\"y"], "a\u0041": {"z": 1 , "y":2}, "c": true } )", "c",
                                        "false");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, R"({"aA":{"z": 1 , "y":2},"b":[1, 2.50, "x\"y"],"c":false})");
    // The later of two equal keys wins.
    EXPECT_EQ(*replace_json_member(R"({"a":1,"a":2,"b":3})", "b", "4"), R"({"a":2,"b":4})");
    // A missing key is an error; the function replaces and does not add.
    EXPECT_EQ(replace_json_member(R"({"a":1})", "b", "2").error().text(), "documents.invalid");
    EXPECT_EQ(replace_json_member("[1]", "a", "2").error().text(), "documents.invalid");
}

TEST(DocumentJsonTest, RenamingSetsTheDesignNameOrTheDocumentName) {
    const std::string project = R"({"version":16,"kind":"tessaryn-project","project":{"objects":[],"designName":"Old"}})";
    // Both levels come out sorted: kind, project, version outside and designName, objects inside.
    // The é stays as it is, while the quotation marks and the line break are escaped.
    EXPECT_EQ(*rename_document_content(Kind::Project, project, "Rosé \"1\"\n"),
              R"({"kind":"tessaryn-project","project":{"designName":"Rosé \"1\"\n","objects":[]},"version":16})");
    EXPECT_EQ(*rename_document_content(Kind::Stitch, R"({"name":"a.dst","blocks":[]})", "a/b"),
              R"({"blocks":[],"name":"a/b"})");
    // Without a project there is nothing to hold the name.
    EXPECT_EQ(rename_document_content(Kind::Project, R"({"kind":"tessaryn-project"})", "x").error().text(),
              "documents.invalid");
    // The JSON is fine here; the kind alone causes the refusal.
    EXPECT_EQ(rename_document_content(Kind::Recent, project, "x").error().text(), "documents.invalid");
    EXPECT_EQ(json_string_literal(std::string("\x01\t", 2)), "\"\\u0001\\t\"");
}

}  // namespace
}  // namespace tsr::documents
