/*
 * Writes machine designs and other exports to a place the user picks in a dialog. A machine export
 * builds its files in a private package folder, checks them, asks for the destination and copies
 * them one by one; the other exports check the content, ask, and write straight to the target.
 * Content is checked before the dialog opens, so refused input costs the user no choice. A
 * cancelled dialog is a success holding no value, distinct from an error.
 */
#include "documents/machine_export.h"

#include <sys/stat.h>

#include <cerrno>

#include <future>
#include <memory>

#include "documents/atomic_files.h"
#include "documents/chosen_paths.h"
#include "documents/export_checks.h"
#include "documents/interrupted_writes.h"
#include "framework/system.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

fw::Error invalid() { return fw::Error::from_text(kPublicationInvalid); }
fw::Error no_access() { return fw::Error::from_text("documents.access"); }

// Turns a callback-style dialog into a blocking call. The callback must run once, either inside
// `ask` or on another thread: a second call would throw from set_value, and a callback queued for
// the waiting thread could not run while get() blocks it.
template <typename T, typename Ask>
std::optional<T> wait_for(Ask ask) {
    // A promise cannot be copied; sharing it makes the lambda copyable and keeps the promise alive
    // until set_value has returned, even if this function has already ended.
    auto chosen = std::make_shared<std::promise<std::optional<T>>>();
    auto answer = chosen->get_future();
    ask([chosen](std::optional<T> value) { chosen->set_value(std::move(value)); });
    return answer.get();
}

// The package folder of one export; removed with everything in it when the
// export ends, however it ends.
class Package {
public:
    static fw::Result<Package> create(const fs::path& local_folder) {
        auto id = fw::system::random_uuid();
        if (!id || local_folder.empty()) return invalid();
        // The object exists before the folder does, so if create_folders fails part-way the
        // destructor still clears what stands at that path. The random id keeps two exports out of
        // each other's folder.
        Package package(local_folder / kMachinePrepared / *id);
        if (!fw::system::create_folders(package.m_folder, 0700)) return invalid();
        return package;
    }
    // The source is emptied explicitly, since its destructor would otherwise delete the folder the
    // new object now owns.
    Package(Package&& other) noexcept : m_folder(std::exchange(other.m_folder, {})) {}
    Package& operator=(Package&&) = delete;
    ~Package() {
        std::error_code ignored;
        if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
    }
    const fs::path& folder() const { return m_folder; }

private:
    explicit Package(fs::path folder) : m_folder(std::move(folder)) {}
    fs::path m_folder;
};

// One filter of the extension as written, named by it in capitals.
fw::FileFilter filter_for(const std::string& ext) {
    std::string name = ext;
    // ASCII letters alone are changed, whatever the locale: "dst" gives a filter named "DST" for
    // the extension "dst".
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return {name, {ext}};
}

bool is_companion_extension(std::string_view ext) {
    // The "x." turns the bare extension into a file name, the form lowercase_extension takes.
    const std::string lower = lowercase_extension("x." + std::string(ext));
    return lower == "inf" || lower == "bmp";
}

// Writes every file and its companions into the package; the names in the
// order they are to be copied.
fw::Result<std::vector<std::string>> fill_package(const fs::path& folder, const std::vector<NamedFile>& files) {
    std::vector<std::string> names;
    for (const NamedFile& file : files) {
        // Checked before the name is joined to the folder: an absolute name would replace the
        // folder in the join, and ".." would climb out of it.
        if (!is_safe_file_name(file.name)) return invalid();
        names.push_back(file.name);
        TRY(write_file_atomically(folder / file.name, as_text(file.data)));
        for (const Sidecar& sidecar : file.sidecars) {
            if (sidecar.ext.empty() || !is_companion_extension(sidecar.ext)) return invalid();
            std::string name = companion_name(file.name, sidecar.ext);
            // The extension has changed the name, so the result is checked again before it becomes
            // a path.
            if (!is_safe_file_name(name)) return invalid();
            TRY(write_file_atomically(folder / name, as_text(sidecar.data)));
            names.push_back(std::move(name));
        }
    }
    TRY(check_package_files(names));
    return names;
}

// A dialog's answer as a path the host can write to.
fw::Result<fs::path> usable_path(const std::string& chosen) {
    fs::path path(chosen);
    // A relative path would resolve against the process's working directory, not a place the user
    // saw.
    if (chosen.empty() || !path.is_absolute()) return no_access();
    return path;
}

// Where each package file goes: the chosen folder joined with its name, or,
// after the save dialog, the chosen file with the design's extension and
// the companions beside it with theirs.
fw::Result<std::optional<std::vector<fs::path>>> choose_targets(const std::vector<std::string>& names,
                                                                 const std::string& design, Destination destination,
                                                                 const ExportDialogs& dialogs) {
    std::vector<fs::path> targets;
    if (destination == Destination::Folder) {
        // A missing callback counts as a cancelled dialog.
        std::optional<std::string> chosen = dialogs.choose_folder ? dialogs.choose_folder() : std::nullopt;
        if (!chosen) return std::optional<std::vector<fs::path>>();
        const fs::path folder = TRY(usable_path(*chosen));
        if (std::error_code ignored; !fs::is_directory(folder, ignored)) {
            return fw::Error::from_text("the chosen path is not an existing folder: " + folder.string());
        }
        for (const std::string& name : names) targets.push_back(folder / name);
        return std::optional(std::move(targets));
    }
    const std::string ext = lowercase_extension(design);
    fw::SaveFileOptions options;
    options.file_name = design;
    options.filters = {filter_for(ext)};
    std::optional<std::string> chosen = dialogs.save_file ? dialogs.save_file(std::move(options)) : std::nullopt;
    if (!chosen) return std::optional<std::vector<fs::path>>();
    fs::path target = TRY(usable_path(*chosen));
    // The design's extension wins over what was typed: for a DST design, "/d/tulip" and
    // "/d/tulip.txt" both become "/d/tulip.dst".
    target.replace_extension(ext);
    if (!target.has_parent_path() || target.parent_path() == target) return no_access();
    // targets[k] belongs to names[k], which the copy loop relies on. With design "rose.dst" saved
    // as "/d/tulip.dst", the companion "rose.inf" goes to "/d/tulip.inf".
    for (const std::string& name : names) {
        targets.push_back(name == design ? target : fs::path(target).replace_extension(lowercase_extension(name)));
    }
    return std::optional(std::move(targets));
}

// A file the user chose, replaced whole through the atomic writer, so that
// a full disk or a cut-off write leaves the old file as it was. The target
// is looked at, never opened: a link is refused rather than followed (the
// file it points to may be anywhere), and anything but a regular file is
// refused before a write could block on it (a FIFO) or fail later.
fw::Result<void> replace_chosen_file(const fs::path& path, const Bytes& data) {
    mode_t mode = 0666;
    auto info = fw::system::lstat(path);
    if (info) {
        if (S_ISLNK(info->st_mode)) return fw::Error::from_text(kTargetIsLink);
        if (!S_ISREG(info->st_mode)) return fw::Error::from_text(kTargetNotRegular);
        // The replacement keeps who may read the old file.
        mode = info->st_mode & 0777;
    } else if (info.error().code() != ENOENT) {
        // ENOENT means a new file, written with 0666 as its mode; another lstat error leaves the
        // target's kind unknown, so nothing is written.
        return info.release_error();
    }
    return fw::system::write_file_atomically(path, as_text(data), mode);
}

}  // namespace

// The empty deleter leaves ownership with the caller, who must keep the dialogs alive as long as
// the returned callbacks are in use. A null pointer stays null and reaches the check in the other
// overload.
ExportDialogs blocking_dialogs(fw::Dialogs* dialogs) {
    return blocking_dialogs(std::shared_ptr<fw::Dialogs>(dialogs, [](fw::Dialogs*) {}));
}

ExportDialogs blocking_dialogs(std::shared_ptr<fw::Dialogs> dialogs) {
    // Without dialogs both callbacks stay empty, which the exports treat as cancelled.
    if (!dialogs) return {};
    return {
        .choose_folder =
            [dialogs] {
                // Capturing by reference is enough here because wait_for calls the lambda before
                // it returns.
                return wait_for<std::string>([&](fw::PathAnswer answer) { dialogs->choose_folder({}, answer); });
            },
        .save_file =
            [dialogs](fw::SaveFileOptions options) {
                return wait_for<std::string>(
                    [&](fw::PathAnswer answer) { dialogs->save_file(std::move(options), answer); });
            },
    };
}

std::string companion_name(std::string_view design_name, std::string_view ext) {
    // Only the last extension is replaced: "rose.v2.dst" with "inf" gives "rose.v2.inf". Without a
    // dot, rfind gives npos and substr keeps the whole name.
    const std::size_t dot = design_name.rfind('.');
    return std::string(design_name.substr(0, dot)) + "." + std::string(ext);
}

fw::Result<std::optional<WrittenFiles>> export_machine_files(const std::vector<NamedFile>& files,
                                                             Destination destination, const fs::path& local_folder,
                                                             const ExportDialogs& dialogs) {
    // The save dialog names a single file, so it can place one design with its companions but not
    // several designs.
    if (files.empty() || (files.size() > 1 && destination == Destination::SaveDialog)) return invalid();
    Package package = TRY(Package::create(local_folder));
    const std::vector<std::string> names = TRY(fill_package(package.folder(), files));
    auto targets = TRY(choose_targets(names, files.front().name, destination, dialogs));
    if (!targets) return std::optional<WrittenFiles>();
    WrittenFiles written;
    // Counts designs; companions are left out.
    written.count = files.size();
    // Index of the design expected next. For names rose.dst, rose.inf, tulip.dst it goes to 1 at
    // the first, stays at the companion, and reaches 2 at the last.
    std::size_t next_design = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const WriteInProgress note(local_folder, (*targets)[k].parent_path());
        // A failure ends the export here; files copied in earlier rounds stay at their targets.
        TRY(copy_file_atomically(package.folder() / names[k], (*targets)[k], FileAccess::Shared));
        // The package names list each design file before its companions.
        if (next_design < files.size() && names[k] == files[next_design].name) {
            written.design_paths.push_back((*targets)[k].string());
            ++next_design;
        }
    }
    return std::optional(std::move(written));
}

fw::Result<std::optional<std::string>> export_single_file(std::string_view default_name, const Bytes& data,
                                                          const fs::path& local_folder, const ExportDialogs& dialogs) {
    TRY(check_file_content(default_name, as_text(data)));
    const std::size_t dot = default_name.rfind('.');
    const std::string ext = dot == std::string_view::npos ? "" : std::string(default_name.substr(dot + 1));
    fw::SaveFileOptions options;
    options.file_name = std::string(default_name);
    if (!ext.empty()) options.filters = {filter_for(ext)};
    std::optional<std::string> chosen = dialogs.save_file ? dialogs.save_file(std::move(options)) : std::nullopt;
    if (!chosen) return std::optional<std::string>();
    if (chosen->empty() || !fs::path(*chosen).is_absolute()) {
        return fw::Error::from_text("the chosen file is not a file-system path");
    }
    // Case is ignored, so "rose.DST" passes for "rose.dst". Unlike choose_targets, a different
    // extension is refused, not replaced.
    if (lowercase_extension(*chosen) != lowercase_extension(default_name)) return invalid();
    {
        const WriteInProgress note(local_folder, fs::path(*chosen).parent_path());
        TRY(replace_chosen_file(*chosen, data));
    }
    // Remembered after the write, because a chosen path stands for the file found there at that
    // moment, and the atomic replacement puts a new file under the name.
    remember_chosen_path(*chosen);
    return chosen;
}

// Creates the folder when missing and holds one note across all the files. Names are joined as
// given and sidecars are not written, so callers must deal with both beforehand.
fw::Result<void> write_files_into_folder(const fs::path& folder, const std::vector<NamedFile>& files,
                                         const fs::path& local_folder) {
    TRY(fw::system::create_folders(folder, 0755));
    const WriteInProgress note(local_folder, folder);
    for (const NamedFile& file : files) TRY(replace_chosen_file(folder / file.name, file.data));
    return {};
}

fw::Result<std::optional<std::size_t>> export_files_into_folder(const std::vector<NamedFile>& files,
                                                                const fs::path& local_folder,
                                                                const ExportDialogs& dialogs) {
    // Every file is checked before the first is written, so one bad file stops the whole export.
    // Sidecars are refused because the writer below would silently leave them out.
    for (const NamedFile& file : files) {
        if (!file.sidecars.empty()) return invalid();
        TRY(check_file_content(file.name, as_text(file.data)));
    }
    std::optional<std::string> chosen = dialogs.choose_folder ? dialogs.choose_folder() : std::nullopt;
    if (!chosen) return std::optional<std::size_t>();
    if (chosen->empty() || !fs::path(*chosen).is_absolute()) {
        return fw::Error::from_text("the chosen folder is not a file-system path");
    }
    TRY(write_files_into_folder(*chosen, files, local_folder));
    return std::optional(files.size());
}

}  // namespace tsr::documents
