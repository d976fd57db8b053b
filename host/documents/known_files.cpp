#include "documents/known_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <system_error>

#include "documents/chosen_paths.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 14> kOpenable = {"tsr", "hemforge", "tsrstitch", "hfstitch", "dst",
                                                        "exp", "pes",      "jef",       "tap",      "png",
                                                        "jpg", "jpeg",     "svg",       "dxf"};

std::string system_text(int error) { return std::generic_category().message(error); }

bool valid_utf8(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The extension as the system names it (possibly not UTF-8), before lower-casing.
std::string raw_extension(const fs::path& path) {
    std::string name = path.filename().native();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The extension compared by the rename rule: non-UTF-8 counts as none.
std::string rename_extension(const fs::path& path) {
    std::string ext = raw_extension(path);
    return valid_utf8(ext) ? ascii_lower(ext) : std::string();
}

std::uint64_t millis_since_epoch(const struct stat& info) {
    if (info.st_mtim.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000 +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000;
}

}  // namespace

std::string lower_extension(const fs::path& path) { return ascii_lower(raw_extension(path)); }

std::optional<fs::path> documents_folder() {
    if (const char* own = std::getenv("XDG_DOCUMENTS_DIR"); own && *own == '/') return fs::path(own);
    if (const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
        fs::path folder(configured);
        // A desktop without its own Documents folder reports the home folder.
        if (folder != fs::path(g_get_home_dir())) return folder;
    }
    if (const char* home = g_get_home_dir(); home && *home == '/') return fs::path(home) / "Documents";
    return std::nullopt;
}

FileOutcome<std::vector<DocumentEntry>> list_documents(const fs::path& folder) {
    using Outcome = FileOutcome<std::vector<DocumentEntry>>;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Outcome::fail(error.message());
    fs::directory_iterator listing(folder, error);
    if (error) return Outcome::fail(error.message());
    std::vector<DocumentEntry> entries;
    for (fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) break;
        const fs::path& path = listing->path();
        std::string ext = raw_extension(path);
        if (ext.empty() || !valid_utf8(ext)) continue;
        ext = ascii_lower(ext);
        if (ext != "tsr" && ext != "tsrstitch") continue;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;  // gone since the listing
        remember_chosen_path(path);
        entries.push_back({.name = path.filename().native(),
                           .path = path.native(),
                           .size = static_cast<std::uint64_t>(info.st_size),
                           .modified = millis_since_epoch(info)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DocumentEntry& a, const DocumentEntry& b) { return a.modified > b.modified; });
    return Outcome::ok(std::move(entries));
}

FileOutcome<std::string> read_opened_file(const fs::path& path) {
    using Outcome = FileOutcome<std::string>;
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (error) return Outcome::fail(error.message());
    std::string ext = raw_extension(canonical);
    if (!valid_utf8(ext) ||
        std::find(kOpenable.begin(), kOpenable.end(), ascii_lower(ext)) == kOpenable.end()) {
        return Outcome::fail(kNotOpenable);
    }
    const int fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Outcome::fail(system_text(errno));
    std::string bytes;
    struct stat info {};
    int failure = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (!failure && S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (!failure) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = errno;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (failure) return Outcome::fail(system_text(failure));
    remember_chosen_path(canonical);
    return Outcome::ok(std::move(bytes));
}

FileOutcome<bool> delete_known_file(const fs::path& path) {
    if (!is_chosen_path(path)) return FileOutcome<bool>::fail(kNotChosen);
    // Files only: a chosen path that has become a folder is not emptied.
    if (::unlink(path.c_str()) != 0) return FileOutcome<bool>::fail(system_text(errno));
    return FileOutcome<bool>::ok(true);
}

FileOutcome<std::string> rename_known_file(const fs::path& path, const std::string& new_name) {
    using Outcome = FileOutcome<std::string>;
    if (!is_chosen_path(path)) return Outcome::fail(kNotChosen);
    if (new_name.find_first_of("/\\") != std::string::npos || new_name.find("..") != std::string::npos) {
        return Outcome::fail(kInvalidName);
    }
    const std::string old_ext = rename_extension(path);
    const std::string new_ext = rename_extension(fs::path(new_name));
    const bool allowed = old_ext == new_ext || (old_ext == "hfstitch" && new_ext == "tsrstitch") ||
                         (old_ext == "hemforge" && new_ext == "tsr");
    // An empty name and "." have no extension and end here.
    if (!allowed || new_name.empty() || new_name == ".") return Outcome::fail(kExtensionChange);

    const fs::path target = path.parent_path() / new_name;
    if (chosen_path_key(target) == chosen_path_key(path)) return Outcome::ok(path.native());

    bool same_file = false;
    struct stat target_info {};
    if (::lstat(target.c_str(), &target_info) == 0) {
        // Only the source itself under another letter case may stand there.
        struct stat source_info {};
        std::error_code a, b;
        same_file = ::lstat(path.c_str(), &source_info) == 0 && !S_ISLNK(source_info.st_mode) &&
                    !S_ISLNK(target_info.st_mode) && fs::canonical(path, a) == fs::canonical(target, b) && !a && !b;
        if (!same_file) return Outcome::fail(kNameTaken);
    }
    // Never replace another file, even one that appeared since the test above.
    const int moved = same_file ? ::rename(path.c_str(), target.c_str())
                                : ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0) return Outcome::fail(errno == EEXIST ? std::string(kNameTaken) : system_text(errno));
    remember_chosen_path(target);
    return Outcome::ok(target.native());
}

const std::vector<std::string>& pick_document_extensions() {
    static const std::vector<std::string> extensions = {"tsr", "hemforge", "tsrstitch", "hfstitch", "exp",
                                                        "dst", "pes",      "jef",       "tap"};
    return extensions;
}

}  // namespace tsr::documents
