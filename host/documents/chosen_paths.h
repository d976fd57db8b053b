// The chosen-paths allow-list: every file path the user chose, opened or
// listed since the program started. Commands that delete, rename or preview
// a file named by the page accept only paths in it, so the page can never
// have an arbitrary file removed or overwritten.
//
//   remember_chosen_path("/home/a/Documents/rose.tsr");
//   is_chosen_path("/home/a/Documents//rose.tsr");   // true: same components
//
// Paths compare by their components: a doubled or trailing separator and a
// "." component make no difference, letter case does, and nothing is looked
// up on disk. The set lives in memory only and never shrinks.
#pragma once

#include <filesystem>
#include <string>

namespace tsr::documents {

bool is_chosen_path(const std::filesystem::path& path);
void remember_chosen_path(const std::filesystem::path& path);

// The text two paths share when they are equal in the set's sense.
std::string chosen_path_key(const std::filesystem::path& path);

// For tests: forgets every path.
void reset_chosen_paths_for_test();

}  // namespace tsr::documents
