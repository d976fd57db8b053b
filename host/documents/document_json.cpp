/*
 * Checks and rewrites JSON documents by slicing their source text instead of building a tree, so
 * untouched values keep their exact spelling. Both jobs first validate the whole text with the
 * JSON library, then cut the root object into keys and value slices; the small scanners rely on
 * that validation and would misread broken text. The check looks up a few keys, while the rewrite
 * sorts the members and joins them again. The slices point into the caller's text, which has to
 * outlive them.
 */
#include "documents/document_json.h"

#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "documents/internal/utf8.h"

namespace tsr::documents {
namespace {

constexpr const char* kInvalid = "documents.invalid";

fw::Error invalid() { return fw::Error::from_text(kInvalid); }

// One member of an object as it stands in the text.
struct Member {
    std::string key;         // unescaped
    std::string_view value;  // the value's source text
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    return at;
}

// The end of the string literal that opens at `at`.
std::size_t string_end(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// The end of the value that starts at `at`; the text is known to be valid JSON.
std::size_t value_end(std::string_view text, std::size_t at) {
    const char first = text[at];
    if (first == '"') return string_end(text, at);
    if (first != '{' && first != '[') {
        while (at < text.size() && !is_space(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']') ++at;
        return at;
    }
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        // Strings are jumped whole so that brackets inside them do not count. In ["]"] the string
        // spans 1 to 3, i lands on 3, and the ] at 4 brings the depth to 0, so the end is 5.
        if (c == '"') {
            i = string_end(text, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// The members of the one JSON object `text` is, in the order written.
fw::Result<std::vector<Member>> object_members(std::string_view text) {
    if (!nlohmann::json::accept(text)) return invalid();
    std::size_t at = skip_space(text, 0);
    if (at >= text.size() || text[at] != '{') return invalid();
    std::vector<Member> members;
    at = skip_space(text, at + 1);
    while (at < text.size() && text[at] != '}') {
        const std::size_t key_end = string_end(text, at);
        // The library decodes the key, so one written with escapes compares equal to its plain
        // spelling.
        std::string key = nlohmann::json::parse(text.substr(at, key_end - at)).get<std::string>();
        at = skip_space(text, skip_space(text, key_end) + 1);  // past the colon
        const std::size_t end = value_end(text, at);
        members.push_back({std::move(key), text.substr(at, end - at)});
        at = skip_space(text, end);
        if (at < text.size() && text[at] == ',') at = skip_space(text, at + 1);
    }
    return members;
}

bool accepted_kind_text(Kind kind, std::string_view text) {
    if (kind == Kind::Project) return text == "tessaryn-project" || text == "hemforge-project";
    return text == "tessaryn-stitchdoc" || text == "hemforge-stitchdoc";
}

}  // namespace

std::string json_string_literal(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false);
}

fw::Result<void> check_document_json(Kind kind, std::string_view json) {
    if (json.size() > kMaxBodyPlaintext) return fw::Error::from_text("documents.tooLarge");
    const std::vector<Member> members = TRY(object_members(json));
    if (kind != Kind::Project && kind != Kind::Stitch) return invalid();
    std::map<std::string, std::string_view> envelope;
    for (const Member& member : members) {
        if (member.key != "kind" && member.key != "project" && member.key != "blocks") continue;
        // emplace keeps the first entry and reports the second, so a repeated envelope key is
        // refused here; other repeated keys pass.
        if (!envelope.emplace(member.key, member.value).second) return invalid();
    }
    auto kind_text = envelope.find("kind");
    // Only a string may reach the get below, which throws for other types.
    if (kind_text == envelope.end() || !kind_text->second.starts_with('"')) return invalid();
    if (!accepted_kind_text(kind, nlohmann::json::parse(kind_text->second).get<std::string>())) return invalid();
    auto content = envelope.find(kind == Kind::Project ? "project" : "blocks");
    // The slice carries no surrounding white space, so a plain comparison finds null; {}, [] and 0
    // pass.
    if (content == envelope.end() || content->second == "null") return invalid();
    return {};
}

fw::Result<std::string> replace_json_member(std::string_view object_json, std::string_view key,
                                            std::string_view value_json) {
    const std::vector<Member> members = TRY(object_members(object_json));
    // Keys compare byte by byte; the later of two equal keys wins.
    std::map<std::string, std::string_view> sorted;
    for (const Member& member : members) sorted[member.key] = member.value;
    auto replaced = sorted.find(std::string(key));
    if (replaced == sorted.end()) return invalid();
    // Goes in as given, unparsed, so the caller has to pass one complete JSON value.
    replaced->second = value_json;
    std::string out = "{";
    for (const auto& [name, value] : sorted) {
        if (out.size() > 1) out += ',';
        out += json_string_literal(name);
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

fw::Result<std::string> rename_document_content(Kind kind, std::string_view json, std::string_view new_name) {
    if (!internal::is_valid_utf8(json) || !internal::is_valid_utf8(new_name)) return invalid();
    const std::string name_json = json_string_literal(new_name);
    if (kind == Kind::Stitch) return replace_json_member(json, "name", name_json);
    if (kind != Kind::Project) return invalid();
    const std::vector<Member> members = TRY(object_members(json));
    std::optional<std::string_view> project;
    for (const Member& member : members)
        if (member.key == "project") project = member.value;
    if (!project) return invalid();
    const std::string renamed = TRY(replace_json_member(*project, "designName", name_json));
    return replace_json_member(json, "project", renamed);
}

}  // namespace tsr::documents
