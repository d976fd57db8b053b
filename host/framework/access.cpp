/*
 * Decides whether a request may run a command. check_command_access looks the key up in the grant
 * table, context_fits compares a grant's origin with the caller's, and any_match tests the
 * caller's labels through glob_match. A decision starts out as a refusal; a matching grant admits
 * it, or the exemption for bare names from the program's own interface.
 */
#include "framework/access.h"

namespace tsr::fw {
namespace {

bool any_match(const std::vector<std::string>& patterns, std::string_view label) {
    for (const auto& pattern : patterns)
        if (glob_match(pattern, label)) return true;
    return false;
}

bool context_fits(const GrantContext& context, const RequestOrigin& origin) {
    if (context.kind == GrantContext::Kind::Local) return origin.local;
    return !origin.local && glob_match(context.url_pattern, origin.url);
}

}  // namespace

bool is_framework_key(std::string_view key) { return key.starts_with(kFrameworkKeyPrefix); }

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative match with one backtrack point: linear in practice and free of
    // the exponential blow-up of naive recursion on patterns such as "*a*a*a".
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and matching restarts behind it: for "*ab" on
            // "aab", the mismatch at the second "a" moves resume from 0 to 1.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

AccessDecision check_command_access(const CommandGrantTable& table, std::string_view key,
                                    const RequestSource& source) {
    if (!is_framework_key(key) && source.origin.local && !table.own_commands_granted) return {true, {}};
    std::string owned(key);
    // Denial goes by key alone: one entry refuses every origin and window, whatever allowed holds.
    if (table.denied.contains(owned)) return {};
    auto entry = table.allowed.find(owned);
    if (entry == table.allowed.end()) return {};
    AccessDecision decision;
    for (const CommandGrant& grant : entry->second) {
        if (!context_fits(grant.context, source.origin)) continue;
        // One matching label is enough; empty pattern lists match nothing.
        if (any_match(grant.webviews, source.webview) || any_match(grant.windows, source.window))
            decision.grants.push_back(&grant);
    }
    decision.admitted = !decision.grants.empty();
    return decision;
}

std::string refusal_text(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

}  // namespace tsr::fw
