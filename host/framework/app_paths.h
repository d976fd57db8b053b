// The application's own folders. Every feature stores under these and
// nowhere else; the folders are private to the user.
#pragma once

#include <filesystem>
#include <string>

#include "framework/result.h"

namespace tsr::fw {

// $XDG_STATE_HOME/<identifier> (default ~/.local/state/<identifier>).
std::filesystem::path local_data_dir(const std::string& identifier);
// $XDG_DATA_HOME/<identifier> (default ~/.local/share/<identifier>).
std::filesystem::path roaming_data_dir(const std::string& identifier);
// $XDG_CONFIG_HOME/<identifier> (default ~/.config/<identifier>): the
// program's settings that live outside the web view, such as its document keys.
std::filesystem::path config_dir(const std::string& identifier);
// The folder "logs" in the local application data.
std::filesystem::path log_dir(const std::string& identifier);

// Creates the folder and its missing parents with mode 0700; fails with
// "cannot create folder DIR: " and the system's text.
Result<void> ensure_private_dir(const std::filesystem::path& dir);

}  // namespace tsr::fw
