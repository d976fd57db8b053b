// The test host's dialogs, answered from a file that the test writes: one
// JSON value a line, taken from the top as dialogs open (a text is the
// chosen path, null a cancel; no line left cancels too). Every request is
// appended to the file beside it with ".asked", one JSON object a line:
// {"dialog": "save", "fileName": …, "extensions": […], "directory": …}, the
// last only when the dialog was given a start folder.
//
//   TSR_TEST_DIALOG_ANSWERS=/tmp/run/answers tessaryn-test-host
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "framework/dialogs.h"

namespace tsr::testhost {

class FileScriptedDialogs final : public fw::Dialogs {
public:
    explicit FileScriptedDialogs(std::filesystem::path answers) : m_answers(std::move(answers)) {}

    void open_file(fw::OpenFileOptions options, fw::PathsAnswer answer) override;
    void choose_folder(fw::FolderOptions options, fw::PathAnswer answer) override;
    void save_file(fw::SaveFileOptions options, fw::PathAnswer answer) override;
    void message(fw::MessageOptions options, fw::ChoiceAnswer answer) override;

private:
    // The next answer after recording the request; nothing for a cancel.
    std::optional<std::string> next(const std::string& request);

    std::filesystem::path m_answers;
    std::mutex m_mutex;
};

// The dialogs of a test host: scripted by the file the variable names, or
// cancelling every dialog without it.
std::unique_ptr<fw::Dialogs> make_test_dialogs();

}  // namespace tsr::testhost
