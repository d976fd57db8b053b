#include <filesystem>
#include <future>
#include <memory>

#include "framework/dialogs.h"
#include "lib/commands/handlers.h"
#include "documents/chosen_paths.h"
#include "documents/known_files.h"

namespace tsr::commands::handlers {

void list_documents(Call& call) {
    auto folder = documents::documents_folder();
    if (!folder) return call.reply(reply_error(folder.error()));
    auto listed = documents::list_documents(*folder);
    if (!listed) return call.reply(reply_error(listed.error()));
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const documents::DocumentEntry& entry : *listed) {
        entries.push_back(
            {{"name", entry.name}, {"path", entry.path}, {"size", entry.size}, {"modified", entry.modified}});
    }
    call.reply(reply_json(entries));
}

void read_opened_file(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    auto bytes = documents::read_opened_file(path);
    call.reply(bytes ? reply_bytes(bytes.release_value()) : reply_error(bytes.error()));
}

void read_document_preview(Call& call) { texts_then_not_available(call, {"path"}); }

void rename_known_file(Call& call) {
    std::string path = call.args().text("path");
    std::string new_name = call.args().text("newName");
    if (call.args_failed()) return;
    auto renamed = documents::rename_known_file(path, new_name);
    call.reply(renamed ? reply_json(nlohmann::json(*renamed)) : reply_error(renamed.error()));
}

void delete_known_file(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    auto deleted = documents::delete_known_file(path);
    call.reply(deleted ? reply_null() : reply_error(deleted.error()));
}

void pick_document(Call& call) {
    fw::Dialogs* dialogs = fw::find_dialogs(call.app());
    call.on_blocking_pool([dialogs]() -> fw::Result<fw::InvokeReply> {
        // Without a dialog the task ends without an answer.
        if (!dialogs) return fw::Error::from_text("no dialogs in this host");
        auto chosen = std::make_shared<std::promise<std::optional<std::vector<std::string>>>>();
        auto answer = chosen->get_future();
        dialogs->open_file({.filters = {{"Tessaryn", documents::pick_document_extensions()}}},
                           [chosen](std::optional<std::vector<std::string>> paths) { chosen->set_value(std::move(paths)); });
        std::optional<std::vector<std::string>> paths = answer.get();
        if (!paths || paths->empty()) return reply_null();
        const std::string& path = paths->front();
        if (path.empty() || path.front() != '/') return fw::InvokeReply::error("documents.access");
        documents::remember_chosen_path(path);
        return reply_json(nlohmann::json(path));
    });
}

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
