/*
 * Carries one command from its request to a single answer, whichever thread gives it. A handler
 * reads its arguments through the call, which sends the failure itself when one is bad, and then
 * answers directly or hands slow work to the blocking pool. Every answer passes one atomic flag
 * that lets only the first through. Pool work holds a share of the call, so the destructor's
 * fallback answer comes only after the last holder has let go.
 */
#include "lib/commands/call.h"

#include <optional>

#include "lib/commands/task_runtime.h"

namespace tsr::commands {
namespace {

std::string fault_text(std::string_view background_failure, const std::string& description) {
    if (!background_failure.empty()) return std::string(background_failure);
    return "background task failed: " + description;
}

}  // namespace

// The arguments are built from the member m_request, since the parameter has been moved from by
// then; this needs m_request to stay declared before m_args.
Call::Call(fw::App& app, fw::InvokeRequest request, fw::Responder responder, std::string_view background_failure,
           TaskRuntime* runtime)
    : m_app(app),
      m_request(std::move(request)),
      m_responder(std::move(responder)),
      m_background_failure(background_failure),
      m_runtime(runtime),
      m_args(m_request.command, m_request) {}

Call::~Call() {
    if (replied()) return;
    if (!m_background_failure.empty())
        reply(fw::InvokeReply::error(std::string(m_background_failure)));
    else
        reply(fw::InvokeReply::error("command " + m_request.command + " ended without an answer"));
}

bool Call::args_failed() {
    if (!m_args.failed()) return false;
    reply(fw::InvokeReply::error(m_args.failure()));
    return true;
}

fw::Window* Call::calling_window() {
    fw::Window* window = m_request.window.empty() ? nullptr : m_app.get_window(m_request.window);
    if (!window) reply(fw::InvokeReply::error("current webview is not a WebviewWindow"));
    return window;
}

void Call::reply(fw::InvokeReply reply) {
    // The exchange tests and sets in one step, so of two threads answering at once just one
    // reaches the responder.
    if (m_replied.exchange(true)) return;
    fw::Responder responder = std::move(m_responder);
    m_responder = nullptr;
    if (responder) responder(std::move(reply));
}

void Call::on_blocking_pool(std::function<fw::Result<fw::InvokeReply>()> job) {
    TaskRuntime& runtime = m_runtime ? *m_runtime : TaskRuntime::shared();
    // The captured self keeps the call alive while the job waits and runs, and needs a call owned
    // by a shared_ptr. The runtime is captured by reference and must outlive the job.
    runtime.blocking([self = shared_from_this(), job = std::move(job), &runtime] {
        std::optional<fw::InvokeReply> outcome;
        try {
            auto answered = job();
            outcome = answered ? answered.release_value()
                               : fw::InvokeReply::error(fault_text(self->m_background_failure, answered.error().text()));
        } catch (const std::exception& fault) {
            outcome = fw::InvokeReply::error(fault_text(self->m_background_failure, fault.what()));
        } catch (...) {
            outcome = fw::InvokeReply::error(fault_text(self->m_background_failure, "unknown fault"));
        }
        runtime.spawn([self, outcome = std::move(*outcome)]() mutable { self->reply(std::move(outcome)); });
    });
}

void texts_then_not_available(Call& call, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) call.args().text(key);
    if (call.args_failed()) return;
    call.not_available();
}

fw::InvokeReply reply_json(const nlohmann::json& value) {
    // The default error handler would throw on a string that is not UTF-8.
    return fw::InvokeReply::json(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

fw::InvokeReply reply_json(const nlohmann::ordered_json& value) {
    return fw::InvokeReply::json(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

fw::InvokeReply reply_null() { return fw::InvokeReply::json("null"); }

fw::InvokeReply reply_bytes(std::string bytes) { return fw::InvokeReply::raw(std::move(bytes)); }

fw::InvokeReply reply_error(const fw::Error& error) { return fw::InvokeReply::error(error.text()); }

}  // namespace tsr::commands
