/*
 * Writes files into a new folder of their own and, for a save, passes that folder to a publish
 * step that can only refuse. `stage_media` and `save_files` check the content first and then both
 * write through `stage_files`, which removes the whole folder if one file fails. After that they
 * differ: `stage_media` leaves its folder for the caller, while `save_files` removes it whatever
 * the publish step answered.
 */
#include "documents/tablet_staging.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <set>

#include "documents/atomic_files.h"
#include "documents/export_checks.h"
#include "framework/system.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

// Takes the error code and drops it, so a failed removal neither throws nor replaces the answer
// the caller is about to give.
void remove_quietly(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

fw::Result<void> write_all_files(const fs::path& folder, const std::vector<NamedFile>& files) {
    std::set<std::string> seen;
    for (const NamedFile& file : files) {
        // Files are opened with truncation, so a second file of the same name would silently
        // replace the first. Those written before the repeat are left for the caller to remove.
        if (!seen.insert(file.name).second) return fw::Error::from_text(kIosName);
        TRY(write_file_flushed(folder / file.name, as_text(file.data)));
    }
    return {};
}

}  // namespace

fw::Result<void> write_file_flushed(const fs::path& path, std::string_view data) {
    // The mode applies only when the file is created; an existing file keeps its own and is
    // emptied.
    auto fd = TRY(fw::system::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    TRY(fw::system::write_all(fd, data));
    TRY(fw::system::fsync(fd));
    // The result of closing is passed on, so an error reported only at that point still fails the
    // write.
    return fd.close();
}

fw::Result<fs::path> stage_files(const fs::path& local_folder, const std::vector<NamedFile>& files) {
    // With an empty path the folder below would become a relative one, under whatever the working
    // directory is.
    if (local_folder.empty()) return fw::Error::from_text("the local data folder is not available");
    const fs::path folder = local_folder / kStagingFolder / TRY(fw::system::random_uuid());
    TRY(fw::system::create_folders(folder, 0700));
    if (auto written = write_all_files(folder, files); !written) {
        remove_quietly(folder);
        return written.release_error();
    }
    return folder;
}

fw::Result<fs::path> stage_media(const fs::path& local_folder, std::string_view name, const Bytes& data) {
    static constexpr std::array<std::string_view, 5> kMedia = {"jpeg", "webm", "png", "jpg", "mp4"};
    if (!is_safe_file_name(name)) return fw::Error::from_text(kIosName);
    const std::string ext = lowercase_extension(name);
    if (std::find(kMedia.begin(), kMedia.end(), ext) == kMedia.end()) {
        return fw::Error::from_text(kPublicationInvalid);
    }
    TRY(check_file_content(name, as_text(data)));
    const fs::path folder = TRY(stage_files(local_folder, {NamedFile{std::string(name), data, {}}}));
    return folder / std::string(name);
}

fw::Error save_files(const fs::path& local_folder, std::string_view target_id, const std::vector<NamedFile>& files) {
    if (files.empty()) return fw::Error::from_text(kIosName);
    // All files are checked before the first is written, so one bad file at the end of the list
    // costs no disk work.
    for (const NamedFile& file : files) {
        if (!file.sidecars.empty()) return fw::Error::from_text(kPublicationInvalid);
        if (auto checked = check_file_content(file.name, as_text(file.data)); !checked) return checked.release_error();
    }
    auto staged = stage_files(local_folder, files);
    if (!staged) return staged.release_error();
    std::vector<std::string> names;
    for (const NamedFile& file : files) names.push_back(file.name);
    fw::Error answer = bridge_publish(target_id, *staged, names);
    // The answer is taken first, as the publish step is given the folder while it still exists.
    remove_quietly(*staged);
    return answer;
}

fw::Error bridge_publish(std::string_view target_id, const fs::path&, const std::vector<std::string>& names) {
    const bool names_safe = std::all_of(names.begin(), names.end(), [](const std::string& n) { return is_safe_file_name(n); });
    if (!fw::system::reads_as_uuid(target_id) || !names_safe) return fw::Error::from_text(kIosAccess);
    return fw::Error::from_text(kIosOnly);
}

bool is_adoptable_document_name(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kDocuments = {"tsr", "hfstitch", "tsrstitch", "hemforge"};
    const std::string ext = lowercase_extension(name);
    return std::find(kDocuments.begin(), kDocuments.end(), ext) != kDocuments.end();
}

}  // namespace tsr::documents
