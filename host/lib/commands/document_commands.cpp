#include <filesystem>
#include <future>
#include <memory>

#include "documents/chosen_paths.h"
#include "documents/document_bytes.h"
#include "documents/key_ring_file.h"
#include "documents/known_files.h"
#include "documents/previews.h"
#include "framework/dialogs.h"
#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {
namespace {

// The ring read at start; nothing when it could not be read (or, in a
// test, was never given).
const documents::KeyRing* document_key_ring(Call& call) {
    const documents::DocumentKeys* keys = call.app().state<documents::DocumentKeys>();
    return keys && keys->ring ? &*keys->ring : nullptr;
}

fw::InvokeReply preview_reply(const documents::KeyRing* ring, const std::string& path) {
    auto preview = documents::load_document_preview(ring, path);
    if (!preview) return reply_error(preview.error());
    return *preview ? reply_json(nlohmann::json(**preview)) : reply_null();
}

}  // namespace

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

// Off the window's thread: a large file, or a slow disk, would hold the window still.
void read_opened_file(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    call.on_blocking_pool([path = std::move(path)]() -> fw::Result<fw::InvokeReply> {
        auto bytes = documents::read_opened_file(path);
        return bytes ? reply_bytes(bytes.release_value()) : reply_error(bytes.error());
    });
}

void read_document_preview(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    call.reply(preview_reply(document_key_ring(call), path));
}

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
// `data`), which is decoded here; the container is opened on the pool.
void document_decode(Call& call) {
    const fw::InvokeRequest& request = call.request();
    auto bytes = documents::decode_request_bytes(request.body,
                                                 request.raw_body ? documents::BodyForm::Raw : documents::BodyForm::Json);
    if (!bytes) return call.reply(reply_error(bytes.error()));
    const documents::KeyRing* ring = document_key_ring(call);
    call.on_blocking_pool([ring, bytes = bytes.release_value()]() mutable -> fw::Result<fw::InvokeReply> {
        auto opened = documents::open_document_bytes(ring, std::move(bytes));
        return opened ? reply_bytes(opened.release_value()) : reply_error(opened.error());
    });
}

void document_preview(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    const documents::KeyRing* ring = document_key_ring(call);
    call.on_blocking_pool([ring, path = std::move(path)]() -> fw::Result<fw::InvokeReply> {
        return preview_reply(ring, path);
    });
}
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
