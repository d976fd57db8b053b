// The host's entry: assembles the application on the framework, builds the
// built-in context on a start-up thread of its own and runs the event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/log_sink.h"
#include "lib/context.h"

namespace tsr {

inline constexpr int kStartupFailureExitCode = 101;
inline constexpr std::size_t kStartupThreadStack = 8u * 1024 * 1024;

// Called by main and nothing else; does not come back.
[[noreturn]] void run();

struct StartupParts {
    std::function<fw::Result<ProgramContext>()> build_context;
    std::function<std::unique_ptr<fw::Runtime>()> make_runtime;
    // Plug-ins behind the program's own; the preview window gives its page
    // the test hook here. The program adds none.
    std::function<void(fw::Builder&)> add_plugins;
};

StartupParts default_startup_parts();

// The program's own plug-ins, in the order they initialise: the hand-over
// to a running copy, the dialogs and the opener.
std::vector<std::unique_ptr<fw::Plugin>> program_plugins();
[[noreturn]] void run_with(StartupParts parts);

// Runs fn on a thread with an 8 MiB stack and waits for it. Ends the process
// with exit code 101 when the thread cannot start or fn fails (answers an
// error or throws).
ProgramContext build_context_on_startup_thread(const std::function<fw::Result<ProgramContext>()>& fn);

// The setup hook: queues the launch arguments (relative paths made whole
// against the working directory), starts the log, then readies the documents.
fw::Result<void> setup_app(fw::App& app);
fw::Result<void> setup_app_with(fw::App& app, const std::vector<std::string>& args, const fw::LogSettings& log);

// Reads the document key ring from the configuration folder into the
// application's state (a ring that cannot be read leaves the document
// commands answering "documents.key"), makes the documents' stores over
// the application's folders, and removes the temporary files
// that writes cut short by a crash left in the program's folders, in
// the Documents folder and in the folders noted by interrupted writes,
// and the parked documents of earlier runs.
void setup_documents(fw::App& app, const std::string& identifier);

fw::LogSettings log_settings(const std::string& identifier);

// The process's argument list as text, program path first.
std::vector<std::string> process_args();

}  // namespace tsr
