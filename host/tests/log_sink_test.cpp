/*
 * Runs the log sink against real files in a temporary folder and reads them back. A test installs
 * the sink with a size limit, writes records through log_record and inspects the file while the
 * sink is still installed, so records have to reach the file without waiting for shutdown. The
 * sink belongs to the whole process, which is why the fixture uninstalls it after each test.
 */
#include "framework/log_sink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tsr::fw {
namespace {

namespace fs = std::filesystem;

class LogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal below clears what an aborted run left behind.
        m_dir = fs::temp_directory_path() / ("tsr-log-test-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
    }
    void TearDown() override {
        // Comes before the removal, so the sink is no longer in use when its folder goes.
        uninstall_log_sink();
        fs::remove_all(m_dir);
    }
    // The file lies in a subfolder that SetUp does not create, so installing the sink has to make
    // it.
    LogSettings settings(std::size_t max) const {
        LogSettings s;
        s.file = m_dir / "logs" / "tessaryn.log";
        s.to_stdout = false;
        s.max_file_size = max;
        return s;
    }
    // A missing file reads as an empty string, so a check that some text is absent proves little
    // without a check that other text is present.
    std::string contents() const {
        std::ifstream in(m_dir / "logs" / "tessaryn.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Throws if the folder does not exist, so call it only after the sink is installed.
    std::size_t files_in_log_dir() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(m_dir / "logs")) n += entry.is_regular_file();
        return n;
    }
    fs::path m_dir;
};

TEST_F(LogSinkTest, RecordsBeforeTheSinkStartsAreDroppedAndDebugNeverWritten) {
    log_record(LogLevel::Info, "test", "before the sink");
    ASSERT_TRUE(install_log_sink(settings(kDefaultMaxLogFileSize)));
    log_record(LogLevel::Info, "test", "info record");
    log_record(LogLevel::Warn, "test", "warn record");
    log_record(LogLevel::Debug, "test", "debug record");
    log_record(LogLevel::Trace, "test", "trace record");
    std::string log = contents();
    EXPECT_EQ(log.find("before the sink"), std::string::npos);
    EXPECT_NE(log.find("[test][INFO] info record\n"), std::string::npos);
    EXPECT_NE(log.find("[test][WARN] warn record\n"), std::string::npos);
    EXPECT_EQ(log.find("debug record"), std::string::npos);
    EXPECT_EQ(log.find("trace record"), std::string::npos);

    struct stat file_info{}, dir_info{};
    ASSERT_EQ(::stat((m_dir / "logs" / "tessaryn.log").c_str(), &file_info), 0);
    ASSERT_EQ(::stat((m_dir / "logs").c_str(), &dir_info), 0);
    // The mask drops the file type bits and keeps the permissions: the file and its folder are
    // open to their owner only.
    EXPECT_EQ(file_info.st_mode & 0777, 0600u);
    EXPECT_EQ(dir_info.st_mode & 0777, 0700u);
}

// The limit is tested before a record is written, not after. The full file is replaced rather than
// kept under another name, so one file remains throughout.
TEST_F(LogSinkTest, ARecordThatWouldPassTheLimitStartsANewFile) {
    const std::size_t limit = 400;
    ASSERT_TRUE(install_log_sink(settings(limit)));
    std::string last;
    // Each message has at least 15 characters, so forty come to 600 or more, past the limit of 400
    // even without the record prefix.
    for (int i = 0; i < 40; ++i) {
        last = "record number " + std::to_string(i);
        log_record(LogLevel::Info, "test", last);
        EXPECT_LE(fs::file_size(m_dir / "logs" / "tessaryn.log"), limit);
        EXPECT_EQ(files_in_log_dir(), 1u);
    }
    std::string log = contents();
    EXPECT_NE(log.find(last), std::string::npos);
    EXPECT_EQ(log.find("record number 0\n"), std::string::npos);

    // At 800 bytes this cannot fit in any file, yet it must not be cut or dropped. The file is
    // then over the limit, so the next record starts another one.
    std::string huge(limit * 2, 'x');
    log_record(LogLevel::Info, "test", huge);
    log = contents();
    EXPECT_NE(log.find(huge), std::string::npos) << "an oversized record is written whole into a new file";
    EXPECT_EQ(log.find(last), std::string::npos);
    log_record(LogLevel::Info, "test", "after the big one");
    EXPECT_EQ(contents().find(huge), std::string::npos);
}

TEST_F(LogSinkTest, AFileAlreadyAtTheLimitIsStartedAfreshAtStart) {
    fs::create_directories(m_dir / "logs");
    {
        std::ofstream old(m_dir / "logs" / "tessaryn.log", std::ios::binary);
        // Exactly the limit passed below, which shows that a file of equal size already counts as
        // full.
        old << std::string(500, 'o');
    }
    ASSERT_TRUE(install_log_sink(settings(500)));
    log_record(LogLevel::Info, "test", "fresh");
    std::string log = contents();
    // Looks for a run of eleven, since a single letter could also occur in a new record.
    EXPECT_EQ(log.find('o' + std::string(10, 'o')), std::string::npos);
    EXPECT_NE(log.find("fresh"), std::string::npos);

    uninstall_log_sink();
    // Below the limit the old records stay.
    ASSERT_TRUE(install_log_sink(settings(5000)));
    log_record(LogLevel::Info, "test", "appended");
    log = contents();
    EXPECT_NE(log.find("fresh"), std::string::npos);
    EXPECT_NE(log.find("appended"), std::string::npos);
}

TEST_F(LogSinkTest, AFolderThatCannotBeCreatedIsReported) {
    // SetUp only removes this folder, so it has to exist before a file can be put in it.
    fs::create_directories(m_dir);
    // A plain file takes the name of the folder, so creating the folder fails. The temporary
    // stream closes at the end of the statement.
    std::ofstream(m_dir / "logs") << "a file where the folder should be";
    auto installed = install_log_sink(settings(1000));
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().text().find("logs"), std::string::npos);
}

}  // namespace
}  // namespace tsr::fw
