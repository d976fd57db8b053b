// The export commands: files the page made, written where the user chose
// after the checks of documents/export_checks.h.
#include "documents/export_checks.h"
#include "documents/machine_export.h"
#include "framework/app_paths.h"
#include "framework/dialogs.h"
#include "lib/commands/document_state.h"
#include "lib/commands/handlers.h"
#include "lib/context.h"

namespace tsr::commands::handlers {
namespace {

// What a machine export wrote: its count (the answer callers have always
// had), or, when the page asked for the paths, the count and the design
// files' paths; null when the user cancelled.
fw::InvokeReply written_reply(const std::optional<documents::WrittenFiles>& written, bool with_paths) {
    // Tested before `with_paths`, so a cancelled export answers null in both forms. Otherwise a
    // count of 3 is answered as `3`, or as an object with `count` 3 and the `paths` list.
    if (!written) return reply_null();
    if (!with_paths) return reply_json(nlohmann::json(written->count));
    return reply_json(nlohmann::json{{"count", written->count}, {"paths", written->design_paths}});
}

// A count of files, or null when the user cancelled.
fw::InvokeReply count_reply(const std::optional<std::size_t>& written) {
    // The test is for presence, not for the number: a count of 0 is answered as `0` and stays
    // distinct from a cancelled export.
    return written ? reply_json(nlohmann::json(*written)) : reply_null();
}

}  // namespace

void export_file(Call& call) {
    CommandArgs& args = call.args();
    std::string default_name = args.text("defaultName");
    Bytes data = args.bytes("data");
    std::optional<std::vector<Sidecar>> sidecars = args.optional_sidecars("sidecars");
    std::optional<std::string> near = args.optional_text("near");
    if (call.args_failed()) return;
    // An absent or empty list passes; one with entries is refused, as this command writes a single
    // file. The refusal comes before the dialogs are made, so the user is not asked for a place
    // first.
    if (sidecars && !sidecars->empty()) return call.reply(fw::InvokeReply::error(documents::kPublicationInvalid));
    // The name picks the folder kind here and is moved into the job just below, so this has to
    // come first.
    documents::ExportDialogs dialogs =
        documents::blocking_dialogs(dialogs_for(call, documents::kind_of_export(default_name), std::move(near)));
    on_pool_answering(call, [name = std::move(default_name), data = std::move(data),
                             dialogs = std::move(dialogs)]() -> fw::Result<fw::InvokeReply> {
        const std::filesystem::path local = fw::local_data_dir(kAppIdentifier);
        const std::optional<std::string> path = TRY(documents::export_single_file(name, data, local, dialogs));
        return path ? reply_json(nlohmann::json(*path)) : reply_null();
    });
}

// Writes the whole list into one chosen folder. If `files` fails to read, `near` is not looked at
// and the check below reports `files`.
void export_files(Call& call) {
    std::vector<NamedFile> files = call.args().named_files("files");
    std::optional<std::string> near = call.args().optional_text("near");
    if (call.args_failed()) return;
    documents::ExportDialogs dialogs =
        documents::blocking_dialogs(dialogs_for(call, documents::FolderKind::ExportFolder, std::move(near)));
    on_pool_answering(call, [files = std::move(files), dialogs = std::move(dialogs)]() -> fw::Result<fw::InvokeReply> {
        const std::filesystem::path local = fw::local_data_dir(kAppIdentifier);
        // An error leaves the job before count_reply is reached, so that function only has to tell
        // a count from a cancelled export.
        return count_reply(TRY(documents::export_files_into_folder(files, local, dialogs)));
    });
}

void desktop_machine_export(Call& call) {
    CommandArgs& args = call.args();
    std::vector<NamedFile> files = args.named_files("files");
    // `folder` is required. When a read has failed the flag comes back false and selects
    // SaveDialog, but that choice goes unused because the check below returns first.
    const documents::Destination destination =
        args.flag("folder") ? documents::Destination::Folder : documents::Destination::SaveDialog;
    std::optional<std::string> near = args.optional_text("near");
    // Absent or null counts as false, so callers that do not send the key keep getting the bare
    // number.
    const bool with_paths = args.optional_flag("reportPaths").value_or(false);
    if (call.args_failed()) return;
    // The dialog's folder kind follows the destination, so exports into a folder and single saves
    // each start from their own last folder.
    const documents::FolderKind kind = destination == documents::Destination::Folder
                                           ? documents::FolderKind::ExportFolder
                                           : documents::FolderKind::MachineFiles;
    documents::ExportDialogs dialogs = documents::blocking_dialogs(dialogs_for(call, kind, std::move(near)));
    on_pool_answering(call, [files = std::move(files), destination, with_paths,
                             dialogs = std::move(dialogs)]() -> fw::Result<fw::InvokeReply> {
        const std::filesystem::path local = fw::local_data_dir(kAppIdentifier);
        return written_reply(TRY(documents::export_machine_files(files, destination, local, dialogs)), with_paths);
    });
}

// This platform has no machine-export target to publish to.
void machine_export_publish(Call& call) {
    // Read so that a call without the id gets the argument failure and not the publication code.
    [[maybe_unused]] std::string operation_id = call.args().text("operationId");
    if (call.args_failed()) return;
    call.reply(fw::InvokeReply::error(documents::kPublicationInvalid));
}

}  // namespace tsr::commands::handlers
