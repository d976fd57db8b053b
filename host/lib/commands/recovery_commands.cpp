// The crash-recovery commands over the recovery slots of the documents' stores.
#include "lib/commands/document_state.h"
#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {

// Unlike the reads and writes below, this runs inside the command and not on the pool.
// recovery_write takes a token of this kind and hands it to accept().
void recovery_begin(Call& call) {
    auto begun = document_stores(call).recovery->begin();
    if (!begun) return call.reply(reply_error(begun.error()));
    call.reply(reply_json(nlohmann::ordered_json{{"token", begun->token}, {"production", begun->production}}));
}

void recovery_read(Call& call) {
    std::string slot = call.args().text("slot");
    if (call.args_failed()) return;
    auto stores = document_stores(call);
    // The job can run after this handler has returned, so it holds its own slot name and its own
    // copy of stores and refers to no local.
    on_pool_answering(call, [stores, slot = std::move(slot)]() -> fw::Result<fw::InvokeReply> {
        return reply_bytes(TRY(stores.recovery->read(slot)));
    });
}

// Stale writes are refused here, in the command's task, before anything is
// sealed or touches the disk; the accepted ones are written on the pool.
void recovery_write(Call& call) {
    CommandArgs& args = call.args();
    std::string slot = args.text("slot");
    std::string token = args.text("token");
    std::uint64_t revision = args.u64("revision");
    std::optional<std::string> text = args.optional_text("text");
    if (call.args_failed()) return;
    // Checked before accept(), so a write that fails here never reaches the revision check.
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    auto stores = document_stores(call);
    auto accepted = stores.recovery->accept(slot, token, revision);
    // accept() has three outcomes: an error is answered as an error, a refused write as plain JSON
    // false, and only true goes on to the pool.
    if (!accepted) return call.reply(reply_error(accepted.error()));
    if (!*accepted) return call.reply(reply_json(nlohmann::json(false)));
    on_pool_answering(call, [stores, slot = std::move(slot), token = std::move(token), revision,
                           text = std::move(text)]() -> fw::Result<fw::InvokeReply> {
        return reply_json(nlohmann::json(TRY(stores.recovery->write_accepted(slot, token, revision, text))));
    });
}

void recovery_archive(Call& call) {
    std::string slot = call.args().text("slot");
    std::string text = call.args().text("text");
    if (call.args_failed()) return;
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    // Only success or failure counts here, the kind itself is not used; a bad slot name is
    // answered without starting a pool job.
    if (auto kind = documents::recovery_slot_kind(slot); !kind) return call.reply(reply_error(kind.error()));
    auto stores = document_stores(call);
    on_pool_answering(call, [stores, slot = std::move(slot), text = std::move(text)]() -> fw::Result<fw::InvokeReply> {
        // TRY leaves the lambda with the store's error, so the null reply is reached only after
        // the archive succeeded.
        TRY(stores.recovery->archive(slot, text));
        return reply_null();
    });
}

}  // namespace tsr::commands::handlers
