// Writing exported files where the user chose. Machine files go first into
// a package folder of their own under the local data ("machine-prepared" and
// a fresh UUID), are checked there as one set, and are then copied over
// their targets atomically; the package is removed whatever happens. Other
// files (worksheets, films, drawings, font backups) pass the content check
// and replace their targets atomically too; a target that is a link or not
// a regular file is refused.
//
//   auto written = TRY(export_machine_files(files, Destination::Folder, local, dialogs));
//   if (!written) …  // the user cancelled
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/named_file.h"
#include "framework/dialogs.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kMachinePrepared = "machine-prepared";
// The answers of `export_file` and `export_files` for a target they do not replace.
inline constexpr const char* kTargetIsLink = "the chosen file is a link: choose the file it points to";
inline constexpr const char* kTargetNotRegular = "the chosen file is not a regular file";

// The dialogs as the export waits for them, off the window's thread; each
// answers nothing when the user cancelled.
struct ExportDialogs {
    std::function<std::optional<std::string>()> choose_folder;
    std::function<std::optional<std::string>(fw::SaveFileOptions)> save_file;
};

// Blocks the calling thread until the dialog answers; without dialogs every
// choice is cancelled. The shared form keeps the dialogs alive as long as
// the export needs them.
ExportDialogs blocking_dialogs(fw::Dialogs* dialogs);
ExportDialogs blocking_dialogs(std::shared_ptr<fw::Dialogs> dialogs);

enum class Destination {
    SaveDialog,  // exactly one design file, its target from the save dialog
    Folder,      // every file into a chosen folder under its own name
};

// The companion of a design file: its name with the extension replaced by `ext`.
std::string companion_name(std::string_view design_name, std::string_view ext);

// What an export wrote: the number of design files, and where each design
// file landed (the save dialog's answer gets the design's extension, so the
// name written may differ from both the suggested and the typed one).
struct WrittenFiles {
    std::size_t count = 0;
    std::vector<std::string> design_paths;
};

// The files written, or nothing when cancelled. Fails with
// "publication.invalid" (the files), "documents.io" (a write or copy),
// "documents.access" (a chosen target the host cannot use) or, when the
// chosen folder is not a folder on disk (a typed path may name anything),
// with a sentence naming it.
fw::Result<std::optional<WrittenFiles>> export_machine_files(const std::vector<NamedFile>& files,
                                                            Destination destination,
                                                            const std::filesystem::path& local_folder,
                                                            const ExportDialogs& dialogs);

// One checked file through the save dialog; the chosen path, or nothing
// when cancelled. The user may change the folder and name, not the format.
// The write is noted under `local_folder` while it runs (interrupted_writes.h).
fw::Result<std::optional<std::string>> export_single_file(std::string_view default_name, const Bytes& data,
                                                          const std::filesystem::path& local_folder,
                                                          const ExportDialogs& dialogs);

// Checked files into a chosen folder; how many, or nothing when cancelled.
fw::Result<std::optional<std::size_t>> export_files_into_folder(const std::vector<NamedFile>& files,
                                                                const std::filesystem::path& local_folder,
                                                                const ExportDialogs& dialogs);

// Creates the folder, then replaces each file under its name; the first
// failure ends it with its text (the system's, or one of the two above) and
// the earlier files stay.
fw::Result<void> write_files_into_folder(const std::filesystem::path& folder, const std::vector<NamedFile>& files,
                                         const std::filesystem::path& local_folder);

}  // namespace tsr::documents
