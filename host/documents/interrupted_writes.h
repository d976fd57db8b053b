// What a save or an export killed on its way leaves behind, and the start's
// clean-up of it. The atomic writer leaves its temporary file beside the
// target when the process dies before the move; the start sweeps the
// program's folders and Documents anyway, but a target elsewhere is known
// only to the write. So every write into a folder the user chose first
// notes that folder under the local data ("writes-in-progress/<uuid>.folder",
// written whole and synced before the write starts) and drops the note when
// the write has ended. The next start sweeps the temporary files of every
// folder still noted, and nothing else there.
//
// Prepared documents live in an in-memory registry, so a parked file that
// survived its run (the save was killed before its discard) can never be
// published or discarded again: the start removes it too.
//
//   {
//       const WriteInProgress note(local_folder, target.parent_path());
//       TRY(copy_file_atomically(prepared, target, FileAccess::Shared));
//   }  // the note goes here, whatever the copy answered
//   sweep_interrupted_writes(local_folder);  // at start, before any save
#pragma once

#include <cstddef>
#include <filesystem>

namespace tsr::documents {

inline constexpr const char* kWritesInProgressFolder = "writes-in-progress";

// The note of one write for as long as it lives. A note that cannot be
// written does not stop the write: the file the user asked for matters
// more than the clean-up after a crash.
class WriteInProgress {
public:
    WriteInProgress(const std::filesystem::path& local_folder, const std::filesystem::path& target_folder);
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
    ~WriteInProgress();

private:
    std::filesystem::path m_note;  // empty when none was written
};

// Sweeps the temporary files from every noted folder, drops the notes and
// removes the parked files of prepared documents; answers how many files
// went. Only at start: a write of this process still running would lose
// its temporary file.
std::size_t sweep_interrupted_writes(const std::filesystem::path& local_folder);

}  // namespace tsr::documents
