#include "framework/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/app_paths.h"
#include "framework/log_sink.h"

namespace tsr::fw {
namespace {

constexpr const char* kLogTarget = "tsr_framework::single_instance";
constexpr char kAck = 1;
// A peer that stalls mid-frame must not hold the running copy's listener.
constexpr int kIoTimeoutSeconds = 5;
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

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_exact(int fd, char* out, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::recv(fd, out, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void set_timeouts(int fd) {
    timeval tv{kIoTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// The folder must be ours and closed to everyone else before it holds the socket.
Result<void> check_private_dir(const std::filesystem::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return Error::from_errno("lstat", errno).prefixed("cannot inspect " + dir.string());
    if (!S_ISDIR(st.st_mode)) return Error::from_text(dir.string() + " is not a folder");
    if (st.st_uid != ::geteuid()) return Error::from_text(dir.string() + " belongs to another user");
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return Error::from_errno("chmod", errno).prefixed("cannot make " + dir.string() + " private");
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

std::optional<Handover> decode_handover(std::string_view body) {
    if (body.size() > kMaxHandoverBytes) return std::nullopt;
    std::size_t count = 0;
    Handover handover;
    if (!take_u32(body, count) || count > kMaxHandoverArgs || !take_text(body, handover.cwd)) return std::nullopt;
    handover.args.resize(count);
    for (auto& arg : handover.args)
        if (!take_text(body, arg)) return std::nullopt;
    if (!body.empty()) return std::nullopt;
    return handover;
}

std::optional<unsigned> peer_uid(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return std::nullopt;
    return cred.uid;
}

Result<std::unique_ptr<HandoverServer>> HandoverServer::listen(std::filesystem::path path,
                                                               std::function<void(Handover)> on_message) {
    auto address = socket_address(path);
    if (!address) return Error::from_text("socket path too long: " + path.string());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Error::from_errno("socket", errno).prefixed("cannot create a socket");
    ::unlink(path.c_str());
    // The umask makes the socket private from the moment it exists.
    mode_t old_mask = ::umask(077);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address);
    ::umask(old_mask);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        Error error = Error::from_errno("listen", errno).prefixed("cannot listen on " + path.string());
        ::close(fd);
        return error;
    }
    auto server = std::unique_ptr<HandoverServer>(new HandoverServer(std::move(path), fd, std::move(on_message)));
    if (server->m_wake[0] < 0) return Error::from_errno("pipe2", errno).prefixed("cannot create a pipe");
    server->m_thread = std::thread([s = server.get()] { s->serve(); });
    return server;
}

HandoverServer::HandoverServer(std::filesystem::path path, int fd, std::function<void(Handover)> on_message)
    : m_path(std::move(path)), m_fd(fd), m_on_message(std::move(on_message)) {
    if (::pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
}

HandoverServer::~HandoverServer() {
    if (m_thread.joinable()) {
        char stop = 0;
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    ::close(m_fd);
    ::unlink(m_path.c_str());
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
}

void HandoverServer::serve() {
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        serve_client(client);
        ::close(client);
    }
}

void HandoverServer::serve_client(int client) {
    auto uid = peer_uid(client);
    if (!uid || *uid != ::geteuid()) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over from another user");
        return;
    }
    set_timeouts(client);
    char prefix[4];
    if (!read_exact(client, prefix, sizeof prefix)) return;
    std::string_view prefix_view(prefix, sizeof prefix);
    std::size_t size = 0;
    take_u32(prefix_view, size);
    if (size > kMaxHandoverBytes) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over larger than the limit");
        return;
    }
    std::string body(size, '\0');
    if (!read_exact(client, body.data(), size)) return;
    auto handover = decode_handover(body);
    if (!handover) {
        log_record(LogLevel::Warn, kLogTarget, "refused a malformed hand-over");
        return;
    }
    write_all(client, std::string_view(&kAck, 1));
    log_record(LogLevel::Info, kLogTarget,
               "second launch handed over " + std::to_string(handover->args.size()) + " arguments");
    m_on_message(std::move(*handover));
}

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover) {
    auto address = socket_address(socket);
    if (!address) return HandoverResult::NoListener;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandoverResult::NoListener;
    HandoverResult result = HandoverResult::Refused;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) {
        result = HandoverResult::NoListener;
    } else if (auto uid = peer_uid(fd); uid && *uid == ::geteuid()) {
        // Our arguments go only to a copy of our own user.
        set_timeouts(fd);
        char ack = 0;
        if (write_all(fd, encode_handover(handover)) && read_exact(fd, &ack, 1) && ack == kAck)
            result = HandoverResult::Delivered;
    }
    ::close(fd);
    return result;
}

Result<std::filesystem::path> instance_dir(const std::string& identifier) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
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

SingleInstancePlugin::~SingleInstancePlugin() {
    m_server.reset();
    if (m_lock_fd >= 0) ::close(m_lock_fd);
}

Result<void> SingleInstancePlugin::initialize(App& app) {
    // Without its folder the program still runs, only without the hand-over.
    auto dir = instance_dir(app.context().configuration.product.identifier);
    if (!dir) {
        std::fprintf(stderr, "single-instance hand-over is off: %s\n", dir.error().text().c_str());
        return {};
    }
    const auto& folder = *dir;
    m_lock_fd = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock_fd < 0) {
        std::fprintf(stderr, "single-instance hand-over is off: cannot open its lock file: %s\n", std::strerror(errno));
        return {};
    }
    // The kernel drops the lock with its holder, so a crashed copy never keeps it.
    if (::flock(m_lock_fd, LOCK_EX | LOCK_NB) == 0) {
        become_primary(app, folder);
        return {};
    }
    ::close(m_lock_fd);
    m_lock_fd = -1;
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
