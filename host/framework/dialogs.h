// Native dialogs that host commands show: open file, choose folder, save
// file and message. Commands reach them through the Dialogs interface, so a
// test can script the user's answers; the GTK implementation runs every
// dialog on the main loop and answers through the callback there.
//
//   Dialogs& dialogs = *find_dialogs(app);
//   dialogs.open_file({.title = "Open", .filters = {{"Projects", {"tsr"}}}},
//                     [](std::optional<std::vector<std::string>> paths) { … });  // none: cancelled
//
// The page's own alert and confirm stay the browser's dialogs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/app.h"

namespace tsr::fw {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot, matched case-insensitively
};

enum class Selection {
    One,   // the user picks one file
    Many,  // the user may pick several
};

struct OpenFileOptions {
    std::string title;
    std::optional<std::string> directory;
    std::vector<FileFilter> filters;
    Selection selection = Selection::One;
    std::string parent_window = "main";
};

struct FolderOptions {
    std::string title;
    std::optional<std::string> directory;
    std::string parent_window = "main";
};

struct SaveFileOptions {
    std::string title;
    std::optional<std::string> directory;
    std::string file_name;
    std::vector<FileFilter> filters;
    std::string parent_window = "main";
};

enum class MessageKind {
    Info,     // an information icon
    Warning,  // a warning icon
    Error,    // an error icon
};

enum class MessageButtons {
    Ok,        // one button; true when the user presses it
    OkCancel,  // true for OK
    YesNo,     // true for Yes
};

struct MessageOptions {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::Info;
    MessageButtons buttons = MessageButtons::Ok;
    std::string parent_window = "main";
};

using PathsAnswer = std::function<void(std::optional<std::vector<std::string>>)>;  // none: cancelled
using PathAnswer = std::function<void(std::optional<std::string>)>;                // none: cancelled
using ChoiceAnswer = std::function<void(bool)>;

// Callable from any thread; every answer arrives on the main thread.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void open_file(OpenFileOptions options, PathsAnswer answer) = 0;
    virtual void choose_folder(FolderOptions options, PathAnswer answer) = 0;
    virtual void save_file(SaveFileOptions options, PathAnswer answer) = 0;
    virtual void message(MessageOptions options, ChoiceAnswer answer) = 0;
};

// GTK's native file chooser and message dialog, posted to the main loop.
std::unique_ptr<Dialogs> make_gtk_dialogs(Runtime& runtime);

// Answers in the order queued; a dialog with no answer queued is cancelled
// (or, for a message, answered false). Every request is kept for the test.
class ScriptedDialogs final : public Dialogs {
public:
    using Request = std::variant<OpenFileOptions, FolderOptions, SaveFileOptions, MessageOptions>;
    using Answer = std::variant<std::optional<std::vector<std::string>>, std::optional<std::string>, bool>;

    void queue_answer(Answer answer);
    std::vector<Request> requests() const;

    void open_file(OpenFileOptions options, PathsAnswer answer) override;
    void choose_folder(FolderOptions options, PathAnswer answer) override;
    void save_file(SaveFileOptions options, PathAnswer answer) override;
    void message(MessageOptions options, ChoiceAnswer answer) override;

private:
    std::optional<Answer> next(Request request);

    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<Request> m_requests;
};

// Registered as plug-in "dialog". Its operations are the host's own: the page
// cannot call them, and commands reach them through find_dialogs.
class DialogPlugin final : public Plugin {
public:
    // Without a factory the plug-in builds GTK dialogs over the app's runtime.
    explicit DialogPlugin(std::function<std::unique_ptr<Dialogs>(App&)> factory = nullptr);
    std::string name() const override { return "dialog"; }
    Result<void> initialize(App& app) override;
    Dialogs& dialogs() { return *m_dialogs; }

private:
    std::function<std::unique_ptr<Dialogs>(App&)> m_factory;
    std::unique_ptr<Dialogs> m_dialogs;
};

Dialogs* find_dialogs(App& app);

}  // namespace tsr::fw
