/*
 * Builds the table of framework operations the page may call. The operations are listed by area in
 * a constant, and command_grant_table flattens them into one key per operation, all carrying the
 * same grant. Web address patterns for the opener are added as a scope of their own.
 */
#include "lib/grants.h"

#include <initializer_list>
#include <string_view>

namespace tsr {
namespace {

// Holds views and lists that own nothing. That works for the constant below, whose literals and
// list arrays last as long as the program; an entry built inside a function and returned from it
// would be left dangling.
struct AreaGrants {
    std::string_view area;
    std::initializer_list<std::string_view> operations;
};

// The default set of each core area (the window and web-view sets hold only
// queries and the internal toggles), window set_focus and set_theme, web-view
// create_webview_window, and the opener's two operations.
const AreaGrants kGrantedOperations[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "tsr_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
      "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
      "scale_factor", "scene_identifier", "set_focus", "set_theme", "theme", "title"}},
};

}  // namespace

// One grant is prepared first and then copied into every entry, so a change to its windows or
// context applies to all the operations at once.
fw::CommandGrantTable command_grant_table() {
    fw::CommandGrant grant;
    grant.context.kind = fw::GrantContext::Kind::Local;
    grant.windows.assign(std::begin(kGrantedWindows), std::end(kGrantedWindows));

    fw::CommandGrantTable table;
    // Joins area and operation into the key, so "event" and "emit" become "plugin:event|emit". An
    // operation listed twice in an area would still give one entry.
    for (const auto& area : kGrantedOperations)
        for (std::string_view operation : area.operations)
            table.allowed["plugin:" + std::string(area.area) + "|" + std::string(operation)] = {grant};

    // The scope is filed under the area name "opener", apart from the operation keys above. A
    // file: address has no pattern in it.
    fw::GrantScope opener;
    for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"})
        opener.allow.push_back(nlohmann::json{{"url", pattern}});
    table.global_scopes["opener"] = std::move(opener);
    // The entries above cover "plugin:" keys only; the program's own commands get no grant from
    // this table.
    table.own_commands_granted = false;
    return table;
}

}  // namespace tsr
