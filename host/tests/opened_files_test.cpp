/*
 * Follows a path from the command line to the page: the filter picks the words that name openable
 * files, the queue holds them until they are taken, and absolute ones are also recorded as chosen
 * paths. The queue and the chosen paths are shared by the whole process, so the tests that use
 * them reset them first. The remaining tests cover links and a queue whose lock is broken.
 */
#include "lib/opened_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "documents/chosen_paths.h"

namespace tsr {
namespace {

// Only the last extension counts, and ASCII case is ignored. A trailing slash or "/." is skipped,
// so "rose.tsr/" passes, while ".tsr" is a name without an extension and fails.
TEST(OpenedFiles, OpenableTest) {
    struct Case {
        const char* path;
        bool openable;
    } cases[] = {
        {"Rose.TSR", true},        {"rose.tsr", true},          {"C:\\designs\\rose.tsr", true},
        {"/home/a/rose.tsr/", true}, {"designs/./rose.dst/.", true}, {"rose.hemforge", true},
        {"rose.HFSTITCH", true},   {"a.tsrstitch", true},       {"x.Jpeg", true},
        {"x.dxf", true},           {"Rose.tsr.bak", false},     {".tsr", false},
        {"rose.", false},          {"rose.vp3", false},         {"rose.xxx", false},
        {"rose", false},           {"", false},                 {"/", false},
        {"C:", false},             {"rose.tsr/..", false},      {"..", false},
        {"rose.TS\xC5\x98", false},  // a non-ASCII capital is not lowered
    };
    for (const auto& c : cases) EXPECT_EQ(is_openable_path(c.path), c.openable) << c.path;
}

TEST(OpenedFiles, ArgumentFilterSkipsProgramAndOptionWords) {
    EXPECT_TRUE(openable_args({"/usr/bin/tessaryn"}).empty());
    EXPECT_TRUE(openable_args({}).empty());
    // The first word is the program itself and is dropped although it looks like a design. Words
    // with a leading dash, other file types and empty words go too; order and duplicates stay, as
    // removing duplicates is the queue's work.
    EXPECT_EQ(openable_args({"tessaryn.tsr", "-rose.tsr", "--verbose", "rose.tsr", "notes.txt", "", "rose.tsr", "b.PES"}),
              (std::vector<std::string>{"rose.tsr", "rose.tsr", "b.PES"}));
}

TEST(OpenedFiles, QueueKeepsOneCopyOfEachPathAndEmptiesOnTake) {
    reset_opened_paths_for_test();
    queue_opened_paths(nullptr, {"a.tsr", "a.tsr", "b.dst"});
    // Paths are compared as text: "b.dst" is already queued and dropped, while "A.tsr" and
    // "./a.tsr" differ from "a.tsr" and are added.
    queue_opened_paths(nullptr, {"b.dst", "A.tsr", "./a.tsr"});
    auto taken = take_opened_paths();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, (std::vector<std::string>{"a.tsr", "b.dst", "A.tsr", "./a.tsr"}));
    auto again = take_opened_paths();
    // An empty queue is a success with no paths, not an error.
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
}

TEST(OpenedFiles, QueuedAbsolutePathsBecomeChosen) {
    reset_opened_paths_for_test();
    documents::reset_chosen_paths_for_test();
    queue_opened_paths(nullptr, {"/home/a/rose.tsr", "relative.tsr"});
    EXPECT_TRUE(documents::is_chosen_path("/home/a/rose.tsr"));
    // A relative path is still queued but not recorded as chosen. resolve_against makes such paths
    // absolute and leaves absolute ones alone.
    EXPECT_FALSE(documents::is_chosen_path("relative.tsr"));
    EXPECT_EQ(resolve_against({"b.dst", "/c.dst"}, "/home/a"), (std::vector<std::string>{"/home/a/b.dst", "/c.dst"}));
    documents::reset_chosen_paths_for_test();
    reset_opened_paths_for_test();
}

// A launch path is resolved when it is given: a link is handed on as the
// file it leads to then, and the page's later reads do not follow the link.
TEST(OpenedFiles, AQueuedLinkIsHandedOnAsTheFileItLeadsTo) {
    namespace fs = std::filesystem;
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/tsr-opened-XXXXXX";
    // The temporary folder may itself be reached through a link; without this the expected paths
    // could differ from the resolved ones.
    const fs::path dir = fs::canonical(::mkdtemp(pattern));
    { std::ofstream(dir / "rose.tsr") << "rose"; }
    fs::create_symlink(dir / "rose.tsr", dir / "link.tsr");
    reset_opened_paths_for_test();
    documents::reset_chosen_paths_for_test();
    queue_opened_paths(nullptr, {(dir / "link.tsr").native()});
    auto taken = take_opened_paths();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, (std::vector<std::string>{(dir / "rose.tsr").native()}));
    EXPECT_TRUE(documents::is_chosen_path(dir / "rose.tsr"));
    // Only the target was recorded, so the link's own path gives no access, even if it is later
    // pointed elsewhere.
    EXPECT_FALSE(documents::is_chosen_path(dir / "link.tsr"));
    documents::reset_chosen_paths_for_test();
    fs::remove_all(dir);
}

// Queuing on a broken lock must not crash, and taking must report an error instead of an empty
// list, which would look as if no files had been given.
TEST(OpenedFiles, ABrokenLockRefusesEveryLaterTake) {
    reset_opened_paths_for_test();
    break_opened_paths_lock_for_test();
    queue_opened_paths(nullptr, {"a.tsr"});
    // Two rounds show that the first refusal does not clear the condition.
    for (int take = 0; take < 2; ++take) {
        auto refused = take_opened_paths();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "documents.io");
    }
    // Leaves a working queue for tests that run later in the same process.
    reset_opened_paths_for_test();
}

}  // namespace
}  // namespace tsr
