// Files named on the command line or by a later launch: the openable test,
// the argument filter and the process-wide opened-files queue that the
// interface empties with `opened_files`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tsr {

namespace fw {
class App;
}

bool is_openable_path(std::string_view path);

// Skips the program path and option words; keeps openable paths in order,
// duplicates included.
std::vector<std::string> openable_args(const std::vector<std::string>& args);

// Appends the paths not yet queued and emits "open-files" with the whole
// list; the absolute ones become chosen paths, as the user gave them.
void queue_opened_paths(fw::App* app, std::vector<std::string> paths);

// A later launch handed over by the single-instance plug-in: brings window
// "main" forward and queues the launch's openable paths, relative ones
// resolved against the later launch's working directory.
void on_second_instance(fw::App& app, std::vector<std::string> args, std::string cwd);

// Joins each relative path onto cwd when cwd is absolute; absolute paths and
// an unusable cwd leave the paths as they are.
std::vector<std::string> resolve_against(std::vector<std::string> paths, const std::string& cwd);

// Moves the whole queue out; fails ("documents.io") once the queue's lock
// has been broken by a failing holder.
fw::Result<std::vector<std::string>> take_opened_paths();

// For tests: an empty queue with a sound lock, or a lock left broken.
void reset_opened_paths_for_test();
void break_opened_paths_lock_for_test();

}  // namespace tsr
