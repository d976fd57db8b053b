// Our web-view application framework: an application built from plug-ins,
// one command handler and one setup hook, running windows whose pages are
// served from memory and reach the program through named commands.
//
//   Builder builder;
//   builder.plugin(std::make_unique<SomePlugin>())
//          .invoke_handler(invoke_handler)
//          .setup(setup_app);
//   auto app = builder.build(std::move(context), make_gtk_runtime());
//   if (!app) fail(app.error().text());
//   app.value()->run();                               // does not come back
//
// Two runtimes carry it: GTK with WebKitGTK for the real window, and a
// test-only loopback HTTP transport for headless browsers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/access.h"
#include "framework/context.h"
#include "framework/result.h"

namespace tsr::fw {

class App;

// Local page origin of the real window; the loopback transport has its own.
inline constexpr const char* kPageScheme = "tsr";
inline constexpr const char* kPageOrigin = "tsr://localhost";
// Commands arrive as POST <origin>/__tsr/ipc/<command>.
inline constexpr std::string_view kIpcPrefix = "/__tsr/ipc/";

struct InvokeRequest {
    std::string command;
    std::string window;   // label of the window the page runs in
    std::string webview;  // label of the web view; each window holds one, of the same label
    RequestOrigin origin;  // set by the transport from the page that sent the request
    std::string body;    // JSON text, or raw bytes when raw_body is set
    bool raw_body = false;
    std::map<std::string, std::string> headers;  // lower-case names
};

struct InvokeReply {
    enum class Kind {
        Json,   // body is JSON text
        Raw,    // body is bytes
        Error,  // body is the one failure text
    };
    Kind kind = Kind::Json;
    std::string body;

    static InvokeReply json(std::string text) { return {Kind::Json, std::move(text)}; }
    static InvokeReply raw(std::string bytes) { return {Kind::Raw, std::move(bytes)}; }
    static InvokeReply error(std::string text) { return {Kind::Error, std::move(text)}; }
};

// Delivers exactly one reply; may be called from any thread.
using Responder = std::function<void(InvokeReply)>;
using InvokeHandler = std::function<void(App&, InvokeRequest, Responder)>;
using SetupHook = std::function<Result<void>(App&)>;

// A framework operation that passed the access check.
struct FrameworkCall {
    std::string area;       // "window" of "plugin:window|set_focus"
    std::string operation;  // "set_focus"
    InvokeRequest request;
    std::vector<const CommandGrant*> grants;  // the grants that admitted it
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string name() const = 0;
    // Runs while the application is built, in registration order.
    virtual Result<void> initialize(App&) { return {}; }
    // Whether the plug-in answers the framework operations of an area.
    virtual bool serves(std::string_view /*area*/) const { return false; }
    virtual void handle(App&, FrameworkCall, Responder responder) {
        responder(InvokeReply::error("operation not served"));
    }
};

// The state a window reports to the page's window queries.
struct WindowState {
    std::string title;
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    bool resizable = true;
    bool decorated = true;
    bool closable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool always_on_top = false;
    Size inner_size;
    Size outer_size;
    double scale_factor = 1.0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    virtual void unminimize() = 0;
    virtual void set_focus() = 0;
    virtual void emit(const std::string& event, const std::string& payload_json) = 0;
    virtual WindowState state() const { return {}; }
    virtual void toggle_maximize() {}
    // "light", "dark", or none to follow the system.
    virtual void set_theme(std::optional<std::string> theme) { m_theme = std::move(theme); }
    virtual std::optional<std::string> theme() const { return m_theme; }
    // The toolkit's window (a GtkWindow* in the GTK runtime), for dialog parents.
    virtual void* native_handle() const { return nullptr; }

private:
    std::optional<std::string> m_theme;
};

// What carries the application: creates windows, serves pages, runs the loop.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual Result<void> initialize(App& app) = 0;
    virtual Result<void> create_window(App& app, const WindowSettings& settings) = 0;
    virtual Window* window(std::string_view label) = 0;
    virtual std::vector<Window*> windows() = 0;
    // Runs fn on the main thread's loop.
    virtual void post(std::function<void()> fn) = 0;
    // Runs the loop until the application exits; answers the exit code.
    virtual int run(std::function<void()> first_turn) = 0;
    virtual void exit(int code) = 0;
};

class App {
public:
    App(AppContext context, std::unique_ptr<Runtime> runtime, InvokeHandler handler, SetupHook setup);
    ~App();

    const AppContext& context() const { return m_context; }
    Runtime& runtime() { return *m_runtime; }

    // What the program keeps for the application's lifetime beside the
    // context, one value of each type: its own settings, its feature stores.
    // The first value managed of a type stays (pointers that state handed
    // out never dangle), so a later manage of the type is ignored; state
    // answers nullptr for a type never managed. A value that changes after
    // start guards itself: state may be read from any thread.
    template <typename T>
    void manage(T value) {
        std::lock_guard lock(m_state_mutex);
        m_state.try_emplace(std::type_index(typeid(T)), std::make_shared<T>(std::move(value)));
    }
    template <typename T>
    T* state() const {
        std::lock_guard lock(m_state_mutex);
        auto it = m_state.find(std::type_index(typeid(T)));
        return it == m_state.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Registers a plug-in on the running application.
    Result<void> register_plugin(std::unique_ptr<Plugin> plugin);
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return m_plugins; }

    // Admits or refuses the request, then hands it to the program's handler
    // (bare command names) or to the framework operation it names.
    void invoke(InvokeRequest request, Responder responder);
    void emit(const std::string& event, const std::string& payload_json);
    void emit_to(std::string_view label, const std::string& event, const std::string& payload_json);
    Window* get_window(std::string_view label) { return m_runtime->window(label); }

    // Scripts that every page gets at document start, after the command shim.
    void add_page_script(std::string source) { m_page_scripts.push_back(std::move(source)); }
    const std::vector<std::string>& page_scripts() const { return m_page_scripts; }
    // Where links that leave the web view go (set by the opener); answers
    // whether the link was taken.
    void set_external_link_handler(std::function<bool(const std::string& url)> handler) {
        m_link_handler = std::move(handler);
    }
    bool open_external_link(const std::string& url) { return m_link_handler && m_link_handler(url); }

    // Runs the event loop and ends the process when the application exits.
    [[noreturn]] void run();
    // The loop for tests: answers the exit code instead of ending the process.
    int run_loop();

private:
    friend class Builder;
    void first_turn();
    void invoke_framework(InvokeRequest request, std::vector<const CommandGrant*> grants, Responder responder);

    AppContext m_context;
    std::unique_ptr<Runtime> m_runtime;
    InvokeHandler m_handler;
    SetupHook m_setup;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    std::vector<std::string> m_page_scripts;
    std::function<bool(const std::string&)> m_link_handler;
    mutable std::mutex m_state_mutex;
    std::map<std::type_index, std::shared_ptr<void>> m_state;
};

class Builder {
public:
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupHook hook);
    // Consumes the builder.
    Result<std::unique_ptr<App>> build(AppContext context, std::unique_ptr<Runtime> runtime);

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    InvokeHandler m_handler;
    SetupHook m_setup;
};

// The runtime of the real window: GTK 3 and WebKitGTK.
std::unique_ptr<Runtime> make_gtk_runtime();

// Source of the script every page gets at document start: the marker that
// the page runs inside the host and the page side of commands and events.
std::string page_shim_source(std::string_view transport);

}  // namespace tsr::fw
