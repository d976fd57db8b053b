/*
 * Refuses the handoff commands: no handler here does any transfer work. Each one ends by answering
 * that the command is not available, directly or through a shared helper that is given the names
 * of its text keys.
 */
#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {

// The calling window comes before the keys: without one nothing is read.
void handoff_configure(Call& call) {
    if (!call.calling_window()) return;
    CommandArgs& args = call.args();
    // Both values are dropped; they are read because a failed read makes args_failed() end the
    // handler before the not-available answer.
    [[maybe_unused]] std::optional<bool> enabled = args.optional_flag("enabled");
    [[maybe_unused]] bool visible = args.flag("visible");
    if (call.args_failed()) return;
    call.not_available();
}

void handoff_peers(Call& call) { call.not_available(); }
void handoff_send(Call& call) { texts_then_not_available(call, {"peerId", "documentId", "transferId"}); }
void handoff_status(Call& call) { texts_then_not_available(call, {"peerId", "transferId"}); }
void handoff_cancel(Call& call) { texts_then_not_available(call, {"transferId"}); }
void handoff_suspend(Call& call) { call.not_available(); }
void handoff_pending(Call& call) { call.not_available(); }
void handoff_read(Call& call) { texts_then_not_available(call, {"transferId"}); }
void handoff_ack(Call& call) { texts_then_not_available(call, {"transferId"}); }

}  // namespace tsr::commands::handlers
