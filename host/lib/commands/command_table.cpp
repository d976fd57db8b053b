/*
 * Ties each command's name to the way it runs, its fallback failure code and its handler. The rows
 * are constants built into the program, so lookups need no set-up and share no changing state.
 * find_command picks one row by name, and command_table hands out the whole list. A new command
 * needs a row here besides its handler, since a name without a row is not found.
 */
#include "lib/commands/command_table.h"

#include <array>

#include "lib/commands/handlers.h"

namespace tsr::commands {
namespace {

namespace h = handlers;

// Marks rows with no code of their own. It stands beside Wrapper, Dispatcher and Task alike
// (opened_files, handoff_suspend, export_file), so it says nothing about how a command runs.
constexpr std::string_view kNone = "";
// Meant for faults of the task itself. Handlers that go through on_pool_answering turn their job's
// errors into replies first, which leaves this code for a job that fails outright, such as
// pick_document in a host without dialogs.
constexpr std::string_view kDocumentsIo = "documents.io";
constexpr std::string_view kFontRead = "font-storage-read";
constexpr std::string_view kFontWrite = "font-storage-write";
constexpr std::string_view kHandoffUnavailable = "handoff.unavailable";
constexpr std::string_view kHandoffConnection = "handoff.connection";
constexpr std::string_view kHandoffStorage = "handoff.storage";
constexpr std::string_view kFilmWrite = "film-write";
constexpr std::string_view kFilmPublish = "film-publish-failed";

// The size must match the rows. One row too many does not compile, but a number set too high does,
// and it pads the table with rows whose name is empty and whose handler is null. Change 57
// together with the list.
constexpr std::array<CommandSpec, 57> kCommands = {{
    {"opened_files", Runs::Wrapper, kNone, h::opened_files},
    {"desktop_update_check", Runs::Task, kNone, h::desktop_update_check},

    {"export_file", Runs::Task, kNone, h::export_file},
    {"export_files", Runs::Task, kNone, h::export_files},
    {"desktop_machine_export", Runs::Task, kDocumentsIo, h::desktop_machine_export},
    {"machine_export_publish", Runs::Task, kNone, h::machine_export_publish},

    {"list_documents", Runs::Wrapper, kNone, h::list_documents},
    {"read_opened_file", Runs::Task, kNone, h::read_opened_file},
    {"read_sibling_inf", Runs::Task, kNone, h::read_sibling_inf},
    {"read_document_preview", Runs::Wrapper, kNone, h::read_document_preview},
    {"rename_known_file", Runs::Wrapper, kNone, h::rename_known_file},
    {"delete_known_file", Runs::Wrapper, kNone, h::delete_known_file},
    {"pick_document", Runs::Task, kDocumentsIo, h::pick_document},
    {"document_prepare", Runs::Task, kDocumentsIo, h::document_prepare},
    {"document_publish", Runs::Task, kDocumentsIo, h::document_publish},
    {"document_discard", Runs::Wrapper, kNone, h::document_discard},
    {"document_decode", Runs::Task, kDocumentsIo, h::document_decode},
    {"document_preview", Runs::Task, kDocumentsIo, h::document_preview},
    {"recovery_begin", Runs::Wrapper, kNone, h::recovery_begin},
    {"recovery_read", Runs::Task, kDocumentsIo, h::recovery_read},
    {"recovery_write", Runs::Task, kDocumentsIo, h::recovery_write},
    {"recovery_archive", Runs::Task, kDocumentsIo, h::recovery_archive},

    // The seven tablet commands with blocking work pass the fault's own
    // description on, so their code is empty like that of the four without.
    {"ios_document", Runs::Task, kNone, h::ios_document},
    {"ios_save_files", Runs::Task, kNone, h::ios_save_files},
    {"ios_stage_media", Runs::Task, kNone, h::ios_stage_media},
    {"ios_read_document", Runs::Task, kNone, h::ios_read_document},
    {"ios_read_companion", Runs::Task, kNone, h::ios_read_companion},
    {"ios_adopt_document", Runs::Task, kNone, h::ios_adopt_document},
    {"ios_export_stage", Runs::Task, kNone, h::ios_export_stage},
    {"ios_export_destination", Runs::Task, kNone, h::ios_export_destination},
    {"ios_export_publish", Runs::Task, kNone, h::ios_export_publish},
    {"ios_export_pending", Runs::Task, kNone, h::ios_export_pending},
    {"ios_export_discard", Runs::Task, kNone, h::ios_export_discard},

    {"list_system_fonts", Runs::Wrapper, kNone, h::list_system_fonts},
    {"read_system_font", Runs::Wrapper, kNone, h::read_system_font},
    {"stitch_font_library_read", Runs::Dispatcher, kNone, h::stitch_font_library_read},
    {"stitch_font_library_write", Runs::Dispatcher, kNone, h::stitch_font_library_write},
    {"outline_font_preferences", Runs::Task, kFontRead, h::outline_font_preferences},
    {"outline_font_read", Runs::Task, kFontRead, h::outline_font_read},
    {"outline_font_write", Runs::Task, kFontWrite, h::outline_font_write},
    {"outline_font_remove", Runs::Task, kFontWrite, h::outline_font_remove},
    {"outline_font_migrate", Runs::Task, kFontWrite, h::outline_font_migrate},

    {"handoff_configure", Runs::Task, kNone, h::handoff_configure},
    {"handoff_peers", Runs::Task, kHandoffUnavailable, h::handoff_peers},
    {"handoff_send", Runs::Task, kHandoffConnection, h::handoff_send},
    {"handoff_status", Runs::Task, kHandoffConnection, h::handoff_status},
    {"handoff_cancel", Runs::Wrapper, kNone, h::handoff_cancel},
    {"handoff_suspend", Runs::Dispatcher, kNone, h::handoff_suspend},
    {"handoff_pending", Runs::Task, kHandoffStorage, h::handoff_pending},
    {"handoff_read", Runs::Task, kHandoffStorage, h::handoff_read},
    {"handoff_ack", Runs::Task, kHandoffStorage, h::handoff_ack},

    {"print_file", Runs::Task, kNone, h::print_file},
    {"film_begin", Runs::Task, kFilmWrite, h::film_begin},
    {"film_chunk", Runs::Task, kFilmWrite, h::film_chunk},
    {"film_finish", Runs::Task, kFilmWrite, h::film_finish},
    {"film_discard", Runs::Task, kFilmWrite, h::film_discard},
    {"film_publish", Runs::Task, kFilmPublish, h::film_publish},
}};

}  // namespace

// The span points at static storage, so it stays valid for the whole run.
std::span<const CommandSpec> command_table() { return kCommands; }

// Walks the rows in order and returns the first match, so of two rows with the same name the later
// one is never found. The pointer leads into `table`, and a caller passing its own table must keep
// it alive while using the result.
const CommandSpec* find_command(std::string_view name, std::span<const CommandSpec> table) {
    // Taken by reference, because the address returned below must be that of the row in the table
    // and not of a loop copy.
    for (const CommandSpec& spec : table)
        if (spec.name == name) return &spec;
    // An unknown name, or a known one in another case such as `Opened_Files`, ends here, so
    // callers must test for null.
    return nullptr;
}

}  // namespace tsr::commands
