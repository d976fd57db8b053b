// The theme the page's inline shell paints before any script has run. The
// page resolves its appearance only once its scripts are loaded, which on a
// cold start is more than a second after the window appears; until then the
// window and the shell would show the built-in dark colours even on a light
// desktop. So the host resolves the theme itself, from the choice the page
// last gave the window (kept in a small file of the local data) or else the
// desktop's preference, and hands it to the shell as it serves the page.
//
//   const std::string theme = resolve_shell_theme(read_saved_theme(file), system_prefers_dark);
//   page = with_shell_theme(std::move(page), theme);   // <html … data-theme="light">
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsr::fw {

inline constexpr const char* kWindowThemeFile = "window-theme";

// "light" or "dark": the saved choice when there is one, else the desktop's.
std::string resolve_shell_theme(const std::optional<std::string>& saved, bool system_prefers_dark);

// "light" or "dark" when the file holds that choice; nothing when it holds
// "system", is missing or holds anything else.
std::optional<std::string> read_saved_theme(const std::filesystem::path& file);

// Keeps the choice ("system" for none); a failure is ignored, since the
// page's own theme applies regardless and only the next start's first frame
// would differ.
void save_theme(const std::filesystem::path& file, const std::optional<std::string>& theme);

// The page with `data-theme` on its root element, which the shell's inline
// style reads; a page without a root element is returned as it came.
std::string with_shell_theme(std::string page, std::string_view theme);

}  // namespace tsr::fw
