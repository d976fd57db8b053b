// The request of document_decode in its three forms, and what the bytes of
// a document open to.
#include "documents/document_bytes.h"

#include <gtest/gtest.h>

#include "framework/base64.h"

namespace tsr::documents {
namespace {

// The "ok:" in front keeps an empty success apart from a failure, and lets one text comparison
// check both.
std::string outcome(const fw::Result<std::string>& result) { return result ? "ok:" + *result : result.error().text(); }

TEST(DocumentRequest, TheThreeFormsAndTheirFailures) {
    // The length is given because the bytes hold a NUL, which would end the text early. The last
    // byte, 255, is the largest an array element may be, and it shows that decoding a request does
    // not ask for UTF-8.
    const std::string bytes("TSR\0\xff", 5);
    // In the base64 cases "VFNSAP8=" stands for the five bytes; "VFNSAP9=" differs only in bits
    // that no byte uses, and is refused for it. A "data" counts at the top level alone, and the
    // last one decides: a null after a good text leaves nothing to decode.
    struct Case {
        const char* name;
        std::string body;
        BodyForm form;
        std::string answer;  // "ok:" and the bytes, or the failure
    } cases[] = {
        {"raw bytes", bytes, BodyForm::Raw, "ok:" + bytes},
        {"empty raw body", "", BodyForm::Raw, "ok:"},
        {"byte array", "[84, 83, 82, 0, 255]", BodyForm::Json, "ok:" + bytes},
        {"empty array", "[]", BodyForm::Json, "ok:"},
        {"256 in the array", "[1, 256]", BodyForm::Json, "documents.invalid"},
        {"1.0 in the array", "[1.0]", BodyForm::Json, "documents.invalid"},
        {"a fraction", "[0.5]", BodyForm::Json, "documents.invalid"},
        {"a negative number", "[-1]", BodyForm::Json, "documents.invalid"},
        {"a text in the array", R"([1, "2"])", BodyForm::Json, "documents.invalid"},
        {"a nested array", "[[1]]", BodyForm::Json, "documents.invalid"},
        {"base64 data", R"({"data": "VFNSAP8="})", BodyForm::Json, "ok:" + bytes},
        {"other members are ignored", R"({"kind": 1, "data": "VFNSAP8=", "x": [1]})", BodyForm::Json, "ok:" + bytes},
        {"the last data decides", R"({"data": 5, "data": "VFNSAP8="})", BodyForm::Json, "ok:" + bytes},
        {"empty data", R"({"data": ""})", BodyForm::Json, "ok:"},
        {"data not a text", R"({"data": [84]})", BodyForm::Json, "documents.invalid"},
        {"data last not a text", R"({"data": "VFNSAP8=", "data": null})", BodyForm::Json, "documents.invalid"},
        {"no data", R"({"bytes": "VFNSAP8="})", BodyForm::Json, "documents.invalid"},
        {"data one level down", R"({"x": {"data": "VFNSAP8="}})", BodyForm::Json, "documents.invalid"},
        {"base64 not canonical", R"({"data": "VFNSAP9="})", BodyForm::Json, "documents.invalid"},
        {"base64 with a line break", R"({"data": "VFNS\nAP8="})", BodyForm::Json, "documents.invalid"},
        {"a text", R"("VFNSAP8=")", BodyForm::Json, "documents.invalid"},
        {"null", "null", BodyForm::Json, "documents.invalid"},
        {"not JSON", "{\"data\": ", BodyForm::Json, "documents.invalid"},
        {"JSON and more", "[1] [2]", BodyForm::Json, "documents.invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(decode_request_bytes(c.body, c.form)), c.answer) << c.name;
}

TEST(DocumentRequest, LimitsComeBeforeTheElementsAreJudged) {
    // Four bytes take exactly eight base64 characters, so both limits can be met at once. Eight
    // characters may also hold six bytes, as "MTIzNDU2" does, which is why the decoded size is
    // checked again.
    const RequestLimits limits{.bytes = 4, .base64 = 8};
    // The count goes before the judgement: [300, 1, 2, 3, 4] has five elements for a limit of four
    // and is too large, while [300, 1, 2, 3] is within it and merely invalid. A nested array
    // counts as one element. Base64 is measured before it is decoded, so twelve bad characters are
    // too large as well.
    struct Case {
        const char* name;
        std::string body;
        BodyForm form;
        const char* answer;
    } cases[] = {
        {"raw at the limit", "1234", BodyForm::Raw, "ok:1234"},
        {"raw past it", "12345", BodyForm::Raw, "documents.tooLarge"},
        {"elements at the limit", "[49, 50, 51, 52]", BodyForm::Json, "ok:1234"},
        // Too many elements is too large, even with a bad one among them.
        {"elements past it", "[300, 1, 2, 3, 4]", BodyForm::Json, "documents.tooLarge"},
        {"past it with a nested one", "[[1], 1, 2, 3, 4, 5]", BodyForm::Json, "documents.tooLarge"},
        {"bad within it", "[300, 1, 2, 3]", BodyForm::Json, "documents.invalid"},
        {"base64 at the limit", R"({"data": "MTIzNA=="})", BodyForm::Json, "ok:1234"},
        {"base64 past it", R"({"data": "MTIzNDU2Nw=="})", BodyForm::Json, "documents.tooLarge"},
        {"bad base64 past it", R"({"data": "!!!!!!!!!!!!"})", BodyForm::Json, "documents.tooLarge"},
        {"decoded past it", R"({"data": "MTIzNDU2"})", BodyForm::Json, "documents.tooLarge"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(decode_request_bytes(c.body, c.form, limits)), c.answer) << c.name;
}

TEST(DocumentBytes, ProjectsAndStitchDocumentsOpenSealedOrPlain) {
    const KeyRing ring = test_key_ring();
    auto sealed = [&](Kind kind, std::optional<std::string_view> second = std::nullopt) {
        // Each kind is sealed over the same body, so only the kind can make one open and another
        // fail. The second section must not show up in the answer.
        return encode_document(ring, kind, R"({"kind":"tessaryn-project"})", second).release_value();
    };
    // Plain text is checked as UTF-8 to its end, not just up to the brace. Marks are skipped only
    // before white space, so a space followed by a mark is refused. The NUL case gives its
    // lengths, three bytes in and six with the "ok:" in front.
    struct Case {
        const char* name;
        std::string bytes;
        std::string answer;
    } cases[] = {
        {"sealed project", sealed(Kind::Project, "png"), R"(ok:{"kind":"tessaryn-project"})"},
        {"sealed stitch document", sealed(Kind::Stitch), R"(ok:{"kind":"tessaryn-project"})"},
        {"recovery slot", sealed(Kind::ProjectSession), "documents.invalid"},
        {"destinations file", sealed(Kind::Recent), "documents.invalid"},
        {"plain JSON", R"({"kind":1})", R"(ok:{"kind":1})"},
        // Byte-order marks and white space stay in the answer.
        {"marks then white space", "\xEF\xBB\xBF\xEF\xBB\xBF \t\r\n\xC2\xA0\xE3\x80\x80{}", "ok:\xEF\xBB\xBF\xEF\xBB\xBF \t\r\n\xC2\xA0\xE3\x80\x80{}"},
        {"a mark after white space", " \xEF\xBB\xBF{}", "documents.invalid"},
        {"an array", "[1]", "documents.invalid"},
        {"empty", "", "documents.invalid"},
        {"white space only", "  \n", "documents.invalid"},
        {"not UTF-8 after the brace", "{\xff}", "documents.invalid"},
        {"a NUL is UTF-8", std::string("{\0}", 3), std::string("ok:{\0}", 6)},
        {"the magic's letters alone", "TSRDOC1 {}", "documents.invalid"},
        {"the magic and nothing", std::string("TSRDOC1\0", 8), "documents.invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(open_document_bytes(&ring, c.bytes)), c.answer) << c.name;

    // Opened with another ring: the codec's code passes unchanged.
    KeyRing other = ring;
    // One bit of the key changes and the rest of its entry stays, so the ring holds a wrong key
    // instead of none, and opening fails on authentication.
    other.keys[0].key[0] ^= 1;
    EXPECT_EQ(outcome(open_document_bytes(&other, sealed(Kind::Project))), "documents.authentication");
    EXPECT_EQ(outcome(open_document_bytes(nullptr, sealed(Kind::Project))), "documents.key");
    // Plain bytes are not sealed, so a null ring does not matter to them.
    EXPECT_EQ(outcome(open_document_bytes(nullptr, "{}")), "ok:{}");
}

}  // namespace
}  // namespace tsr::documents
