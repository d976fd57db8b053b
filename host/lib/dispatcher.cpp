/*
 * Finds the spec for a command name and runs its handler, either in place or as a task.
 * invoke_handler answers unknown names itself and passes the rest to dispatch, and both ways of
 * running go through run_handler.
 */
#include "lib/dispatcher.h"

#include <exception>
#include <memory>

#include "lib/commands/call.h"
#include "lib/commands/task_runtime.h"

namespace tsr {
namespace {

using commands::Call;
using commands::CommandSpec;

// A handler that fails on the way replies the fault's description instead
// of leaving the page's call pending; the program's next call is served as
// usual.
void run_handler(const CommandSpec& spec, Call& call) {
    try {
        spec.handler(call);
    } catch (const std::exception& fault) {
        call.reply(fw::InvokeReply::error("command " + call.command() + " failed: " + fault.what()));
    } catch (...) {
        call.reply(fw::InvokeReply::error("command " + call.command() + " failed"));
    }
}

}  // namespace

bool dispatch(fw::App& app, fw::InvokeRequest request, fw::Responder responder, std::span<const CommandSpec> table,
              commands::TaskRuntime* runtime) {
    const CommandSpec* spec = commands::find_command(request.command, table);
    if (!spec) return false;
    // Here the call lives on the stack and ends with this block, once the handler has returned.
    if (spec->runs != commands::Runs::Task) {
        Call call(app, std::move(request), std::move(responder), spec->background_failure);
        run_handler(*spec, call);
        return true;
    }
    commands::TaskRuntime& tasks = runtime ? *runtime : commands::TaskRuntime::shared();
    auto call = std::make_shared<Call>(app, std::move(request), std::move(responder), spec->background_failure, &tasks);
    // The task keeps a bare pointer into the table, so a table passed by the caller must outlive
    // it. The call is shared because std::function needs a copyable target.
    tasks.spawn([spec, call]() mutable {
        run_handler(*spec, *call);
        call.reset();
    });
    return true;
}

void invoke_handler(fw::App& app, fw::InvokeRequest request, fw::Responder responder) {
    // Checked before dispatch(), which takes over the responder and sends nothing for an unknown
    // name.
    if (!commands::find_command(request.command)) {
        responder(fw::InvokeReply::error("Command " + request.command + " not found"));
        return;
    }
    dispatch(app, std::move(request), std::move(responder));
}

}  // namespace tsr
