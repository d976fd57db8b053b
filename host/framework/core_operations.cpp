/*
 * Answers the calls a page makes to the app, event, window and webview areas. serve_core_operation
 * turns the request body into a JSON object, then looks the call up by area and operation: first
 * in a table of handlers, next, for the window area, among the queries that read one field of the
 * window's state. A call found in neither is answered as not available. Handlers share one
 * signature, check their own arguments and send one reply through the responder, a JSON value or
 * an error text. No handler keeps a window between calls.
 */
#include "framework/core_operations.h"

#include <atomic>
#include <cctype>
#include <map>

namespace tsr::fw {
namespace {

using nlohmann::json;
using Operation = void (*)(App&, const FrameworkCall&, const json&, const Responder&);

// Area "window" and operation "theme" give "plugin:window|theme", the form used in error texts.
// The handler table is keyed without the "plugin:" prefix.
std::string key_of(const FrameworkCall& call) { return "plugin:" + call.area + "|" + call.operation; }

std::string invalid_args(const FrameworkCall& call, std::string_view arg, std::string_view detail) {
    return "invalid args `" + std::string(arg) + "` for command `" + key_of(call) + "`: " + std::string(detail);
}

void answer(const Responder& responder, const json& value) { responder(InvokeReply::json(value.dump())); }

// The window an operation names with "label", else the calling window.
Window* target_window(App& app, const FrameworkCall& call, const json& args, const Responder& responder) {
    std::string label = call.request.window;
    if (auto it = args.find("label"); it != args.end() && !it->is_null()) {
        if (!it->is_string()) {
            responder(InvokeReply::error(invalid_args(call, "label", "expected a string")));
            return nullptr;
        }
        label = it->get<std::string>();
    }
    Window* window = app.get_window(label);
    // A null return comes after an error reply, so a caller that gets null must return without
    // answering again.
    if (!window) responder(InvokeReply::error("window not found: " + label));
    return window;
}

// Event names and window labels reach page scripts and grant patterns; keep
// them to a safe alphabet.
bool valid_event_name(const std::string& name) {
    // An empty name would pass the loop below, so it needs its own test.
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    return true;
}

void app_name(App& app, const FrameworkCall&, const json&, const Responder& r) {
    answer(r, app.context().configuration.product.product_name);
}
void app_version(App& app, const FrameworkCall&, const json&, const Responder& r) {
    answer(r, app.context().configuration.product.version);
}
void app_identifier(App& app, const FrameworkCall&, const json&, const Responder& r) {
    answer(r, app.context().configuration.product.identifier);
}
void app_framework_version(App&, const FrameworkCall&, const json&, const Responder& r) { answer(r, kFrameworkVersion); }
void app_bundle_type(App&, const FrameworkCall&, const json&, const Responder& r) { answer(r, nullptr); }
void app_multiple_windows(App&, const FrameworkCall&, const json&, const Responder& r) { answer(r, true); }
void answer_null(App&, const FrameworkCall&, const json&, const Responder& r) { answer(r, nullptr); }

void event_listen(App&, const FrameworkCall& call, const json& args, const Responder& r) {
    // One counter for the whole process, so listeners in different windows get different ids, from
    // 1 up. The event name is checked but not stored here.
    static std::atomic<std::uint64_t> next_id{1};
    auto event = args.find("event");
    if (event == args.end() || !event->is_string() || !valid_event_name(event->get<std::string>()))
        return r(InvokeReply::error(invalid_args(call, "event", "expected an event name")));
    answer(r, next_id++);
}

void event_emit(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    auto event = args.find("event");
    if (event == args.end() || !event->is_string() || !valid_event_name(event->get<std::string>()))
        return r(InvokeReply::error(invalid_args(call, "event", "expected an event name")));
    // A missing payload is sent as null. The test comes first because args is const, and
    // nlohmann's const operator[] must not be given an absent key.
    json payload = args.contains("payload") ? args["payload"] : json(nullptr);
    // Both event|emit and event|emit_to land here; only the second needs a target.
    if (call.operation == "emit") {
        app.emit(event->get<std::string>(), payload.dump());
        return answer(r, nullptr);
    }
    auto target = args.find("target");
    std::string label;
    // The target may be the label itself, "main", or an object such as {"label": "main"}; other
    // shapes are refused.
    if (target != args.end() && target->is_string()) label = target->get<std::string>();
    else if (target != args.end() && target->is_object() && target->contains("label") && (*target)["label"].is_string())
        label = (*target)["label"].get<std::string>();
    else return r(InvokeReply::error(invalid_args(call, "target", "expected a window label")));
    app.emit_to(label, event->get<std::string>(), payload.dump());
    answer(r, nullptr);
}

void window_all(App& app, const FrameworkCall&, const json&, const Responder& r) {
    json labels = json::array();
    for (Window* w : app.runtime().windows()) labels.push_back(w->label());
    answer(r, labels);
}

void window_set_focus(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    if (Window* w = target_window(app, call, args, r)) {
        w->set_focus();
        answer(r, nullptr);
    }
}

void window_set_theme(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    auto value = args.find("value");
    std::optional<std::string> theme;
    // Absent and null both leave theme empty, which set_theme receives as nullopt. The value is
    // checked before the window is looked up, so a wrong one is answered once and changes nothing.
    if (value != args.end() && !value->is_null()) {
        if (!value->is_string() || (*value != "light" && *value != "dark"))
            return r(InvokeReply::error(invalid_args(call, "value", "expected \"light\", \"dark\" or null")));
        theme = value->get<std::string>();
    }
    if (Window* w = target_window(app, call, args, r)) {
        w->set_theme(theme);
        answer(r, nullptr);
    }
}

void window_theme(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    if (Window* w = target_window(app, call, args, r)) {
        auto theme = w->theme();
        answer(r, theme ? json(*theme) : json(nullptr));
    }
}

void window_toggle_maximize(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    if (Window* w = target_window(app, call, args, r)) {
        // A window that may not be maximized is left as it is, and the page still gets null rather
        // than an error.
        if (w->state().maximizable) w->toggle_maximize();
        answer(r, nullptr);
    }
}

json size_json(const Size& s) { return {{"width", s.width}, {"height", s.height}}; }

// The window queries that answer one field of the window's state.
json window_query(const std::string& operation, const WindowState& s) {
    // Built on the first call and shared after that. Each entry must yield a non-null value even
    // for a default WindowState, since serve_core_operation takes null to mean an unknown
    // operation.
    static const std::map<std::string, json (*)(const WindowState&)> queries = {
        {"title", [](const WindowState& s) { return json(s.title); }},
        {"is_focused", [](const WindowState& s) { return json(s.focused); }},
        {"is_minimized", [](const WindowState& s) { return json(s.minimized); }},
        {"is_maximized", [](const WindowState& s) { return json(s.maximized); }},
        {"is_fullscreen", [](const WindowState& s) { return json(s.fullscreen); }},
        {"is_visible", [](const WindowState& s) { return json(s.visible); }},
        {"is_resizable", [](const WindowState& s) { return json(s.resizable); }},
        {"is_decorated", [](const WindowState& s) { return json(s.decorated); }},
        {"is_closable", [](const WindowState& s) { return json(s.closable); }},
        {"is_maximizable", [](const WindowState& s) { return json(s.maximizable); }},
        {"is_minimizable", [](const WindowState& s) { return json(s.minimizable); }},
        {"is_always_on_top", [](const WindowState& s) { return json(s.always_on_top); }},
        {"is_enabled", [](const WindowState&) { return json(true); }},
        {"inner_size", [](const WindowState& s) { return size_json(s.inner_size); }},
        {"outer_size", [](const WindowState& s) { return size_json(s.outer_size); }},
        {"scale_factor", [](const WindowState& s) { return json(s.scale_factor); }},
    };
    auto it = queries.find(operation);
    return it == queries.end() ? json() : it->second(s);
}

void webview_create_window(App& app, const FrameworkCall& call, const json& args, const Responder& r) {
    auto options = args.find("options");
    if (options == args.end() || !options->is_object())
        return r(InvokeReply::error(invalid_args(call, "options", "expected an object")));
    auto settings = window_settings_from_options(*options);
    if (!settings) return r(InvokeReply::error(invalid_args(call, "options", settings.error().text())));
    const WindowSettings& s = *settings;
    // Labels are how get_window finds a window, so a second window with the same one is refused
    // before anything is created.
    if (app.get_window(s.label)) return r(InvokeReply::error("a window labelled " + s.label + " already exists"));
    if (auto created = app.runtime().create_window(app, s); !created)
        return r(InvokeReply::error(created.error().text()));
    // The theme is set on a Window, so it has to wait until creation succeeds. Other values are
    // ignored here, where window|set_theme would reject a wrong one.
    if (auto theme = options->find("theme"); theme != options->end() && (*theme == "light" || *theme == "dark"))
        if (Window* w = app.get_window(s.label)) w->set_theme(theme->get<std::string>());
    answer(r, nullptr);
}

void webview_all(App& app, const FrameworkCall&, const json&, const Responder& r) {
    json views = json::array();
    // Each window is reported as one webview carrying the window's own label.
    for (Window* w : app.runtime().windows()) views.push_back({{"label", w->label()}, {"windowLabel", w->label()}});
    answer(r, views);
}

const std::map<std::string, Operation>& operations() {
    // Keys are "area|operation". The table is searched before the window queries, so an entry here
    // wins over a query of the same name.
    static const std::map<std::string, Operation> table = {
        {"app|name", app_name},
        {"app|version", app_version},
        {"app|identifier", app_identifier},
        {"app|tsr_version", app_framework_version},
        {"app|bundle_type", app_bundle_type},
        {"app|supports_multiple_windows", app_multiple_windows},
        {"event|listen", event_listen},
        {"event|unlisten", answer_null},
        {"event|emit", event_emit},
        {"event|emit_to", event_emit},
        {"window|get_all_windows", window_all},
        {"window|set_focus", window_set_focus},
        {"window|set_theme", window_set_theme},
        {"window|theme", window_theme},
        {"window|internal_toggle_maximize", window_toggle_maximize},
        {"webview|create_webview_window", webview_create_window},
        {"webview|get_all_webviews", webview_all},
    };
    return table;
}

}  // namespace

// Keep in step with the area part of the keys in operations().
bool is_core_area(std::string_view area) {
    return area == "app" || area == "event" || area == "window" || area == "webview";
}

std::string unsupported_text(const FrameworkCall& call) {
    return key_of(call) + " is not available on this platform";
}

void serve_core_operation(App& app, FrameworkCall call, Responder responder) {
    // A raw or empty body leaves this an empty object, so handlers can search it without testing
    // its type.
    json args = json::object();
    if (!call.request.raw_body && !call.request.body.empty()) {
        // With exceptions turned off, a syntax error yields a discarded value, which is not an
        // object either, so malformed text and valid JSON such as [1] get the same reply.
        args = json::parse(call.request.body, nullptr, false);
        if (!args.is_object()) {
            responder(InvokeReply::error(invalid_args(call, "body", "expected a JSON object")));
            return;
        }
    }
    if (auto it = operations().find(call.area + "|" + call.operation); it != operations().end()) {
        it->second(app, call, args, responder);
        return;
    }
    // The default state serves only to learn whether the query exists, before a window is looked
    // up. An unknown operation thus gets the unavailable reply and not a missing-window error; the
    // second call reads the real state.
    if (call.area == "window" && !window_query(call.operation, WindowState{}).is_null()) {
        if (Window* w = target_window(app, call, args, responder)) answer(responder, window_query(call.operation, w->state()));
        return;
    }
    responder(InvokeReply::error(unsupported_text(call)));
}

Result<WindowSettings> window_settings_from_options(const nlohmann::json& options) {
    WindowSettings s;
    // An absent or null option counts as success and leaves out at its default; false means a
    // value of the wrong type.
    auto text = [&](const char* name, std::string& out) -> bool {
        auto it = options.find(name);
        if (it == options.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    auto number = [&](const char* name, int& out) -> bool {
        auto it = options.find(name);
        if (it == options.end() || it->is_null()) return true;
        // The range is tested on the double before the cast, so the conversion to int cannot
        // overflow. Fractions are cut off: 800.7 becomes 800, while 0.5 is refused.
        if (!it->is_number() || it->get<double>() < 1 || it->get<double>() > 100000) return false;
        out = static_cast<int>(it->get<double>());
        return true;
    };
    std::string url = "index.html";
    // Used when the page gives no size. min_size keeps its 0 by 0, which a page cannot ask for
    // itself.
    s.inner_size = {800, 600};
    // There is no default label: a missing one stays empty and fails valid_event_name.
    if (!text("label", s.label) || !valid_event_name(s.label))
        return Error::from_text("a window needs a label of letters, digits and - / : _");
    if (!text("url", url) || !text("title", s.title)) return Error::from_text("url and title must be strings");
    if (!number("width", s.inner_size.width) || !number("height", s.inner_size.height) ||
        !number("minWidth", s.min_size.width) || !number("minHeight", s.min_size.height))
        return Error::from_text("sizes must be numbers from 1 to 100000");
    if (auto it = options.find("resizable"); it != options.end() && it->is_boolean()) s.resizable = it->get<bool>();
    // Windows show only the program's own pages: a relative address, or one
    // under the local page origin.
    std::string origin = std::string(kPageOrigin) + "/";
    if (url.starts_with(origin)) url.erase(0, origin.size());
    while (url.starts_with("/")) url.erase(0, 1);
    // A colon before the first "/", "?" or "#" marks a scheme. "mailto:a" has none of those, so
    // find_first_of gives npos and the colon at 6 is refused; "docs/a:b" has its colon at 6, after
    // the slash at 4, and passes. The origin and leading slashes must be gone first: otherwise the
    // program's own absolute addresses would be refused, and "/x:y" would pass with its colon
    // behind a slash.
    std::size_t scheme_end = url.find(':');
    if (scheme_end != std::string::npos && scheme_end < url.find_first_of("/?#"))
        return Error::from_text("a window may only show the program's own pages");
    s.page = url;
    return s;
}

}  // namespace tsr::fw
