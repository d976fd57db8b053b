/*
 * Answers the page's document commands: listing, reading, renaming and deleting files, choosing
 * one in a dialog, and preparing, publishing, discarding, decoding and previewing documents.
 * Handlers with keys read them first and stop if one failed, then either reply at once or pass a
 * job to the blocking pool. Such a job owns what it captured and does not touch the call; only the
 * key ring is borrowed, from the application's state. document_prepare hands out the id that
 * document_publish or document_discard later takes.
 */
#include <filesystem>
#include <future>
#include <memory>

#include "documents/chosen_paths.h"
#include "documents/document_bytes.h"
#include "documents/document_stores.h"
#include "documents/key_ring_file.h"
#include "documents/known_files.h"
#include "documents/previews.h"
#include "framework/dialogs.h"
#include "lib/commands/document_state.h"
#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {
namespace {

// The save dialog, shown from a worker of the blocking pool, which waits
// for the user's answer; without dialogs in this host every save is cancelled.
documents::SaveDialog blocking_save_dialog(std::shared_ptr<fw::Dialogs> dialogs) {
    return [dialogs](fw::SaveFileOptions options) -> std::optional<std::string> {
        if (!dialogs) return std::nullopt;
        // A promise can only be moved, so it is held through a shared pointer: the callback stays
        // copyable and the promise lives until both sides are done with it.
        auto chosen = std::make_shared<std::promise<std::optional<std::string>>>();
        auto answer = chosen->get_future();
        dialogs->save_file(std::move(options), [chosen](std::optional<std::string> path) { chosen->set_value(std::move(path)); });
        // Waits until the callback has run, so this must not be called on the thread that delivers
        // the dialog's answer. The callback has to come exactly once, as a second set_value would
        // throw.
        return answer.get();
    };
}

// Two layers are unwrapped here: a failed load answers the error, while a load that succeeded but
// found no preview answers null. Shared by read_document_preview and document_preview, so both
// give the same replies.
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
    // Started as an array so that an empty folder answers `[]` and not null; the ordered type
    // keeps each entry's keys in the order written below.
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
        // A failed read is returned as a finished reply, not as a failed result, so the page gets
        // the file's own error and the task still counts as answered.
        return bytes ? reply_bytes(bytes.release_value()) : reply_error(bytes.error());
    });
}

// The thread list beside an opened EXP or DST, answered raw, or null when
// there is none; like the design itself it is read off the window's thread.
void read_sibling_inf(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    call.on_blocking_pool([path = std::move(path)]() -> fw::Result<fw::InvokeReply> {
        auto bytes = documents::read_sibling_inf(path);
        if (!bytes) return reply_error(bytes.error());
        return *bytes ? reply_bytes(std::move(**bytes)) : reply_null();
    });
}

void read_document_preview(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    // Asked after the arguments, so a missing key is reported before an unusable ring. A host that
    // was never given keys passes this test, and the preview is then loaded with a null ring.
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    call.reply(preview_reply(document_key_ring(call), path));
}

void rename_known_file(Call& call) {
    std::string path = call.args().text("path");
    // Read even if `path` failed: the first failure is kept, so a call lacking both keys is told
    // about `path`.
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
    // The dialog's start is a hint: a call without a JSON body still opens it.
    std::optional<std::string> near = call.request().raw_body ? std::nullopt : call.args().optional_text("near");
    // Still needed for JSON bodies: a missing or null `near` reads as absent, but a value of
    // another type, such as 5, fails the call before a dialog opens.
    if (call.args_failed()) return;
    std::shared_ptr<fw::Dialogs> dialogs = dialogs_for(call, documents::FolderKind::Designs, std::move(near));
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
        // Only an absolute path is accepted: `/home/a/x` passes, `a/x` answers documents.access.
        // The empty test comes first because front() on an empty string is undefined. The code is
        // returned as a reply, so it is not replaced by the command's background failure.
        if (path.empty() || path.front() != '/') return fw::InvokeReply::error("documents.access");
        // Answers the path that remember_chosen_path returns, not the dialog's string, so the page
        // goes on with the remembered form.
        return reply_json(nlohmann::json(documents::remember_chosen_path(path).native()));
    });
}

void document_prepare(Call& call) {
    CommandArgs& args = call.args();
    DocumentKind kind = args.document_kind("kind");
    std::string json = args.text("json");
    std::optional<std::string> preview = args.optional_text("preview");
    if (call.args_failed()) return;
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    auto stores = document_stores(call);
    on_pool_answering(call, [stores, kind, json = std::move(json), preview = std::move(preview)]() -> fw::Result<fw::InvokeReply> {
        // Translated through the kind's text and dereferenced unchecked, so a new DocumentKind
        // needs a text that kind_from_text also knows.
        const documents::Kind container_kind = *documents::kind_from_text(document_kind_text(kind));
        // An error ends the job here, and on_pool_answering makes it the command's reply instead
        // of a fault of the task.
        const auto prepared = TRY(stores.prepared->prepare(container_kind, json, preview));
        nlohmann::ordered_json reply = {{"documentId", prepared.document_id},
                                        {"byteLength", prepared.byte_length},
                                        {"kind", documents::kind_text(prepared.kind)}};
        return reply_json(reply);
    });
}

void document_publish(Call& call) {
    CommandArgs& args = call.args();
    std::string document_id = args.text("documentId");
    std::string name = args.text("name");
    std::optional<std::string> known_path = args.optional_text("knownPath");
    // Read only for its check: a value that is not text still fails the call.
    [[maybe_unused]] std::optional<std::string> target_id = args.optional_text("targetId");
    if (call.args_failed()) return;
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    auto stores = document_stores(call);
    // A design saved for the first time opens the dialog beside the design
    // it was made from, when the page names one.
    std::optional<std::string> near = args.optional_text("near");
    // A second check, because `near` was read after the first one. No earlier read had failed by
    // then, so a failure found here is about `near`, and it is reported only when the key ring is
    // usable.
    if (call.args_failed()) return;
    documents::SaveDialog dialog = blocking_save_dialog(dialogs_for(call, documents::FolderKind::Designs, std::move(near)));
    on_pool_answering(call, [stores, document_id = std::move(document_id), name = std::move(name),
                           known_path = std::move(known_path), dialog = std::move(dialog)]() -> fw::Result<fw::InvokeReply> {
        const std::optional<std::string> path = TRY(stores.prepared->publish(document_id, name, known_path, dialog));
        return path ? reply_json(nlohmann::json{{"path", *path}}) : reply_null();
    });
}

// Unlike preparing and publishing, this does not ask for the key ring, so a prepared document can
// be dropped even when the ring is unusable.
void document_discard(Call& call) {
    std::string document_id = call.args().text("documentId");
    if (call.args_failed()) return;
    auto discarded = document_stores(call).prepared->discard(document_id);
    call.reply(discarded ? reply_null() : reply_error(discarded.error()));
}

// Takes the whole request (raw bytes, a byte array or an object with base64
// `data`), which is decoded here; the container is opened on the pool.
void document_decode(Call& call) {
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    const fw::InvokeRequest& request = call.request();
    auto bytes = documents::decode_request_bytes(request.body,
                                                 request.raw_body ? documents::BodyForm::Raw : documents::BodyForm::Json);
    if (!bytes) return call.reply(reply_error(bytes.error()));
    // A borrowed pointer into the application's DocumentKeys, or null. That state must stay in
    // place, unchanged, until the job has finished.
    const documents::KeyRing* ring = document_key_ring(call);
    // Mutable because the job gives its bytes away instead of copying them, which also means it
    // can run only once.
    call.on_blocking_pool([ring, bytes = bytes.release_value()]() mutable -> fw::Result<fw::InvokeReply> {
        auto opened = documents::open_document_bytes(ring, std::move(bytes));
        return opened ? reply_bytes(opened.release_value()) : reply_error(opened.error());
    });
}

// Gives the same answer as read_document_preview, but loads the preview on the pool and so does
// not hold up the window.
void document_preview(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    if (auto unusable = key_ring_unusable(call)) return call.reply(reply_error(*unusable));
    const documents::KeyRing* ring = document_key_ring(call);
    call.on_blocking_pool([ring, path = std::move(path)]() -> fw::Result<fw::InvokeReply> {
        return preview_reply(ring, path);
    });
}

}  // namespace tsr::commands::handlers
