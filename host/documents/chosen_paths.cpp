#include "documents/chosen_paths.h"

#include <mutex>
#include <optional>
#include <unordered_map>

#include "framework/system.h"

namespace tsr::documents {
namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

struct ChosenPaths {
    std::mutex mutex;
    // No identity: nothing stood at the path when it was chosen.
    std::unordered_map<std::string, std::optional<FileIdentity>> files;
};

ChosenPaths& chosen_paths() {
    static ChosenPaths paths;
    return paths;
}

// Whether the path is in the set; `identity` receives what it named then.
bool find_chosen(const std::filesystem::path& path, std::optional<FileIdentity>& identity) {
    std::string key = chosen_path_key(path);
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    auto found = paths.files.find(key);
    if (found == paths.files.end()) return false;
    identity = found->second;
    return true;
}

void store(const std::filesystem::path& path, std::optional<FileIdentity> identity) {
    std::string key = chosen_path_key(path);
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    paths.files.insert_or_assign(std::move(key), identity);
}

}  // namespace

std::string chosen_path_key(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::string key;
    if (!text.empty() && text.front() == '/') key.push_back('/');
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + start, end - start);
        if (!part.empty() && part != ".") {
            if (!key.empty() && key.back() != '/') key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key;
}

bool is_chosen_path(const std::filesystem::path& path) {
    std::optional<FileIdentity> identity;
    if (!find_chosen(path, identity)) return false;
    auto now = fw::system::lstat(path);
    if (!now) return true;
    return !S_ISLNK(now->st_mode) && identity == identity_of(*now);
}

bool is_chosen_file(const std::filesystem::path& path, const struct stat& opened) {
    std::optional<FileIdentity> identity;
    return find_chosen(path, identity) && identity == identity_of(opened);
}

std::filesystem::path remember_chosen_path(const std::filesystem::path& path) {
    auto now = fw::system::lstat(path);
    if (!now) {
        store(path, std::nullopt);
        return path;
    }
    if (!S_ISLNK(now->st_mode)) {
        store(path, identity_of(*now));
        return path;
    }
    // A canonical path has no link in it, so its lstat is the target's.
    auto target = fw::system::real_path(path);
    std::optional<struct stat> target_info;
    if (target)
        if (auto info = fw::system::lstat(*target)) target_info = *info;
    if (!target_info) {
        // A link that leads nowhere names no file; neither the link nor a
        // file that later appears at its end was chosen.
        store(path, std::nullopt);
        return path;
    }
    store(*target, identity_of(*target_info));
    return *target;
}

void reset_chosen_paths_for_test() {
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    paths.files.clear();
}

}  // namespace tsr::documents
