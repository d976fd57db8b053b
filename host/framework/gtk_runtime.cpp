// The real window: GTK 3 with one WebKitGTK view per window. Pages come from
// the embedded interface under tsr://localhost/; commands arrive on the same
// scheme and are answered on the main loop.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/app.h"
#include "framework/app_paths.h"
#include "framework/log_sink.h"
#include "framework/shell_theme.h"

namespace tsr::fw {
namespace {

constexpr const char* kLogTarget = "tsr_framework::webview";

// Returns the text as a JSON string with its quotes, which also serves as a JavaScript literal:
// a"b becomes "a\"b". Invalid UTF-8 is replaced with U+FFFD, where the default handler would
// throw.
std::string json_quote(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Answers a scheme request with a status, headers and body. The request itself is not released
// here; a caller that took a reference must drop it.
void finish(WebKitURISchemeRequest* request, int status, const std::map<std::string, std::string>& headers,
            std::string_view body) {
    // Copies the body, so the caller's buffer may go away as soon as finish returns, even though
    // WebKit reads the stream later.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        // WebKit keeps the content type in a field of its own, so it is set there as well as in
        // the header list. The match is on this exact spelling.
        if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    }
    // The response takes ownership of the header list, which is why it has no matching free below.
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Collects the request body in chunks of up to 64 KiB, reading synchronously. A request without a
// body gives an empty string.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    char buffer[65536];
    for (;;) {
        gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        // Zero is the end of the stream and a negative count is an error; either one ends the loop
        // with the bytes gathered so far.
        if (n <= 0) break;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    g_object_unref(stream);
    return body;
}

// Declared early because the window handle keeps a reference to its runtime, while the runtime
// owns the handles.
class GtkRuntime;

// Whether the desktop asks for dark windows, as it did at start: either
// the dark variant switch or a theme whose name says dark (the web view
// answers the page's colour-scheme query the same way). Read once, before
// the program's own theme changes the switch.
bool system_prefers_dark() {
    // The first call fixes the result for the process. It must come after GTK has opened the
    // display, because missing settings would be remembered as false; initialize() makes that call
    // right after gtk_init_check.
    static const bool dark = [] {
        GtkSettings* settings = gtk_settings_get_default();
        if (!settings) return false;
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        // g_object_get returns a copy of the theme name, freed below along with its lowercase
        // form.
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        gchar* lower = name ? g_ascii_strdown(name, -1) : nullptr;
        // "Adwaita-dark" and "Adwaita:dark" match once lowered; a name with "dark" elsewhere, such
        // as "darkish", does not.
        const bool dark_name = lower && (g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark"));
        g_free(lower);
        g_free(name);
        return prefer_dark || dark_name;
    }();
    return dark;
}

// GTK 3 has one dark-variant switch for the whole process; "follow the
// system" puts back the value the desktop gave at start.
void apply_theme(const std::optional<std::string>& theme) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // Asked for even when a theme is given: the desktop's value has to be captured before the
    // g_object_set below overwrites the switch.
    const bool system_dark = system_prefers_dark();
    // "dark" turns the switch on, any other named theme turns it off, and none uses the desktop's
    // value.
    gboolean dark = theme ? *theme == "dark" : system_dark;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

// The page's inline start-up shell paints these colours too (its `--bg` of
// either theme). Until the web view shows its first frame (after its web
// process has started, which takes most of a second on a cold start) the
// window shows the one of the resolved theme instead of the toolkit's grey,
// so the start has the page's colour from the first frame on.
struct ShellColour {
    // Channels run from 0 to 1: 0x16 is 22, and 22 / 255 is about 0.086.
    GdkRGBA rgba;
    const char* css;
};
constexpr ShellColour kDarkShell{{0x16 / 255.0, 0x18 / 255.0, 0x1d / 255.0, 1.0}, "window { background-color: #16181d; }"};
constexpr ShellColour kLightShell{{0xf7 / 255.0, 0xf8 / 255.0, 0xfa / 255.0, 1.0}, "window { background-color: #f7f8fa; }"};

void paint_shell_background(GtkWidget* window, WebKitWebView* view, std::string_view theme) {
    // Anything other than "light" gets the dark colour.
    const ShellColour& colour = theme == "light" ? kLightShell : kDarkShell;
    webkit_web_view_set_background_color(view, &colour.rgba);
    GtkCssProvider* css = gtk_css_provider_new();
    // If the style sheet does not load, the window keeps the toolkit's background; the web view
    // already has its colour.
    if (gtk_css_provider_load_from_data(css, colour.css, -1, nullptr))
        gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference to the provider once it is added.
    g_object_unref(css);
}

bool is_external_link_scheme(const char* uri) {
    return uri && (g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://") ||
                   g_str_has_prefix(uri, "mailto:") || g_str_has_prefix(uri, "tel:"));
}

// A view of one GTK window and its web view. Both pointers are borrowed from GTK, and the runtime
// drops the handle when the window is destroyed, so a Window pointer must not be kept beyond that.
// The methods call GTK directly and belong on the main thread.
class GtkWindowHandle final : public Window {
public:
    GtkWindowHandle(GtkRuntime& runtime, std::string label, GtkWidget* window, WebKitWebView* view)
        : m_runtime(runtime), m_label(std::move(label)), m_window(window), m_view(view) {}

    std::string label() const override { return m_label; }
    void unminimize() override { gtk_window_deiconify(GTK_WINDOW(m_window)); }
    // Presenting would also show a hidden window; a hidden one stays hidden.
    void set_focus() override {
        if (gtk_widget_get_visible(m_window)) gtk_window_present(GTK_WINDOW(m_window));
    }
    void emit(const std::string& event, const std::string& payload_json) override {
        // Payloads carry the user's paths: a page from anywhere else hears nothing.
        const char* uri = webkit_web_view_get_uri(m_view);
        // The slash after the origin matters: without it, an address whose host merely begins with
        // the same letters would match too.
        if (!uri || !g_str_has_prefix(uri, (std::string(kPageOrigin) + "/").c_str())) return;
        // The event name is quoted here, but payload_json is inserted as it stands and must
        // already be valid JSON. Event "saved" with {"n":1} gives dispatch("saved", {"n":1}). The
        // leading test makes the script do nothing when the page has no __TSR_INTERNALS__.
        std::string script = "window.__TSR_INTERNALS__ && window.__TSR_INTERNALS__.dispatch(" + json_quote(event) + ", " +
                             payload_json + ");";
        // No callback is passed, so neither the script's result nor an error in it comes back.
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    WindowState state() const override {
        WindowState s;
        GtkWindow* w = GTK_WINDOW(m_window);
        // GTK returns null for a window without a title, which a std::string cannot be built from.
        s.title = gtk_window_get_title(w) ? gtk_window_get_title(w) : "";
        s.focused = gtk_window_is_active(w);
        s.visible = gtk_widget_get_visible(m_window);
        s.resizable = gtk_window_get_resizable(w);
        s.decorated = gtk_window_get_decorated(w);
        s.closable = gtk_window_get_deletable(w);
        s.maximized = gtk_window_is_maximized(w);
        // The GDK window exists once the widget is realized. Before that, the fields set in this
        // block keep WindowState's own defaults.
        if (GdkWindow* gdk = gtk_widget_get_window(m_window)) {
            GdkWindowState state = gdk_window_get_state(gdk);
            s.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
            s.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
            s.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
            s.scale_factor = gdk_window_get_scale_factor(gdk);
            s.outer_size = {gdk_window_get_width(gdk), gdk_window_get_height(gdk)};
        }
        gtk_window_get_size(w, &s.inner_size.width, &s.inner_size.height);
        return s;
    }
    // Both calls are requests to the window manager, so state() may report the old value for a
    // moment afterwards.
    void toggle_maximize() override {
        if (gtk_window_is_maximized(GTK_WINDOW(m_window))) gtk_window_unmaximize(GTK_WINDOW(m_window));
        else gtk_window_maximize(GTK_WINDOW(m_window));
    }
    // Defined below GtkRuntime, because it calls a member of that class and needs its full
    // definition.
    void set_theme(std::optional<std::string> theme) override;
    // GtkDialogs casts this pointer to GtkWindow to find a dialog's parent, so it has to stay the
    // top-level window.
    void* native_handle() const override { return m_window; }
    WebKitWebView* view() const { return m_view; }
    GtkWidget* widget() const { return m_window; }
    GtkRuntime& runtime() { return m_runtime; }

private:
    GtkRuntime& m_runtime;
    std::string m_label;
    GtkWidget* m_window;
    WebKitWebView* m_view;
};

// Owns the window handles and the GTK main loop. initialize() comes first, since create_window()
// needs the web context and the callbacks need m_app; run() then blocks until exit(). Signal and
// scheme callbacks receive plain pointers, so the runtime must outlive the web context it
// registers with.
class GtkRuntime final : public Runtime {
public:
    Result<void> initialize(App& app) override {
        m_app = &app;
        // Unlike gtk_init, this returns false when no display opens, so the failure can be
        // reported as an Error.
        if (!gtk_init_check(nullptr, nullptr))
            return Error::from_text("cannot open a display: no X11 or Wayland display is available (is DISPLAY set?)");
        const std::string& id = app.context().configuration.product.identifier;
        m_theme_file = local_data_dir(id) / kWindowThemeFile;
        // Settled before a window is created, because create_window paints with it. This is also
        // the call that records the desktop's preference before apply_theme can change it.
        m_shell_theme = resolve_shell_theme(read_saved_theme(m_theme_file), system_prefers_dark());
        auto data_dir = local_data_dir(id) / "webview";
        // The directories are prepared before WebKit is given paths inside them.
        TRY(ensure_private_dir(data_dir));
        TRY(ensure_private_dir(data_dir / "cache"));
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
            "base-data-directory", (data_dir / "data").c_str(), "base-cache-directory", (data_dir / "cache").c_str(),
            nullptr);
        m_web_context = webkit_web_context_new_with_website_data_manager(data);
        // The web context keeps its own reference to the data manager.
        g_object_unref(data);
        // Registered on the context before a view uses it, so the first page load already reaches
        // on_scheme_request.
        webkit_web_context_register_uri_scheme(m_web_context, kPageScheme, &GtkRuntime::on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
        // Secure gives the page the web features browsers reserve for secure origins; CORS-enabled
        // lets scripts make cross-origin style requests to this scheme.
        webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
        return {};
    }

    // Builds the window, injects the scripts, connects the signals and starts the page load, in
    // that order. The window is shown last, and only if the settings ask for it.
    Result<void> create_window(App& app, const WindowSettings& settings) override {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), settings.inner_size.width, settings.inner_size.height);
        GdkGeometry hints{};
        hints.min_width = settings.min_size.width;
        hints.min_height = settings.min_size.height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
        gtk_window_set_decorated(GTK_WINDOW(window), settings.decorations);
        gtk_window_set_deletable(GTK_WINDOW(window), settings.closable);
        set_icon(window, app.context().window_icon);

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        // The shim is added before the app's page scripts, so those can rely on it. They run at
        // document start, ahead of the page's own scripts, and in the top frame only, so embedded
        // frames do not receive them.
        std::string shim = page_shim_source("webkit");
        WebKitUserScript* script =
            webkit_user_script_new(shim.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        for (const std::string& source : app.page_scripts()) {
            WebKitUserScript* extra =
                webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(content, extra);
            webkit_user_script_unref(extra);
        }
        // The context and the content manager can be set only while the view is being constructed,
        // hence g_object_new with properties.
        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context,
                                                  "user-content-manager", content, nullptr));
        g_object_unref(content);
        WebKitSettings* web_settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
        webkit_settings_set_enable_developer_extras(web_settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
        webkit_settings_set_enable_javascript(web_settings, TRUE);
        // Diagnostics for the window's smoke test: the page's console on stdout.
        if (const char* console = std::getenv("TESSARYN_WEBVIEW_CONSOLE"); console && std::string_view(console) == "1")
            webkit_settings_set_enable_write_console_messages_to_stdout(web_settings, TRUE);
        paint_shell_background(window, WEBKIT_WEB_VIEW(view), m_shell_theme);
        gtk_container_add(GTK_CONTAINER(window), view);

        // Signals are connected while handle still holds the object. Moving the unique_ptr into
        // m_windows leaves the object at the same address, so the pointers given to GTK stay
        // valid, even when the vector grows.
        auto handle = std::make_unique<GtkWindowHandle>(*this, settings.label, window, WEBKIT_WEB_VIEW(view));
        g_signal_connect(view, "load-changed", G_CALLBACK(&GtkRuntime::on_load_changed), handle.get());
        g_signal_connect(view, "create", G_CALLBACK(&GtkRuntime::on_create), nullptr);
        g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkRuntime::on_decide_policy), this);
        g_signal_connect(view, "context-menu", G_CALLBACK(&GtkRuntime::on_context_menu), nullptr);
        g_signal_connect(window, "destroy", G_CALLBACK(&GtkRuntime::on_destroy), handle.get());
        m_windows.push_back(std::move(handle));

        std::string uri = std::string(kPageOrigin) + "/" + settings.page;
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
        // A window configured as hidden still loads its page.
        if (settings.visible) gtk_widget_show_all(window);
        return {};
    }

    // Returns null for an unknown label. The pointer is borrowed and ends with the window.
    Window* window(std::string_view label) override {
        for (auto& w : m_windows)
            if (w->label() == label) return w.get();
        return nullptr;
    }

    // A snapshot of borrowed pointers: the list does not follow windows opened or closed
    // afterwards.
    std::vector<Window*> windows() override {
        std::vector<Window*> out;
        for (auto& w : m_windows) out.push_back(w.get());
        return out;
    }

    // Hands work to the main thread from any thread once the loop is running. The function is
    // boxed because GLib carries a plain pointer.
    void post(std::function<void()> fn) override {
        auto* boxed = new std::function<void()>(std::move(fn));
        // If the calling thread already owns the main context, GLib runs the function inside this
        // call; otherwise it is queued. The last argument deletes the box once the call is over.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &GtkRuntime::run_posted, boxed,
                                   [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Blocks in gtk_main until exit() ends the loop, then returns the code that exit() stored.
    int run(std::function<void()> first_turn) override {
        post(std::move(first_turn));
        gtk_main();
        return m_exit_code;
    }

    void exit(int code) override {
        // Stored before the loop is told to quit, since run() reads it as soon as gtk_main
        // returns.
        m_exit_code = code;
        gtk_main_quit();
    }

private:
    static gboolean run_posted(gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        // Removes the source after one call; a true value would make GLib call the function again.
        return G_SOURCE_REMOVE;
    }

    static void set_icon(GtkWidget* window, const WindowIcon& icon) {
        // Four bytes per pixel: a 32 by 32 icon needs 4096 bytes. With any other length no icon is
        // set.
        if (icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4)) return;
        // The pixbuf borrows the pixels without copying them, and no release function is given, so
        // the icon's bytes must outlive GTK's use of the pixbuf.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                     icon.height, icon.width * 4, nullptr, nullptr);
        gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
        g_object_unref(pixbuf);
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
        return nullptr;  // pages open no windows of their own
    }

    // The web view's menu offers a browser's navigation (Back, Reload…) that
    // would leave or reload the page; the page draws the menus it wants.
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        // TRUE tells WebKit that the event is dealt with, so no menu appears.
        return TRUE;
    }

    // Links that would open a new window, or that are clicked with Ctrl or
    // Shift, go to the system's handler when the opener takes them; other
    // new-window requests are refused.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        auto* self = static_cast<GtkRuntime*>(data);
        // Response decisions are left to WebKit's default. The cast below is valid just for the
        // two navigation types.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        guint modifiers = webkit_navigation_action_get_modifiers(action);
        bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // A primary-button link click with Ctrl or Shift and without Alt, Meta or Super:
        // Ctrl+click counts, Ctrl+Alt+click does not.
        bool modified = link && webkit_navigation_action_get_mouse_button(action) == 1 &&
                        (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) &&
                        !(modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK));
        if (!new_window && !modified) return FALSE;
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The opener is asked only about external schemes, and its result decides whether WebKit
        // drops the navigation.
        if (is_external_link_scheme(uri) && self->m_app->open_external_link(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (new_window) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Reached by a modified click that the opener did not take; FALSE lets WebKit handle it as
        // usual in this view.
        return FALSE;
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        // Earlier stages of the load are passed over, so one load writes one record.
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* handle = static_cast<GtkWindowHandle*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        log_record(LogLevel::Info, kLogTarget,
                   "window " + handle->label() + ": page loaded " + std::string(uri ? uri : ""));
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* handle = static_cast<GtkWindowHandle*>(data);
        // Taken before the erase, which destroys the handle; from there on, handle must not be
        // used.
        GtkRuntime& self = handle->runtime();
        std::erase_if(self.m_windows, [&](const auto& w) { return w.get() == handle; });
        // Closing the last window ends the program with code 0.
        if (self.m_windows.empty()) self.exit(0);
    }

    // Finds the window a request came from; null when the view has no handle, which handle_ipc
    // answers with 405.
    GtkWindowHandle* handle_for(WebKitWebView* view) {
        for (auto& w : m_windows)
            if (w->view() == view) return w.get();
        return nullptr;
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkRuntime*>(data);
        std::string path = webkit_uri_scheme_request_get_path(request);
        // Paths under the command prefix go to handle_ipc; the rest are served from the embedded
        // assets, with the shell theme as it stands at that moment.
        if (path.starts_with(kIpcPrefix)) {
            self->handle_ipc(request, path);
            return;
        }
        ServedResponse response = serve_interface_request(self->m_app->context().assets,
                                                          self->m_app->context().configuration.security.csp,
                                                          {path, kPageOrigin, self->m_shell_theme});
        finish(request, response.status, response.headers,
               std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
    }

    // Turns a POST from a page into an InvokeRequest and passes it to the app. The reply may come
    // later and from another thread; it is posted back to the main loop and finished there.
    void handle_ipc(WebKitURISchemeRequest* request, const std::string& path) {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        GtkWindowHandle* handle = handle_for(webkit_uri_scheme_request_get_web_view(request));
        if (!method || std::string_view(method) != "POST" || !handle) {
            finish(request, 405, {{"Content-Type", "text/plain"}}, "");
            return;
        }
        InvokeRequest invoke;
        // The rest of the path is the percent-encoded command name: "a%20b" becomes "a b". An
        // invalid escape makes GLib return null, which turns into an empty command.
        char* command = g_uri_unescape_string(path.c_str() + kIpcPrefix.size(), nullptr);
        invoke.command = command ? command : "";
        g_free(command);
        // Each window has one web view, so both fields carry the same label.
        invoke.window = handle->label();
        invoke.webview = handle->label();
        // Only the interface the host serves itself is local; a page the view
        // was navigated to elsewhere is remote, whatever it sends.
        const char* page = webkit_web_view_get_uri(handle->view());
        std::string page_uri = page ? page : "";
        invoke.origin = page_uri.starts_with(std::string(kPageOrigin) + "/") ? RequestOrigin::own_interface()
                                                                             : RequestOrigin::remote(page_uri);
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
            SoupMessageHeadersIter iter;
            soup_message_headers_iter_init(&iter, headers);
            const char *name, *value;
            while (soup_message_headers_iter_next(&iter, &name, &value)) {
                std::string key = name;
                // Header names are case-insensitive, so they are lowered for the lookups of
                // "origin" and "content-type" below. A repeated header keeps its last value.
                for (auto& c : key) c = static_cast<char>(g_ascii_tolower(c));
                invoke.headers[key] = value;
            }
        }
        // A frame of another origin inside the page is not the interface either.
        if (auto origin = invoke.headers.find("origin");
            invoke.origin.local && origin != invoke.headers.end() && origin->second != kPageOrigin)
            invoke.origin = RequestOrigin::remote(origin->second);
        auto type = invoke.headers.find("content-type");
        // "application/json; charset=utf-8" still counts as JSON because the start of the value is
        // compared. Another type, or none, marks the body as raw.
        invoke.raw_body = type == invoke.headers.end() || !type->second.starts_with("application/json");
        invoke.body = read_body(request);

        // The reply can arrive after this callback has returned, so the request is kept alive
        // until the posted lambda releases it.
        g_object_ref(request);
        // A request is finished once; a second reply would finish a freed request.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // Copies of the responder share one flag through the shared_ptr.
        Responder responder = [this, request, answered](InvokeReply reply) {
            // exchange returns the old value: the first reply sees false and goes on, later ones
            // see true and stop, even when two threads reply at once.
            if (answered->exchange(true)) return;
            post([request, reply = std::move(reply)] {
                // Indexed by the number of reply.kind, so the order must match InvokeReply::Kind.
                static constexpr const char* kinds[] = {"json", "raw", "error"};
                const char* type = reply.kind == InvokeReply::Kind::Json ? "application/json"
                                   : reply.kind == InvokeReply::Kind::Raw ? "application/octet-stream"
                                                                          : "text/plain; charset=utf-8";
                // The status is 200 for error replies too; X-Tsr-Reply is what tells them apart.
                finish(request, 200,
                       {{"Content-Type", type}, {"X-Tsr-Reply", kinds[static_cast<int>(reply.kind)]},
                        {"Cache-Control", "no-store"}},
                       reply.body);
                // Balances the g_object_ref made before the responder was created.
                g_object_unref(request);
            });
        };
        m_app->invoke(std::move(invoke), std::move(responder));
    }

    // Lets set_theme call the private remember_theme.
    friend class GtkWindowHandle;

    // The page's last choice, kept for the next start's first frame.
    void remember_theme(const std::optional<std::string>& theme) {
        save_theme(m_theme_file, theme);
        // Also refreshes the value used for later page requests and windows, so a reload in this
        // run gets the new theme.
        m_shell_theme = resolve_shell_theme(theme, system_prefers_dark());
    }

    // Null until initialize(); the scheme and policy callbacks dereference it unchecked.
    App* m_app = nullptr;
    std::filesystem::path m_theme_file;
    std::string m_shell_theme = "dark";
    WebKitWebContext* m_web_context = nullptr;
    // Handles sit behind unique_ptr so that their addresses stay fixed while windows come and go.
    std::vector<std::unique_ptr<GtkWindowHandle>> m_windows;
    int m_exit_code = 0;
};

// Changes the toolkit's switch for the whole process, then saves the choice. None means following
// the desktop, and it is passed on as none, not as the theme it resolves to now.
void GtkWindowHandle::set_theme(std::optional<std::string> theme) {
    Window::set_theme(theme);
    apply_theme(theme);
    m_runtime.remember_theme(theme);
}

}  // namespace

// The runtime is returned unstarted: no display is opened until initialize() runs.
std::unique_ptr<Runtime> make_gtk_runtime() { return std::make_unique<GtkRuntime>(); }

}  // namespace tsr::fw
