// File names from the page, whole-file writes and copies, and what a
// process killed in the middle of one leaves behind.
#include "documents/atomic_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "documents/interrupted_writes.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"

extern char** environ;

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;
using testing::test_bytes;

class AtomicFilesTest : public testing::FolderTest {
protected:
    ~AtomicFilesTest() override {
        // A test may have taken the folder's write permission away.
        std::error_code ignored;
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
    }

    void put(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string contents(const fs::path& path) const { return testing::read_file(path); }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) found.insert(entry.path().filename());
        return found;
    }
};

TEST(FileNames, OnlyNamesThatStayInTheirFolderPass) {
    for (std::string_view name : {"rose.tsr", "...", ".tsr", " spaced ", "CON", "trailing.", "Überblick.dst"})
        EXPECT_TRUE(is_safe_file_name(name)) << name;
    for (std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                  std::string_view("a/b.tsr"), std::string_view("a\\b.tsr"), std::string_view("c:x.tsr"),
                                  std::string_view("rose\0.tsr", 9), std::string_view("/")})
        EXPECT_FALSE(is_safe_file_name(name)) << name;
}

TEST_F(AtomicFilesTest, WritingReplacesTheWholeFileAndLeavesNothingBeside) {
    const fs::path target = m_dir / "rose.prepared";
    put(target, std::string(4096, 'o'));
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(contents(target), "new");
    ASSERT_TRUE(write_file_atomically(target, ""));
    EXPECT_EQ(contents(target), "");
    EXPECT_EQ(names(), std::set<std::string>{"rose.prepared"});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const mode_t old_mask = ::umask(022);
    ASSERT_TRUE(write_file_atomically(m_dir / "shared.tsr", "x", FileAccess::Shared));
    ::umask(old_mask);
    EXPECT_EQ(fs::status(m_dir / "shared.tsr").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(AtomicFilesTest, CopyingTakesTheSourceWhole) {
    const std::string bytes = test_bytes(3 * 8192 + 17, 7);
    put(m_dir / "package.dst", bytes);
    put(m_dir / "chosen.dst", "old");
    ASSERT_TRUE(copy_file_atomically(m_dir / "package.dst", m_dir / "chosen.dst"));
    EXPECT_EQ(contents(m_dir / "chosen.dst"), bytes);
    EXPECT_EQ(contents(m_dir / "package.dst"), bytes);
    EXPECT_EQ(names(), (std::set<std::string>{"chosen.dst", "package.dst"}));
}

TEST_F(AtomicFilesTest, FailuresAreDocumentsIoAndKeepTheTarget) {
    put(m_dir / "kept.tsr", "old");
    struct Case {
        const char* name;
        std::function<fw::Result<void>()> run;
    } cases[] = {
        {"a folder that does not exist", [&] { return write_file_atomically(m_dir / "none" / "a.tsr", "x"); }},
        {"a source that does not exist", [&] { return copy_file_atomically(m_dir / "gone.dst", m_dir / "kept.tsr"); }},
        {"a target that is a folder", [&] {
             fs::create_directory(m_dir / "folder.tsr");
             return write_file_atomically(m_dir / "folder.tsr", "x");
         }},
    };
    for (const Case& c : cases) {
        auto done = c.run();
        ASSERT_FALSE(done) << c.name;
        EXPECT_EQ(done.error().text(), "documents.io") << c.name;
    }
    EXPECT_EQ(contents(m_dir / "kept.tsr"), "old");
    EXPECT_FALSE(fs::exists(m_dir / "none"));
    EXPECT_EQ(names(), (std::set<std::string>{"folder.tsr", "kept.tsr"}));

    // A folder the process may not write to: the target stays, and no
    // temporary file could even be made.
    if (::geteuid() != 0) {
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(write_file_atomically(m_dir / "kept.tsr", "new").error().text(), "documents.io");
        fs::permissions(m_dir, fs::perms::owner_all);
        EXPECT_EQ(contents(m_dir / "kept.tsr"), "old");
    }
}

TEST_F(AtomicFilesTest, SweepingRemovesOnlyTemporaryFilesOfOurMaking) {
    const std::string ours = ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing";
    fs::create_directories(m_dir / "recovery-v1" / "deep" / "deeper");
    for (const fs::path& folder : {m_dir, m_dir / "recovery-v1", m_dir / "recovery-v1" / "deep" / "deeper"})
        put(folder / ours, "half");
    const char* theirs[] = {
        ".tsr-0F8FAD5B-D9CB-469F-A165-70867728950E.preparing",  // upper case: not a name we make
        ".tsr-0f8fad5b-d9cb-469f-a165-70867728950.preparing",   // one digit short
        "tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing",
        ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.prepared",
        "rose.tsr",
    };
    for (const char* name : theirs) put(m_dir / name, "keep");
    // A folder, and a link to a file elsewhere, under our name stay too.
    fs::create_directories(m_dir / "folders" / ours);
    fs::create_directory(m_dir / "links");
    fs::create_symlink(m_dir / "rose.tsr", m_dir / "links" / ours);

    EXPECT_EQ(sweep_preparing_files(m_dir, 1), 2u);  // the deepest lies below the depth asked for
    EXPECT_FALSE(fs::exists(m_dir / ours));
    for (const char* name : theirs) EXPECT_TRUE(fs::exists(m_dir / name)) << name;
    EXPECT_FALSE(fs::exists(m_dir / "recovery-v1" / ours));
    EXPECT_TRUE(fs::is_directory(m_dir / "folders" / ours));
    EXPECT_TRUE(fs::is_symlink(m_dir / "links" / ours));
    EXPECT_TRUE(fs::exists(m_dir / "recovery-v1" / "deep" / "deeper" / ours));
    EXPECT_EQ(sweep_preparing_files(m_dir, 3), 1u);
    EXPECT_EQ(sweep_preparing_files(m_dir / "no-such-folder"), 0u);
}

// A child that replaces a file, killed with SIGKILL at moments spread over
// the replacement and past its end.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int out[2], in[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        args.insert(args.begin(), TSR_REPLACE_CHILD);
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_pid, TSR_REPLACE_CHILD, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        m_from = out[0];
        m_to = in[1];
    }
    ~Child() {
        ::close(m_from);
        ::close(m_to);
        kill();
    }

    // The next word of the child: 'r' when it starts, 'd' when it is done.
    char hear() {
        char c = 0;
        return ::read(m_from, &c, 1) == 1 ? c : 0;
    }
    void kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
    int m_from = -1;
    int m_to = -1;
};

class CrashTest : public AtomicFilesTest {
protected:
    static constexpr std::size_t kSize = 4u << 20;
    static constexpr int kKills = 24;

    // Kills the child at moments from its start to half again the time one
    // replacement took: every time the target holds the old or the new bytes
    // whole, and after the sweep of the next start (`sweep`, by default
    // that of the test's folder) nothing else is left.
    void kill_at_many_moments(const std::function<std::vector<std::string>()>& args, const fs::path& target,
                              const std::string& old_bytes, const std::string& new_bytes,
                              const std::set<std::string>& kept, std::function<void()> sweep = {}) {
        if (!sweep) sweep = [this] { sweep_preparing_files(m_dir); };
        auto started = std::chrono::steady_clock::now();
        put(target, old_bytes);
        {
            Child timed(args());
            ASSERT_EQ(timed.hear(), 'r');
            started = std::chrono::steady_clock::now();
            ASSERT_EQ(timed.hear(), 'd');
        }
        const auto took = std::chrono::steady_clock::now() - started;
        int old_seen = 0, strays = 0;
        for (int i = 0; i <= kKills; ++i) {
            put(target, old_bytes);
            Child child(args());
            ASSERT_EQ(child.hear(), 'r');
            std::this_thread::sleep_for(took * 3 * i / (2 * kKills));
            child.kill();
            const std::string now = contents(target);
            ASSERT_TRUE(now == old_bytes || now == new_bytes) << "kill " << i << ": a mix of " << now.size() << " bytes";
            if (now == old_bytes) ++old_seen;
            strays += static_cast<int>(names().size() - kept.size());
            sweep();
            EXPECT_EQ(names(), kept) << "kill " << i;
        }
        // Killed once it is done, the child leaves the new file alone.
        put(target, old_bytes);
        Child finished(args());
        ASSERT_EQ(finished.hear(), 'r');
        ASSERT_EQ(finished.hear(), 'd');
        finished.kill();
        EXPECT_EQ(contents(target), new_bytes);
        // A kill at once finds the old file; between creating and moving
        // the temporary file some kill must have come, for the sweep to matter.
        EXPECT_GT(old_seen, 0);
        EXPECT_GT(strays, 0);
    }
};

TEST_F(CrashTest, AKilledWriteLeavesTheOldFileOrTheNewOne) {
    const fs::path target = m_dir / "rose.prepared";
    const std::string old_bytes = test_bytes(kSize, 1), new_bytes = test_bytes(kSize, 2);
    kill_at_many_moments([&] { return std::vector<std::string>{"write", target, std::to_string(kSize), "2"}; }, target,
                         old_bytes, new_bytes, {"rose.prepared"});
}

TEST_F(CrashTest, AKilledCopyLeavesTheOldFileOrTheNewOne) {
    const fs::path target = m_dir / "chosen.dst", source = m_dir / "package.dst";
    const std::string old_bytes = test_bytes(kSize, 3), new_bytes = test_bytes(kSize, 4);
    put(source, new_bytes);
    kill_at_many_moments([&] { return std::vector<std::string>{"copy", target, source}; }, target, old_bytes,
                         new_bytes, {"chosen.dst", "package.dst"});
}

// An export into a folder of the user's, killed on its way: the start
// sweeps the folder its note names, though it is none of the program's.
TEST_F(CrashTest, AKilledExportIsSweptFromItsFolderAtTheNextStart) {
    const fs::path target = m_dir / "sheet.pdf", source = m_dir / "source.pdf", local = m_dir / "state";
    const std::string old_bytes = "%PDF-old" + test_bytes(kSize, 5), new_bytes = "%PDF-new" + test_bytes(kSize, 6);
    put(source, new_bytes);
    fs::create_directory(local);
    kill_at_many_moments([&] { return std::vector<std::string>{"export", target, source, local}; }, target, old_bytes,
                         new_bytes, {"sheet.pdf", "source.pdf", "state"}, [&] {
                             sweep_preparing_files(local, 1);
                             sweep_interrupted_writes(local);
                         });
    EXPECT_TRUE(fs::is_empty(local / kWritesInProgressFolder));
}

}  // namespace
}  // namespace tsr::documents
