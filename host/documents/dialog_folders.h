// Where the file dialogs open. A desktop program's dialog starts beside the
// design being worked on; without one, in the folder last used for that kind
// of file; without that, in the user's Documents folder, never in the
// program's working folder. The last folders are kept per kind in one small
// JSON file of the local application data, so they outlive the process.
//
//   DialogFolders folders(fw::local_data_dir(kAppIdentifier) / kDialogFoldersFile);
//   auto dialogs = remembering_dialogs(fw::find_dialogs(app), folders, FolderKind::MachineFiles, near);
//   dialogs->save_file(options, answer);  // opens in the start folder, remembers the answer's folder
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/dialogs.h"

namespace tsr::documents {

inline constexpr const char* kDialogFoldersFile = "dialog-folders.json";

enum class FolderKind {
    Designs,       // project files and stitch documents, opened and saved
    MachineFiles,  // one machine file through the save dialog
    ExportFolder,  // the folder that several exported files go into
    Images,        // pictures and drawings (PNG, JPEG, SVG, DXF)
    OtherFiles,    // worksheets, films and backups
};

// The kind of a single exported file, by its extension.
FolderKind kind_of_export(std::string_view file_name);

class DialogFolders {
public:
    explicit DialogFolders(std::filesystem::path state_file) : m_file(std::move(state_file)) {}

    // The folder of `near` (the active document's file) when it is a folder
    // on disk, else the kind's last folder when it still exists, else the
    // Documents folder; nothing when none of them can be found.
    std::optional<std::filesystem::path> start_folder(FolderKind kind, const std::optional<std::string>& near) const;

    // Keeps `folder` as the kind's last folder; a failure to store it is
    // ignored: the next dialog then opens where it would have anyway.
    void remember(FolderKind kind, const std::filesystem::path& folder) const;

private:
    std::filesystem::path m_file;
};

// Dialogs over `inner` that open in the start folder of `kind` and remember
// the folder of every answer; nothing when there are no dialogs.
std::shared_ptr<fw::Dialogs> remembering_dialogs(fw::Dialogs* inner, DialogFolders folders, FolderKind kind,
                                                 std::optional<std::string> near);

}  // namespace tsr::documents
