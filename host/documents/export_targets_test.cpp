// What `export_file` and `export_files` do to the file already at their
// target: on a full disk the old file stays whole, and a link, a FIFO or a
// folder there is refused, never followed or opened. Each case runs in a
// child process, so that a write that blocks ends the child, not the suite,
// and so that the small filesystem of the full-disk case is the child's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

#include "documents/machine_export.h"
#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

enum class Command {
    ExportFile,   // through the save dialog, to the chosen file
    ExportFiles,  // through the folder dialog, under the file's own name
};

const char* name_of(Command command) { return command == Command::ExportFile ? "export_file" : "export_files"; }

// What the command answers when it wrote the one file.
std::string written_answer(Command command, const fs::path& target) {
    return command == Command::ExportFile ? target.string() : "1";
}

Bytes pdf_of(std::size_t size) {
    const std::string bytes = "%PDF-1.4\n" + testing::test_bytes(size, 5);
    return Bytes(bytes.begin(), bytes.end());
}

// The command's answer: the chosen path or the count, or the error text.
// Its note of the write goes into the local data folder `local`.
std::string export_to(Command command, const fs::path& target, const Bytes& data, const fs::path& local) {
    ExportDialogs dialogs;
    dialogs.save_file = [&](fw::SaveFileOptions) { return std::optional<std::string>(target.string()); };
    dialogs.choose_folder = [&] { return std::optional<std::string>(target.parent_path().string()); };
    if (command == Command::ExportFile) {
        auto written = export_single_file(target.filename().string(), data, local, dialogs);
        return written ? written->value_or("cancelled") : written.error().text();
    }
    auto written = export_files_into_folder({NamedFile{target.filename().string(), data, {}}}, local, dialogs);
    return written ? std::to_string(written->value_or(0)) : written.error().text();
}

std::string names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// Runs `body` in a child process and answers its text, or how the child
// ended when it did not finish. A body still running after a minute (a
// write blocked on a FIFO) is ended by its alarm.
std::string in_child(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::alarm(60);
        const std::string text = body();
        const bool sent = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string text;
    char block[512];
    for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    return text;
}

bool write_text(const char* path, const std::string& text) {
    std::ofstream out(path);
    return static_cast<bool>(out << text);
}

// Makes `folder` a tmpfs of `bytes` seen by this process alone: in a mount
// namespace of its own, made in a user namespace when the process may not
// mount. False when neither is allowed here.
bool mount_small_filesystem(const fs::path& folder, std::size_t bytes) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        if (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tsr-small", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

class ExportTargetsTest : public testing::FolderTest {};

TEST_F(ExportTargetsTest, AFullDiskLeavesTheOldFileWhole) {
    constexpr std::size_t kDisk = 1u << 20;
    const fs::path disk = m_dir / "disk";
    fs::create_directory(disk);
    for (Command command : {Command::ExportFile, Command::ExportFiles}) {
        const std::string outcome = in_child([&] {
            if (!mount_small_filesystem(disk, kDisk)) {
                // No mount here: a file-size limit cuts the write off the same way.
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{kDisk, kDisk};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no way to fill a disk");
            }
            const fs::path target = disk / "sheet.pdf";
            const Bytes old_bytes = pdf_of(kDisk / 4);
            std::ofstream(target, std::ios::binary) << as_text(old_bytes);
            const std::string answer = export_to(command, target, pdf_of(2 * kDisk), m_dir / "state");
            const bool kept = testing::read_file(target) == as_text(old_bytes);
            return std::string(answer == written_answer(command, target) ? "written" : "refused") + "; old file " +
                   (kept ? "whole" : "changed") + "; left: " + names_in(disk);
        });
        EXPECT_EQ(outcome, "refused; old file whole; left: sheet.pdf") << name_of(command);
    }
}

TEST_F(ExportTargetsTest, ALinkAFifoOrAFolderAtTheTargetIsRefusedAndLeftAsItWas) {
    const fs::path elsewhere = write("elsewhere/real.pdf", "old");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* answer;
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(elsewhere, at); }, kTargetIsLink},
        {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(m_dir / "elsewhere" / "none.pdf", at); },
         kTargetIsLink},
        {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }, kTargetNotRegular},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, kTargetNotRegular},
    };
    for (Command command : {Command::ExportFile, Command::ExportFiles}) {
        for (const Case& c : cases) {
            const fs::path folder = m_dir / name_of(command) / c.what;
            fs::create_directories(folder);
            const fs::path target = folder / "sheet.pdf";
            c.make(target);
            const fs::file_type before = fs::symlink_status(target).type();
            const std::string answer = in_child([&] { return export_to(command, target, pdf_of(100), m_dir / "state"); });
            EXPECT_EQ(answer, c.answer) << name_of(command) << ", " << c.what;
            EXPECT_EQ(fs::symlink_status(target).type(), before) << name_of(command) << ", " << c.what;
            EXPECT_EQ(names_in(folder), "sheet.pdf") << name_of(command) << ", " << c.what;
        }
    }
    EXPECT_EQ(testing::read_file(elsewhere), "old");
    EXPECT_EQ(names_in(m_dir / "elsewhere"), "real.pdf");
}

TEST_F(ExportTargetsTest, AnOldFileIsReplacedWholeAndKeepsItsPermissions) {
    for (Command command : {Command::ExportFile, Command::ExportFiles}) {
        const fs::path target = write(std::string(name_of(command)) + "/sheet.pdf", std::string(5000, 'o'));
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        const Bytes data = pdf_of(100);
        EXPECT_EQ(export_to(command, target, data, m_dir / "state"), written_answer(command, target)) << name_of(command);
        EXPECT_EQ(testing::read_file(target), as_text(data)) << name_of(command);
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << name_of(command);
        EXPECT_EQ(names_in(target.parent_path()), "sheet.pdf") << name_of(command);
    }
}

}  // namespace
}  // namespace tsr::documents
