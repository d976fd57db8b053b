#include "documents/atomic_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopyBlock = 8192;
constexpr std::string_view kPreparingPrefix = ".tsr-";
constexpr std::string_view kPreparingSuffix = ".preparing";

fw::Error io_failure() { return fw::Error::from_text(kDocumentsIo); }

mode_t mode_of(FileAccess access) { return access == FileAccess::OwnerOnly ? 0600 : 0666; }

fs::path folder_of(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fw::Result<fs::path> temporary_beside(const fs::path& target) {
    auto uuid = fw::system::random_uuid();
    if (!uuid) return io_failure();
    return folder_of(target) / fw::system::preparing_name(*uuid);
}

// A file made for this write alone: never one that was there before.
fw::Result<fw::system::FileDescriptor> create_temporary(const fs::path& temporary, FileAccess access) {
    auto fd = fw::system::open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode_of(access));
    if (!fd) return io_failure();
    return fd;
}

// Copies until the end of the source; answers the number of bytes copied.
fw::Result<std::uint64_t> copy_contents(const fw::system::FileDescriptor& from, const fw::system::FileDescriptor& to) {
    std::array<char, kCopyBlock> block;
    std::uint64_t copied = 0;
    for (;;) {
        ssize_t got = ::read(from.get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return io_failure();
        if (got == 0) return copied;
        if (!fw::system::write_all(to, std::string_view(block.data(), static_cast<std::size_t>(got))))
            return io_failure();
        copied += static_cast<std::uint64_t>(got);
    }
}

// Flushes, closes and moves the temporary file over the target; removes it
// when any step fails.
fw::Result<void> finish(fw::system::FileDescriptor fd, const fs::path& temporary, const fs::path& target) {
    auto done = fw::system::fsync(fd);
    if (done) done = fd.close();
    if (done) done = replace_file(temporary, target);
    if (!done) {
        (void)fw::system::unlink(temporary);
        return io_failure();
    }
    return {};
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("\0/\\:", 4)) == std::string_view::npos;
}

fw::Result<void> write_file_atomically(const fs::path& target, std::string_view data, FileAccess access) {
    const fs::path temporary = TRY(temporary_beside(target));
    fw::system::FileDescriptor fd = TRY(create_temporary(temporary, access));
    if (!fw::system::write_all(fd, data)) {
        fd = {};
        (void)fw::system::unlink(temporary);
        return io_failure();
    }
    return finish(std::move(fd), temporary, target);
}

fw::Result<void> copy_file_atomically(const fs::path& source, const fs::path& target, FileAccess access) {
    const fs::path temporary = TRY(temporary_beside(target));
    auto from = fw::system::open(source, O_RDONLY);
    if (!from) return io_failure();
    auto info = fw::system::fstat(*from);
    if (!info) return io_failure();
    fw::system::FileDescriptor to = TRY(create_temporary(temporary, access));
    auto copied = copy_contents(*from, to);
    // A source that changed its size on the way is not written.
    if (!copied || *copied != static_cast<std::uint64_t>(info->st_size)) {
        to = {};
        (void)fw::system::unlink(temporary);
        return io_failure();
    }
    return finish(std::move(to), temporary, target);
}

fw::Result<void> replace_file(const fs::path& from, const fs::path& to) {
    if (!fw::system::rename(from, to)) return io_failure();
    // The move is on the disk only once its folder is.
    if (!fw::system::fsync_folder(folder_of(to))) return io_failure();
    return {};
}

bool is_preparing_name(std::string_view name) {
    if (name.size() != kPreparingPrefix.size() + 36 + kPreparingSuffix.size()) return false;
    if (!name.starts_with(kPreparingPrefix) || !name.ends_with(kPreparingSuffix)) return false;
    std::string_view uuid = name.substr(kPreparingPrefix.size(), 36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? uuid[i] != '-' : !is_lower_hex(uuid[i])) return false;
    }
    return true;
}

std::size_t sweep_preparing_files(const fs::path& folder, int depth) {
    auto entries = fw::system::list_folder(folder);
    if (!entries) return 0;
    std::size_t removed = 0;
    for (const fs::path& entry : *entries) {
        auto info = fw::system::lstat(entry);
        if (!info) continue;
        if (S_ISDIR(info->st_mode)) {
            if (depth > 0) removed += sweep_preparing_files(entry, depth - 1);
        } else if (S_ISREG(info->st_mode) && is_preparing_name(entry.filename().native())) {
            if (fw::system::unlink(entry)) ++removed;
        }
    }
    return removed;
}

}  // namespace tsr::documents
