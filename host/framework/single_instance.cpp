/*
 * Lets a second launch pass its arguments and working folder to the copy already running and then
 * end. A file lock in a private folder decides who is first: its holder starts a HandoverServer on
 * a Unix socket, and a later launch connects and sends one length-prefixed frame. The server reads
 * on its own thread, acknowledges a complete frame with one byte and posts the hand-over to the
 * app's runtime, where the callback runs. The list of clients belongs to that thread alone and
 * needs no lock.
 */
#include "framework/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/app_paths.h"
#include "framework/log_sink.h"
#include "framework/system.h"

namespace tsr::fw {
namespace {

constexpr const char* kLogTarget = "tsr_framework::single_instance";
constexpr char kAck = 1;
// The running copy answers as soon as the frame is in; leave room for a
// second try within the patience.
constexpr auto kIoTimeout = std::chrono::seconds(2);
constexpr auto kConnectPause = std::chrono::milliseconds(100);

// Writes four bytes, highest first: 258 becomes 0, 0, 1, 2. The value must fit in 32 bits, since
// anything above is cut off.
void put_u32(std::string& out, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

bool take_u32(std::string_view& in, std::size_t& value) {
    if (in.size() < 4) return false;
    value = 0;
    // Without the unsigned cast a byte above 127 could count as negative and set all the higher
    // bits.
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return true;
}

bool take_text(std::string_view& in, std::string& out) {
    std::size_t size = 0;
    // The length is compared with what is left before any text is taken, so a length that claims
    // too much fails instead of being cut short.
    if (!take_u32(in, size) || size > in.size()) return false;
    out.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// The folder must be ours and closed to everyone else before it holds the socket.
Result<void> check_private_dir(const std::filesystem::path& dir) {
    // lstat does not follow a symbolic link, so a link in the folder's place fails the next test.
    auto info = system::lstat(dir);
    if (!info) return info.release_error().prefixed("cannot inspect " + dir.string());
    if (!S_ISDIR(info->st_mode)) return Error::from_text(dir.string() + " is not a folder");
    if (info->st_uid != ::geteuid()) return Error::from_text(dir.string() + " belongs to another user");
    // Reached only for a folder we own. Mode 0755 leaves 055 under the mask and is changed to
    // 0700; 0700 leaves 0 and is kept.
    if ((info->st_mode & 077) != 0)
        if (auto closed = system::chmod(dir, 0700); !closed)
            return closed.release_error().prefixed("cannot make " + dir.string() + " private");
    return {};
}

// Binding fails on a path that exists, so a socket file left by a crashed copy is removed first.
// That would also cut off a live copy, so the caller must hold the instance lock.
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

// The body holds the argument count, the working folder and the arguments, each text behind its
// length. For the folder /x and the one argument a.txt it takes 4 + (4 + 2) + (4 + 5) = 19 bytes,
// and the frame 23. The leading length tells the reader when the body is complete.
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

// Expects the body without the frame's leading length.
Result<Handover> decode_handover(std::string_view body) {
    const Error malformed = Error::from_text("a malformed hand-over");
    if (body.size() > kMaxHandoverBytes) return malformed;
    std::size_t count = 0;
    Handover handover;
    if (!take_u32(body, count) || count > kMaxHandoverArgs || !take_text(body, handover.cwd)) return malformed;
    // The count has been held to its limit above, so a corrupt number cannot cause a huge
    // allocation here.
    handover.args.resize(count);
    for (auto& arg : handover.args)
        if (!take_text(body, arg)) return malformed;
    // Bytes left over mean that the lengths and the content disagree, so the whole message is
    // refused.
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
    // The thread starts only once the object is complete, because serve uses its members at once.
    // Binding is already done by then, so its failures reach the caller.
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

// The byte in the pipe wakes serve from its poll. Joining before the listener is closed ensures
// that the thread uses neither the descriptor nor m_on_message any more. The server must not be
// destroyed from within m_on_message, since the thread would then wait for itself.
HandoverServer::~HandoverServer() {
    if (m_thread.joinable()) {
        (void)system::write_all(m_wake_write, std::string_view("\0", 1));
        m_thread.join();
    }
    (void)m_listener.close();
    (void)system::unlink(m_path);
}

// A connection whose frame is still incomplete. The deadline is fixed on acceptance, and arriving
// bytes do not extend it.
struct HandoverServer::Client {
    system::FileDescriptor fd;
    std::string received;
    std::chrono::steady_clock::time_point deadline;
};

void HandoverServer::serve() {
    std::vector<Client> clients;
    // Until the nearest deadline of a waiting client; forever without one.
    auto wait_ms = [&clients]() -> int {
        if (clients.empty()) return -1;
        auto nearest = clients.front().deadline;
        for (const auto& client : clients) nearest = std::min(nearest, client.deadline);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(nearest - std::chrono::steady_clock::now());
        // The cast rounds down, so 0.4 ms left would give 0 and make the loop spin until the
        // deadline; one more millisecond avoids that. A deadline already past gives 0 rather than
        // a negative number, which would mean waiting forever.
        return static_cast<int>(std::max<std::int64_t>(left.count() + 1, 0));
    };
    for (;;) {
        // The listener and the wake pipe take the first two slots, so client i is found at i + 2
        // below.
        std::vector<pollfd> fds = {{m_listener.get(), POLLIN, 0}, {m_wake_read.get(), POLLIN, 0}};
        for (const Client& client : clients) fds.push_back({client.fd.get(), POLLIN, 0});
        if (!system::poll(fds, wait_ms())) return;
        if (fds[1].revents) return;
        const auto now = std::chrono::steady_clock::now();
        std::vector<Client> waiting;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            // A hang-up or an error also sets revents, so read_from gets to see it and can end the
            // client.
            const bool open = fds[i + 2].revents == 0 || read_from(clients[i]);
            // A peer that stays silent past its time is dropped, finished or not.
            if (open && now < clients[i].deadline) waiting.push_back(std::move(clients[i]));
        }
        clients = std::move(waiting);
        // Accepting comes last because a new client has no slot in fds until the next round;
        // adding or evicting one earlier would shift the indexes.
        if (fds[0].revents & POLLIN) accept_client(clients);
    }
}

void HandoverServer::accept_client(std::vector<Client>& clients) {
    auto client = system::accept(m_listener);
    if (!client) return;
    if (!system::check_peer_is_own_user(*client)) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over from another user");
        return;
    }
    // Clients stay in order of arrival, so the one evicted for the newcomer is the one that has
    // waited longest.
    if (clients.size() >= kMaxPendingClients) clients.erase(clients.begin());
    clients.push_back({client.release_value(), {}, std::chrono::steady_clock::now() + kClientTimeLimit});
}

// Does one read and returns true while the frame is incomplete, false once the client is finished
// or refused. It asks for the four length bytes first and then the rest: for a 19-byte body, 4 and
// then 19. The amount asked for is never 0, since a complete frame ends its client.
bool HandoverServer::read_from(Client& client) {
    std::size_t size = 0;
    std::string_view prefix = client.received;
    const bool sized = take_u32(prefix, size);
    // Never more than the frame: whatever follows it is not read.
    const std::size_t wanted = sized ? 4 + size : 4;
    auto bytes = system::receive_available(client.fd, wanted - client.received.size());
    if (!bytes) return false;
    client.received += *bytes;
    prefix = client.received;
    if (!take_u32(prefix, size)) return true;
    // Tested as soon as the length is known, before any of the body is requested, so an oversized
    // frame is never buffered.
    if (size > kMaxHandoverBytes) {
        log_record(LogLevel::Warn, kLogTarget, "refused a hand-over larger than the limit");
        return false;
    }
    if (prefix.size() < size) return true;
    auto handover = decode_handover(prefix);
    if (!handover) {
        log_record(LogLevel::Warn, kLogTarget, "refused " + handover.error().text());
        return false;
    }
    // A launch that has given up (it hung up) has told its user so and ended:
    // its files are not opened behind its back.
    if (!system::send_all(client.fd, std::string_view(&kAck, 1))) {
        log_record(LogLevel::Warn, kLogTarget, "dropped a hand-over whose launch had already ended");
        return false;
    }
    log_record(LogLevel::Info, kLogTarget,
               "second launch handed over " + std::to_string(handover->args.size()) + " arguments");
    // Runs on the server's thread, and no other client is served until it returns, so the function
    // should only pass the message on.
    m_on_message(handover.release_value());
    return false;
}

// NoListener means that no connection was made; Refused covers every failure after that, including
// a missing acknowledgement.
HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover) {
    auto fd = system::socket(AF_UNIX, SOCK_STREAM);
    if (!fd || !system::connect(*fd, socket)) return HandoverResult::NoListener;
    return deliver(*fd, handover) ? HandoverResult::Delivered : HandoverResult::Refused;
}

Result<std::filesystem::path> instance_dir(const std::string& identifier) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when its path is absolute and it is an existing folder of
    // our own. Both launches must arrive at the same folder, or they would not meet at the same
    // lock.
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
                                           std::function<void()> after_hand_over,
                                           std::function<void()> after_failed_hand_over)
    : m_callback(std::move(callback)),
      m_own_args(std::move(own_args)),
      m_after_hand_over(std::move(after_hand_over)),
      m_after_failed_hand_over(std::move(after_failed_hand_over)) {
    // The defaults end the process, with status 0 after a delivery and 1 after a failure.
    if (!m_after_hand_over)
        m_after_hand_over = [] {
            std::fflush(stdout);
            std::exit(0);
        };
    if (!m_after_failed_hand_over)
        m_after_failed_hand_over = [] {
            std::fflush(stdout);
            std::exit(1);
        };
}

// Stops the server while the other members still exist, since its thread calls back into this
// object. The lock is also still held while the socket file is removed, so the removal cannot hit
// the socket of a new first copy.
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
        // The lock lasts only as long as its descriptor is open, so the plugin keeps it for its
        // whole life.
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
        // Moves the work from the server's thread to the app's runtime. The task refers to this
        // plugin and the app, so both must still exist when it runs.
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
    // With an error code passed, an unavailable working folder gives an empty text instead of an
    // exception.
    handover.cwd = std::filesystem::current_path(ec).string();
    // The running copy may hold the lock a moment before it listens, or be
    // busy with other peers: keep trying for a while.
    const auto give_up = std::chrono::steady_clock::now() + kHandOverPatience;
    // Tries at least once. The time is checked only between attempts, so a slow last attempt can
    // run past the limit.
    do {
        if (hand_over(dir / "instance.sock", handover) == HandoverResult::Delivered) {
            m_after_hand_over();
            // Needed when the caller supplied a function that does not end the process; without it
            // the loop would deliver again.
            return;
        }
        std::this_thread::sleep_for(kConnectPause);
    } while (std::chrono::steady_clock::now() < give_up);
    // A second copy would open the same recovery slots as the first: end,
    // and say so, since there is no window to tell the user in yet.
    std::fprintf(stderr,
                 "the running copy did not take the hand-over; this launch ends without opening its files "
                 "(close the running copy, or try again)\n");
    m_after_failed_hand_over();
}

}  // namespace tsr::fw
