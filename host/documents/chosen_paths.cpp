#include "documents/chosen_paths.h"

#include <mutex>
#include <unordered_set>

namespace tsr::documents {
namespace {

struct ChosenPaths {
    std::mutex mutex;
    std::unordered_set<std::string> keys;
};

ChosenPaths& chosen_paths() {
    static ChosenPaths paths;
    return paths;
}

}  // namespace

std::string chosen_path_key(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::string key;
    if (!text.empty() && text.front() == '/') key = "/";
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
    std::string key = chosen_path_key(path);
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    return paths.keys.contains(key);
}

void remember_chosen_path(const std::filesystem::path& path) {
    std::string key = chosen_path_key(path);
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    paths.keys.insert(std::move(key));
}

void reset_chosen_paths_for_test() {
    ChosenPaths& paths = chosen_paths();
    std::lock_guard lock(paths.mutex);
    paths.keys.clear();
}

}  // namespace tsr::documents
