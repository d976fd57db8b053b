/*
 * Opens URLs with the desktop's default handler and shows files in its file manager. Page requests
 * arrive at handle, which parses the JSON arguments and passes them to open_url or reveal; a URL
 * must pass check_opener_scope before the system opener gets it. Clicked links reach the same
 * check in two ways: the page script turns clicks into open_url requests, and the web view's
 * new-window requests go to the handler that initialize registers. Revealing runs on a detached
 * thread, because it can block on the session bus.
 */
#include "framework/opener.h"

#include <gio/gio.h>

#include <thread>

#include "framework/access.h"
#include "framework/core_operations.h"
#include "framework/log_sink.h"

namespace tsr::fw {
namespace {

using nlohmann::json;

// An entry whose url is missing or is not a string matches nothing.
bool scope_entry_matches(const json& entry, const std::string& url) {
    auto pattern = entry.find("url");
    return pattern != entry.end() && pattern->is_string() && glob_match(pattern->get<std::string>(), url);
}

std::string invalid_args(const FrameworkCall& call, std::string_view arg, std::string_view detail) {
    return "invalid args `" + std::string(arg) + "` for command `plugin:" + call.area + "|" + call.operation +
           "`: " + std::string(detail);
}

Result<void> gio_open_uri(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
    // The message is copied out here because clearing the error below frees it.
    std::string text = error ? error->message : "no handler for the address";
    g_clear_error(&error);
    return Error::from_text(std::move(text));
}

// Asks the desktop's file manager to show the items selected; when none
// answers on the session bus, opens the first item's folder instead.
Result<void> gio_reveal(const std::vector<std::string>& paths) {
    if (paths.empty()) return Error::from_text("no paths to reveal");
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        char* uri = g_file_get_uri(file);
        g_variant_builder_add(&uris, "s", uri);
        g_free(uri);
        g_object_unref(file);
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) {
        // Building the parameters uses up the uris builder, so it needs no clearing on this path.
        // The call blocks for at most 5000 ms, and any failure, a timeout included, leads on to
        // the folder fallback.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        g_object_unref(bus);
        if (reply) {
            g_variant_unref(reply);
            return {};
        }
    } else {
        // Without a bus nothing has consumed the builder, so its contents are released by hand.
        g_variant_builder_clear(&uris);
    }
    // Covers both a failed connection and a failed call; the error is dropped because the
    // fallback's result is what the caller gets.
    g_clear_error(&error);
    GFile* file = g_file_new_for_path(paths.front().c_str());
    GFile* parent = g_file_get_parent(file);
    // For /home/a/x.txt this opens /home/a; a path with no parent, such as the root, is opened
    // itself.
    char* uri = g_file_get_uri(parent ? parent : file);
    auto result = gio_open_uri(uri);
    g_free(uri);
    if (parent) g_object_unref(parent);
    g_object_unref(file);
    return result;
}

}  // namespace

SystemOpener gio_system_opener() { return {gio_open_uri, gio_reveal}; }

// Judges the URL against all collected scopes together: one matching deny entry outweighs every
// allow entry, whichever scope holds either, and a URL that no allow entry matches is refused.
// Deny entries look at the URL alone, so they also apply when a program is named.
Result<void> check_opener_scope(const CommandGrantTable& table, const std::vector<const CommandGrant*>& grants,
                                const std::string& url, const std::optional<std::string>& with) {
    std::vector<const GrantScope*> scopes;
    // Grants without a scope id, or with an id the table does not hold, contribute no entries.
    for (const CommandGrant* grant : grants)
        if (grant->scope_id)
            if (auto it = table.command_scopes.find(*grant->scope_id); it != table.command_scopes.end())
                scopes.push_back(&it->second);
    if (auto it = table.global_scopes.find("opener"); it != table.global_scopes.end()) scopes.push_back(&it->second);

    bool denied = false, allowed = false;
    for (const GrantScope* scope : scopes) {
        for (const auto& entry : scope->deny) denied = denied || scope_entry_matches(entry, url);
        // The program's entries name no program, so a request that names one
        // fits none of them.
        for (const auto& entry : scope->allow)
            allowed = allowed || (scope_entry_matches(entry, url) && !with && !entry.contains("app"));
    }
    if (allowed && !denied) return {};
    return Error::from_text("Not allowed to open url " + url + (with ? " with " + *with : ""));
}

// The flag set on the window keeps a second run in the same page from adding a second listener.
// The composed path also finds anchors inside open shadow trees, where the event's target would be
// the host element. The default action is cancelled only after every test has passed, so a plain
// click on an ordinary link still navigates, while a Ctrl click on an https link becomes a
// request. A refused request is silently ignored.
std::string link_click_script() {
    return R"JS((() => {
  'use strict';
  const internals = window.__TSR_INTERNALS__;
  if (!internals || window.__TSR_LINK_CLICKS__) return;
  Object.defineProperty(window, '__TSR_LINK_CLICKS__', { value: true });
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node && node.tagName === 'A');
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(anchor.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    internals.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";
}

OpenerPlugin::OpenerPlugin(LinkClicks clicks, SystemOpener opener) : m_clicks(clicks), m_opener(std::move(opener)) {}

Result<void> OpenerPlugin::initialize(App& app) {
    if (m_clicks == LinkClicks::Handled) {
        app.add_page_script(link_click_script());
        // The web view's own new-window requests pass the same scope as the
        // page's requests from window "main".
        app.set_external_link_handler([this, &app](const std::string& url) {
            const auto& table = app.context().grants;
            // With no grants passed, only the table's global opener scope can admit the URL.
            std::vector<const CommandGrant*> none;
            if (!check_opener_scope(table, none, url, std::nullopt)) return false;
            if (auto opened = m_opener.open_url(url); !opened)
                log_record(LogLevel::Warn, "tsr_framework::opener",
                           "a clicked link did not open: " + opened.error().text());
            // The result tells whether the scope admitted the URL, not whether it opened: a failed
            // opening is logged and still returns true.
            return true;
        });
    }
    return {};
}

void OpenerPlugin::handle(App& app, FrameworkCall call, Responder responder) {
    json args = json::object();
    // Parsing is told not to throw; broken JSON gives a discarded value, which is no object and so
    // fails the next check. An empty or raw body stands for an empty object and is refused later
    // for its missing argument.
    if (!call.request.raw_body && !call.request.body.empty()) args = json::parse(call.request.body, nullptr, false);
    if (!args.is_object()) return responder(InvokeReply::error(invalid_args(call, "body", "expected a JSON object")));
    if (call.operation == "open_url") return open_url(app, call, args, responder);
    if (call.operation == "reveal_item_in_dir") return reveal(call, args, responder);
    responder(InvokeReply::error(unsupported_text(call)));
}

void OpenerPlugin::open_url(App& app, const FrameworkCall& call, const json& args, const Responder& responder) {
    auto url = args.find("url");
    if (url == args.end() || !url->is_string())
        return responder(InvokeReply::error(invalid_args(call, "url", "expected a string")));
    std::optional<std::string> with;
    // A null program counts as none. A named one is passed only to the scope check, which then
    // finds no fitting allow entry and refuses, so the opener below takes just the URL.
    if (auto it = args.find("with"); it != args.end() && !it->is_null()) {
        if (!it->is_string()) return responder(InvokeReply::error(invalid_args(call, "with", "expected a string")));
        with = it->get<std::string>();
    }
    if (auto admitted = check_opener_scope(app.context().grants, call.grants, url->get<std::string>(), with); !admitted)
        return responder(InvokeReply::error(admitted.error().text()));
    if (auto opened = m_opener.open_url(url->get<std::string>()); !opened)
        return responder(InvokeReply::error(opened.error().text()));
    responder(InvokeReply::json("null"));
}

void OpenerPlugin::reveal(const FrameworkCall& call, const json& args, const Responder& responder) {
    auto paths = args.find("paths");
    if (paths == args.end() || !paths->is_array() || paths->empty())
        return responder(InvokeReply::error(invalid_args(call, "paths", "expected a list of paths")));
    // The strings are copied out because the thread outlives args. One entry that is not a string
    // rejects the whole request before anything is shown.
    std::vector<std::string> list;
    for (const auto& p : *paths) {
        if (!p.is_string()) return responder(InvokeReply::error(invalid_args(call, "paths", "expected strings")));
        list.push_back(p.get<std::string>());
    }
    // The file manager may take a while to answer on the session bus; the
    // main loop keeps running meanwhile.
    std::thread([reveal = m_opener.reveal, list = std::move(list), responder] {
        // The thread owns copies of the reveal function, the list and the responder and does not
        // touch the plugin, which may be gone by then. The responder is therefore called from this
        // thread.
        if (auto revealed = reveal(list); !revealed) return responder(InvokeReply::error(revealed.error().text()));
        responder(InvokeReply::json("null"));
    }).detach();
}

}  // namespace tsr::fw
