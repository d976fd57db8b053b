/*
 * Runs the program's start-up in pieces: the exit code and message when the context or the runtime
 * cannot be built, the thread that builds the context, the setup steps, and the removal of what
 * killed writes left behind. The death tests give run_with a pair of functions, one for the
 * context and one for the runtime, and let one of them fail. The setup tests build an app over a
 * runtime without windows and call the setup functions directly. Environment variables, opened and
 * chosen paths and the log sink belong to the whole process, so a test has to clear what later
 * ones would trip over.
 */
#include "lib/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>

#include "documents/chosen_paths.h"
#include "documents/key_ring_file.h"
#include "lib/opened_files.h"

namespace tsr {
namespace {

namespace fs = std::filesystem;

// A private runtime folder, so the start-up under test never hands over to
// a copy of the program that runs for the same user, nor to the other death
// test. The death test's child inherits the folder through the environment.
struct PrivateRuntimeDir {
    PrivateRuntimeDir() {
        const char* current = std::getenv("XDG_RUNTIME_DIR");
        // The child of a threadsafe death test runs the test body again from its start. It finds
        // the parent's folder by this mark, keeps it and leaves dir empty.
        if (current && std::string_view(current).find("tsr-startup-runtime-") != std::string_view::npos) return;
        dir = fs::temp_directory_path() / ("tsr-startup-runtime-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        // An empty dir means that the folder belongs to the parent process, which still needs it.
        // Only the process that made it removes it.
        if (dir.empty()) return;
        ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST(StartupDeathTest, AFailingContextEndsWithExitCode101) {
    // In this style the child is a fresh run of the test program up to the checked statement, not
    // a bare fork, which would carry over locks held by other threads but not the threads
    // themselves.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PrivateRuntimeDir runtime_dir;
    // A context that answers its failure, and one whose building throws.
    StartupParts answered{[]() -> fw::Result<ProgramContext> { return fw::Error::from_text("no version"); },
                          [] { return fw::make_gtk_runtime(); }};
    // The text is a pattern looked for in what the child writes to its error output.
    EXPECT_EXIT(run_with(answered), ::testing::ExitedWithCode(101), "building the application context failed: no version");
    // The thrown error has to end in the same message and code as the answered one. Left uncaught
    // it would abort the process, and a death by signal does not satisfy ExitedWithCode.
    StartupParts thrown{[]() -> fw::Result<ProgramContext> { throw std::runtime_error("no memory for the context"); },
                        [] { return fw::make_gtk_runtime(); }};
    EXPECT_EXIT(run_with(thrown), ::testing::ExitedWithCode(101),
                "building the application context failed: no memory for the context");
}

TEST(StartupDeathTest, AMissingDisplayEndsWithExitCode101AndSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PrivateRuntimeDir runtime_dir;
    // The variables are unset inside the function that makes the runtime. It runs only in the
    // child, so the test process keeps its display.
    StartupParts parts{[] { return program_context(fw::AssetTable{}); },
                       [] {
                           ::unsetenv("DISPLAY");
                           ::unsetenv("WAYLAND_DISPLAY");
                           return fw::make_gtk_runtime();
                       }};
    EXPECT_EXIT(run_with(parts), ::testing::ExitedWithCode(101), "building the application failed: .*display");
}

TEST(Startup, TheContextIsBuiltOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    pthread_t caller = pthread_self();
    // The function writes to locals of this test by reference, so the call may return only after
    // the thread is done with them.
    build_context_on_startup_thread([&] {
        pthread_attr_t attr;
        // Reads the attributes the running thread really has, not the defaults. They are a copy
        // that has to be destroyed after use.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        other_thread = !pthread_equal(caller, pthread_self());
        return program_context(fw::AssetTable{});
    });
    EXPECT_TRUE(other_thread);
    // At least, not exactly: the system may give a thread more than was asked for. If the function
    // never ran, stack would still be 0 and fail here.
    EXPECT_GE(stack, kStartupThreadStack);
}

// A runtime without windows, so the setup hook can run in a plain test.
class NullRuntime final : public fw::Runtime {
public:
    fw::Result<void> initialize(fw::App&) override { return {}; }
    fw::Result<void> create_window(fw::App&, const fw::WindowSettings&) override { return {}; }
    // No window is ever found, so setup code run over this runtime has to cope with null.
    fw::Window* window(std::string_view) override { return nullptr; }
    std::vector<fw::Window*> windows() override { return {}; }
    // Runs the work at once in the caller's thread instead of queuing it, so it is done when post
    // returns and no loop is needed.
    void post(std::function<void()> fn) override { fn(); }
    int run(std::function<void()> first_turn) override {
        first_turn();
        return 0;
    }
    void exit(int) override {}
};

TEST(Startup, SetupQueuesLaunchPathsThenStartsTheLog) {
    fs::path dir = fs::temp_directory_path() / ("tsr-setup-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    reset_opened_paths_for_test();
    fw::Builder builder;
    auto built = builder.build(app_context(fw::AssetTable{}), std::make_unique<NullRuntime>());
    auto& app = *built.value();

    fw::LogSettings log;
    log.file = dir / "logs" / "tessaryn.log";
    log.to_stdout = false;
    // Only rose.tsr and /d/tulip.dst should survive: the program's name, the flag and the .md file
    // are passed over.
    ASSERT_TRUE(setup_app_with(app, {"tessaryn", "--flag", "rose.tsr", "readme.md", "/d/tulip.dst"}, log));
    EXPECT_TRUE(fs::exists(dir / "logs" / "tessaryn.log"));
    ASSERT_EQ(app.plugins().size(), 1u);
    EXPECT_EQ(app.plugins()[0]->name(), "log");
    // A relative path is made whole against the working directory, and the
    // page is handed the very path the allow-list holds.
    const std::string rose = (fs::canonical(fs::current_path()) / "rose.tsr").native();
    EXPECT_EQ(take_opened_paths().value(), (std::vector<std::string>{rose, "/d/tulip.dst"}));
    EXPECT_TRUE(documents::is_chosen_path(rose));
    EXPECT_TRUE(documents::is_chosen_path("/d/tulip.dst"));
    // The allow-list compares whole paths, so the relative spelling from the command line does not
    // open the file.
    EXPECT_FALSE(documents::is_chosen_path("rose.tsr"));
    documents::reset_chosen_paths_for_test();

    // The sink goes before the folder that holds its log file.
    fw::uninstall_log_sink();
    fs::remove_all(dir);
}

// The ring comes from the configuration folder, and what killed writes
// left in the program's folders and the Documents folder is gone.
TEST(Startup, DocumentsGetTheirKeyRingAndLoseTheLeftoversOfKilledWrites) {
    const fs::path home = fs::temp_directory_path() / ("tsr-setup-documents-" + std::to_string(::getpid()));
    fs::remove_all(home);
    // All four base folders are moved under home, so the clean-up under test cannot touch the real
    // folders of whoever runs it.
    const std::pair<const char*, fs::path> folders[] = {
        {"XDG_CONFIG_HOME", home / "config"}, {"XDG_STATE_HOME", home / "state"},
        {"XDG_DATA_HOME", home / "data"},     {"XDG_DOCUMENTS_DIR", home / "Documents"},
    };
    for (const auto& [variable, folder] : folders) ::setenv(variable, folder.c_str(), 1);
    const std::string leftover = ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing";
    // One leftover in each kind of place: the data folder, the local state folder and the top of
    // the Documents folder.
    const fs::path left[] = {home / "data" / kAppIdentifier / "recovery-v1" / leftover,
                             home / "state" / kAppIdentifier / "protected-documents" / leftover,
                             home / "Documents" / leftover};
    for (const fs::path& path : left) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "half";
    }
    // A finished document beside a leftover, to show that the clean-up goes by name and does not
    // empty the folder.
    std::ofstream(home / "Documents" / "rose.tsr") << "{}";

    fw::Builder builder;
    auto app = builder.build(app_context(fw::AssetTable{}), std::make_unique<NullRuntime>()).release_value();
    setup_documents(*app, kAppIdentifier);
    const auto* keys = app->state<documents::DocumentKeys>();
    // The configuration folder started out empty, so the ring found here was made by
    // setup_documents, which also has to write it to disk for the next start.
    ASSERT_TRUE(keys && keys->ring);
    EXPECT_EQ(keys->ring->current_key_id, "project-2026-01");
    EXPECT_TRUE(fs::exists(home / "config" / kAppIdentifier / documents::kKeyRingFileName));
    for (const fs::path& path : left) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(home / "Documents" / "rose.tsr"));

    for (const auto& [variable, folder] : folders) ::unsetenv(variable);
    fs::remove_all(home);
}

// A save or an export killed on its way into a folder of the user's left
// its temporary file there, noted in the local data, and the save's parked
// document: both go at the next start, and nothing else of that folder.
TEST(Startup, DocumentsLoseWhatKilledSavesLeftInTheUsersFolders) {
    const fs::path home = fs::temp_directory_path() / ("tsr-setup-interrupted-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const std::pair<const char*, fs::path> folders[] = {
        {"XDG_CONFIG_HOME", home / "config"}, {"XDG_STATE_HOME", home / "state"},
        {"XDG_DATA_HOME", home / "data"},     {"XDG_DOCUMENTS_DIR", home / "Documents"},
    };
    for (const auto& [variable, folder] : folders) ::setenv(variable, folder.c_str(), 1);
    const fs::path local = home / "state" / kAppIdentifier;
    // Designs is none of the four base folders, so only the note can lead the clean-up here.
    const fs::path leftover = home / "Designs" / ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing";
    const fs::path parked = local / "protected-documents" / "1f8fad5b-d9cb-469f-a165-70867728950e.prepared";
    const fs::path note = local / "writes-in-progress" / "2f8fad5b-d9cb-469f-a165-70867728950e.folder";
    for (const fs::path& path : {leftover, parked, note}) fs::create_directories(path.parent_path());
    std::ofstream(leftover) << "half";
    std::ofstream(parked) << "sealed";
    // The note's whole content is the path of the folder, without a line break.
    std::ofstream(note) << (home / "Designs").native();
    std::ofstream(home / "Designs" / "rose.tsr") << "{}";

    fw::Builder builder;
    auto app = builder.build(app_context(fw::AssetTable{}), std::make_unique<NullRuntime>()).release_value();
    setup_documents(*app, kAppIdentifier);
    // The note goes together with the files, so the next start does not look into that folder
    // again.
    for (const fs::path& path : {leftover, parked, note}) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(home / "Designs" / "rose.tsr"));

    for (const auto& [variable, folder] : folders) ::unsetenv(variable);
    fs::remove_all(home);
}

TEST(Startup, LogLivesInTheLocalApplicationData) {
    ::setenv("XDG_STATE_HOME", "/tmp/tsr-state", 1);
    fw::LogSettings log = log_settings(kAppIdentifier);
    EXPECT_EQ(log.file->string(), "/tmp/tsr-state/com.fernwaldstudio.tessaryn/logs/tessaryn.log");
    // 524288 bytes are 512 KiB, or 512 * 1024.
    EXPECT_EQ(log.max_file_size, 524288u);
    EXPECT_EQ(log.level, fw::LogLevel::Info);
    EXPECT_TRUE(log.to_stdout);
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace tsr
