#include "framework/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "framework/app_paths.h"
#include "framework/log_sink.h"
#include "framework/system.h"

namespace tsr::fw {
namespace {

constexpr const char* kLogTarget = "tsr_framework::single_instance";
constexpr char kAck = 1;
// A peer that stalls mid-frame must not hold the running copy's listener.
constexpr auto kIoTimeout = std::chrono::seconds(5);
// The running copy may hold the lock a moment before it listens.
constexpr int kConnectAttempts = 50;
constexpr auto kConnectPause = std::chrono::milliseconds(100);

void put_u32(std::string& out, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

bool take_u32(std::string_view& in, std::size_t& value) {
    if (in.size() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return true;
}

bool take_text(std::string_view& in, std::string& out) {
    std::size_t size = 0;
    if (!take_u32(in, size) || size > in.size()) return false;
    out.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// The folder must be ours and closed to everyone else before it holds the socket.
Result<void> check_private_dir(const std::filesystem::path& dir) {
    auto info = system::lstat(dir);
    if (!info) return info.release_error().prefixed("cannot inspect " + dir.string());
    if (!S_ISDIR(info->st_mode)) return Error::from_text(dir.string() + " is not a folder");
    if (info->st_uid != ::geteuid()) return Error::from_text(dir.string() + " belongs to another user");
    if ((info->st_mode & 077) != 0)
        if (auto closed = system::chmod(dir, 0700); !closed)
            return closed.release_error().prefixed("cannot make " + dir.string() + " private");
    return {};
}

Result<system::FileDescriptor> listening_socket(const std::filesystem::path& path) {
    system::FileDescriptor fd = TRY(system::socket(AF_UNIX, SOCK_STREAM));
    (void)system::unlink(path);
    TRY(system::bind(fd, path));
    TRY(system::listen(fd, 8));
    return fd;
}

// Our arguments go only to a copy of our own user; the hand-over counts once
// that copy acknowledges it.
Result<void> deliver(const system::FileDescriptor& fd, const Handover& handover) {
    TRY(system::check_peer_is_own_user(fd));
    TRY(system::set_io_timeout(fd, kIoTimeout));
    TRY(system::send_all(fd, encode_handover(handover)));
    std::string ack = TRY(system::receive_exact(fd, 1));
    if (ack[0] != kAck) return Error::from_text("the running copy did not acknowledge");
    return {};
}

}  // namespace

std::string encode_handover(const Handover& handover) {
    std::string body;
    put_u32(body, handover.args.size());
    put_u32(body, handover.cwd.size());
    body += handover.cwd;
    for (const auto& arg : handover.args) {
        put_u32(body, arg.size());
        body += arg;
    }
    std::string frame;
    put_u32(frame, body.size());
    return frame + body;
}

Result<Handover> decode_handover(std::string_view body) {
    const Error malformed = Error::from_text("a malformed hand-over");
    if (body.size() > kMaxHandoverBytes) return malformed;
    std::size_t count = 0;
    Handover handover;
    if (!take_u32(body, count) || count > kMaxHandoverArgs || !take_text(body, handover.cwd)) return malformed;
    handover.args.resize(count);
    for (auto& arg : handover.args)
        if (!take_text(body, arg)) return malformed;
    if (!body.empty()) return malformed;
    return handover;
}

Result<std::unique_ptr<HandoverServer>> HandoverServer::listen(std::filesystem::path path,
                                                               std::function<void(Handover)> on_message) {
    auto listener = listening_socket(path);
    if (!listener) return listener.release_error().prefixed("cannot listen on " + path.string());
    auto wake = system::pipe();
    if (!wake) return wake.release_error().prefixed("cannot create a pipe");
    auto server = std::unique_ptr<HandoverServer>(
        new HandoverServer(std::move(path), listener.release_value(), wake.release_value(), std::move(on_message)));
    server->m_thread = std::thread([s = server.get()] { s->serve(); });
    return server;
}

HandoverServer::HandoverServer(std::filesystem::path path, system::FileDescriptor listener,
                               std::pair<system::FileDescriptor, system::FileDescriptor> wake,
                               std::function<void(Handover)> on_message)
    : m_path(std::move(path)),
      m_listener(std::move(listener)),
      m_wake_read(std::move(wake.first)),
      m_wake_write(std::move(wake.second)),
      m_on_message(std::move(on_message)) {}

HandoverServer::~HandoverServer() {
    if (m_thread.joinable()) {
        (void)system::write_all(m_wake_write, std::string_view("\0", 1));
        m_thread.join();
    }
    (void)m_listener.close();
    (void)system::unlink(m_path);
}

void HandoverServer::serve() {
    for (;;) {
        pollfd fds[2] = {{m_listener.get(), POLLIN, 0}, {m_wake_read.get(), POLLIN, 0}};
        if (!system::poll(fds, -1)) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        if (auto client = system::accept(m_listener)) serve_client(*client);
    }
}

void HandoverServer::serve_client(const system::FileDescriptor& client) {
    if (!system::check_peer_is_own_user(client)) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over from another user");
        return;
    }
    if (!system::set_io_timeout(client, kIoTimeout)) return;
    auto prefix = system::receive_exact(client, 4);
    if (!prefix) return;
    std::string_view prefix_view = *prefix;
    std::size_t size = 0;
    take_u32(prefix_view, size);
    if (size > kMaxHandoverBytes) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over larger than the limit");
        return;
    }
    auto body = system::receive_exact(client, size);
    if (!body) return;
    auto handover = decode_handover(*body);
    if (!handover) {
        log_record(LogLevel::Warn, kLogTarget, "refused " + handover.error().text());
        return;
    }
    (void)system::send_all(client, std::string_view(&kAck, 1));
    log_record(LogLevel::Info, kLogTarget,
               "second launch handed over " + std::to_string(handover->args.size()) + " arguments");
    m_on_message(handover.release_value());
}

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover) {
    auto fd = system::socket(AF_UNIX, SOCK_STREAM);
    if (!fd || !system::connect(*fd, socket)) return HandoverResult::NoListener;
    return deliver(*fd, handover) ? HandoverResult::Delivered : HandoverResult::Refused;
}

Result<std::filesystem::path> instance_dir(const std::string& identifier) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    auto info = runtime && *runtime == '/' ? system::stat(runtime) : Error::from_text("no runtime folder");
    if (info && S_ISDIR(info->st_mode) && info->st_uid == ::geteuid())
        dir = std::filesystem::path(runtime) / identifier;
    else
        dir = local_data_dir(identifier) / "instance";
    TRY(ensure_private_dir(dir));
    TRY(check_private_dir(dir));
    return dir;
}

SingleInstancePlugin::SingleInstancePlugin(Callback callback, std::function<std::vector<std::string>()> own_args,
                                           std::function<void()> after_hand_over)
    : m_callback(std::move(callback)), m_own_args(std::move(own_args)), m_after_hand_over(std::move(after_hand_over)) {
    if (!m_after_hand_over)
        m_after_hand_over = [] {
            std::fflush(stdout);
            std::exit(0);
        };
}

SingleInstancePlugin::~SingleInstancePlugin() { m_server.reset(); }

Result<void> SingleInstancePlugin::initialize(App& app) {
    // Without its folder the program still runs, only without the hand-over.
    auto dir = instance_dir(app.context().configuration.product.identifier);
    if (!dir) {
        std::fprintf(stderr, "single-instance hand-over is off: %s\n", dir.error().text().c_str());
        return {};
    }
    const auto& folder = *dir;
    auto lock = system::open(folder / "instance.lock", O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!lock) {
        std::fprintf(stderr, "single-instance hand-over is off: cannot open its lock file: %s\n",
                     lock.error().text().c_str());
        return {};
    }
    // The kernel drops the lock with its holder, so a crashed copy never keeps it.
    if (system::flock(*lock, LOCK_EX | LOCK_NB)) {
        m_lock = lock.release_value();
        become_primary(app, folder);
        return {};
    }
    (void)lock->close();
    hand_over_or_continue(folder);
    return {};
}

void SingleInstancePlugin::become_primary(App& app, const std::filesystem::path& dir) {
    auto server = HandoverServer::listen(dir / "instance.sock", [this, &app](Handover handover) {
        app.runtime().post([this, &app, handover = std::move(handover)]() mutable {
            m_callback(app, std::move(handover.args), std::move(handover.cwd));
        });
    });
    if (!server) {
        std::fprintf(stderr, "single-instance hand-over is off: %s\n", server.error().text().c_str());
        return;
    }
    m_server = server.release_value();
}

void SingleInstancePlugin::hand_over_or_continue(const std::filesystem::path& dir) {
    Handover handover{m_own_args ? m_own_args() : std::vector<std::string>{}, {}};
    std::error_code ec;
    handover.cwd = std::filesystem::current_path(ec).string();
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        HandoverResult result = hand_over(dir / "instance.sock", handover);
        if (result == HandoverResult::Delivered) {
            m_after_hand_over();
            return;
        }
        if (result == HandoverResult::Refused) break;
        std::this_thread::sleep_for(kConnectPause);
    }
    // The copy that holds the lock does not answer; start as a copy of our own
    // rather than leave the user without a window.
    std::fprintf(stderr, "the running copy did not take the hand-over; starting another copy\n");
}

}  // namespace tsr::fw
