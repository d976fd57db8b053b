/*
 * Filters log records by level, formats them and writes them to a file that is started afresh when
 * it would outgrow its limit, and to standard output. The program's own records and GLib's
 * messages both enter through log_record, which borrows the process-wide sink and lets it do the
 * rest. One mutex guards only the pointer to that sink; each sink has its own for the file, the
 * size count and the output order. Records are dropped while no sink is installed.
 */
#include "framework/log_sink.h"

#include <fcntl.h>
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/app_paths.h"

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

// Copies the pointer under the lock and releases the lock before the caller writes. Slow output
// therefore does not hold up installing or removing a sink, and a sink removed during a write
// lives until that write returns.
std::shared_ptr<LogSink> current_sink() {
    std::lock_guard lock(g_sink_mutex);
    return g_sink;
}

LogLevel from_glib(GLogLevelFlags flags) {
    // The flags are a bit mask, so the gravest level is tested first and wins when several bits
    // are set. Debug and custom levels fall through to Debug.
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
            // GLib marks a null-terminated value with a negative length; otherwise the length is a
            // byte count and no terminator may be assumed.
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

Result<void> LogSink::open_file(bool truncate) {
    (void)m_file.close();
    const auto& path = *m_settings.file;
    // The old file loses its name and a new one is created, rather than being cut to zero, so a
    // reader that has the old file open keeps its contents.
    if (truncate) (void)system::unlink(path);
    auto opened = system::open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!opened) return opened.release_error().prefixed("cannot open log file " + path.string());
    m_file = opened.release_value();
    auto info = system::fstat(m_file);
    // A file kept from an earlier run counts with its present size, so the limit holds across
    // starts.
    m_file_size = info ? static_cast<std::size_t>(info->st_size) : 0;
    return {};
}

void LogSink::rotate_if_needed(std::size_t next_record) {
    // An empty file is not replaced, so a record larger than the whole limit is still written.
    // With a limit of 100 and 90 bytes held, a 10-byte record fits and an 11-byte one starts a new
    // file.
    if (!m_file.is_open() || m_file_size == 0) return;
    // A file that cannot be started afresh stops taking records.
    if (m_file_size + next_record > m_settings.max_file_size) (void)open_file(true);
}

// A record that cannot be written is lost; the program goes on without it.
void LogSink::write_record(std::string_view record) {
    if (!m_file.is_open()) return;
    (void)system::write_all(m_file, record);
    m_file_size += record.size();
}

void LogSink::write(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    std::string record = format_log_record(level, target, message);
    // The size check and the write share one lock, so no other thread's record can come between
    // them and both targets get records in the same order.
    std::lock_guard lock(m_mutex);
    if (m_file.is_open()) {
        rotate_if_needed(record.size());
        write_record(record);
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
    // GLib takes a writer function only once per process, so later installs swap just the sink,
    // which the writer looks up anew for each message.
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
