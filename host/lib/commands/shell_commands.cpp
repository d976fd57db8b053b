#include <nlohmann/json.hpp>

#include "updates/update_check.h"
#include "lib/commands/handlers.h"
#include "lib/context.h"
#include "lib/opened_files.h"

namespace tsr::commands::handlers {

// Reads no keys, so any payload is accepted, a raw byte body included.
void opened_files(Call& call) {
    auto taken = take_opened_paths();
    call.reply(taken ? reply_json(nlohmann::json(*taken)) : reply_error(taken.error()));
}

// Network work runs on the blocking pool; every way the check can go wrong
// answers the one failure the interface knows.
void desktop_update_check(Call& call) {
    updates::UpdateCheckSettings settings = updates::built_in_update_settings();
    if (const ProgramSettings* program = call.app().state<ProgramSettings>()) settings.origin = program->update_origin;
    call.on_blocking_pool([settings = std::move(settings)] {
        // A fault thrown on the way (no memory) answers the same failure.
        try {
            auto reply = updates::desktop_update_check(settings);
            return reply ? fw::InvokeReply::json(reply.release_value()) : reply_error(reply.error());
        } catch (...) {
            return fw::InvokeReply::error(updates::kUpdateFailed);
        }
    });
}

}  // namespace tsr::commands::handlers
