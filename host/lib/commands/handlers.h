// The wrappers of the named commands, one per command, grouped by the part
// of the program that owns the operation. Each reads its context and keys in
// order and answers through the call exactly once.
#pragma once

#include "lib/commands/call.h"

namespace tsr::commands::handlers {

// Opened files and the update check (shell_commands.cpp).
void opened_files(Call&);
void desktop_update_check(Call&);

// Machine files and export (export_commands.cpp).
void export_file(Call&);
void export_files(Call&);
void desktop_machine_export(Call&);
void machine_export_publish(Call&);

// Project documents, protected storage and recovery (document_commands.cpp).
void list_documents(Call&);
void read_opened_file(Call&);
void read_sibling_inf(Call&);
void read_document_preview(Call&);
void rename_known_file(Call&);
void delete_known_file(Call&);
void pick_document(Call&);
void document_prepare(Call&);
void document_publish(Call&);
void document_discard(Call&);
void document_decode(Call&);
void document_preview(Call&);
void recovery_begin(Call&);
void recovery_read(Call&);
void recovery_write(Call&);
void recovery_archive(Call&);

// The tablet build's document road as this platform answers it
// (tablet_commands.cpp).
void ios_document(Call&);
void ios_save_files(Call&);
void ios_stage_media(Call&);
void ios_read_document(Call&);
void ios_read_companion(Call&);
void ios_adopt_document(Call&);
void ios_export_stage(Call&);
void ios_export_destination(Call&);
void ios_export_publish(Call&);
void ios_export_pending(Call&);
void ios_export_discard(Call&);

// Fonts (font_commands.cpp).
void list_system_fonts(Call&);
void read_system_font(Call&);
void stitch_font_library_read(Call&);
void stitch_font_library_write(Call&);
void outline_font_preferences(Call&);
void outline_font_read(Call&);
void outline_font_write(Call&);
void outline_font_remove(Call&);
void outline_font_migrate(Call&);

// Device handoff (handoff_commands.cpp).
void handoff_configure(Call&);
void handoff_peers(Call&);
void handoff_send(Call&);
void handoff_status(Call&);
void handoff_cancel(Call&);
void handoff_suspend(Call&);
void handoff_pending(Call&);
void handoff_read(Call&);
void handoff_ack(Call&);

// Printing and films (film_commands.cpp).
void print_file(Call&);
void film_begin(Call&);
void film_chunk(Call&);
void film_finish(Call&);
void film_discard(Call&);
void film_publish(Call&);

}  // namespace tsr::commands::handlers
