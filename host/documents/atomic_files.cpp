/*
 * Turns the framework's file calls into the documents' own: writes and copies get a permission
 * mode from their FileAccess, and any failure comes back as documents.io. The sweep instead skips
 * what it cannot list, inspect or remove, and counts only successful removals.
 */
#include "documents/atomic_files.h"

#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

fw::Error io_failure() { return fw::Error::from_text(kDocumentsIo); }

mode_t mode_of(FileAccess access) { return access == FileAccess::OwnerOnly ? 0600 : 0666; }

fw::Result<void> as_documents_io(fw::Result<void> done) {
    if (!done) return io_failure();
    return {};
}

}  // namespace

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 4 keeps the leading NUL in the set; a view made from the bare literal
    // would end there and match nothing.
    return name.find_first_of(std::string_view("\0/\\:", 4)) == std::string_view::npos;
}

fw::Result<void> write_file_atomically(const fs::path& target, std::string_view data, FileAccess access) {
    return as_documents_io(fw::system::write_file_atomically(target, data, mode_of(access)));
}

fw::Result<void> copy_file_atomically(const fs::path& source, const fs::path& target, FileAccess access) {
    return as_documents_io(fw::system::copy_file_atomically(source, target, mode_of(access)));
}

std::size_t sweep_preparing_files(const fs::path& folder, int depth) {
    auto entries = fw::system::list_folder(folder);
    if (!entries) return 0;
    std::size_t removed = 0;
    for (const fs::path& entry : *entries) {
        // lstat describes a link itself, so a link counts as neither folder nor regular file and
        // stays.
        auto info = fw::system::lstat(entry);
        if (!info) continue;
        if (S_ISDIR(info->st_mode)) {
            if (depth > 0) removed += sweep_preparing_files(entry, depth - 1);
        } else if (S_ISREG(info->st_mode) && fw::system::is_preparing_name(entry.filename().native())) {
            if (fw::system::unlink(entry)) ++removed;
        }
    }
    return removed;
}

}  // namespace tsr::documents
