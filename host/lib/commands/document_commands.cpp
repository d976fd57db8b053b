#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {

void list_documents(Call& call) { call.not_available(); }
void read_opened_file(Call& call) { texts_then_not_available(call, {"path"}); }
void read_document_preview(Call& call) { texts_then_not_available(call, {"path"}); }
void rename_known_file(Call& call) { texts_then_not_available(call, {"path", "newName"}); }
void delete_known_file(Call& call) { texts_then_not_available(call, {"path"}); }
void pick_document(Call& call) { call.not_available(); }

void document_prepare(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] DocumentKind kind = args.document_kind("kind");
    [[maybe_unused]] std::string json = args.text("json");
    [[maybe_unused]] std::optional<std::string> preview = args.optional_text("preview");
    if (call.args_failed()) return;
    call.not_available();
}

void document_publish(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string document_id = args.text("documentId");
    [[maybe_unused]] std::string name = args.text("name");
    [[maybe_unused]] std::optional<std::string> known_path = args.optional_text("knownPath");
    [[maybe_unused]] std::optional<std::string> target_id = args.optional_text("targetId");
    if (call.args_failed()) return;
    call.not_available();
}

void document_discard(Call& call) { texts_then_not_available(call, {"documentId"}); }

// Takes the whole request (raw bytes, a byte array or an object with base64
// `data`); telling those apart belongs to the decoder.
void document_decode(Call& call) { call.not_available(); }

void document_preview(Call& call) { texts_then_not_available(call, {"path"}); }
void recovery_begin(Call& call) { call.not_available(); }
void recovery_read(Call& call) { texts_then_not_available(call, {"slot"}); }

void recovery_write(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string slot = args.text("slot");
    [[maybe_unused]] std::string token = args.text("token");
    [[maybe_unused]] std::uint64_t revision = args.u64("revision");
    [[maybe_unused]] std::optional<std::string> text = args.optional_text("text");
    if (call.args_failed()) return;
    call.not_available();
}

void recovery_archive(Call& call) { texts_then_not_available(call, {"slot", "text"}); }

}  // namespace tsr::commands::handlers
