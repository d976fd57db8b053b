#include "lib/opened_files.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "documents/chosen_paths.h"
#include "framework/app.h"

namespace tsr {
namespace {

constexpr std::array<std::string_view, 14> kOpenableExtensions = {
    "tsr", "hemforge", "tsrstitch", "hfstitch", "dst", "exp", "pes",
    "jef", "tap",      "png",       "jpg",      "jpeg", "svg", "dxf",
};

// A queue under a lock that stays broken once a holder failed inside it.
struct OpenedFilesQueue {
    std::mutex mutex;
    bool broken = false;
    std::vector<std::string> paths;
};

OpenedFilesQueue& queue() {
    static OpenedFilesQueue instance;
    return instance;
}

std::string_view file_name(std::string_view path) {
    for (;;) {
        while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
        std::size_t cut = path.find_last_of("/\\");
        std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
        if (last == ".") {
            path.remove_suffix(last.size());
            if (path.empty()) return {};
            continue;
        }
        // A bare drive such as C: names no file.
        if (cut == std::string_view::npos && last.size() == 2 && last[1] == ':' &&
            ((last[0] >= 'a' && last[0] <= 'z') || (last[0] >= 'A' && last[0] <= 'Z')))
            return {};
        if (last == "..") return {};
        return last;
    }
}

}  // namespace

bool is_openable_path(std::string_view path) {
    std::string_view name = file_name(path);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension(name.substr(dot + 1));
    if (extension.empty()) return false;
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::find(kOpenableExtensions.begin(), kOpenableExtensions.end(), extension) != kOpenableExtensions.end();
}

std::vector<std::string> openable_args(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.empty() && arg[0] == '-') continue;
        if (is_openable_path(arg)) kept.push_back(arg);
    }
    return kept;
}

void queue_opened_paths(fw::App* app, std::vector<std::string> paths) {
    if (paths.empty()) return;
    // The user named these files: the page may read, rename and delete them
    // by the path it is handed, which is the file a named link leads to now.
    // A relative path that could not be made whole names no file the host
    // can be sure of, and stays unchosen.
    for (auto& path : paths)
        if (!path.empty() && path[0] == '/') path = documents::remember_chosen_path(path).native();
    {
        OpenedFilesQueue& q = queue();
        std::lock_guard lock(q.mutex);
        if (!q.broken) {
            try {
                for (const auto& path : paths)
                    if (std::find(q.paths.begin(), q.paths.end(), path) == q.paths.end()) q.paths.push_back(path);
            } catch (...) {
                q.broken = true;
            }
        }
    }
    if (!app) return;
    // Paths that are not UTF-8 reach the page with U+FFFD in their place.
    std::string payload = nlohmann::json(paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    app->emit("open-files", payload);
}

std::vector<std::string> resolve_against(std::vector<std::string> paths, const std::string& cwd) {
    if (cwd.empty() || cwd[0] != '/') return paths;
    std::string base = cwd.back() == '/' ? cwd : cwd + "/";
    for (auto& path : paths)
        if (!path.empty() && path[0] != '/') path = base + path;
    return paths;
}

void on_second_instance(fw::App& app, std::vector<std::string> args, std::string cwd) {
    if (fw::Window* main = app.get_window("main")) {
        main->unminimize();
        main->set_focus();
    }
    // The running copy's own working directory is not the one the user typed
    // the names in, so relative names are made whole here.
    queue_opened_paths(&app, resolve_against(openable_args(args), cwd));
}

fw::Result<std::vector<std::string>> take_opened_paths() {
    OpenedFilesQueue& q = queue();
    std::lock_guard lock(q.mutex);
    if (q.broken) return fw::Error::from_text("documents.io");
    return std::exchange(q.paths, {});
}

void reset_opened_paths_for_test() {
    OpenedFilesQueue& q = queue();
    std::lock_guard lock(q.mutex);
    q.broken = false;
    q.paths.clear();
}

void break_opened_paths_lock_for_test() {
    OpenedFilesQueue& q = queue();
    std::lock_guard lock(q.mutex);
    q.broken = true;
}

}  // namespace tsr
