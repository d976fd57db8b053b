// Single-instance hand-over: the first copy of the program holds a lock file
// and listens on a Unix socket in a private folder; a later copy finds the
// lock taken, sends its argument list and working directory over the socket
// and ends before it opens any window. While the lock is held no second copy
// runs: a launch whose hand-over is not taken says so on stderr and ends
// with exit code 1.
//
//   builder.plugin(std::make_unique<SingleInstancePlugin>(on_second_instance, process_args));
//
// The folder is $XDG_RUNTIME_DIR/<identifier> (else the folder "instance" in
// the local application data), mode 0700, the socket 0600, and the running
// copy accepts a hand-over only from a peer of its own user (SO_PEERCRED).
// Payloads are never logged: they carry the user's file paths.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "framework/system.h"

namespace tsr::fw {

struct Handover {
    std::vector<std::string> args;  // program path first
    std::string cwd;
};

inline constexpr std::size_t kMaxHandoverBytes = 1u << 20;
inline constexpr std::size_t kMaxHandoverArgs = 4096;

// A frame is a 4-byte big-endian body length, then the body: the argument
// count, then the working directory and each argument as length and bytes
// (all lengths 4-byte big-endian).
std::string encode_handover(const Handover& handover);
// The body after the length prefix; fails when malformed or over the limits.
Result<Handover> decode_handover(std::string_view body);

// Each connection has kClientTimeLimit to deliver its whole frame, and
// connections are read side by side, so a peer that connects and stays
// silent never holds up the launch behind it; past kMaxPendingClients the
// oldest waiting connection is dropped for the newest.
inline constexpr std::chrono::milliseconds kClientTimeLimit{2000};
inline constexpr std::size_t kMaxPendingClients = 16;

class HandoverServer {
public:
    // Removes whatever socket file stands at path (a copy that crashed leaves
    // one behind; the caller holds the lock, so no live copy owns it), listens,
    // and calls on_message on the server's own thread for each hand-over.
    static Result<std::unique_ptr<HandoverServer>> listen(std::filesystem::path path,
                                                          std::function<void(Handover)> on_message);
    ~HandoverServer();

private:
    HandoverServer(std::filesystem::path path, system::FileDescriptor listener,
                   std::pair<system::FileDescriptor, system::FileDescriptor> wake,
                   std::function<void(Handover)> on_message);
    struct Client;
    void serve();
    void accept_client(std::vector<Client>& clients);
    // False once the client is done with: answered, refused or gone.
    bool read_from(Client& client);

    std::filesystem::path m_path;
    system::FileDescriptor m_listener;
    // A byte written here ends the serving thread's wait.
    system::FileDescriptor m_wake_read;
    system::FileDescriptor m_wake_write;
    std::function<void(Handover)> m_on_message;
    std::thread m_thread;
};

// How long a later copy keeps trying to reach the copy that holds the lock.
inline constexpr std::chrono::seconds kHandOverPatience{6};

enum class HandoverResult {
    Delivered,   // the running copy took the hand-over
    NoListener,  // nothing listens on the socket
    Refused,     // a listener of another user, or one that did not acknowledge
};

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover);

// The private folder of the lock and the socket; created 0700.
Result<std::filesystem::path> instance_dir(const std::string& identifier);

class SingleInstancePlugin final : public Plugin {
public:
    using Callback = std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

    // after_hand_over runs in a second copy once the running copy took its
    // arguments; the program's default ends the process with exit code 0.
    // after_failed_hand_over runs when a copy holds the lock but does not take
    // the hand-over within kHandOverPatience; the default ends the process
    // with exit code 1, since two copies would share the recovery slots.
    SingleInstancePlugin(Callback callback, std::function<std::vector<std::string>()> own_args,
                         std::function<void()> after_hand_over = nullptr,
                         std::function<void()> after_failed_hand_over = nullptr);
    ~SingleInstancePlugin() override;

    std::string name() const override { return "single-instance"; }
    Result<void> initialize(App& app) override;
    bool is_primary() const { return m_server != nullptr; }

private:
    void become_primary(App& app, const std::filesystem::path& dir);
    void hand_over_or_continue(const std::filesystem::path& dir);

    Callback m_callback;
    std::function<std::vector<std::string>()> m_own_args;
    std::function<void()> m_after_hand_over;
    std::function<void()> m_after_failed_hand_over;
    system::FileDescriptor m_lock;
    std::unique_ptr<HandoverServer> m_server;
};

}  // namespace tsr::fw
