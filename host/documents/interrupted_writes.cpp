/*
 * Records the target folder of a running write on disk and, at a later start, clears up after
 * writes that did not end. A WriteInProgress stores the folder's absolute path in a note named by
 * a UUID, and its destructor unlinks that note. The sweep reads the leftover notes, has
 * sweep_preparing_files clean each usable folder, and separately removes parked files. The two
 * halves share no memory, only the note's name and text, so a change to either must be made on
 * both sides.
 */
#include "documents/interrupted_writes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "documents/atomic_files.h"
#include "documents/prepared_documents.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNoteSuffix = ".folder";
constexpr std::string_view kPreparedSuffix = ".prepared";
// Far above any folder path the system accepts; a longer note is not ours.
constexpr off_t kLongestNote = 65536;

bool is_plain_file(const fs::path& path) {
    auto info = fw::system::lstat(path);
    return info && S_ISREG(info->st_mode);
}

// "<uuid><suffix>", the UUID as this program writes it.
bool is_named_by_uuid(const fs::path& path, std::string_view suffix) {
    // The suffix test comes first because it keeps the subtraction below from wrapping. A note's
    // name of 43 characters less the 7 of ".folder" leaves 36, a UUID's length; "rose.prepared"
    // leaves 4 and is refused.
    const std::string name = path.filename().native();
    if (!name.ends_with(suffix)) return false;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - suffix.size());
    return stem.size() == 36 && fw::system::reads_as_uuid(stem);
}

// The folder a note names, when the note is whole and names one.
std::optional<fs::path> noted_folder(const fs::path& note) {
    auto fd = fw::system::open(note, O_RDONLY | O_NOFOLLOW);
    if (!fd) return std::nullopt;
    auto info = fw::system::fstat(*fd);
    // Checked before read_all, so an oversized file is not loaded.
    if (!info || info->st_size > kLongestNote) return std::nullopt;
    auto text = fw::system::read_all(*fd);
    // A relative path would be resolved against this run's working directory, and a NUL would end
    // the path early in a system call.
    if (!text || text->empty() || text->front() != '/' || text->find('\0') != std::string::npos) return std::nullopt;
    return fs::path(*text);
}

std::size_t sweep_noted_folders(const fs::path& notes) {
    auto entries = fw::system::list_folder(notes);
    if (!entries) return 0;
    std::size_t removed = 0;
    for (const fs::path& note : *entries) {
        if (!is_named_by_uuid(note, kNoteSuffix) || !is_plain_file(note)) continue;
        // The note goes after its folder was swept, so a crash in between leaves it for the next
        // start.
        if (auto folder = noted_folder(note)) removed += sweep_preparing_files(*folder);
        (void)fw::system::unlink(note);
    }
    return removed;
}

std::size_t remove_parked_documents(const fs::path& folder) {
    auto entries = fw::system::list_folder(folder);
    if (!entries) return 0;
    std::size_t removed = 0;
    for (const fs::path& entry : *entries) {
        // The order matters: unlink runs only once name and type fit, and only a successful one
        // counts.
        if (is_named_by_uuid(entry, kPreparedSuffix) && is_plain_file(entry) && fw::system::unlink(entry)) ++removed;
    }
    return removed;
}

}  // namespace

WriteInProgress::WriteInProgress(const fs::path& local_folder, const fs::path& target_folder) {
    const fs::path notes = local_folder / kWritesInProgressFolder;
    auto id = fw::system::random_uuid();
    // With an empty local_folder the notes path would be relative to the working directory. Each
    // early return leaves m_note empty, so the destructor does nothing.
    if (local_folder.empty() || !id || !fw::system::create_folders(notes, 0700)) return;
    std::error_code failed;
    // noted_folder accepts absolute paths only, and the next start may have another working
    // directory.
    const fs::path folder = fs::absolute(target_folder, failed);
    if (failed) return;
    const fs::path note = notes / (*id + std::string(kNoteSuffix));
    // Synced before the write begins, so a crash at any later moment finds it.
    if (write_file_atomically(note, folder.native())) m_note = note;
}

WriteInProgress::~WriteInProgress() {
    if (!m_note.empty()) (void)fw::system::unlink(m_note);
}

std::size_t sweep_interrupted_writes(const fs::path& local_folder) {
    if (local_folder.empty()) return 0;
    return sweep_noted_folders(local_folder / kWritesInProgressFolder) +
           remove_parked_documents(local_folder / kPreparedFolder);
}

}  // namespace tsr::documents
