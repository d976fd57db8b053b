// The second-launch hand-over between two copies in one test process (and a
// forked peer of another user), and what the running copy does with it.
#include "framework/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <future>

#include "lib/context.h"
#include "lib/opened_files.h"
#include "tests/fake_runtime.h"

namespace tsr {
namespace {

namespace fs = std::filesystem;
using fw::Handover;

// The folder name joins the process id with a running counter, so two scratch folders alive in one
// test, or test programs running side by side, never share one.
struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() / ("tsr-instance-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
        // Process ids come round again, so an earlier run that died may have left a folder of this
        // very name. It goes first, and the test starts from an empty one.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    static inline int next = 0;
    fs::path path;
};

// XDG_RUNTIME_DIR pointing at a scratch folder for one test.
struct RuntimeDir {
    // Members are constructed before this body runs, so the folder already exists when the
    // variable starts to point at it.
    RuntimeDir() { ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1); }
    // The body runs before dir is destroyed, so the variable is gone before the folder it names.
    ~RuntimeDir() { ::unsetenv("XDG_RUNTIME_DIR"); }
    fs::path instance() const { return dir.path / kAppIdentifier; }
    TempDir dir;
};

// The callbacks given to the plug-in capture this, so a Copy has to stay where it was constructed.
// runtime and single are borrowed pointers to objects that app owns once it is built, and are
// valid only as long as app is.
struct Copy {
    // One copy of the program: an app whose only plug-in is the hand-over.
    explicit Copy(std::vector<std::string> args) {
        auto r = std::make_unique<testing::FakeRuntime>();
        runtime = r.get();
        // The callbacks only record: the first stores a hand-over from a later launch, the second
        // supplies this copy's own command line, and the last two set flags. Nothing here ends the
        // process, so a test can go on to look at a copy that handed over or gave up.
        auto plugin = std::make_unique<fw::SingleInstancePlugin>(
            [this](fw::App&, std::vector<std::string> a, std::string cwd) { received.push_back({std::move(a), cwd}); },
            [args] { return args; }, [this] { handed_over = true; }, [this] { gave_up = true; });
        // Taken before the move into the builder, which leaves plugin null.
        single = plugin.get();
        fw::Builder builder;
        builder.plugin(std::move(plugin));
        // The choice between running, handing over and giving up is made inside build, so the
        // tests can read the flags and is_primary as soon as the constructor returns.
        app = builder.build(app_context(fw::AssetTable{}), std::move(r)).release_value();
    }
    testing::FakeRuntime* runtime;
    fw::SingleInstancePlugin* single;
    std::unique_ptr<fw::App> app;
    bool handed_over = false;
    bool gave_up = false;
    std::vector<Handover> received;
};

TEST(Handover, FramesRoundTripAndMalformedOnesAreRefused) {
    // An empty argument and one with a NUL inside show that strings are kept by length, not by
    // terminator. The explicit length 3 is needed because the literal would otherwise end at the
    // NUL, after one character.
    Handover h{{"/usr/bin/tessaryn", "rose.tsr", "", std::string("a\0b", 3)}, "/home/user/designs"};
    std::string frame = fw::encode_handover(h);
    ASSERT_GE(frame.size(), 4u);
    // decode_handover takes the body alone, so the four bytes that lead the frame are cut off
    // first.
    auto back = fw::decode_handover(std::string_view(frame).substr(4));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->args, h.args);
    EXPECT_EQ(back->cwd, h.cwd);

    std::string body = frame.substr(4);
    // Read with the high byte first, the count is 0x1001, or 4097. The explicit length is needed
    // here too: the literal starts with a NUL and would otherwise give an empty string.
    std::string too_many_args = std::string("\x00\x00\x10\x01", 4) + std::string(4, '\0');
    // Read the same way, a count of 0 is followed by a length of 256, with only three bytes behind
    // it.
    std::string length_past_end = std::string("\x00\x00\x00\x00", 4) + std::string("\x00\x00\x01\x00", 4) + "abc";
    // A body has to be used up exactly: one byte too few and one byte too many are both refused,
    // as are an empty body and one a single byte over kMaxHandoverBytes.
    for (const std::string& bad : {std::string(), body.substr(0, body.size() - 1), body + "x", too_many_args,
                                   length_past_end, std::string(fw::kMaxHandoverBytes + 1, '\0')})
        EXPECT_FALSE(fw::decode_handover(bad)) << bad.size();
}

TEST(Handover, ASecondCopyHandsItsArgumentsToTheFirstAndStops) {
    RuntimeDir runtime_dir;
    Copy first({"tessaryn"});
    ASSERT_TRUE(first.single->is_primary());
    EXPECT_FALSE(first.handed_over);
    struct stat st {};
    ASSERT_EQ(::stat(runtime_dir.instance().c_str(), &st), 0);
    // The folder's mode is compared whole, while for the socket below only the group and other
    // bits have to be clear.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((runtime_dir.instance() / "instance.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // No main loop of the first copy runs while this constructor does, yet the hand-over succeeds.
    // The first copy must therefore acknowledge from another thread and leave only the delivery to
    // its main loop.
    Copy second({"/usr/bin/tessaryn", "--flag", "rose.tsr"});
    EXPECT_TRUE(second.handed_over);
    EXPECT_FALSE(second.single->is_primary());
    // The running copy takes the hand-over on its main loop.
    first.runtime->run_next_task();
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].args, (std::vector<std::string>{"/usr/bin/tessaryn", "--flag", "rose.tsr"}));
    // Both copies live in the test process, so the second one's working folder is the test's own.
    EXPECT_EQ(first.received[0].cwd, fs::current_path().string());
}

TEST(Handover, ASocketLeftByACrashedCopyDoesNotBlockStartUp) {
    RuntimeDir runtime_dir;
    fs::create_directories(runtime_dir.instance());
    fs::permissions(runtime_dir.instance(), fs::perms::owner_all);
    // A bound socket whose owner is gone, and its unlocked lock file.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (runtime_dir.instance() / "instance.sock").string();
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the socket file, and closing the descriptor does not remove it. What remains
    // is a path that exists but has nobody behind it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    { std::ofstream((runtime_dir.instance() / "instance.lock").string()) << "stale"; }

    Copy first({"tessaryn"});
    EXPECT_TRUE(first.single->is_primary());
    EXPECT_FALSE(first.handed_over);
    // Being primary shows only that the first copy got past the leftovers. A second launch that
    // reaches it shows that its own socket now stands at the old path.
    Copy second({"tessaryn", "b.dst"});
    EXPECT_TRUE(second.handed_over);
    first.runtime->run_next_task();
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].args[1], "b.dst");
}

TEST(Handover, WithoutARuntimeFolderTheLocalApplicationDataServes) {
    TempDir state;
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    // Called between setting and unsetting the variable, so that a failed assertion below, which
    // returns at once, cannot leave it set for later tests.
    auto dir = fw::instance_dir(kAppIdentifier);
    ::unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(dir) << dir.error().text();
    // The fallback has one level more than the runtime folder, where the folder named after the
    // identifier holds the socket itself.
    EXPECT_EQ(*dir, state.path / kAppIdentifier / "instance");
    struct stat st {};
    ASSERT_EQ(::stat(dir->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The order matters: the forked child hands its outcome to the parent as an exit status, so the
// values travel as 0, 1 and 2.
enum class RawOutcome { NotConnected, Acknowledged, Closed };

// Sends a frame without the client's own check of the listener, as a
// hostile peer would.
RawOutcome raw_hand_over(const fs::path& socket, const Handover& handover) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return RawOutcome::NotConnected;
    std::string frame = fw::encode_handover(handover);
    // The listener may already have hung up on us; that must not end the peer.
    (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    char ack = 0;
    // Only a byte that really arrives counts. read gives 0 when the listener closed the connection
    // and -1 when it was reset, and both are reported as Closed.
    bool acknowledged = ::read(fd, &ack, 1) == 1;
    ::close(fd);
    return acknowledged ? RawOutcome::Acknowledged : RawOutcome::Closed;
}

TEST(Handover, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    TempDir dir;
    // The other user must be able to pass through the folder to reach the socket in it.
    fs::permissions(dir.path, fs::perms::all);
    fs::path socket = dir.path / "instance.sock";
    std::promise<void> first_message;
    std::vector<Handover> received;
    auto server = fw::HandoverServer::listen(socket, [&](Handover h) {
        received.push_back(std::move(h));
        // A promise can be set only once and throws the second time, so a further message is
        // recorded without touching it.
        if (received.size() == 1) first_message.set_value();
    });
    ASSERT_TRUE(server) << server.error().text();
    // Opened up only so that the other user can reach the uid check at all.
    fs::permissions(socket, fs::perms::all);

    pid_t child = ::fork();
    // The child leaves through _exit, so it runs no destructors and no test teardown. An ordinary
    // return would let its copy of dir delete the folder the parent still uses.
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(static_cast<int>(raw_hand_over(socket, {{"tessaryn", "evil.tsr"}, "/tmp"})));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(RawOutcome::Closed)) << "0: not connected, 1: acknowledged";
    // The other user's connection was closed before ours is made.
    EXPECT_EQ(fw::hand_over(socket, {{"tessaryn", "own.tsr"}, "/home"}), fw::HandoverResult::Delivered);
    // The callback runs on the server's side, not in this thread. Waiting for the promise makes
    // sure its push_back has finished before received is read.
    first_message.get_future().wait();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].args[1], "own.tsr");
}

// A connected socket to the running copy that sends `bytes` and then stays
// silent, as a stuck or hostile process of the same user would.
struct StalledPeer {
    StalledPeer(const fs::path& socket, std::string_view bytes) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        // connect succeeds once the connection is in the listener's queue, so connected does not
        // say that the running copy has accepted it.
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected && !bytes.empty()) (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ~StalledPeer() { ::close(fd); }
    int fd = -1;
    bool connected = false;
};

TEST(Handover, PeersThatConnectAndStaySilentDoNotHoldUpASecondLaunch) {
    RuntimeDir runtime_dir;
    Copy first({"tessaryn"});
    ASSERT_TRUE(first.single->is_primary());
    const fs::path socket = runtime_dir.instance() / "instance.sock";
    const std::string frame = fw::encode_handover({{"tessaryn", "half.tsr"}, "/"});
    // Six bytes are the four leading ones and two of the body, so the reader is left waiting for
    // the rest. All three peers stay connected until the test ends, and so throughout the second
    // launch.
    StalledPeer idle(socket, ""), other_idle(socket, ""), half_frame(socket, frame.substr(0, 6));
    ASSERT_TRUE(idle.connected && other_idle.connected && half_frame.connected);

    Copy second({"tessaryn", "rose.tsr"});
    EXPECT_TRUE(second.handed_over);
    EXPECT_FALSE(second.gave_up);
    EXPECT_FALSE(second.single->is_primary());
    first.runtime->run_next_task();
    // Exactly one hand-over arrives: the half frame is not delivered as a shortened one.
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].args, (std::vector<std::string>{"tessaryn", "rose.tsr"}));
}

// A copy holds the lock but never answers: the launch ends rather than run
// as a second copy beside it.
TEST(Handover, ALaunchThatCannotHandOverEndsInsteadOfStartingASecondCopy) {
    RuntimeDir runtime_dir;
    fs::create_directories(runtime_dir.instance());
    fs::permissions(runtime_dir.instance(), fs::perms::owner_all);
    const int lock = ::open((runtime_dir.instance() / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // A flock belongs to the open file description, not to the process. A copy that opens the same
    // file again therefore finds it locked, although it runs in the process that holds the lock.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // Listens, so connecting works, but never accepts and never acknowledges.
    int deaf = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (runtime_dir.instance() / "instance.sock").c_str());
    ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(deaf, 64), 0);

    // This constructor must return for the test to go on, so the wait for an acknowledgement has
    // to have an end.
    Copy second({"tessaryn", "rose.tsr"});
    EXPECT_TRUE(second.gave_up);
    EXPECT_FALSE(second.handed_over);
    EXPECT_FALSE(second.single->is_primary());
    ::close(deaf);
    ::close(lock);
}

TEST(Handover, NothingListeningIsToldApart) {
    TempDir dir;
    // The folder exists but holds no socket. The answer must differ from Delivered, so that a
    // launch can tell an absent copy from one that took its arguments.
    EXPECT_EQ(fw::hand_over(dir.path / "instance.sock", {{"tessaryn"}, "/"}), fw::HandoverResult::NoListener);
}

TEST(SecondInstance, FocusesMainAndQueuesPathsResolvedAgainstTheLaunchFolder) {
    // The queue of opened paths is shared by the whole process, so what earlier tests left in it
    // has to go.
    reset_opened_paths_for_test();
    auto r = std::make_unique<testing::FakeRuntime>();
    auto* runtime = r.get();
    fw::Builder builder;
    auto app = builder.build(app_context(fw::AssetTable{}), std::move(r)).release_value();
    fw::WindowSettings main;
    main.label = "main";
    ASSERT_TRUE(runtime->create_window(*app, main));

    // The program's name, the word with a leading dash and the .txt file are dropped. Of the rest,
    // relative names are joined to the launch folder, /abs/b.dst stays as it is, and the order is
    // kept.
    on_second_instance(*app, {"tessaryn", "rose.tsr", "-x.tsr", "/abs/b.dst", "notes.txt", "sub/c.pes"}, "/home/u/d");
    auto* window = runtime->find("main");
    EXPECT_EQ(window->requests, (std::vector<std::string>{"unminimize", "set_focus"}));
    std::vector<std::string> expected{"/home/u/d/rose.tsr", "/abs/b.dst", "/home/u/d/sub/c.pes"};
    EXPECT_EQ(take_opened_paths().value(), expected);
    ASSERT_EQ(window->events.size(), 1u);
    // The event carries the same paths as the queue, in the same order, as a JSON array.
    EXPECT_EQ(window->events[0], R"(open-files ["/home/u/d/rose.tsr","/abs/b.dst","/home/u/d/sub/c.pes"])");

    // No openable path: still brought forward, nothing queued or announced.
    on_second_instance(*app, {"tessaryn", "--help"}, "/home/u");
    // Two more requests on top of the first two: the window is brought forward even without a
    // path.
    EXPECT_EQ(window->requests.size(), 4u);
    EXPECT_EQ(window->events.size(), 1u);
    EXPECT_TRUE(take_opened_paths().value().empty());
}

TEST(SecondInstance, WithoutWindowMainThePathsAreStillQueued) {
    reset_opened_paths_for_test();
    fw::Builder builder;
    auto app = builder.build(app_context(fw::AssetTable{}), std::make_unique<testing::FakeRuntime>()).release_value();
    // With an empty launch folder there is nothing to join to, so the relative name is queued
    // unchanged.
    on_second_instance(*app, {"tessaryn", "rose.tsr"}, "");
    EXPECT_EQ(take_opened_paths().value(), std::vector<std::string>{"rose.tsr"});
}

TEST(SecondInstance, ResolvingKeepsAbsolutePathsAndNeedsAnAbsoluteFolder) {
    // A folder's trailing slash is not doubled, and the root folder below gives /a.tsr, not
    // //a.tsr.
    EXPECT_EQ(resolve_against({"a.tsr", "/b.tsr"}, "/w/"), (std::vector<std::string>{"/w/a.tsr", "/b.tsr"}));
    EXPECT_EQ(resolve_against({"a.tsr"}, "relative"), std::vector<std::string>{"a.tsr"});
    EXPECT_EQ(resolve_against({"a.tsr"}, "/"), std::vector<std::string>{"/a.tsr"});
}

}  // namespace
}  // namespace tsr
