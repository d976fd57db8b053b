#include "lib/commands/task_runtime.h"

// Asio without Boost; the test host and the tests define this as well.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif

#include <algorithm>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace tsr::commands {

BlockingPool::BlockingPool(std::size_t limit, std::chrono::milliseconds idle_timeout)
    : m_limit(limit == 0 ? 1 : limit), m_idle_timeout(idle_timeout) {}

BlockingPool::~BlockingPool() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
    m_wake.notify_all();
    m_ended.wait(lock, [this] { return m_threads == 0; });
}

void BlockingPool::submit(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_jobs.push_back(std::move(job));
    if (m_idle >= m_jobs.size() || m_threads >= m_limit) {
        m_wake.notify_one();
        return;
    }
    ++m_threads;
    try {
        std::thread([this] { work(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the job waits for a running one, or for the
        // next submit to try again.
        --m_threads;
    }
}

std::size_t BlockingPool::threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads;
}

std::size_t BlockingPool::idle_threads() const {
    std::lock_guard lock(m_mutex);
    return m_idle;
}

void BlockingPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        bool woke = m_wake.wait_for(lock, m_idle_timeout, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (!woke || m_stopping) break;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        // A job reports its own faults; one that escapes would end the
        // process from a detached thread.
        try {
            job();
        } catch (...) {
        }
        job = nullptr;
        lock.lock();
    }
    --m_threads;
    m_ended.notify_all();
}

TaskRuntime::TaskRuntime(std::size_t workers, std::size_t blocking_limit)
    : m_worker_count(workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())),
      m_workers(std::make_unique<asio::thread_pool>(m_worker_count)),
      m_blocking(blocking_limit) {}

TaskRuntime::~TaskRuntime() { m_workers->join(); }

TaskRuntime& TaskRuntime::shared() {
    static TaskRuntime* runtime = new TaskRuntime();
    return *runtime;
}

void TaskRuntime::spawn(std::function<void()> task) {
    asio::post(*m_workers, [task = std::move(task)] {
        try {
            task();
        } catch (...) {
        }
    });
}

void TaskRuntime::blocking(std::function<void()> job) { m_blocking.submit(std::move(job)); }

}  // namespace tsr::commands
