// The program's named commands: every name the dispatcher knows, how each
// one runs and what it answers when its blocking work fails without an
// answer. The table is fixed at build time; names are matched byte for byte.
//
//   const CommandSpec* spec = find_command("opened_files");
//   if (spec && spec->runs == Runs::Task) ...
#pragma once

#include <span>
#include <string_view>

namespace tsr::commands {

class Call;

enum class Runs {
    Wrapper,     // at once on the window's thread, through the command's wrapper
    Dispatcher,  // at once on the window's thread, inside the dispatcher itself
    Task,        // as a task on the asynchronous run time
};

// Reads the call's context and keys, runs the operation and replies.
using Handler = void (*)(Call&);

struct CommandSpec {
    std::string_view name;
    Runs runs;
    // The reply when the command's blocking work ends without an answer;
    // empty where the command hands no work to the blocking pool or passes
    // the fault's own description on.
    std::string_view background_failure;
    Handler handler;
};

std::span<const CommandSpec> command_table();

const CommandSpec* find_command(std::string_view name, std::span<const CommandSpec> table = command_table());

}  // namespace tsr::commands
