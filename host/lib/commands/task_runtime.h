// The asynchronous run time of the program's commands: a fixed set of
// worker threads (one per logical processor) for the tasks themselves and a
// blocking pool that grows on demand, up to 512 threads, for the file,
// dialog and network work that tasks hand off so that no worker sits
// blocked.
//
//   TaskRuntime& runtime = TaskRuntime::shared();   // created on first use
//   runtime.spawn([] { /* on a worker */ });
//   runtime.blocking([] { /* may block */ });
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace asio {
class thread_pool;
}

namespace tsr::commands {

inline constexpr std::size_t kBlockingPoolLimit = 512;

// Threads that exist only while there is blocking work: a job starts a new
// thread when none is idle and the limit allows, otherwise it waits in line;
// a thread left idle for `idle_timeout` ends.
class BlockingPool {
public:
    explicit BlockingPool(std::size_t limit = kBlockingPoolLimit,
                          std::chrono::milliseconds idle_timeout = std::chrono::seconds(10));
    // Waits for the running jobs and drops the waiting ones.
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    void submit(std::function<void()> job);
    std::size_t threads() const;
    std::size_t idle_threads() const;

private:
    void work();

    const std::size_t m_limit;
    const std::chrono::milliseconds m_idle_timeout;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_threads = 0;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

class TaskRuntime {
public:
    // `workers` 0 means one per logical processor.
    explicit TaskRuntime(std::size_t workers = 0, std::size_t blocking_limit = kBlockingPoolLimit);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    // The process's run time, created by the first caller and never torn
    // down: tasks may still be running while the process ends.
    static TaskRuntime& shared();

    std::size_t workers() const { return m_worker_count; }
    void spawn(std::function<void()> task);
    void blocking(std::function<void()> job);

private:
    std::size_t m_worker_count;
    std::unique_ptr<asio::thread_pool> m_workers;
    BlockingPool m_blocking;
};

}  // namespace tsr::commands
