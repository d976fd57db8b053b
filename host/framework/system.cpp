/*
 * Wraps Linux calls on files, folders, sockets, pipes and random numbers so that a failure comes
 * back as an Error made from errno, and descriptors are owned by FileDescriptor, which closes them
 * on destruction. The transfer loops take up short reads and writes and start again after a
 * signal. The atomic writes build on these pieces: a random name, an exclusive temporary file
 * beside the target, fsync, close, a rename over the target and an fsync of the folder. The socket
 * half prepares a Unix address, binds it privately, moves bytes whole or as they come, and checks
 * who the peer is.
 */
#include "framework/system.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace tsr::fw::system {
namespace {

constexpr std::size_t kReadChunk = 65536;
constexpr std::size_t kCopyBlock = 8192;
// The leading dot hides the temporary file from ordinary listings; preparing_name and
// is_preparing_name must agree on both parts.
constexpr std::string_view kPreparingPrefix = ".tsr-";
constexpr std::string_view kPreparingSuffix = ".preparing";

// Reads errno at the moment it is called, so nothing that may change errno can stand between the
// failed call and this one.
Error last_error(std::string_view call) { return Error::from_errno(call, errno); }

Result<sockaddr_un> unix_address(std::string_view call, const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // sun_path is a small fixed array (108 bytes on Linux) and the path needs room for its ending
    // zero, so 107 bytes pass and 108 are refused rather than cut short to another name.
    if (text.size() >= sizeof address.sun_path) return Error::from_errno(call, ENAMETOOLONG);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// A path's folder for opening: "x.tsr" lies in ".".
std::filesystem::path folder_of(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Copies until the end of the source; answers the number of bytes copied.
Result<std::uint64_t> copy_to_end(const FileDescriptor& from, const FileDescriptor& to) {
    // The block lives on the heap, so a copy of any size costs the stack nothing and holds
    // kCopyBlock bytes at a time.
    auto block = std::make_unique<char[]>(kCopyBlock);
    std::uint64_t copied = 0;
    for (;;) {
        ssize_t got = ::read(from.get(), block.get(), kCopyBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error("read");
        if (got == 0) return copied;
        TRY(write_all(to, std::string_view(block.get(), static_cast<std::size_t>(got))));
        copied += static_cast<std::uint64_t>(got);
    }
}

// The one road of both atomic writes: `fill` writes the new contents into a
// temporary file made for this write alone, which then replaces the target.
Result<void> replace_through_temporary(const std::filesystem::path& target, mode_t mode,
                                       const std::function<Result<void>(const FileDescriptor&)>& fill) {
    // A fresh name per write keeps two writers of one target from sharing a temporary file. It
    // lies in the target's own folder because rename cannot cross file systems.
    std::string uuid = TRY(random_uuid());
    std::filesystem::path temporary = folder_of(target) / preparing_name(uuid);
    // O_EXCL: the file removed on failure below is always one of our making.
    FileDescriptor fd = TRY(open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode));
    // The order matters: contents reach the disk before the name points at them, so a crash leaves
    // the old file or the complete new one. Each step runs only if those before it succeeded, and
    // close is explicit because the destructor would drop its error.
    auto done = fill(fd);
    if (done) done = fsync(fd);
    if (done) done = fd.close();
    if (done) done = move_file_over(temporary, target);
    // The unlink result is dropped so that the first error is the one reported. If only the
    // folder's fsync failed, the rename has already happened: the temporary name is gone and the
    // target holds the new contents although an error is returned.
    if (!done) {
        fd = {};
        (void)unlink(temporary);
    }
    return done;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        (void)close();
        m_fd = other.release();
    }
    return *this;
}

// A destructor cannot report an error, so code that must know whether close worked calls close()
// first.
FileDescriptor::~FileDescriptor() { (void)close(); }

Result<void> FileDescriptor::close() {
    // A negative number stands for "no descriptor", and closing that succeeds without a system
    // call.
    if (m_fd < 0) return {};
    // Linux frees the descriptor even when close fails, so it is never retried.
    if (::close(release()) != 0 && errno != EINTR) return last_error("close");
    return {};
}

Result<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode) {
    // O_CLOEXEC is added for each caller, so a program started through exec does not inherit the
    // descriptor. The mode counts only when the flags create a file, and the umask still narrows
    // it.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return last_error("open");
    return FileDescriptor(fd);
}

Result<std::string> read_all(const FileDescriptor& fd) {
    struct stat info = TRY(fstat(fd));
    if (S_ISDIR(info.st_mode)) return Error::from_errno("read", EISDIR);
    std::string bytes;
    // The size is only a hint for the reservation. The loop reads until the end, so a file that
    // grows, or one that reports size 0 yet has contents, is still read in full.
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    auto buffer = std::make_unique<char[]>(kReadChunk);
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer.get(), kReadChunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error("read");
        if (got == 0) return bytes;
        bytes.append(buffer.get(), static_cast<std::size_t>(got));
    }
}

// Gathers short reads until the limit or the end: with limit 10 and reads of 4, 4 and 0 bytes the
// result has 8. A result of exactly the limit does not tell whether more follows.
Result<std::string> read_up_to(const FileDescriptor& fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t have = 0;
    while (have < limit) {
        ssize_t got = ::read(fd.get(), bytes.data() + have, limit - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error("read");
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

// The kernel may take only part: of 10 bytes with 6 taken, the remaining 4 go into the next round.
// After an error some bytes may already be written, which is why the atomic writes work on a
// temporary file.
Result<void> write_all(const FileDescriptor& fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return last_error("write");
        // A write that takes nothing would be retried for ever.
        if (written == 0) return Error::from_errno("write", EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<struct stat> fstat(const FileDescriptor& fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return last_error("fstat");
    return info;
}

Result<struct stat> stat(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error("stat");
    return info;
}

// Describes a symbolic link itself, where stat describes what the link points to.
Result<struct stat> lstat(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return last_error("lstat");
    return info;
}

Result<void> chmod(const std::filesystem::path& path, mode_t mode) {
    if (::chmod(path.c_str(), mode) != 0) return last_error("chmod");
    return {};
}

Result<void> fchmod(const FileDescriptor& fd, mode_t mode) {
    if (::fchmod(fd.get(), mode) != 0) return last_error("fchmod");
    return {};
}

Result<void> fsync(const FileDescriptor& fd) {
    if (::fsync(fd.get()) != 0) return last_error("fsync");
    return {};
}

// Flushing a file does not promise that its name in the folder is on disk, so a rename or creation
// needs the folder flushed as well.
Result<void> fsync_folder(const std::filesystem::path& folder) {
    FileDescriptor fd = TRY(open(folder, O_RDONLY | O_DIRECTORY));
    return fsync(fd);
}

Result<void> unlink(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return last_error("unlink");
    return {};
}

Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error("rename");
    return {};
}

Result<void> rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The kernel checks and renames in one step, so no other process can create the target in
    // between; an existing target gives EEXIST.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return last_error("renameat2");
    return {};
}

Result<std::filesystem::path> real_path(const std::filesystem::path& path) {
    struct Free {
        void operator()(char* text) const { ::free(text); }
    };
    // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
    // free, not delete. The path must exist, or the call fails.
    std::unique_ptr<char, Free> resolved(::realpath(path.c_str(), nullptr));
    if (!resolved) return last_error("realpath");
    return std::filesystem::path(resolved.get());
}

Result<void> flock(const FileDescriptor& fd, int operation) {
    // Only a signal leads to another try. With LOCK_NB in the operation, a lock held elsewhere
    // comes back at once as an EWOULDBLOCK error.
    while (::flock(fd.get(), operation) != 0) {
        if (errno != EINTR) return last_error("flock");
    }
    return {};
}

Result<void> mkdir(const std::filesystem::path& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) return last_error("mkdir");
    return {};
}

Result<void> create_folders(const std::filesystem::path& path, mode_t mode) {
    std::filesystem::path prefix;
    // The path grows part by part: "/a/b" gives "/", "/a" and "/a/b". The root is skipped, and so
    // is the empty part that a trailing slash leaves.
    for (const std::filesystem::path& part : path) {
        prefix /= part;
        if (part.empty() || part == "/") continue;
        // Creating first and asking afterwards copes with another process making the same folder
        // meanwhile. The mode goes to newly made folders only; those that exist keep theirs.
        if (::mkdir(prefix.c_str(), mode) == 0) continue;
        if (errno != EEXIST) return last_error("mkdir");
        struct stat info {};
        // stat follows links, so a symbolic link to a folder passes as a folder, while a plain
        // file in the way ends in ENOTDIR.
        if (::stat(prefix.c_str(), &info) != 0) return last_error("stat");
        if (!S_ISDIR(info.st_mode)) return Error::from_errno("mkdir", ENOTDIR);
    }
    return {};
}

Result<std::vector<std::filesystem::path>> list_folder(const std::filesystem::path& folder) {
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir) return last_error("opendir");
    std::vector<std::filesystem::path> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) break;
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back(folder / name);
    }
    return entries;
}

std::string preparing_name(std::string_view uuid) {
    return std::string(kPreparingPrefix) + std::string(uuid) + std::string(kPreparingSuffix);
}

bool is_preparing_name(std::string_view name) {
    // The full length is 5 + 36 + 10 = 51 characters. Checking it first keeps the prefix and
    // suffix from overlapping and makes the substr below exact.
    if (name.size() != kPreparingPrefix.size() + 36 + kPreparingSuffix.size()) return false;
    if (!name.starts_with(kPreparingPrefix) || !name.ends_with(kPreparingSuffix)) return false;
    std::string_view uuid = name.substr(kPreparingPrefix.size(), 36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Capital letters are refused because random_uuid writes only small ones, so a similar
        // file made by someone else is less easily taken for ours.
        if (dash ? uuid[i] != '-' : !is_lower_hex(uuid[i])) return false;
    }
    return true;
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
    return replace_through_temporary(target, mode, [&](const FileDescriptor& fd) { return write_all(fd, bytes); });
}

Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                                  mode_t mode) {
    FileDescriptor from = TRY(open(source, O_RDONLY));
    // The size is taken before the first read and compared with the bytes copied: 10000 bytes
    // arrive as 8192 + 1808, and if the file has grown to 10050 the copy fails and the target
    // stays as it was.
    struct stat info = TRY(fstat(from));
    return replace_through_temporary(target, mode, [&](const FileDescriptor& to) -> Result<void> {
        std::uint64_t copied = TRY(copy_to_end(from, to));
        // A source written to meanwhile would leave a copy of no version of it.
        if (copied != static_cast<std::uint64_t>(info.st_size))
            return Error::from_text("the file changed its size while it was copied");
        return {};
    });
}

// The rename replaces an existing target in one step; flushing the folder then makes the new name
// last through a power loss. An error may therefore come after the target has changed.
Result<void> move_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    TRY(system::rename(from, to));
    return fsync_folder(folder_of(to));
}

Result<void> random_bytes(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        // With flags 0 the call waits until the kernel's generator is seeded. It may deliver fewer
        // bytes than asked, so the loop fills the rest.
        ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error("getrandom");
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::string> random_uuid() {
    std::uint8_t bytes[16];
    TRY(random_bytes(bytes));
    // Only the upper four bits are overwritten: 0xab becomes 0x4b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    // The top two bits become 10, so 0xff turns into 0xbf and the fourth group starts with 8, 9, a
    // or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // is_preparing_name and reads_as_uuid look for.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

Result<FileDescriptor> socket(int domain, int type, int protocol) {
    int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) return last_error("socket");
    return FileDescriptor(fd);
}

Result<void> bind(const FileDescriptor& socket, const std::filesystem::path& path) {
    sockaddr_un address = TRY(unix_address("bind", path));
    // bind takes no mode: the umask makes the socket private from the moment
    // it exists, and chmod makes sure of it under any umask.
    mode_t old_mask = ::umask(077);
    // bind creates the socket file and fails with EADDRINUSE if anything stands at the path, even
    // a socket nobody listens on, so a leftover must be removed beforehand.
    int bound = ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Kept aside so that the error reported is bind's own, whatever runs before it is built.
    int bind_errno = errno;
    ::umask(old_mask);
    if (bound != 0) return Error::from_errno("bind", bind_errno);
    return chmod(path, 0600);
}

Result<void> listen(const FileDescriptor& socket, int backlog) {
    if (::listen(socket.get(), backlog) != 0) return last_error("listen");
    return {};
}

Result<FileDescriptor> accept(const FileDescriptor& socket) {
    for (;;) {
        int fd = ::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return FileDescriptor(fd);
        if (errno != EINTR) return last_error("accept4");
    }
}

Result<void> connect(const FileDescriptor& socket, const std::filesystem::path& path) {
    sockaddr_un address = TRY(unix_address("connect", path));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return last_error("connect");
    return {};
}

Result<void> send_all(const FileDescriptor& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        ssize_t sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return last_error("send");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

// Blocks until exactly size bytes are there. A peer that closes early gives ECONNRESET, never a
// shortened string. With set_io_timeout in force, a silent peer ends the wait with EAGAIN.
Result<std::string> receive_exact(const FileDescriptor& socket, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::recv(socket.get(), bytes.data() + filled, size - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error("recv");
        if (got == 0) return Error::from_errno("recv", ECONNRESET);
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Takes what has already arrived, without waiting. An empty string means nothing is there yet,
// while a closed connection is an ECONNRESET error, so a caller that polls can tell the two apart.
Result<std::string> receive_available(const FileDescriptor& socket, std::size_t limit) {
    std::string bytes(limit, '\0');
    for (;;) {
        ssize_t got = ::recv(socket.get(), bytes.data(), limit, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::string();
        if (got < 0) return last_error("recv");
        // With a limit of 0, recv answers 0 on an open connection too, so only a nonzero limit
        // makes 0 mean the end.
        if (got == 0 && limit > 0) return Error::from_errno("recv", ECONNRESET);
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
}

// The limit holds for each single send or receive, not for a whole message: a peer sending one
// byte at a time starts it afresh. Zero means no limit at all.
Result<void> set_io_timeout(const FileDescriptor& socket, std::chrono::seconds timeout) {
    timeval tv{static_cast<time_t>(timeout.count()), 0};
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return last_error("setsockopt");
    return {};
}

Result<PeerCredentials> peer_credentials(const FileDescriptor& socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    // The kernel fills these in when the connection is made, so the peer cannot claim another
    // identity in what it sends.
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return last_error("getsockopt");
    if (size != sizeof cred) return Error::from_errno("getsockopt", EPROTO);
    return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

Result<void> check_peer_is_own_user(const FileDescriptor& socket) {
    PeerCredentials peer = TRY(peer_credentials(socket));
    // Compares with the effective user, the one this process acts as; root as the peer is refused
    // too unless this process runs as root.
    if (peer.uid != ::geteuid()) return Error::from_text("the peer belongs to another user");
    return {};
}

Result<std::pair<FileDescriptor, FileDescriptor>> pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return last_error("pipe2");
    // The first of the pair is the end to read from, the second the end to write to.
    return std::pair<FileDescriptor, FileDescriptor>(FileDescriptor(ends[0]), FileDescriptor(ends[1]));
}

Result<int> poll(std::span<pollfd> fds, int timeout_ms) {
    for (;;) {
        // Answers 0 when the time runs out; a negative timeout waits without end. After a signal
        // the wait starts again with the full timeout_ms.
        int ready = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready >= 0) return ready;
        if (errno != EINTR) return last_error("poll");
    }
}

// Accepts four spellings in either letter case: 32 bare hex digits, the dashed form of 36
// characters, that form after "urn:uuid:", and that form in braces (38 characters). The version
// and variant digits are not checked.
bool reads_as_uuid(std::string_view text) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (text.size() == 32) return std::all_of(text.begin(), text.end(), hex);
    if (text.starts_with("urn:uuid:"))
        text.remove_prefix(9);
    else if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !hex(text[i])) return false;
    }
    return true;
}

// By default SIGXFSZ ends a process that writes past its file size limit. Ignored, the write fails
// with EFBIG instead, and write_all passes that on as an ordinary error. The setting holds for the
// whole process.
void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tsr::fw::system
