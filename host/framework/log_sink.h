// The framework's log sink: records at or above a level go to a size-bounded
// file and to standard output. Until a sink is installed every record is
// dropped, so the log holds nothing from before it starts.
//
//   install_log_sink(LogSettings{.file = dir / "tessaryn.log"});
//   log_record(LogLevel::Info, "framework", "window main: page loaded");
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "framework/system.h"

namespace tsr::fw {

enum class LogLevel {
    Error,  // written
    Warn,   // written
    Info,   // written at the default level
    Debug,  // dropped at the default level
    Trace,  // dropped at the default level
};

inline constexpr std::size_t kDefaultMaxLogFileSize = 524288;

struct LogSettings {
    LogLevel level = LogLevel::Info;
    std::optional<std::filesystem::path> file;  // first target
    bool to_stdout = true;                       // second target
    std::size_t max_file_size = kDefaultMaxLogFileSize;
};

class LogSink {
public:
    // Fails when the file cannot be opened.
    static Result<std::unique_ptr<LogSink>> open(const LogSettings& settings);

    bool enabled(LogLevel level) const { return level <= m_settings.level; }
    void write(LogLevel level, std::string_view target, std::string_view message);

private:
    explicit LogSink(LogSettings settings) : m_settings(std::move(settings)) {}
    Result<void> open_file(bool truncate);
    void write_record(std::string_view record);
    void rotate_if_needed(std::size_t next_record);

    LogSettings m_settings;
    std::mutex m_mutex;
    system::FileDescriptor m_file;
    std::size_t m_file_size = 0;
};

std::string format_log_record(LogLevel level, std::string_view target, std::string_view message);

// Process-wide sink. Installing routes GLib's structured log (GTK, WebKit)
// into the sink as well.
Result<void> install_log_sink(const LogSettings& settings);
void uninstall_log_sink();
void log_record(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tsr::fw
