// The tablet build's staging of files for its document system. This
// platform has no such system: the staged photo or film of `stage_media`
// stays where it was written and its path is the answer, while
// `save_files` stages, meets the missing system and removes its folder.
// Every operation works in a fresh subfolder of "ios-save-staging" under
// the local data, named by a random UUID, so concurrent calls share nothing.
//
//   fw::Result<fs::path> staged = stage_media(local, "photo.JPG", bytes);
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "documents/named_file.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kStagingFolder = "ios-save-staging";
inline constexpr const char* kIosOnly = "iOS only";
inline constexpr const char* kIosAccess = "iosDocuments.error.access";
inline constexpr const char* kIosName = "iosDocuments.error.name";

// Creates or truncates the file, writes every byte and flushes it to disk;
// fails with the system's text.
fw::Result<void> write_file_flushed(const std::filesystem::path& path, std::string_view data);

// The files written into a new staging subfolder; its path. Two files of
// one name fail with "iosDocuments.error.name", and any failure removes the
// subfolder again.
fw::Result<std::filesystem::path> stage_files(const std::filesystem::path& local_folder,
                                              const std::vector<NamedFile>& files);

// A photo or video (jpeg, jpg, png, mp4, webm) whose content matches its
// name; the staged copy's full path.
fw::Result<std::filesystem::path> stage_media(const std::filesystem::path& local_folder, std::string_view name,
                                              const Bytes& data);

// Checks and stages the files, then answers as the missing publish step
// does ("iOS only", or "iosDocuments.error.access" for a target that is not
// a UUID); the staged folder is removed in every case.
fw::Error save_files(const std::filesystem::path& local_folder, std::string_view target_id,
                     const std::vector<NamedFile>& files);

// The publish step of the tablet's document system: the checks it makes of
// its arguments, then "iOS only".
fw::Error bridge_publish(std::string_view target_id, const std::filesystem::path& folder,
                         const std::vector<std::string>& names);

// A project or stitch document by its extension, as the tablet adopts it.
bool is_adoptable_document_name(std::string_view name);

}  // namespace tsr::documents
