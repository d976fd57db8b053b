// The one handler of the program's named commands. A known name runs at
// once on the window's thread or starts a task on the asynchronous run time
// and comes back without waiting; an unknown name is answered
// "Command NAME not found".
#pragma once

#include <span>

#include "framework/app.h"
#include "lib/commands/command_table.h"

namespace tsr {

namespace commands {
class TaskRuntime;
}

void invoke_handler(fw::App& app, fw::InvokeRequest request, fw::Responder responder);

// Routes one call through `table`; answers false, sending nothing, for a
// name the table does not hold. Tasks run on `runtime`, by default the
// process's shared run time.
bool dispatch(fw::App& app, fw::InvokeRequest request, fw::Responder responder,
              std::span<const commands::CommandSpec> table = commands::command_table(),
              commands::TaskRuntime* runtime = nullptr);

}  // namespace tsr
