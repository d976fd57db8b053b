// One command call on its way to its one reply. The call owns the request
// and the responder; the first reply is sent and every later one dropped,
// and a call that is let go without a reply (its handler failed on the way)
// still answers, so that the page's pending call never waits for ever.
//
//   void delete_known_file(Call& call) {
//       std::string path = call.args().text("path");
//       if (call.args_failed()) return;            // the argument failure is sent
//       call.reply(reply_null());
//   }
//
// Blocking work of an asynchronous command goes to the blocking pool with
// `on_blocking_pool`; when that work fails without an answer (answers an
// error, or throws) the call answers its command's background failure.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/app.h"
#include "lib/commands/command_args.h"

namespace tsr::commands {

class TaskRuntime;

inline constexpr std::string_view kNotAvailable = "not available in this build";

class Call : public std::enable_shared_from_this<Call> {
public:
    // `background_failure` is the reply when blocking work fails without an
    // answer; empty means the fault's own description is sent instead.
    Call(fw::App& app, fw::InvokeRequest request, fw::Responder responder, std::string_view background_failure,
         TaskRuntime* runtime = nullptr);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    fw::App& app() { return m_app; }
    const fw::InvokeRequest& request() const { return m_request; }
    const std::string& command() const { return m_request.command; }
    CommandArgs& args() { return m_args; }

    // Sends the argument failure when one was met; answers whether it did.
    bool args_failed();

    // The calling window, or nullptr after replying "current webview is not
    // a WebviewWindow".
    fw::Window* calling_window();

    void reply(fw::InvokeReply reply);
    bool replied() const { return m_replied.load(); }

    // Runs `job` on the blocking pool and sends its reply from a worker; a
    // job that fails is answered as the command's background failure. Only
    // for calls that run as tasks.
    void on_blocking_pool(std::function<fw::Result<fw::InvokeReply>()> job);

    // The reply of commands whose owner this build does not have yet.
    void not_available() { reply(fw::InvokeReply::error(std::string(kNotAvailable))); }

private:
    fw::App& m_app;
    fw::InvokeRequest m_request;
    fw::Responder m_responder;
    std::string_view m_background_failure;
    TaskRuntime* m_runtime;
    CommandArgs m_args;
    std::atomic<bool> m_replied{false};
};

using CallPtr = std::shared_ptr<Call>;

// For commands whose keys are all texts and whose owner this build does not
// have yet: reads the keys in order, then answers as `not_available`.
void texts_then_not_available(Call& call, std::initializer_list<std::string_view> keys);

// Reply encodings. JSON text is compact; a text that is not UTF-8 (a path
// from the file system) travels with U+FFFD in place of its bad bytes.
fw::InvokeReply reply_json(const nlohmann::json& value);
fw::InvokeReply reply_json(const nlohmann::ordered_json& value);
fw::InvokeReply reply_null();
fw::InvokeReply reply_bytes(std::string bytes);
// The failure's text, exactly: the command's code, sentence or the system's text.
fw::InvokeReply reply_error(const fw::Error& error);

}  // namespace tsr::commands
