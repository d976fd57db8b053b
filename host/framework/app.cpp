#include "framework/app.h"

#include <cstdio>
#include <cstdlib>

#include "framework/log_sink.h"

namespace tsr::fw {

App::App(AppContext context, std::unique_ptr<Runtime> runtime, InvokeHandler handler, SetupHook setup)
    : m_context(std::move(context)), m_runtime(std::move(runtime)), m_handler(std::move(handler)),
      m_setup(std::move(setup)) {}

App::~App() = default;

std::optional<std::string> App::register_plugin(std::unique_ptr<Plugin> plugin) {
    if (auto error = plugin->initialize(*this)) return error;
    m_plugins.push_back(std::move(plugin));
    return std::nullopt;
}

void App::invoke(InvokeRequest request, Responder responder) {
    if (!m_handler) {
        responder(InvokeReply::error("Command " + request.command + " not found"));
        return;
    }
    m_handler(*this, std::move(request), std::move(responder));
}

void App::emit(const std::string& event, const std::string& payload_json) {
    for (Window* window : m_runtime->windows()) window->emit(event, payload_json);
}

void App::first_turn() {
    for (const auto& settings : m_context.configuration.windows) {
        if (!settings.create_at_start) continue;
        if (auto error = m_runtime->create_window(*this, settings)) {
            std::fprintf(stderr, "Failed to setup app: %s\n", error->c_str());
            std::exit(1);
        }
    }
    if (m_setup) {
        if (auto error = m_setup(*this)) {
            std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", error->c_str());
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

Built<std::unique_ptr<App>> Builder::build(AppContext context, std::unique_ptr<Runtime> runtime) {
    auto app = std::make_unique<App>(std::move(context), std::move(runtime), std::move(m_handler), std::move(m_setup));
    if (auto error = app->runtime().initialize(*app)) return *error;
    for (auto& plugin : m_plugins) {
        std::string name = plugin->name();
        if (auto error = app->register_plugin(std::move(plugin))) return "plug-in " + name + ": " + *error;
    }
    m_plugins.clear();
    return app;
}

std::string page_shim_source(std::string_view transport) {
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
    listen(event, handler) {
      if (internals.transport === 'loopback' && !eventSource) {
        eventSource = new EventSource('/__tsr/events');
        eventSource.onmessage = (message) => {
          const { event: name, payload } = JSON.parse(message.data);
          internals.dispatch(name, payload);
        };
      }
      const id = nextListener++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return Promise.resolve(() => { const set = listeners.get(event); if (set) set.delete(id); });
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
    source.replace(source.find("@TRANSPORT@"), 11, transport);
    return source;
}

}  // namespace tsr::fw
