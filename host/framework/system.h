// The operating system behind small functions that answer Result: files and
// folders, the atomic writing of a whole file, random identifiers and Unix
// sockets. A failure names the call that failed and keeps its errno; its
// text is the system's own ("No such file or directory"), which commands
// pass on unchanged. Descriptors are opened close-on-exec and closed by
// their owner, so none leaks into a program the host starts.
//
//   system::FileDescriptor fd = TRY(system::open(path, O_RDONLY));
//   std::string bytes = TRY(system::read_all(fd));
//   TRY(system::write_file_atomically(settings_path, updated_text));  // the old file, or the new one, never half
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/result.h"

namespace tsr::fw::system {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes without a word: a writer that must know whether its data
    // reached the file calls close() itself.
    ~FileDescriptor();

    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    Result<void> close();

private:
    int m_fd = -1;
};

// Files. `open` adds O_CLOEXEC to the flags.
Result<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode = 0);
// Everything up to the end of the file; a folder fails with "Is a directory".
Result<std::string> read_all(const FileDescriptor& fd);
// At most `limit` bytes from the current offset; fewer only at the end of the file.
Result<std::string> read_up_to(const FileDescriptor& fd, std::size_t limit);
Result<void> write_all(const FileDescriptor& fd, std::string_view bytes);
Result<struct stat> fstat(const FileDescriptor& fd);
Result<struct stat> stat(const std::filesystem::path& path);
Result<struct stat> lstat(const std::filesystem::path& path);
Result<void> chmod(const std::filesystem::path& path, mode_t mode);
Result<void> fchmod(const FileDescriptor& fd, mode_t mode);
Result<void> fsync(const FileDescriptor& fd);
// Makes the folder's entries (a rename into it, a new file) durable.
Result<void> fsync_folder(const std::filesystem::path& folder);
Result<void> unlink(const std::filesystem::path& path);
Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to);
// Fails with "File exists" instead of replacing a file at `to`, however
// recently it appeared.
Result<void> rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);
// The absolute path with every link, "." and ".." resolved; the file must exist.
Result<std::filesystem::path> real_path(const std::filesystem::path& path);
// Locks or unlocks a whole file (flock(2) operations such as LOCK_EX | LOCK_NB);
// a lock held elsewhere fails with EWOULDBLOCK.
Result<void> flock(const FileDescriptor& fd, int operation);

// Folders. `mkdir` fails when anything stands at the path already;
// `create_folders` also makes the missing parents, each with `mode`, and
// accepts a folder that exists (not a file: "Not a directory").
Result<void> mkdir(const std::filesystem::path& path, mode_t mode);
Result<void> create_folders(const std::filesystem::path& path, mode_t mode);
// The paths of the folder's entries in the system's order, "." and ".."
// left out; a read that fails part-way ends the list there.
Result<std::vector<std::filesystem::path>> list_folder(const std::filesystem::path& folder);

// Whole files put in place of old ones in one step, so that a reader, or a
// crash at any moment, sees the complete old file or the complete new one:
// the new contents go to a temporary file beside the target (preparing_name
// of a random UUID, created with `mode`), which is written, synced to disk
// and moved over the target with move_file_over. On any failure the
// temporary file is removed and an existing target is left as it was; a
// failure of the last sync alone comes after the target was replaced. A
// process killed on the way leaves its temporary file, for a sweep at the
// next start. Neither creates folders: the target's folder must exist.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);
// The source must keep its size while it is copied (else nothing is
// written); it is never changed.
Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                                  mode_t mode = 0600);
// Renames the existing file `from` over `to` and syncs the folder of `to`,
// without which the move is not yet on the disk; the last step of both above.
Result<void> move_file_over(const std::filesystem::path& from, const std::filesystem::path& to);
// The temporary file's name for a given UUID, and whether a name is one of
// those (lower-case hyphenated UUIDs only), for tests and clean-up.
std::string preparing_name(std::string_view uuid);
bool is_preparing_name(std::string_view name);

// Randomness from the system's source.
Result<void> random_bytes(std::span<std::uint8_t> out);
// A random (version 4) UUID in lower-case hyphenated text.
Result<std::string> random_uuid();
// Whether a text reads as a UUID: 32 hexadecimal digits, either bare or in
// the 8-4-4-4-12 hyphenated form, the latter optionally in braces or after
// "urn:uuid:".
bool reads_as_uuid(std::string_view text);

// Unix-domain sockets. `socket` adds SOCK_CLOEXEC. `bind` creates the
// socket file for its owner alone (0600) from the moment it exists.
Result<FileDescriptor> socket(int domain, int type, int protocol = 0);
Result<void> bind(const FileDescriptor& socket, const std::filesystem::path& path);
Result<void> listen(const FileDescriptor& socket, int backlog);
Result<FileDescriptor> accept(const FileDescriptor& socket);
Result<void> connect(const FileDescriptor& socket, const std::filesystem::path& path);
// Sending never raises SIGPIPE: a peer that hung up fails the call instead.
Result<void> send_all(const FileDescriptor& socket, std::string_view bytes);
// Exactly `size` bytes; a peer that closes first fails with "Connection reset by peer".
Result<std::string> receive_exact(const FileDescriptor& socket, std::size_t size);
// The bytes that have arrived, at most `limit`, without waiting: empty when
// none have yet; a peer that closed fails with "Connection reset by peer".
Result<std::string> receive_available(const FileDescriptor& socket, std::size_t limit);
// Sending and receiving fail with EAGAIN once a peer stalls this long.
Result<void> set_io_timeout(const FileDescriptor& socket, std::chrono::seconds timeout);

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
Result<PeerCredentials> peer_credentials(const FileDescriptor& socket);
// Succeeds when the process at the other end runs as this process's own
// (effective) user; fails with "the peer belongs to another user".
Result<void> check_peer_is_own_user(const FileDescriptor& socket);

// A pipe whose read end comes first.
Result<std::pair<FileDescriptor, FileDescriptor>> pipe();
// Waits for the events; answers how many descriptors have some. An
// interrupted wait is resumed.
Result<int> poll(std::span<pollfd> fds, int timeout_ms);

// Past the file-size limit (`ulimit -f`) the kernel sends SIGXFSZ, which
// ends the process by default; ignored, the write fails with EFBIG instead
// and the writer answers it like any other failed write. For the start of a
// program, before any thread.
void ignore_file_size_signal();

}  // namespace tsr::fw::system
