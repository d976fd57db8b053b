/*
 * Works out the application's per-user folders from the XDG variables, the home directory and an
 * identifier. The path functions only compute and create nothing; ensure_private_dir makes a
 * folder when a caller needs it.
 */
#include "framework/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "framework/system.h"

namespace tsr::fw {
namespace {

std::filesystem::path home_dir() {
    // An empty HOME counts as unset; the password database comes next, then the root folder.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
    // Relative values are invalid by the base-directory rules and are ignored.
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return home_dir() / fallback;
}

}  // namespace

std::filesystem::path local_data_dir(const std::string& identifier) {
    // The identifier must be relative, since joining an absolute path would discard the folder
    // before it.
    return xdg_dir("XDG_STATE_HOME", ".local/state") / identifier;
}

std::filesystem::path roaming_data_dir(const std::string& identifier) {
    return xdg_dir("XDG_DATA_HOME", ".local/share") / identifier;
}

std::filesystem::path config_dir(const std::string& identifier) {
    return xdg_dir("XDG_CONFIG_HOME", ".config") / identifier;
}

std::filesystem::path log_dir(const std::string& identifier) { return local_data_dir(identifier) / "logs"; }

Result<void> ensure_private_dir(const std::filesystem::path& dir) {
    if (auto made = system::create_folders(dir, 0700); !made)
        return made.release_error().prefixed("cannot create folder " + dir.string());
    return {};
}

}  // namespace tsr::fw
