// GTK's native dialogs. Each request is posted to the main loop, where the
// dialog runs without blocking it; the answer is delivered from the dialog's
// response signal, also on the main thread.
#include <gtk/gtk.h>

#include "framework/dialogs.h"

namespace tsr::fw {
namespace {

// Gives null for an unknown label, and the dialog then opens without a parent. The cast relies on
// the runtime's native handle being a GTK window.
GtkWindow* parent_of(Runtime& runtime, const std::string& label) {
    Window* window = runtime.window(label);
    return window ? static_cast<GtkWindow*>(window->native_handle()) : nullptr;
}

// Adds one chooser filter per FileFilter, with one pattern for each extension.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& extension : f.extensions) {
            // GTK 3 patterns are case-sensitive; spell each letter both ways.
            std::string pattern = "*.";
            // "tsr" becomes "*.[tT][sS][rR]" and "7z" becomes "*.7[zZ]"; digits and non-ASCII
            // bytes are copied unchanged.
            for (char c : extension) {
                if (g_ascii_isalpha(c))
                    pattern += std::string("[") + g_ascii_tolower(c) + g_ascii_toupper(c) + "]";
                else
                    pattern += c;
            }
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        // The chooser takes over the new filter's floating reference, so nothing is released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// GTK hands over both the list and its strings: each name is copied and freed in the loop, then
// the list nodes are freed. No selection gives an empty vector.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it; it = it->next) {
        paths.emplace_back(static_cast<char*>(it->data));
        g_free(it->data);
    }
    g_slist_free(files);
    return paths;
}

// Runs the chooser and hands the chosen paths (none when cancelled) to done.
void run_chooser(GtkFileChooserNative* native, std::function<void(std::optional<std::vector<std::string>>)> done) {
    // Signal data is a plain pointer, so the callback is moved to the heap; the response handler
    // deletes it after its one call.
    auto* boxed = new std::function<void(std::optional<std::vector<std::string>>)>(std::move(done));
    g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                         auto* callback = static_cast<std::function<void(std::optional<std::vector<std::string>>)>*>(data);
                         std::optional<std::vector<std::string>> paths;
                         // Any other response, such as Cancel or closing the window, leaves paths
                         // unset. The names are copied out while the dialog still exists.
                         if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
                         (*callback)(std::move(paths));
                         delete callback;
                         // Releases the reference that gtk_file_chooser_native_new gave to the
                         // caller; until the response, that reference keeps the dialog alive.
                         g_object_unref(dialog);
                     }),
                     boxed);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// Adapts a single-path callback to run_chooser, which delivers a list. {"/a/x"} becomes "/a/x"; a
// cancelled dialog and an accepted but empty list both become none.
std::function<void(std::optional<std::vector<std::string>>)> first_path(PathAnswer answer) {
    return [answer = std::move(answer)](std::optional<std::vector<std::string>> paths) {
        if (!paths || paths->empty()) return answer(std::nullopt);
        answer(paths->front());
    };
}

// Each method posts a lambda that captures this to reach m_runtime, so both this object and the
// runtime must still exist when the lambda runs.
class GtkDialogs final : public Dialogs {
public:
    explicit GtkDialogs(Runtime& runtime) : m_runtime(runtime) {}

    void open_file(OpenFileOptions o, PathsAnswer answer) override {
        // The options are moved into the lambda because the caller's frame may be gone when it
        // runs. It is mutable so that the answer can be moved on, which is fine for a lambda that
        // runs once. The parent is looked up inside it, keeping GTK work on the main thread.
        m_runtime.post([this, o = std::move(o), answer = std::move(answer)]() mutable {
            // The two null labels select GTK's default texts for the accept and cancel buttons.
            auto* native = gtk_file_chooser_native_new(o.title.c_str(), parent_of(m_runtime, o.parent_window),
                                                       GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
            // Set either way from the options; with Selection::One the answer holds at most one
            // path.
            gtk_file_chooser_set_select_multiple(chooser, o.selection == Selection::Many);
            if (o.directory) gtk_file_chooser_set_current_folder(chooser, o.directory->c_str());
            add_filters(chooser, o.filters);
            run_chooser(native, std::move(answer));
        });
    }

    void choose_folder(FolderOptions o, PathAnswer answer) override {
        m_runtime.post([this, o = std::move(o), answer = std::move(answer)]() mutable {
            auto* native = gtk_file_chooser_native_new(o.title.c_str(), parent_of(m_runtime, o.parent_window),
                                                       GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
            if (o.directory) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), o.directory->c_str());
            // The chooser answers with a list even for one folder, so first_path unwraps it.
            run_chooser(native, first_path(std::move(answer)));
        });
    }

    void save_file(SaveFileOptions o, PathAnswer answer) override {
        m_runtime.post([this, o = std::move(o), answer = std::move(answer)]() mutable {
            auto* native = gtk_file_chooser_native_new(o.title.c_str(), parent_of(m_runtime, o.parent_window),
                                                       GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
            // GTK asks the user before accepting the name of an existing file, so the caller
            // receives the path after that question is settled.
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (o.directory) gtk_file_chooser_set_current_folder(chooser, o.directory->c_str());
            // An empty suggestion is skipped, leaving the name field as GTK sets it up.
            if (!o.file_name.empty()) gtk_file_chooser_set_current_name(chooser, o.file_name.c_str());
            add_filters(chooser, o.filters);
            run_chooser(native, first_path(std::move(answer)));
        });
    }

    void message(MessageOptions o, ChoiceAnswer answer) override {
        m_runtime.post([this, o = std::move(o), answer = std::move(answer)]() mutable {
            // Info is the fallback here and a single OK button is the fallback below, so a new
            // enum value needs its own branch in these chains.
            GtkMessageType type = o.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                                  : o.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                   : GTK_MESSAGE_INFO;
            GtkButtonsType buttons = o.buttons == MessageButtons::OkCancel ? GTK_BUTTONS_OK_CANCEL
                                     : o.buttons == MessageButtons::YesNo  ? GTK_BUTTONS_YES_NO
                                                                           : GTK_BUTTONS_OK;
            // "%s" keeps the message's own percent signs from being read as a format.
            GtkWidget* dialog = gtk_message_dialog_new(parent_of(m_runtime, o.parent_window), GTK_DIALOG_MODAL, type,
                                                       buttons, "%s", o.message.c_str());
            gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
            // Kept on the heap until the response arrives, as in run_chooser.
            auto* boxed = new ChoiceAnswer(std::move(answer));
            // OK and Yes both mean true, since no button set offers the two together. Closing the
            // window sends a different response and answers false, even when OK is the single
            // button.
            g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                                 auto* callback = static_cast<ChoiceAnswer*>(data);
                                 (*callback)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
                                 delete callback;
                                 // GTK itself holds the reference to a top-level window, so the
                                 // dialog is ended with destroy, not with an unref.
                                 gtk_widget_destroy(GTK_WIDGET(d));
                             }),
                             boxed);
            gtk_widget_show_all(dialog);
        });
    }

private:
    // Borrowed, not owned.
    Runtime& m_runtime;
};

}  // namespace

std::unique_ptr<Dialogs> make_gtk_dialogs(Runtime& runtime) { return std::make_unique<GtkDialogs>(runtime); }

}  // namespace tsr::fw
