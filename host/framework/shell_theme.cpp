/*
 * Chooses light or dark, keeps the choice as one word in a file and writes it into the page's root
 * element. Only those two words count as a choice; with any other, the desktop's preference
 * decides or the page stays unchanged.
 */
#include "framework/shell_theme.h"

#include <fstream>
#include <sstream>

#include "framework/system.h"

namespace tsr::fw {

std::string resolve_shell_theme(const std::optional<std::string>& saved, bool system_prefers_dark) {
    if (saved == "light" || saved == "dark") return *saved;
    return system_prefers_dark ? "dark" : "light";
}

std::optional<std::string> read_saved_theme(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word) || (word != "light" && word != "dark")) return std::nullopt;
    return word;
}

void save_theme(const std::filesystem::path& file, const std::optional<std::string>& theme) {
    if (!system::create_folders(file.parent_path(), 0700)) return;
    (void)system::write_file_atomically(file, theme.value_or("system") + "\n");
}

std::string with_shell_theme(std::string page, std::string_view theme) {
    const std::size_t root = page.find("<html");
    if (root == std::string::npos || (theme != "light" && theme != "dark")) return page;
    // Five characters past the match is just behind the element's name, so attributes already
    // there follow the new one.
    page.insert(root + 5, " data-theme=\"" + std::string(theme) + "\"");
    return page;
}

}  // namespace tsr::fw
