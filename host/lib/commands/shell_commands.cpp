#include <nlohmann/json.hpp>

#include "updates/update_check.h"
#include "lib/commands/handlers.h"
#include "lib/context.h"
#include "lib/opened_files.h"

namespace tsr::commands::handlers {

// Reads no keys, so any payload is accepted, a raw byte body included.
void opened_files(Call& call) {
    TakenPaths taken = take_opened_paths();
    if (!taken.ok) return call.reply(fw::InvokeReply::error("documents.io"));
    call.reply(reply_json(nlohmann::json(taken.paths)));
}

// Network work runs on the blocking pool; every way the check can go wrong
// answers the one failure the interface knows.
void desktop_update_check(Call& call) {
    updates::UpdateCheckSettings settings = updates::built_in_update_settings();
    if (const ProgramSettings* program = call.app().state<ProgramSettings>()) settings.origin = program->update_origin;
    call.on_blocking_pool([settings = std::move(settings)] {
        try {
            updates::UpdateCheckResult result = updates::desktop_update_check(settings);
            if (result.ok) return fw::InvokeReply::json(std::move(result.reply_json));
        } catch (...) {
        }
        return fw::InvokeReply::error(updates::kUpdateFailed);
    });
}

}  // namespace tsr::commands::handlers
