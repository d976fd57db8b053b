// Reading a command's arguments out of its payload. Keys are read one after
// another in the operation's parameter order; the first that fails decides
// the call's failure text and every later read answers an empty value
// without looking at the payload, so a wrapper reads all its keys and then
// checks once:
//
//   CommandArgs args("rename_known_file", request);
//   std::string path = args.text("path");
//   std::string new_name = args.text("newName");
//   if (args.failed()) return call.reply(fw::InvokeReply::error(args.failure()));
//
// The failure text is "invalid args `KEY` for command `NAME`: DETAIL", where
// DETAIL says that the key is missing, that the payload was raw bytes or
// not JSON at all, or what JSON value was found where another type was
// expected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.h"
#include "framework/system.h"

namespace tsr::commands {

using Bytes = std::vector<std::uint8_t>;

// A side file: its name is the main file's name with the last extension
// replaced by "." and `ext`.
struct Sidecar {
    std::string ext;
    Bytes data;
};

// A file to write; a missing `sidecars` reads as an empty list.
struct NamedFile {
    std::string name;
    Bytes data;
    std::vector<Sidecar> sidecars;
};

enum class DocumentKind {
    Project,         // "project"
    Stitch,          // "stitch"
    ProjectSession,  // "project-session"
    StitchSession,   // "stitch-session"
    Recent,          // "recent"
};

std::string_view document_kind_text(DocumentKind kind);

// What a JSON value is, as the argument failures describe it: "integer `5`",
// "floating point `2.5`", "boolean `true`", "unit value" (null),
// "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

using fw::system::reads_as_uuid;

// The complete failure text of one argument.
std::string argument_failure(std::string_view key, std::string_view command, std::string_view detail);

class CommandArgs {
public:
    // Keeps references to both; the payload is parsed on the first read.
    CommandArgs(std::string_view command, const fw::InvokeRequest& request);

    std::string text(std::string_view key);
    std::optional<std::string> optional_text(std::string_view key);
    bool flag(std::string_view key);
    std::optional<bool> optional_flag(std::string_view key);
    std::uint64_t u64(std::string_view key);
    Bytes bytes(std::string_view key);
    std::vector<std::string> texts(std::string_view key);
    std::vector<NamedFile> named_files(std::string_view key);
    std::optional<std::vector<Sidecar>> optional_sidecars(std::string_view key);
    DocumentKind document_kind(std::string_view key);
    // Any JSON value but null, for the command to examine itself.
    nlohmann::json value(std::string_view key);

    bool failed() const { return m_failure.has_value(); }
    const std::string& failure() const { return *m_failure; }

private:
    enum class Presence {
        Required,  // a missing key or null fails
        Optional,  // a missing key or null reads as absent
    };
    // The member to convert, or nullptr when the read ends here (a failure
    // recorded, or an optional key absent).
    const nlohmann::json* member(std::string_view key, Presence presence);
    template <typename T, typename Convert>
    T read(std::string_view key, Convert convert);
    template <typename T, typename Convert>
    std::optional<T> read_optional(std::string_view key, Convert convert);
    void fail(std::string_view key, std::string_view detail);

    std::string_view m_command;
    const fw::InvokeRequest& m_request;
    std::optional<nlohmann::json> m_payload;
    std::optional<std::string> m_failure;
};

}  // namespace tsr::commands
