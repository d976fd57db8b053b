// The chosen-paths allow-list: every file path the user chose, opened or
// listed since the program started. Commands that delete, rename, preview or
// save over a file named by the page accept only paths in it, so the page can
// never have an arbitrary file removed or overwritten.
//
//   fs::path path = remember_chosen_path("/home/a/Documents/rose.tsr");
//   is_chosen_path("/home/a/Documents//rose.tsr");   // true: same components
//
// Paths compare by their components: a doubled or trailing separator and a
// "." component make no difference, letter case does. The set lives in
// memory only and never shrinks.
//
// A path stands for the file it named when it was chosen (its device and
// inode), not for whatever later takes its name: a chosen file that is
// replaced, by a symbolic link or by another file, is no longer chosen.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace tsr::documents {

// True when the path was chosen and, if something stands at it now, that is
// the file it named then and no link. When nothing stands there the answer
// is true: the operation that follows reports the missing file.
bool is_chosen_path(const std::filesystem::path& path);

// Whether an open file (its fstat) is the very file the path was chosen as.
bool is_chosen_file(const std::filesystem::path& path, const struct stat& opened);

// Remembers the file the path names now and answers the path to use for it
// from here on: the path itself, or, when it is a symbolic link, the file
// the link leads to now, so that re-pointing the link later changes nothing.
// A path where nothing stands yet is remembered as naming no file.
std::filesystem::path remember_chosen_path(const std::filesystem::path& path);

// The text two paths share when they are equal in the set's sense.
std::string chosen_path_key(const std::filesystem::path& path);

// For tests: forgets every path.
void reset_chosen_paths_for_test();

}  // namespace tsr::documents
