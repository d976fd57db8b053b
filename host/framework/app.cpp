/*
 * Puts an application together, carries it through its event loop and routes page requests.
 * Builder collects plug-ins, handler and setup hook, and build initializes the plug-ins before the
 * runtime; the loop's first turn then opens the start windows and runs the hook. Each request goes
 * through the access check in invoke, then to the program's handler or, through invoke_framework,
 * to a core area or the first plug-in that serves the area. The script from page_shim_source is
 * the page's end of that path: it posts commands and passes events to listeners.
 */
#include "framework/app.h"

#include <cstdio>
#include <cstdlib>

#include "framework/core_operations.h"
#include "framework/log_sink.h"

namespace tsr::fw {

App::App(AppContext context, std::unique_ptr<Runtime> runtime, InvokeHandler handler, SetupHook setup)
    : m_context(std::move(context)), m_runtime(std::move(runtime)), m_handler(std::move(handler)),
      m_setup(std::move(setup)) {}

App::~App() = default;

Result<void> App::register_plugin(std::unique_ptr<Plugin> plugin) {
    // A plug-in joins the list only after it has initialized, so a failed one is dropped here and
    // gets no calls, and plugins() does not list it yet while its initialize runs.
    TRY(plugin->initialize(*this));
    m_plugins.push_back(std::move(plugin));
    return {};
}

void App::invoke(InvokeRequest request, Responder responder) {
    // An empty webview label is taken to mean the web view that carries the window's label.
    RequestSource source{request.window, request.webview.empty() ? request.window : request.webview, request.origin};
    AccessDecision decision = check_command_access(m_context.grants, request.command, source);
    if (!decision.admitted) {
        responder(InvokeReply::error(refusal_text(request.command)));
        return;
    }
    if (is_framework_key(request.command)) {
        invoke_framework(std::move(request), std::move(decision.grants), std::move(responder));
        return;
    }
    if (!m_handler) {
        responder(InvokeReply::error("Command " + request.command + " not found"));
        return;
    }
    m_handler(*this, std::move(request), std::move(responder));
}

void App::invoke_framework(InvokeRequest request, std::vector<const CommandGrant*> grants, Responder responder) {
    std::string_view key = request.command;
    // invoke has already checked for the prefix, which this cut relies on.
    key.remove_prefix(kFrameworkKeyPrefix.size());
    std::size_t bar = key.find('|');
    if (bar == std::string_view::npos) {
        responder(InvokeReply::error("Command " + request.command + " not found"));
        return;
    }
    // The first bar splits the key: "plugin:a|b|c" gives area "a" and operation "b|c". Braced
    // initializers run left to right, so both strings are copied out before request, which key
    // views, is moved away.
    FrameworkCall call{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1)), std::move(request),
                       std::move(grants)};
    if (is_core_area(call.area)) {
        serve_core_operation(*this, std::move(call), std::move(responder));
        return;
    }
    // Registration order decides when two plug-ins serve one area; calls to core areas never get
    // here.
    for (auto& plugin : m_plugins) {
        if (!plugin->serves(call.area)) continue;
        plugin->handle(*this, std::move(call), std::move(responder));
        return;
    }
    responder(InvokeReply::error(unsupported_text(call)));
}

namespace {

// Events are announced by name and size only: payloads may carry paths.
void log_emitted(std::string_view target, const std::string& event, const std::string& payload_json) {
    // Parsing without exceptions turns bad JSON into a value that is not an array, so the record
    // just omits the count.
    auto payload = nlohmann::json::parse(payload_json, nullptr, false);
    std::string size = payload.is_array() ? " with " + std::to_string(payload.size()) + " entries" : "";
    log_record(LogLevel::Info, "tsr_framework::event",
               "event " + event + " emitted to " + std::string(target) + size);
}

}  // namespace

void App::emit(const std::string& event, const std::string& payload_json) {
    for (Window* window : m_runtime->windows()) window->emit(event, payload_json);
    log_emitted("all windows", event, payload_json);
}

void App::emit_to(std::string_view label, const std::string& event, const std::string& payload_json) {
    if (Window* window = m_runtime->window(label)) window->emit(event, payload_json);
    log_emitted("window " + std::string(label), event, payload_json);
}

void App::first_turn() {
    // Windows come before the setup hook, which can therefore look them up with get_window. A
    // failure in either ends the process with code 1.
    for (const auto& settings : m_context.configuration.windows) {
        if (!settings.create_at_start) continue;
        if (auto created = m_runtime->create_window(*this, settings); !created) {
            std::fprintf(stderr, "Failed to setup app: %s\n", created.error().text().c_str());
            std::exit(1);
        }
    }
    if (m_setup) {
        if (auto set_up = m_setup(*this); !set_up) {
            std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                         set_up.error().text().c_str());
            std::exit(1);
        }
    }
}

int App::run_loop() {
    return m_runtime->run([this] { first_turn(); });
}

void App::run() {
    int code = run_loop();
    std::fflush(stdout);
    std::exit(code);
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    m_handler = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    m_setup = std::move(hook);
    return *this;
}

Result<std::unique_ptr<App>> Builder::build(AppContext context, std::unique_ptr<Runtime> runtime) {
    auto app = std::make_unique<App>(std::move(context), std::move(runtime), std::move(m_handler), std::move(m_setup));
    // Plug-ins come first: a second launch hands over to the running copy and
    // ends here, before the runtime opens a display or its web-view data.
    for (auto& plugin : m_plugins) {
        // The name is read now because the move below empties the pointer, and the error text
        // still needs it.
        std::string name = plugin->name();
        if (auto registered = app->register_plugin(std::move(plugin)); !registered)
            return registered.release_error().prefixed("plug-in " + name);
    }
    m_plugins.clear();
    TRY(app->runtime().initialize(*app));
    return app;
}

std::string page_shim_source(std::string_view transport) {
    // The script returns early if the page already has its internals, so a second run changes
    // nothing. invoke picks the reply's form from the X-Tsr-Reply header and throws the text for
    // anything but raw or json. listen asks the host first, so a refusal throws before a handler
    // is stored. dispatch walks a copy of the handlers, so one may unsubscribe while it runs, and
    // rethrows errors from a timer so that the other handlers still get the event.
    std::string source = R"JS((() => {
  'use strict';
  if (window.__TSR_INTERNALS__) return;
  const listeners = new Map();
  let nextListener = 1;
  let eventSource = null;
  const decodeFailure = (text) => text;
  const internals = {
    transport: '@TRANSPORT@',
    async invoke(command, args, options) {
      const headers = Object.assign({}, options && options.headers);
      let body;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        body = args;
        headers['Content-Type'] = 'application/octet-stream';
      } else {
        body = JSON.stringify(args === undefined ? {} : args);
        headers['Content-Type'] = 'application/json';
      }
      const response = await fetch('/__tsr/ipc/' + encodeURIComponent(command), {
        method: 'POST', body, headers, credentials: 'same-origin', cache: 'no-store',
      });
      const kind = response.headers.get('X-Tsr-Reply');
      if (kind === 'raw') return new Uint8Array(await response.arrayBuffer());
      const text = await response.text();
      if (kind === 'json') return JSON.parse(text);
      throw decodeFailure(text);
    },
    async listen(event, handler) {
      const id = nextListener++;
      // The host's grants decide whether this page may hear events at all.
      await internals.invoke('plugin:event|listen', { event, handler: id });
      if (internals.transport === 'loopback' && !eventSource) {
        eventSource = new EventSource('/__tsr/events');
        eventSource.onmessage = (message) => {
          const { event: name, payload } = JSON.parse(message.data);
          internals.dispatch(name, payload);
        };
      }
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return () => {
        const set = listeners.get(event);
        if (!set || !set.delete(id)) return;
        internals.invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
      };
    },
    dispatch(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const handler of [...set.values()]) {
        try { handler({ event, payload }); } catch (error) { setTimeout(() => { throw error; }); }
      }
    },
  };
  Object.defineProperty(window, '__TSR_INTERNALS__', { value: Object.freeze(internals) });
})();
)JS";
    // The marker is 11 characters long, and its first occurrence is the one replaced. transport
    // goes into a single-quoted script string as it is, so it must contain no quote, backslash or
    // line break.
    source.replace(source.find("@TRANSPORT@"), 11, transport);
    return source;
}

}  // namespace tsr::fw
