/*
 * Checks the two ways of running work on other threads: TaskRuntime with a fixed number of
 * workers, and BlockingPool, which starts threads on demand up to a limit. Latches and a barrier,
 * rather than timing, decide when a job may go on, so a missing thread shows up as a test that
 * never ends. The jobs capture the test's locals by reference, so a test waits for its jobs before
 * those locals go away.
 */
#include "lib/commands/task_runtime.h"

#include <gtest/gtest.h>

#include <barrier>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace tsr::commands {
namespace {

TEST(TaskRuntime, TheSharedRunTimeHasOneWorkerPerLogicalProcessor) {
    EXPECT_EQ(TaskRuntime::shared().workers(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(&TaskRuntime::shared(), &TaskRuntime::shared());
}

TEST(TaskRuntime, TasksRunSideBySideOnEveryWorker) {
    constexpr std::size_t kWorkers = 3;
    TaskRuntime runtime(kWorkers);
    // Each task waits for all the others: they finish only if every worker
    // runs one at the same time.
    std::barrier all_running(kWorkers);
    // A second signal for the test thread, which must not join the barrier: that counts exactly
    // the three tasks.
    std::latch done(kWorkers);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (std::size_t i = 0; i < kWorkers; ++i) {
        runtime.spawn([&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            all_running.arrive_and_wait();
            done.count_down();
        });
    }
    done.wait();
    EXPECT_EQ(threads.size(), kWorkers);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST(BlockingPool, GrowsToItsLimitThenQueuesAndEndsIdleThreads) {
    BlockingPool pool(3, std::chrono::milliseconds(20));
    // Keeps the running jobs in their threads until the thread count has been read.
    std::latch release(1);
    std::latch started(3);
    std::latch finished(5);
    for (int i = 0; i < 5; ++i) {
        pool.submit([&] {
            started.count_down();
            release.wait();
            finished.count_down();
        });
    }
    started.wait();
    EXPECT_EQ(pool.threads(), 3u);  // two jobs wait in line
    release.count_down();
    finished.wait();
    while (pool.threads() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(BlockingPool, AnIdleThreadTakesTheNextJob) {
    // The 60 second idle time far outlasts the test, so a final count of 1 means reuse, not
    // threads that ended in between.
    BlockingPool pool(8, std::chrono::seconds(60));
    for (int i = 0; i < 20; ++i) {
        std::latch done(1);
        pool.submit([&] { done.count_down(); });
        // The job signals before its thread is counted idle again. Without the loop below, the
        // next submit could find no idle thread and start a second one.
        done.wait();
        while (pool.idle_threads() != pool.threads()) std::this_thread::yield();
    }
    EXPECT_EQ(pool.threads(), 1u);
}

TEST(BlockingPool, AFailingJobLeavesThePoolWorking) {
    // With room for one thread only, the second job runs only if the pool survives the exception.
    BlockingPool pool(1);
    pool.submit([] { throw std::runtime_error("fault"); });
    std::latch done(1);
    pool.submit([&] { done.count_down(); });
    done.wait();
    EXPECT_EQ(pool.threads(), 1u);
}

}  // namespace
}  // namespace tsr::commands
