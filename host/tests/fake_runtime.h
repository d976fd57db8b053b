// A runtime for framework tests: windows are plain records, posted tasks
// wait in a queue until the test runs them on its own thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/app.h"

namespace tsr::testing {

// Requests and events are appended in call order, so a test can compare the whole list with what
// it expects.
struct FakeWindow final : fw::Window {
    explicit FakeWindow(fw::WindowSettings s) : settings(std::move(s)) {}
    std::string label() const override { return settings.label; }
    void unminimize() override { requests.push_back("unminimize"); }
    void set_focus() override { requests.push_back("set_focus"); }
    void emit(const std::string& event, const std::string& payload) override { events.push_back(event + " " + payload); }
    // Copies only the title, inner size and resizable flag out of the settings; the other fields
    // keep the defaults of WindowState.
    fw::WindowState state() const override {
        fw::WindowState s;
        s.title = settings.title;
        s.inner_size = settings.inner_size;
        s.resizable = settings.resizable;
        return s;
    }
    fw::WindowSettings settings;
    std::vector<std::string> requests;
    std::vector<std::string> events;
};

class FakeRuntime final : public fw::Runtime {
public:
    fw::Result<void> initialize(fw::App&) override { return {}; }
    // Always succeeds and does not look for a label already in use, so refusing a duplicate is
    // left to the caller.
    fw::Result<void> create_window(fw::App&, const fw::WindowSettings& settings) override {
        windows_.push_back(std::make_unique<FakeWindow>(settings));
        return {};
    }
    fw::Window* window(std::string_view label) override { return find(label); }
    std::vector<fw::Window*> windows() override {
        std::vector<fw::Window*> out;
        for (auto& w : windows_) out.push_back(w.get());
        return out;
    }
    // The queue is locked because a task may be posted from another thread than the one in
    // run_next_task.
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(fn));
        posted_.notify_all();
    }
    // Returns right after the first turn. Tasks posted meanwhile stay queued until the test calls
    // run_next_task.
    int run(std::function<void()> first_turn) override {
        first_turn();
        return 0;
    }
    void exit(int) override {}

    // Gives null for an unknown label. The pointer outlives growth of the list, since each window
    // has its own allocation.
    FakeWindow* find(std::string_view label) {
        for (auto& w : windows_)
            if (w->label() == label) return w.get();
        return nullptr;
    }
    // Waits for one posted task and runs it here.
    void run_next_task() {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // The predicate also covers a task posted before the wait began. There is no timeout,
            // so a test that posts nothing blocks here.
            posted_.wait(lock, [&] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs after the lock is released, so the task may itself call post without locking the
        // same mutex twice.
        task();
    }
    std::size_t pending_tasks() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    // Not guarded by the mutex, which covers tasks_ alone; create and look up windows on one
    // thread.
    std::vector<std::unique_ptr<FakeWindow>> windows_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

// Sends one request from the program's own interface and answers its reply.
inline fw::InvokeReply invoke(fw::App& app, const std::string& command, const std::string& body = "{}",
                              const std::string& window = "main",
                              fw::RequestOrigin origin = fw::RequestOrigin::own_interface()) {
    fw::InvokeRequest request;
    request.command = command;
    request.window = window;
    request.webview = window;
    request.body = body;
    request.origin = std::move(origin);
    // Stays in place if the command never answers. The responder writes to this local by
    // reference, so invoke suits only commands that answer before app.invoke returns.
    fw::InvokeReply reply = fw::InvokeReply::error("no reply");
    app.invoke(std::move(request), [&](fw::InvokeReply r) { reply = std::move(r); });
    return reply;
}

}  // namespace tsr::testing
