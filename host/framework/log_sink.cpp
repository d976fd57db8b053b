#include "framework/log_sink.h"

#include "framework/app_paths.h"

#include <glib.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace tsr::fw {
namespace {

std::mutex g_sink_mutex;
std::shared_ptr<LogSink> g_sink;

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "ERROR";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Info: return "INFO";
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Trace: return "TRACE";
    }
    return "INFO";
}

std::shared_ptr<LogSink> current_sink() {
    std::lock_guard lock(g_sink_mutex);
    return g_sink;
}

LogLevel from_glib(GLogLevelFlags flags) {
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return LogLevel::Error;
    if (flags & G_LOG_LEVEL_WARNING) return LogLevel::Warn;
    if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return LogLevel::Info;
    return LogLevel::Debug;
}

GLogWriterOutput glib_writer(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
    std::string_view domain = "glib", message;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].value) domain = static_cast<const char*>(fields[i].value);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].value) {
            message = fields[i].length < 0 ? std::string_view(static_cast<const char*>(fields[i].value))
                                           : std::string_view(static_cast<const char*>(fields[i].value),
                                                              static_cast<std::size_t>(fields[i].length));
        }
    }
    log_record(from_glib(flags), domain, message);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::string format_log_record(LogLevel level, std::string_view target, std::string_view message) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &local);
    std::string record(stamp);
    record += "[";
    record += target;
    record += "][";
    record += level_name(level);
    record += "] ";
    record += message;
    record += "\n";
    return record;
}

Result<std::unique_ptr<LogSink>> LogSink::open(const LogSettings& settings) {
    std::unique_ptr<LogSink> sink(new LogSink(settings));
    if (settings.file) {
        TRY(ensure_private_dir(settings.file->parent_path()));
        TRY(sink->open_file(false));
        // A file already at the limit is started afresh.
        if (sink->m_file_size >= settings.max_file_size) TRY(sink->open_file(true));
    }
    return sink;
}

LogSink::~LogSink() {
    if (m_file) std::fclose(m_file);
}

Result<void> LogSink::open_file(bool truncate) {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    const auto& path = *m_settings.file;
    if (truncate) std::filesystem::remove(path);
    mode_t old_mask = ::umask(077);
    m_file = std::fopen(path.c_str(), "ab");
    ::umask(old_mask);
    if (!m_file) return Error::from_errno("fopen", errno).prefixed("cannot open log file " + path.string());
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    m_file_size = ec ? 0 : static_cast<std::size_t>(size);
    return {};
}

void LogSink::rotate_if_needed(std::size_t next_record) {
    if (!m_file || m_file_size == 0) return;
    // A file that cannot be started afresh stops taking records.
    if (m_file_size + next_record > m_settings.max_file_size) (void)open_file(true);
}

void LogSink::write(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    std::string record = format_log_record(level, target, message);
    std::lock_guard lock(m_mutex);
    if (m_file) {
        rotate_if_needed(record.size());
        if (m_file) {
            std::fwrite(record.data(), 1, record.size(), m_file);
            std::fflush(m_file);
            m_file_size += record.size();
        }
    }
    if (m_settings.to_stdout) {
        std::fwrite(record.data(), 1, record.size(), stdout);
        std::fflush(stdout);
    }
}

Result<void> install_log_sink(const LogSettings& settings) {
    std::unique_ptr<LogSink> sink = TRY(LogSink::open(settings));
    {
        std::lock_guard lock(g_sink_mutex);
        g_sink = std::move(sink);
    }
    static std::atomic<bool> writer_set{false};
    if (!writer_set.exchange(true)) g_log_set_writer_func(glib_writer, nullptr, nullptr);
    return {};
}

void uninstall_log_sink() {
    std::lock_guard lock(g_sink_mutex);
    g_sink.reset();
}

void log_record(LogLevel level, std::string_view target, std::string_view message) {
    if (auto sink = current_sink()) sink->write(level, target, message);
}

}  // namespace tsr::fw
