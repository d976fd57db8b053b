#include "documents/known_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "documents/chosen_paths.h"
#include "documents/file_name_characters.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 14> kOpenable = {"tsr", "hemforge", "tsrstitch", "hfstitch", "dst",
                                                        "exp", "pes",      "jef",       "tap",      "png",
                                                        "jpg", "jpeg",     "svg",       "dxf"};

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

// Whether the file at `target` is the source itself, reached under another
// letter case (on a file system that ignores case); links never are.
bool is_source_in_other_case(const fs::path& source, const fs::path& target, const struct stat& target_info) {
    if (S_ISLNK(target_info.st_mode)) return false;
    auto source_info = fw::system::lstat(source);
    if (!source_info || S_ISLNK(source_info->st_mode)) return false;
    auto source_real = fw::system::real_path(source);
    auto target_real = fw::system::real_path(target);
    return source_real && target_real && *source_real == *target_real;
}

// Reading a FIFO would wait for a writer, and opening a device can wake
// hardware: only regular files are opened, and never in a way that waits.
// The canonical path has no link in it; one that appears there after the
// test above is not followed.
fw::Result<fw::system::FileDescriptor> open_regular_file(const fs::path& canonical, const fs::path& chosen) {
    struct stat info = TRY(fw::system::stat(canonical));
    if (S_ISDIR(info.st_mode)) return fw::Error::from_errno("read", EISDIR);
    if (!S_ISREG(info.st_mode)) return fw::Error::from_text(kNotRegularFile);
    fw::system::FileDescriptor fd = TRY(fw::system::open(canonical, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    // The name may have been given to another file since it was tested.
    const struct stat opened = TRY(fw::system::fstat(fd));
    if (!S_ISREG(opened.st_mode)) return fw::Error::from_text(kNotRegularFile);
    if (!is_chosen_file(chosen, opened)) return fw::Error::from_text(kNotChosen);
    return fd;
}

// A new name holds no separator, no "..", and nothing that changes how it
// reads (a NUL would end it early for the system, so the rule below would
// judge one name and the disk get another).
bool is_acceptable_new_name(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    return !has_hidden_character(name) && name.find("..") == std::string_view::npos;
}

std::uint64_t millis_since_epoch(const struct stat& info) {
    if (info.st_mtim.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000 +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000;
}

}  // namespace

std::string lower_extension(const fs::path& path) { return ascii_lower(raw_extension(path)); }

fw::Result<fs::path> documents_folder() {
    if (const char* own = std::getenv("XDG_DOCUMENTS_DIR"); own && *own == '/') return fs::path(own);
    if (const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
        fs::path folder(configured);
        // A desktop without its own Documents folder reports the home folder.
        if (folder != fs::path(g_get_home_dir())) return folder;
    }
    if (const char* home = g_get_home_dir(); home && *home == '/') return fs::path(home) / "Documents";
    return fw::Error::from_text(kUnknownPath);
}

fw::Result<std::vector<DocumentEntry>> list_documents(const fs::path& folder) {
    TRY(fw::system::create_folders(folder, 0777));
    std::vector<DocumentEntry> entries;
    for (const fs::path& path : TRY(fw::system::list_folder(folder))) {
        std::string ext = raw_extension(path);
        if (ext.empty() || !valid_utf8(ext)) continue;
        ext = ascii_lower(ext);
        if (ext != "tsr" && ext != "tsrstitch") continue;
        auto info = fw::system::stat(path);
        if (!info) continue;  // gone since the listing
        const fs::path chosen = remember_chosen_path(path);
        entries.push_back({.name = path.filename().native(),
                           .path = chosen.native(),
                           .size = static_cast<std::uint64_t>(info->st_size),
                           .modified = millis_since_epoch(*info)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DocumentEntry& a, const DocumentEntry& b) { return a.modified > b.modified; });
    return entries;
}

fw::Result<std::string> read_opened_file(const fs::path& path) {
    if (!is_chosen_path(path)) return fw::Error::from_text(kNotChosen);
    fs::path canonical = TRY(fw::system::real_path(path));
    std::string ext = raw_extension(canonical);
    if (!valid_utf8(ext) || std::find(kOpenable.begin(), kOpenable.end(), ascii_lower(ext)) == kOpenable.end())
        return fw::Error::from_text(kNotOpenable);
    fw::system::FileDescriptor fd = TRY(open_regular_file(canonical, path));
    std::string bytes = TRY(fw::system::read_all(fd));
    remember_chosen_path(canonical);
    return bytes;
}

namespace {

// A thread list shorter than its header says nothing; one of more than a
// megabyte is no thread list.
constexpr std::size_t kInfHeaderBytes = 16;

std::optional<std::string> read_small_regular_file(const fs::path& path) {
    auto fd = fw::system::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (!fd) return std::nullopt;
    auto info = fw::system::fstat(*fd);
    if (!info || !S_ISREG(info->st_mode) || static_cast<std::uintmax_t>(info->st_size) > kMaxSiblingInfBytes)
        return std::nullopt;
    auto bytes = fw::system::read_up_to(*fd, kMaxSiblingInfBytes);
    if (!bytes || bytes->size() < kInfHeaderBytes) return std::nullopt;
    return bytes.release_value();
}

}  // namespace

fw::Result<std::optional<std::string>> read_sibling_inf(const fs::path& design) {
    if (!is_chosen_path(design)) return fw::Error::from_text(kNotChosen);
    fs::path canonical = TRY(fw::system::real_path(design));
    const std::string ext = lower_extension(canonical);
    if (ext != "exp" && ext != "dst") return fw::Error::from_text(kNotOpenable);
    for (const char* side : {"inf", "INF"}) {
        fs::path sibling = canonical;
        sibling.replace_extension(side);
        if (auto bytes = read_small_regular_file(sibling)) return bytes;
    }
    return std::optional<std::string>();
}

fw::Result<void> delete_known_file(const fs::path& path) {
    if (!is_chosen_path(path)) return fw::Error::from_text(kNotChosen);
    // Files only: a chosen path that has become a folder is not emptied.
    TRY(fw::system::unlink(path));
    // A file that takes the name later was not chosen.
    remember_chosen_path(path);
    return {};
}

fw::Result<std::string> rename_known_file(const fs::path& path, const std::string& new_name) {
    if (!is_chosen_path(path)) return fw::Error::from_text(kNotChosen);
    if (!is_acceptable_new_name(new_name)) return fw::Error::from_text(kInvalidName);
    const std::string old_ext = rename_extension(path);
    const std::string new_ext = rename_extension(fs::path(new_name));
    const bool allowed = old_ext == new_ext || (old_ext == "hfstitch" && new_ext == "tsrstitch") ||
                         (old_ext == "hemforge" && new_ext == "tsr");
    // An empty name and "." have no extension and end here.
    if (!allowed || new_name.empty() || new_name == ".") return fw::Error::from_text(kExtensionChange);

    const fs::path target = path.parent_path() / new_name;
    if (chosen_path_key(target) == chosen_path_key(path)) return path.native();

    bool same_file = false;
    if (auto target_info = fw::system::lstat(target)) {
        same_file = is_source_in_other_case(path, target, *target_info);
        if (!same_file) return fw::Error::from_text(kNameTaken);
    }
    // Never replace another file, even one that appeared since the test above.
    auto moved = same_file ? fw::system::rename(path, target) : fw::system::rename_without_replacing(path, target);
    if (!moved && moved.error().code() == EEXIST) return fw::Error::from_text(kNameTaken);
    if (!moved) return moved.release_error();
    if (!same_file) remember_chosen_path(path);
    remember_chosen_path(target);
    return target.native();
}

const std::vector<std::string>& pick_document_extensions() {
    static const std::vector<std::string> extensions = {"tsr", "hemforge", "tsrstitch", "hfstitch", "exp",
                                                        "dst", "pes",      "jef",       "tap"};
    return extensions;
}

}  // namespace tsr::documents
