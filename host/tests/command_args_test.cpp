/*
 * Checks how command arguments are read from a request's body and the exact wording of each
 * failure. The tests build a request from body text, read keys from it through CommandArgs and
 * then look at failed() and failure(). Reads do not stop at a bad value: the first failure is kept
 * in the CommandArgs and later reads cannot replace it. For that reason tests that expect separate
 * outcomes use a separate CommandArgs for each.
 */
#include "lib/commands/command_args.h"

#include <gtest/gtest.h>

namespace tsr::commands {
namespace {

using nlohmann::json;

// The body is passed on as text without parsing, so a test can also send malformed JSON.
fw::InvokeRequest json_request(std::string body) {
    fw::InvokeRequest request;
    request.command = "test_command";
    request.body = std::move(body);
    return request;
}

// Differs from json_request only in the flag, so a test can show that the flag decides and not the
// bytes.
fw::InvokeRequest raw_request(std::string bytes) {
    fw::InvokeRequest request = json_request(std::move(bytes));
    request.raw_body = true;
    return request;
}

// The failure of reading `path` as text from `body`, or "" when it reads.
std::string text_failure(const std::string& body) {
    fw::InvokeRequest request = json_request(body);
    CommandArgs args("read_opened_file", request);
    // The value read is dropped, since only the failure matters here.
    args.text("path");
    return args.failed() ? args.failure() : "";
}

// The part that all failures of this key and command share; the cases below give only what follows
// it.
constexpr const char* kPathFrame = "invalid args `path` for command `read_opened_file`: ";

// Covers how a value is worded inside a failure. Integers and floating point numbers stay apart
// even when they are equal in value: 3.0 keeps its ".0" and is not called an integer. Strings are
// shown quoted with their escapes, while sequences and maps are named without their content.
TEST(CommandArgs, ValuesAreDescribedAsTheFailuresNameThem) {
    struct Case {
        const char* json;
        const char* description;
    } cases[] = {
        {"null", "unit value"},
        {"5", "integer `5`"},
        {"-3", "integer `-3`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"2.5", "floating point `2.5`"},
        {"-0.125", "floating point `-0.125`"},
        {"3.0", "floating point `3.0`"},
        // Past the last unsigned integer the reader holds a double, written
        // out in full rather than with an exponent.
        {"18446744073709551616", "floating point `18446744073709552000.0`"},
        {"1e-7", "floating point `0.0000001`"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {R"("a\"b\\c\n")", R"(string "a\"b\\c\n")"},
        {R"("")", R"(string "")"},
        {"[1, 2]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_json_value(json::parse(c.json)), c.description) << c.json;
}

// Separates three kinds of failure. A body that does not parse has its own message, and that
// includes an empty body and text after the closing brace. A body that parses but has no such key,
// even one that is an array or null, reports a missing key. A key with a value of the wrong type
// reports the value. Keys match exactly, so "Path" and "path " are both missing.
TEST(CommandArgs, ATextArgumentFailsWithTheFrameAndTheExactDetail) {
    struct Case {
        const char* body;
        const char* detail;  // nullptr: the read succeeds
    } cases[] = {
        {"{}", "command read_opened_file missing required key path"},
        {R"({"Path": "a.tsr"})", "command read_opened_file missing required key path"},
        {R"({"path ": "a.tsr"})", "command read_opened_file missing required key path"},
        {R"(["a.tsr"])", "command read_opened_file missing required key path"},
        {R"("a.tsr")", "command read_opened_file missing required key path"},
        {"null", "command read_opened_file missing required key path"},
        {"not json", "the arguments of command read_opened_file are not valid JSON"},
        {"", "the arguments of command read_opened_file are not valid JSON"},
        {R"({"path": "a.tsr"} trailing)", "the arguments of command read_opened_file are not valid JSON"},
        {R"({"path": null})", "invalid type: unit value, expected a string"},
        {R"({"path": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"path": 2.5})", "invalid type: floating point `2.5`, expected a string"},
        {R"({"path": true})", "invalid type: boolean `true`, expected a string"},
        {R"({"path": ["a"]})", "invalid type: sequence, expected a string"},
        {R"({"path": {"p": 1}})", "invalid type: map, expected a string"},
        {R"({"path": ""})", nullptr},
        {R"({"path": "a.tsr", "other": [1, 2]})", nullptr},
    };
    for (const auto& c : cases) {
        // A case without a detail expects the empty string, which is what text_failure returns
        // when the read succeeds.
        std::string expected = c.detail ? std::string(kPathFrame) + c.detail : "";
        EXPECT_EQ(text_failure(c.body), expected) << c.body;
    }
}

// The raw body here would parse and does hold the key, yet reading it fails, even through an
// optional read that would accept a missing key in a JSON body.
TEST(CommandArgs, ARawBodyFailsEveryKeyAndTextIsTakenWhole) {
    fw::InvokeRequest raw = raw_request(R"({"path": "a.tsr"})");
    CommandArgs args("read_opened_file", raw);
    args.optional_text("path");
    EXPECT_EQ(args.failure(), std::string(kPathFrame) +
                                  "command read_opened_file expected a value for key path but the IPC call used a "
                                  "bytes payload");

    fw::InvokeRequest request = json_request(R"({"path": " Ä/\u0000x "})");
    CommandArgs text_args("read_opened_file", request);
    // The length is given because the text contains a NUL, at which a plain literal would end. The
    // seven bytes are a space, two for the letter, the slash, the NUL, the x and a space, so
    // nothing is trimmed or cut.
    EXPECT_EQ(text_args.text("path"), std::string(" \xC3\x84/\0x ", 7));
    EXPECT_FALSE(text_args.failed());
}

// Both keys are bad in the first request, one missing and one a number, and the failure names the
// one read first. The order in which a command reads its arguments is therefore part of what its
// callers see.
TEST(CommandArgs, TheFirstFailingKeyInReadingOrderWins) {
    fw::InvokeRequest request = json_request(R"({"newName": 7})");
    CommandArgs args("rename_known_file", request);
    args.text("path");
    args.text("newName");
    EXPECT_EQ(
        args.failure(),
        "invalid args `path` for command `rename_known_file`: command rename_known_file missing required key path");

    // A good read before the bad one keeps its value. The key "newname" differs in case from
    // "newName", so the second read fails and returns an empty text.
    fw::InvokeRequest second = json_request(R"({"path": "a.tsr", "newname": "b.tsr"})");
    CommandArgs later("rename_known_file", second);
    EXPECT_EQ(later.text("path"), "a.tsr");
    EXPECT_EQ(later.text("newName"), "");
    EXPECT_EQ(later.failure(),
              "invalid args `newName` for command `rename_known_file`: command rename_known_file "
              "missing required key newName");
}

// Each row reads one key of one type from {"k": VALUE}; detail "" means it
// reads, `value` is what it read, as JSON.
struct TypedCase {
    // Selects the reader in read_typed and must match one of its labels exactly; a label it does
    // not know is read as sidecars.
    const char* type;
    // JSON text that is pasted unquoted into the body, so a string value carries its own quotes.
    const char* value;
    // The failure's text after the frame that names key `k` and command `cmd`.
    const char* detail;
};

// Calls the reader that belongs to the label and turns its result into JSON, so that one loop can
// run readers with different return types. An optional without a value becomes the text "absent".
json read_typed(CommandArgs& args, std::string_view type) {
    if (type == "optional text") {
        auto v = args.optional_text("k");
        return v ? json(*v) : json("absent");
    }
    if (type == "bool") return args.flag("k");
    if (type == "optional bool") {
        auto v = args.optional_flag("k");
        return v ? json(*v) : json("absent");
    }
    if (type == "u64") return args.u64("k");
    if (type == "bytes") return args.bytes("k");
    if (type == "texts") return args.texts("k");
    if (type == "kind") return document_kind_text(args.document_kind("k"));
    if (type == "value") return args.value("k");
    if (type == "named files") {
        json out = json::array();
        // Each file becomes an array of its name, its bytes and the number of its sidecars; the
        // sidecars' content is left out.
        for (const NamedFile& f : args.named_files("k")) out.push_back({f.name, f.data, f.sidecars.size()});
        return out;
    }
    // The remaining case, reached by the label "sidecars".
    auto sidecars = args.optional_sidecars("k");
    if (!sidecars) return "absent";
    json out = json::array();
    for (const Sidecar& s : *sidecars) out.push_back({s.ext, s.data});
    return out;
}

// Pins down what each reader accepts and how it words a refusal. "Invalid value" is for an integer
// out of range, such as -1 for u64 or 256 for u8, and "invalid type" for a different kind of JSON,
// such as 2.5 or a string. "-0" passes as zero. Inside lists and objects the failure describes the
// element at fault, so [1, -1] reports `-1` and not the sequence. Null suits the optional readers
// but not "value", nor a file's "sidecars".
TEST(CommandArgs, EachTypeAcceptsOnlyItsJson) {
    const TypedCase cases[] = {
        {"optional text", "null", ""},
        {"optional text", "\"x\"", ""},
        {"optional text", "1", "invalid type: integer `1`, expected a string"},
        {"bool", "false", ""},
        {"bool", "0", "invalid type: integer `0`, expected a boolean"},
        {"bool", "null", "invalid type: unit value, expected a boolean"},
        {"optional bool", "null", ""},
        {"optional bool", "\"true\"", "invalid type: string \"true\", expected a boolean"},
        {"u64", "0", ""},
        {"u64", "18446744073709551615", ""},
        {"u64", "-0", ""},
        {"u64", "-1", "invalid value: integer `-1`, expected u64"},
        {"u64", "2.5", "invalid type: floating point `2.5`, expected u64"},
        {"u64", "3.0", "invalid type: floating point `3.0`, expected u64"},
        {"u64", "18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"u64", "\"5\"", "invalid type: string \"5\", expected u64"},
        {"bytes", "[0, 255]", ""},
        {"bytes", "[]", ""},
        {"bytes", "[256]", "invalid value: integer `256`, expected u8"},
        {"bytes", "[-0, 7]", ""},
        {"bytes", "[1, -1]", "invalid value: integer `-1`, expected u8"},
        {"bytes", "[1.5]", "invalid type: floating point `1.5`, expected u8"},
        {"bytes", "\"AAEC\"", "invalid type: string \"AAEC\", expected a sequence"},
        {"texts", "[\"a\", \"\"]", ""},
        {"texts", "[\"a\", 1]", "invalid type: integer `1`, expected a string"},
        {"kind", "\"project-session\"", ""},
        {"kind", "\"recent\"", ""},
        {"kind", "\"Project\"",
         "unknown variant `Project`, expected one of `project`, `stitch`, `project-session`, `stitch-session`, "
         "`recent`"},
        {"kind", "1", "invalid type: integer `1`, expected a document kind"},
        {"value", "{\"action\": \"open\"}", ""},
        {"value", "[]", ""},
        {"value", "null", "invalid type: unit value, expected a JSON value"},
        {"named files", "[{\"name\": \"a.dst\", \"data\": [1], \"x\": 0}]", ""},
        {"named files", "[{\"name\": \"a.dst\", \"data\": [1], \"sidecars\": [{\"ext\": \"inf\", \"data\": []}]}]", ""},
        {"named files", "[{\"data\": [1]}]", "missing field `name`"},
        {"named files", "[{\"name\": \"a.dst\", \"data\": [300]}]", "invalid value: integer `300`, expected u8"},
        {"named files", "[{\"name\": \"a\", \"data\": [], \"sidecars\": null}]",
         "invalid type: unit value, expected a sequence"},
        {"named files", "[{\"name\": \"a\", \"data\": [], \"sidecars\": [{\"ext\": \"inf\"}]}]",
         "missing field `data`"},
        {"named files", "[[\"a.dst\", [1]]]", "invalid type: sequence, expected struct NamedFile"},
        {"sidecars", "null", ""},
        {"sidecars", "[]", ""},
        {"sidecars", "[{\"ext\": \"bmp\", \"data\": [66, 77]}]", ""},
        {"sidecars", "[7]", "invalid type: integer `7`, expected struct Sidecar"},
        {"sidecars", "{}", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        // The value [256], for example, gives the body {"k": [256]}.
        fw::InvokeRequest request = json_request(std::string("{\"k\": ") + c.value + "}");
        // Each row needs its own arguments, because a failure stays with the object that met it.
        CommandArgs args("cmd", request);
        json read = read_typed(args, c.type);
        std::string name = std::string(c.type) + " " + c.value;
        // Tests the first character, so an empty detail takes the branch that expects success.
        if (*c.detail) {
            // failure() is asked for only once failed() holds; a row that unexpectedly reads then
            // compares as "" and shows up as a mismatch.
            EXPECT_EQ(args.failed() ? args.failure() : "",
                      std::string("invalid args `k` for command `cmd`: ") + c.detail)
                << name;
        } else {
            EXPECT_FALSE(args.failed()) << name << ": " << (args.failed() ? args.failure() : "");
        }
    }
}

// Reads several keys of different types from one request and checks the values themselves, down to
// the bytes of a nested sidecar.
TEST(CommandArgs, ReadValuesAndAbsentOptionals) {
    fw::InvokeRequest request = json_request(
        R"({"files": [{"name": "a.dst", "data": [1, 2], "sidecars": [{"ext": "inf", "data": [9]}]},
                      {"name": "b.pes", "data": []}],
            "revision": 18446744073709551615, "kind": "stitch-session", "favorite": null})");
    CommandArgs args("cmd", request);
    std::vector<NamedFile> files = args.named_files("files");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "a.dst");
    EXPECT_EQ(files[0].data, (Bytes{1, 2}));
    ASSERT_EQ(files[0].sidecars.size(), 1u);
    EXPECT_EQ(files[0].sidecars[0].ext, "inf");
    EXPECT_EQ(files[0].sidecars[0].data, (Bytes{9}));
    // A file without the "sidecars" key reads with an empty list, although an explicit null there
    // is refused.
    EXPECT_TRUE(files[1].sidecars.empty());
    // The largest u64 must arrive exactly; a detour through a double would round it.
    EXPECT_EQ(args.u64("revision"), UINT64_MAX);
    EXPECT_EQ(args.document_kind("kind"), DocumentKind::StitchSession);
    // A key set to null and a key that is not there both read as no value, and neither counts as a
    // failure.
    EXPECT_EQ(args.optional_flag("favorite"), std::nullopt);
    EXPECT_EQ(args.optional_text("missing"), std::nullopt);
    EXPECT_FALSE(args.failed());
}

// Accepts the hyphenated form in either case, the 32 digits without hyphens, the braced form and
// the one with the urn prefix. The refused texts are one digit short, one digit long, of the right
// 36 characters but with a hyphen moved to the end, or hold a letter that is not hexadecimal.
// Empty text and a path are refused too.
TEST(CommandArgs, UuidTexts) {
    struct Case {
        const char* text;
        bool uuid;
    } cases[] = {
        {"67e55044-10b1-426f-9247-bb680e5fe0c8", true},
        {"67E55044-10B1-426F-9247-BB680E5FE0C8", true},
        {"67e5504410b1426f9247bb680e5fe0c8", true},
        {"{67e55044-10b1-426f-9247-bb680e5fe0c8}", true},
        {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", true},
        {"", false},
        {"67e55044-10b1-426f-9247-bb680e5fe0c", false},
        {"67e55044-10b1-426f-9247-bb680e5fe0c8a", false},
        {"67e5504410b1-426f-9247-bb680e5fe0c8-", false},
        {"g7e55044-10b1-426f-9247-bb680e5fe0c8", false},
        {"../../etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(reads_as_uuid(c.text), c.uuid) << c.text;
}

}  // namespace
}  // namespace tsr::commands
