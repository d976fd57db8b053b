// The framework's access check: every request from a page passes here before
// any handler runs. Bare command names from the program's own interface go
// to the program's handler; framework operations ("plugin:area|operation")
// and requests from any other page need a matching grant.
//
//   RequestSource source{"main", "main", RequestOrigin::local()};
//   AccessDecision d = check_command_access(context.grants, "plugin:window|set_focus", source);
//   if (!d.admitted) reply(refusal_text(key));
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context.h"

namespace tsr::fw {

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
