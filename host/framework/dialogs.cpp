/*
 * Plays back queued dialog answers and gives host code one way to reach whichever dialogs are in
 * use. A scripted call passes its options to next(), which records them and takes the oldest
 * answer under the mutex; the callback then runs on the caller's thread with the lock released, so
 * it may itself open another dialog. DialogPlugin builds its implementation in initialize(), which
 * must succeed before find_dialogs() is used, because dialogs() dereferences that pointer.
 */
#include "framework/dialogs.h"

namespace tsr::fw {

void ScriptedDialogs::queue_answer(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

std::vector<ScriptedDialogs::Request> ScriptedDialogs::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::next(Request request) {
    std::lock_guard lock(m_mutex);
    // Recorded before the queue is checked, so a dialog that ends up cancelled still shows in
    // requests().
    m_requests.push_back(std::move(request));
    if (m_answers.empty()) return std::nullopt;
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void ScriptedDialogs::open_file(OpenFileOptions options, PathsAnswer answer) {
    auto scripted = next(std::move(options));
    // An answer of another type is used up all the same: a queued bool met by open_file gives
    // none, and the next dialog takes the answer after it.
    auto* paths = scripted ? std::get_if<std::optional<std::vector<std::string>>>(&*scripted) : nullptr;
    answer(paths ? *paths : std::nullopt);
}

void ScriptedDialogs::choose_folder(FolderOptions options, PathAnswer answer) {
    auto scripted = next(std::move(options));
    auto* path = scripted ? std::get_if<std::optional<std::string>>(&*scripted) : nullptr;
    answer(path ? *path : std::nullopt);
}

void ScriptedDialogs::save_file(SaveFileOptions options, PathAnswer answer) {
    auto scripted = next(std::move(options));
    auto* path = scripted ? std::get_if<std::optional<std::string>>(&*scripted) : nullptr;
    answer(path ? *path : std::nullopt);
}

void ScriptedDialogs::message(MessageOptions options, ChoiceAnswer answer) {
    auto scripted = next(std::move(options));
    auto* choice = scripted ? std::get_if<bool>(&*scripted) : nullptr;
    answer(choice && *choice);
}

DialogPlugin::DialogPlugin(std::function<std::unique_ptr<Dialogs>(App&)> factory) : m_factory(std::move(factory)) {}

Result<void> DialogPlugin::initialize(App& app) {
    // An empty factory selects GTK; a factory that returns null makes initialization fail.
    m_dialogs = m_factory ? m_factory(app) : make_gtk_dialogs(app.runtime());
    if (!m_dialogs) return Error::from_text("no dialogs available");
    return {};
}

Dialogs* find_dialogs(App& app) {
    for (const auto& plugin : app.plugins())
        if (auto* dialogs = dynamic_cast<DialogPlugin*>(plugin.get())) return &dialogs->dialogs();
    return nullptr;
}

}  // namespace tsr::fw
