/*
 * Wraps file dialogs so that they open in a useful folder and the folder of each answer is stored
 * for the next time. The start folder is looked up once, when the wrapper is made, and is used
 * only where the caller named no directory. On an answer the wrapper stores the folder first and
 * then passes the answer on. Nothing is cached: each lookup and each store reads the file again
 * under one process-wide mutex.
 */
#include "documents/dialog_folders.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "documents/export_checks.h"
#include "documents/known_files.h"
#include "framework/system.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

// Two dialogs may answer at once; the file is read and written whole.
std::mutex g_file_mutex;

// The texts are the keys of the stored file, so changing one loses the folder remembered under it.
const char* key_of(FolderKind kind) {
    switch (kind) {
        case FolderKind::Designs: return "designs";
        case FolderKind::MachineFiles: return "machineFiles";
        case FolderKind::ExportFolder: return "exportFolder";
        case FolderKind::Images: return "images";
        case FolderKind::OtherFiles: return "otherFiles";
    }
    return "designs";
}

// A relative path is refused because it would be looked up from the program's working folder; a
// failing check counts as no folder instead of throwing.
bool is_folder(const fs::path& path) {
    std::error_code ignored;
    return path.is_absolute() && fs::is_directory(path, ignored);
}

// A file that is missing, malformed or not an object reads as an empty object; the `false` makes
// the parser return a discarded value instead of throwing.
nlohmann::json read_state(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
    return state.is_object() ? state : nlohmann::json::object();
}

// The folder a dialog's answer points into: the chosen folder itself, or
// the folder holding the chosen file.
fs::path answer_folder(const std::string& chosen, bool is_folder_answer) {
    fs::path path(chosen);
    return is_folder_answer ? path : path.parent_path();
}

// The callbacks hold `this`, so the wrapper must live until the inner dialog has answered, and
// `inner` must outlive the wrapper.
class RememberingDialogs final : public fw::Dialogs {
public:
    RememberingDialogs(fw::Dialogs& inner, DialogFolders folders, FolderKind kind, std::optional<fs::path> start)
        : m_inner(inner), m_folders(std::move(folders)), m_kind(kind), m_start(std::move(start)) {}

    void open_file(fw::OpenFileOptions options, fw::PathsAnswer answer) override {
        if (!options.directory && m_start) options.directory = m_start->string();
        m_inner.open_file(std::move(options), [this, answer = std::move(answer)](auto paths) {
            // With several files the first one's folder counts. An answer without a path changes
            // nothing stored and is passed on all the same.
            if (paths && !paths->empty()) keep(paths->front(), false);
            answer(std::move(paths));
        });
    }
    void choose_folder(fw::FolderOptions options, fw::PathAnswer answer) override {
        if (!options.directory && m_start) options.directory = m_start->string();
        m_inner.choose_folder(std::move(options), [this, answer = std::move(answer)](auto path) {
            if (path) keep(*path, true);
            answer(std::move(path));
        });
    }
    void save_file(fw::SaveFileOptions options, fw::PathAnswer answer) override {
        if (!options.directory && m_start) options.directory = m_start->string();
        m_inner.save_file(std::move(options), [this, answer = std::move(answer)](auto path) {
            if (path) keep(*path, false);
            answer(std::move(path));
        });
    }
    void message(fw::MessageOptions options, fw::ChoiceAnswer answer) override {
        m_inner.message(std::move(options), std::move(answer));
    }

private:
    void keep(const std::string& chosen, bool is_folder_answer) {
        const fs::path folder = answer_folder(chosen, is_folder_answer);
        if (is_folder(folder)) m_folders.remember(m_kind, folder);
    }

    fw::Dialogs& m_inner;
    DialogFolders m_folders;
    FolderKind m_kind;
    // Set once, before the first dialog: a folder kept by one answer does not move the next dialog
    // of the same wrapper.
    std::optional<fs::path> m_start;
};

}  // namespace

FolderKind kind_of_export(std::string_view file_name) {
    const std::string ext = lowercase_extension(file_name);
    for (const char* picture : {"png", "jpg", "jpeg", "bmp", "svg", "dxf"})
        if (ext == picture) return FolderKind::Images;
    return FolderKind::OtherFiles;
}

std::optional<fs::path> DialogFolders::start_folder(FolderKind kind, const std::optional<std::string>& near) const {
    if (near && !near->empty()) {
        const fs::path beside = fs::path(*near).parent_path();
        if (is_folder(beside)) return beside;
    }
    {
        std::lock_guard lock(g_file_mutex);
        const nlohmann::json state = read_state(m_file);
        const auto last = state.find(key_of(kind));
        // The type is checked first because get would throw on a value that is not a string.
        if (last != state.end() && last->is_string() && is_folder(last->get<std::string>()))
            return fs::path(last->get<std::string>());
    }
    auto documents = documents_folder();
    if (documents && is_folder(*documents)) return *documents;
    return std::nullopt;
}

void DialogFolders::remember(FolderKind kind, const fs::path& folder) const {
    // Held from reading to writing, or two answers at once could each write back a state without
    // the other's folder.
    std::lock_guard lock(g_file_mutex);
    nlohmann::json state = read_state(m_file);
    // The other kinds' entries are written back as read; after a damaged file only this one
    // remains.
    state[key_of(kind)] = folder.string();
    if (!fw::system::create_folders(m_file.parent_path(), 0700)) return;
    (void)fw::system::write_file_atomically(m_file, state.dump(2) + "\n");
}

std::shared_ptr<fw::Dialogs> remembering_dialogs(fw::Dialogs* inner, DialogFolders folders, FolderKind kind,
                                                 std::optional<std::string> near) {
    if (!inner) return nullptr;
    std::optional<fs::path> start = folders.start_folder(kind, near);
    return std::make_shared<RememberingDialogs>(*inner, std::move(folders), kind, std::move(start));
}

}  // namespace tsr::documents
