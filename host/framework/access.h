// The framework's access check: every request from a page passes here before
// any handler runs. Bare command names from the program's own interface go
// to the program's handler; framework operations ("plugin:area|operation")
// and requests from any other page need a matching grant.
//
//   RequestSource source{"main", "main", RequestOrigin::own_interface()};
//   AccessDecision d = check_command_access(context.grants, "plugin:window|set_focus", source);
//   if (!d.admitted) reply(refusal_text(key));
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tsr::fw {

// Which framework operations ("plugin:" + area + "|" + operation) a page may
// call, from which windows and from which origin. The program builds the
// table once at start-up and the framework only reads it afterwards.
struct GrantContext {
    enum class Kind {
        Local,   // the program's own interface as the host serves it
        Remote,  // any other page, whose URL must match url_pattern
    };
    Kind kind = Kind::Local;
    std::string url_pattern;
};

struct CommandGrant {
    GrantContext context;
    std::vector<std::string> windows;   // glob patterns over window labels
    std::vector<std::string> webviews;  // glob patterns over web-view labels
    std::optional<std::uint64_t> scope_id;
};

// Entries whose form the serving area defines, e.g. {"url": "https://*"}.
struct GrantScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct CommandGrantTable {
    std::map<std::string, std::vector<CommandGrant>> allowed;  // keys compared byte by byte
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, GrantScope> command_scopes;
    std::map<std::string, GrantScope> global_scopes;  // by area name
    bool own_commands_granted = false;  // false: bare command names skip the table
};

struct RequestOrigin {
    bool local = true;  // the program's own interface as the host serves it
    std::string url;    // the page's URL when remote

    static RequestOrigin own_interface() { return {true, {}}; }
    static RequestOrigin remote(std::string url) { return {false, std::move(url)}; }
};

struct RequestSource {
    std::string window;   // label of the calling window
    std::string webview;  // label of the calling web view
    RequestOrigin origin;
};

struct AccessDecision {
    bool admitted = false;
    // The grants that matched; they point into the table, which lives as
    // long as the application.
    std::vector<const CommandGrant*> grants;
};

inline constexpr std::string_view kFrameworkKeyPrefix = "plugin:";

bool is_framework_key(std::string_view key);

// Whole-text glob match, case-sensitive; "*" stands for any run of characters.
bool glob_match(std::string_view pattern, std::string_view text);

AccessDecision check_command_access(const CommandGrantTable& table, std::string_view key,
                                    const RequestSource& source);

// "Command <key> not allowed by ACL", with the key exactly as sent.
std::string refusal_text(std::string_view key);

}  // namespace tsr::fw
