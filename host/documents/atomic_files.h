// File names from the page, and the documents' whole-file writes and copies:
// the framework's atomic writes (a temporary file beside the target, synced
// and renamed over it, then the folder synced), with the one failure the
// document commands answer. A process killed between creating and moving
// leaves its temporary file; the next start sweeps the program's folders
// for them.
//
//   if (!is_safe_file_name(name)) return fw::Error::from_text("publication.invalid");
//   TRY(write_file_atomically(folder / name, sealed));   // fails only with "documents.io"
//
// None of these creates folders: the target's folder must exist.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kDocumentsIo = "documents.io";

// Not empty, not "." or "..", and no NUL, '/', '\' or ':'. Nothing else is
// examined; callers that need an extension or a length check it themselves.
bool is_safe_file_name(std::string_view name);

// Who may read a file the host writes.
enum class FileAccess {
    OwnerOnly,  // 0600: the program's own storage
    Shared,     // 0666 less the umask: a file the user chose
};

// Every failure is "documents.io", and the target is then as it was.
fw::Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view data,
                                       FileAccess access = FileAccess::OwnerOnly);
// The source must keep its size while it is copied; it is never changed.
fw::Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                                      FileAccess access = FileAccess::OwnerOnly);
// Removes the temporary files left in `folder` and, down to `depth` levels,
// in its subfolders (links are not followed); answers how many went. Only
// for folders no write of this process is using.
std::size_t sweep_preparing_files(const std::filesystem::path& folder, int depth = 0);

}  // namespace tsr::documents
