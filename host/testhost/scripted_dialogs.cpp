/*
 * Stands in for a person at the dialogs, so that a test decides beforehand how each one ends.
 * Every dialog method describes its request as a JSON object and passes the text to next, which
 * records it, uses up one line of the answers file and returns a path or nothing. The method then
 * calls its answer callback before it returns, and by then next has released the mutex.
 */
#include "testhost/scripted_dialogs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tsr::testhost {
namespace {

nlohmann::json extensions_of(const std::vector<fw::FileFilter>& filters) {
    nlohmann::json out = nlohmann::json::array();
    for (const fw::FileFilter& filter : filters)
        for (const std::string& ext : filter.extensions) out.push_back(ext);
    return out;
}

// The request's start folder, when it has one, beside its other fields.
nlohmann::json with_directory(nlohmann::json request, const std::optional<std::string>& directory) {
    if (directory) request["directory"] = *directory;
    return request;
}

}  // namespace

std::optional<std::string> FileScriptedDialogs::next(const std::string& request) {
    std::lock_guard lock(m_mutex);
    // The temporary stream closes at the end of this statement, so the request is written out
    // before the answers are looked at, even when none is left.
    std::ofstream(m_answers.native() + ".asked", std::ios::app) << request << "\n";
    std::ifstream in(m_answers);
    std::vector<std::string> lines;
    // Blank lines are not answers, and the rewrite below drops them from the file.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    in.close();
    if (lines.empty()) return std::nullopt;
    // With the lines A, B and C the file holds B and C afterwards. The first line is used up
    // before it is parsed, so a malformed one does not come back for the next dialog.
    std::ofstream out(m_answers, std::ios::trunc);
    for (std::size_t i = 1; i < lines.size(); ++i) out << lines[i] << "\n";
    // With exceptions off, malformed text gives a discarded value. That is not a string, so it
    // ends as a cancel, as null does.
    const nlohmann::json answer = nlohmann::json::parse(lines.front(), nullptr, false);
    if (!answer.is_string()) return std::nullopt;
    return answer.get<std::string>();
}

void FileScriptedDialogs::open_file(fw::OpenFileOptions options, fw::PathsAnswer answer) {
    auto path = next(
        with_directory({{"dialog", "open"}, {"extensions", extensions_of(options.filters)}}, options.directory).dump());
    answer(path ? std::optional<std::vector<std::string>>({*path}) : std::nullopt);
}

void FileScriptedDialogs::choose_folder(fw::FolderOptions options, fw::PathAnswer answer) {
    answer(next(with_directory({{"dialog", "folder"}}, options.directory).dump()));
}

void FileScriptedDialogs::save_file(fw::SaveFileOptions options, fw::PathAnswer answer) {
    answer(next(with_directory({{"dialog", "save"},
                                {"fileName", options.file_name},
                                {"extensions", extensions_of(options.filters)}},
                               options.directory)
                    .dump()));
}

void FileScriptedDialogs::message(fw::MessageOptions options, fw::ChoiceAnswer answer) {
    // Any string on the line, even an empty one, is a yes here; its text is not used.
    answer(next(nlohmann::json{{"dialog", "message"}, {"message", options.message}}.dump()).has_value());
}

std::unique_ptr<fw::Dialogs> make_test_dialogs() {
    const char* answers = std::getenv("TSR_TEST_DIALOG_ANSWERS");
    // Only an absolute path selects the file. An unset, empty or relative value gives the other
    // dialogs.
    if (answers && *answers == '/') return std::make_unique<FileScriptedDialogs>(answers);
    return std::make_unique<fw::ScriptedDialogs>();
}

}  // namespace tsr::testhost
