// The operating-system wrapper: the atomic writes of whole files on their
// good and bad days, what a failure says, and the Unix-socket road the
// single-instance hand-over takes.
#include "framework/system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>

namespace tsr::fw {
namespace {

namespace fs = std::filesystem;

// Each test gets a new, empty folder of its own, so names_in can compare its whole contents and a
// forgotten temporary file shows up as an extra name.
class SystemTest : public ::testing::Test {
protected:
    SystemTest() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tsr-system-XXXXXX";
        m_dir = fs::path(::mkdtemp(pattern));
    }
    ~SystemTest() override {
        // The form with an error code does not throw for a file-system error. An exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // A file that cannot be opened reads as an empty string, so an empty result does not prove
    // that the file exists.
    std::string contents(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A set, because a folder is listed in no particular order.
    std::set<std::string> names_in(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    }

    fs::path m_dir;
};

// Drops the value and keeps only success or failure, so that calls with different result types fit
// into one table of cases.
template <typename T>
Result<void> outcome(Result<T> result) {
    if (!result) return result.release_error();
    return {};
}

// Lets a process write at most `bytes` into any file while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Past the limit a write fails with EFBIG instead of ending the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise it again afterwards.
        rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal gets its old handler back. The other way round, a
    // write in between could still end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(SystemTest, WritingAFileAtomicallyLeavesOnlyTheNewFileBehind) {
    fs::path target = m_dir / "settings.json";
    ASSERT_TRUE(system::write_file_atomically(target, "first"));
    EXPECT_EQ(contents(target), "first");
    // Without a mode argument the file is readable and writable for its owner only.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(system::write_file_atomically(target, std::string(100000, 'x'), 0640));
    EXPECT_EQ(contents(target), std::string(100000, 'x'));
    // The temporary file stands in the same folder while it is written, so a single name means
    // that it was moved away and not left behind.
    EXPECT_EQ(names_in(m_dir), std::set<std::string>{"settings.json"});
    // The mode is the new file's: the old file is replaced, not rewritten.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SystemTest, AFailedAtomicWriteKeepsTheOldFileAndRemovesItsTemporaryFile) {
    fs::path target = m_dir / "design.tsr";
    std::ofstream(target) << "old design";
    {
        // With a limit of 16 the first write can place 16 of the 4096 bytes, and the next one
        // fails. The error thus comes when the temporary file is already partly filled, which is
        // the state that has to be cleaned up.
        FileSizeLimit limit(16);
        auto replaced = system::write_file_atomically(target, std::string(4096, 'n'));
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error().call(), "write");
        EXPECT_EQ(replaced.error().text(), "File too large");
    }
    EXPECT_EQ(contents(target), "old design");
    EXPECT_EQ(names_in(m_dir), std::set<std::string>{"design.tsr"});

    // The move itself fails: a folder with contents stands at the target.
    fs::create_directories(m_dir / "taken" / "inside");
    // A file cannot be renamed over a folder. The bytes are already written by then, so this
    // covers the removal of a complete temporary file.
    auto onto_folder = system::write_file_atomically(m_dir / "taken", "bytes");
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error().call(), "rename");
    EXPECT_TRUE(fs::is_directory(m_dir / "taken" / "inside"));
    EXPECT_EQ(names_in(m_dir), (std::set<std::string>{"design.tsr", "taken"}));

    // The temporary file is made in the target's own folder, because a rename replaces a file in
    // one step only within one file system. A missing folder therefore shows as a failed open,
    // before anything is written.
    auto no_folder = system::write_file_atomically(m_dir / "missing" / "x.tsr", "bytes");
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().call(), "open");
    EXPECT_EQ(no_folder.error().text(), "No such file or directory");
}

TEST_F(SystemTest, CopyingAndMovingPutTheWholeFileInPlace) {
    fs::path source = m_dir / "package.dst", target = m_dir / "chosen.dst";
    // 3 * 8192 + 17 is 24593 bytes, no multiple of 8192, so a copy in blocks of that size or a
    // larger power of two has to handle a short last one.
    std::ofstream(source, std::ios::binary) << std::string(3 * 8192 + 17, 's');
    std::ofstream(target) << "old";
    ASSERT_TRUE(system::copy_file_atomically(source, target, 0640));
    EXPECT_EQ(contents(target), std::string(3 * 8192 + 17, 's'));
    EXPECT_EQ(contents(source), std::string(3 * 8192 + 17, 's'));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(m_dir), (std::set<std::string>{"chosen.dst", "package.dst"}));

    // The target already holds these bytes from the copy, so it is the missing source name below
    // that shows that the move happened.
    ASSERT_TRUE(system::move_file_over(source, target));
    EXPECT_EQ(contents(target), std::string(3 * 8192 + 17, 's'));
    EXPECT_EQ(names_in(m_dir), std::set<std::string>{"chosen.dst"});
}

TEST_F(SystemTest, AFailedCopyOrMoveKeepsTheTargetAndLeavesNothingBeside) {
    std::ofstream(m_dir / "kept.tsr") << "old";
    struct Case {
        const char* what;
        // Each case is a function, so it runs inside the loop and its failure is checked right
        // after it.
        std::function<Result<void>()> run;
        const char* call;
    } cases[] = {
        {"copying a source that does not exist",
         [&] { return system::copy_file_atomically(m_dir / "gone.dst", m_dir / "kept.tsr"); }, "open"},
        {"moving a file that is not there", [&] { return system::move_file_over(m_dir / "gone", m_dir / "kept.tsr"); },
         "rename"},
    };
    for (const Case& c : cases) {
        auto done = c.run();
        ASSERT_FALSE(done) << c.what;
        EXPECT_EQ(done.error().call(), c.call) << c.what;
        EXPECT_EQ(done.error().code(), ENOENT) << c.what;
    }
    // Both cases fail on the missing source, before the target is replaced.
    EXPECT_EQ(contents(m_dir / "kept.tsr"), "old");
    EXPECT_EQ(names_in(m_dir), std::set<std::string>{"kept.tsr"});
}

TEST_F(SystemTest, TheTemporaryFileIsNamedFromADotTsrAUuidAndPreparing) {
    std::string uuid = system::random_uuid().release_value();
    // The fixed 4 and the [89ab] are the version and variant digits of a random UUID.
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << uuid;
    EXPECT_NE(uuid, system::random_uuid().release_value());
    EXPECT_EQ(system::preparing_name(uuid), ".tsr-" + uuid + ".preparing");
    // The start-up tests expect files with such names to be deleted, so the check has to accept
    // the names made here and refuse those that merely look similar.
    EXPECT_TRUE(system::is_preparing_name(system::preparing_name(uuid)));
    // Each name differs from a good one in a single point: the case, the length, a dash, the
    // leading dot or the ending.
    for (std::string_view name : {
             ".tsr-0F8FAD5B-D9CB-469F-A165-70867728950E.preparing",  // upper case: not a name we make
             ".tsr-0f8fad5b-d9cb-469f-a165-70867728950.preparing",   // one digit short
             ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e0.preparing",  // one digit long
             ".tsr-0f8fad5bed9cb-469f-a165-70867728950e.preparing",   // a digit where a dash goes
             "tsr-0f8fad5b-d9cb-469f-a165-70867728950e.preparing",
             ".tsr-0f8fad5b-d9cb-469f-a165-70867728950e.prepared",
         })
        EXPECT_FALSE(system::is_preparing_name(name)) << name;
}

TEST_F(SystemTest, FailuresNameTheCallAndCarryTheSystemText) {
    std::ofstream(m_dir / "file") << "x";
    fs::create_directory(m_dir / "folder");
    // The outcomes are computed while the table is filled, before the first check. Each error must
    // therefore carry its own code, since errno has been overwritten by the time the loop reads
    // them.
    struct Case {
        const char* what;
        Result<void> outcome;
        const char* call;
        int code;
    } cases[] = {
        {"open a missing file", outcome(system::open(m_dir / "missing", O_RDONLY)), "open", ENOENT},
        {"read a folder", outcome(system::read_all(system::open(m_dir / "folder", O_RDONLY).release_value())), "read",
         EISDIR},
        {"rename onto a file without replacing", system::rename_without_replacing(m_dir / "folder", m_dir / "file"),
         "renameat2", EEXIST},
        {"make a folder where a file is", system::create_folders(m_dir / "file" / "sub", 0700), "mkdir", ENOTDIR},
        {"make a folder that exists", system::mkdir(m_dir / "folder", 0700), "mkdir", EEXIST},
        {"remove a missing file", system::unlink(m_dir / "missing"), "unlink", ENOENT},
        {"resolve a missing path", outcome(system::real_path(m_dir / "missing")), "realpath", ENOENT},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.outcome) << c.what;
        EXPECT_EQ(c.outcome.error().call(), c.call) << c.what;
        EXPECT_EQ(c.outcome.error().code(), c.code) << c.what;
        // The text is the system's own wording for the code, with nothing added.
        EXPECT_EQ(c.outcome.error().text(), std::strerror(c.code)) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "folder")) << "refusing to replace moves nothing";
    EXPECT_EQ(contents(m_dir / "file"), "x");
}

TEST_F(SystemTest, FoldersAreMadeWithTheirParentsAndAnExistingOneIsFine) {
    fs::path deep = m_dir / "a" / "b" / "c";
    ASSERT_TRUE(system::create_folders(deep, 0700));
    // The second call finds everything in place and still succeeds, whereas the plain mkdir in the
    // cases above reports EEXIST.
    ASSERT_TRUE(system::create_folders(deep, 0700));
    // The parents made on the way get the same mode as the last folder.
    for (const fs::path& folder : {m_dir / "a", m_dir / "a" / "b", deep})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    auto listed = system::list_folder(m_dir / "a");
    ASSERT_TRUE(listed);
    // The listing gives full paths and goes one level deep: c, inside b, is not in it.
    EXPECT_EQ(*listed, std::vector<fs::path>{m_dir / "a" / "b"});
}

TEST_F(SystemTest, UnixSocketsCarryBytesBetweenProcessesOfOneUser) {
    fs::path path = m_dir / "test.sock";
    system::FileDescriptor listener = system::socket(AF_UNIX, SOCK_STREAM).release_value();
    ASSERT_TRUE(system::bind(listener, path));
    ASSERT_TRUE(system::listen(listener, 4));
    // Only the owner can connect, because connecting to a Unix socket takes write permission on
    // its file.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    system::FileDescriptor client = system::socket(AF_UNIX, SOCK_STREAM).release_value();
    // The connection waits in the listener's queue, so connecting and then accepting works in a
    // single thread.
    ASSERT_TRUE(system::connect(client, path));
    system::FileDescriptor server = system::accept(listener).release_value();
    EXPECT_TRUE(system::check_peer_is_own_user(server));
    EXPECT_TRUE(system::check_peer_is_own_user(client));
    // Both ends belong to the test process, so the peer's process id is its own.
    EXPECT_EQ(system::peer_credentials(server)->pid, ::getpid());

    ASSERT_TRUE(system::send_all(client, "hand-over"));
    // A stream keeps no message borders: the nine bytes sent at once are read as four and five.
    EXPECT_EQ(system::receive_exact(server, 4).release_value(), "hand");
    EXPECT_EQ(system::receive_exact(server, 5).release_value(), "-over");

    // A peer gone early: the reader learns of it, the writer gets no SIGPIPE.
    ASSERT_TRUE(system::send_all(client, "ab"));
    ASSERT_TRUE(client.close());
    // Two of the three bytes arrive before the end of the stream. A part is not handed out as a
    // result but reported as a broken connection.
    auto short_read = system::receive_exact(server, 3);
    ASSERT_FALSE(short_read);
    EXPECT_EQ(short_read.error().code(), ECONNRESET);
    // The only other end is closed, so the send fails at once and does not wait for someone to
    // read the 1 MiB.
    auto unheard = system::send_all(server, std::string(1 << 20, 'x'));
    ASSERT_FALSE(unheard);
    EXPECT_EQ(unheard.error().call(), "send");
    EXPECT_EQ(unheard.error().code(), EPIPE);

    auto nobody = system::connect(system::socket(AF_UNIX, SOCK_STREAM).release_value(), m_dir / "none.sock");
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error().call(), "connect");
    EXPECT_EQ(nobody.error().code(), ENOENT);
    // A name of 200 characters does not fit into a socket address, which holds 108 bytes on Linux.
    // The length has to be refused with its own code, not cut short to a different path.
    auto too_long = system::bind(listener, m_dir / std::string(200, 's'));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().code(), ENAMETOOLONG);
}

}  // namespace
}  // namespace tsr::fw
