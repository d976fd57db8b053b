// What the document and recovery commands take from the application's
// state: the key ring read at start and the documents' stores.
#pragma once

#include <functional>
#include <optional>

#include "documents/dialog_folders.h"
#include "documents/document_stores.h"
#include "documents/key_ring_file.h"
#include "framework/app_paths.h"
#include "lib/commands/call.h"
#include "lib/context.h"

namespace tsr::commands::handlers {

// The ring read at start; nothing when it could not be read (or, in a
// test, was never given).
inline const documents::KeyRing* document_key_ring(Call& call) {
    const documents::DocumentKeys* keys = call.app().state<documents::DocumentKeys>();
    return keys && keys->ring ? &*keys->ring : nullptr;
}

// Why nothing can be sealed or opened: the ring file read at start gave no
// ring. Nothing in a host that was never given keys (a test of other
// commands), whose stores answer for themselves.
inline std::optional<fw::Error> key_ring_unusable(Call& call) {
    const documents::DocumentKeys* keys = call.app().state<documents::DocumentKeys>();
    if (!keys || keys->ring) return std::nullopt;
    return keys->unusable();
}

// The stores made at start; a host that never made them (a test of other
// commands) gets stores without a ring or folders, whose every file
// operation fails.
inline documents::DocumentStores document_stores(Call& call) {
    if (const auto* stores = call.app().state<documents::DocumentStores>()) return *stores;
    call.app().manage(documents::make_document_stores(nullptr, {}, {}));
    return *call.app().state<documents::DocumentStores>();
}

// The window's dialogs, opening where a desktop program's do (beside the
// active document's file `near`, else in the kind's last folder, else in
// Documents) and remembering where the user went; nothing without dialogs.
inline std::shared_ptr<fw::Dialogs> dialogs_for(Call& call, documents::FolderKind kind,
                                                std::optional<std::string> near) {
    documents::DialogFolders folders(fw::local_data_dir(kAppIdentifier) / documents::kDialogFoldersFile);
    return documents::remembering_dialogs(fw::find_dialogs(call.app()), std::move(folders), kind, std::move(near));
}

// Blocking work whose failures are the command's answers (a code such as
// "documents.invalid"), not faults of the task, which answer "documents.io".
inline void on_pool_answering(Call& call, std::function<fw::Result<fw::InvokeReply>()> job) {
    call.on_blocking_pool([job = std::move(job)]() -> fw::Result<fw::InvokeReply> {
        auto answer = job();
        if (!answer) return reply_error(answer.error());
        return answer;
    });
}

}  // namespace tsr::commands::handlers
