/*
 * Takes the process from launch to the event loop. run_with gathers the plug-ins, the command
 * handler and the setup hook in a builder, has the context built on a separate thread, builds the
 * application and runs it. setup_app is that hook: it queues the launch's paths, starts the log
 * and then readies the document keys, stores and folders. A failure while the context or the
 * application is built goes through fail_startup, which prints to stderr and ends the process.
 */
#include "lib/startup.h"

#include <fcntl.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "documents/atomic_files.h"
#include "documents/document_stores.h"
#include "documents/interrupted_writes.h"
#include "documents/key_ring_file.h"
#include "documents/known_files.h"
#include "framework/app_paths.h"
#include "framework/dialogs.h"
#include "framework/opener.h"
#include "framework/single_instance.h"
#include "framework/system.h"
#include "lib/dispatcher.h"
#include "lib/embedded_assets.h"
#include "lib/opened_files.h"

namespace tsr {
namespace {

// Lives on the stack of build_context_on_startup_thread, which reads the results only after
// pthread_join, so no lock is needed. After the join one of context and failure is set: context
// when fn returned, even with an error, failure when it threw.
struct StartupJob {
    const std::function<fw::Result<ProgramContext>()>* fn;
    std::optional<fw::Result<ProgramContext>> context;
    std::exception_ptr failure;
};

void* startup_thread_main(void* data) {
    auto* job = static_cast<StartupJob*>(data);
    // A fault thrown on this thread would end the process without saying
    // why; it is carried back to the caller instead.
    try {
        job->context.emplace((*job->fn)());
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

// std::exit does not unwind the stack, so the callers' locals are not destroyed on this path.
[[noreturn]] void fail_startup(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(kStartupFailureExitCode);
}

// Rethrowing is how the type of the stored exception is found again. The pointer must not be null;
// the caller tests job.failure first.
std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// The arguments, each ended by a zero byte.
fw::Result<std::string> read_command_line() {
    fw::system::FileDescriptor fd = TRY(fw::system::open("/proc/self/cmdline", O_RDONLY));
    return fw::system::read_all(fd);
}

// The folder relative launch paths were typed in; empty when it is gone.
std::string working_directory() {
    auto here = fw::system::real_path(".");
    return here ? here->native() : std::string();
}

// Down to the stores' own subfolders ("recovery-v1/…", "handoff-v1/<scope>/…").
constexpr int kSweepDepth = 3;

// Carries a name and nothing more; the logging itself is started by install_log_sink just before
// this is registered.
class LogPlugin final : public fw::Plugin {
public:
    std::string name() const override { return "log"; }
};

}  // namespace

ProgramContext build_context_on_startup_thread(const std::function<fw::Result<ProgramContext>()>& fn) {
    StartupJob job{&fn, std::nullopt, nullptr};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStartupThreadStack) != 0 ||
        pthread_create(&thread, &attr, &startup_thread_main, &job) != 0)
        fail_startup("unable to create thread with 8MiB stack");
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    // Tested before context, which is still empty when fn threw.
    if (job.failure) fail_startup("building the application context failed: " + describe(job.failure));
    if (job.context->is_error()) fail_startup("building the application context failed: " + job.context->error().text());
    return job.context->release_value();
}

std::vector<std::string> process_args() {
    auto cmdline = read_command_line();
    // Without /proc the launch has no arguments to hand on.
    std::string all = cmdline ? cmdline.release_value() : std::string();
    std::vector<std::string> args;
    std::size_t start = 0;
    // "app\0a.txt\0" is 10 bytes: ends are found at 3 and 9, start becomes 10 and the loop stops,
    // so the closing zero adds no empty argument. An empty argument between two zeros is kept, and
    // a tail without a zero runs to the end of the text.
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

fw::LogSettings log_settings(const std::string& identifier) {
    fw::LogSettings settings;
    settings.level = fw::LogLevel::Info;
    settings.file = fw::log_dir(identifier) / "tessaryn.log";
    settings.to_stdout = true;
    settings.max_file_size = fw::kDefaultMaxLogFileSize;
    return settings;
}

fw::Result<void> setup_app_with(fw::App& app, const std::vector<std::string>& args, const fw::LogSettings& log) {
    // An empty working directory is not absolute, so resolve_against then leaves relative paths as
    // typed.
    queue_opened_paths(&app, resolve_against(openable_args(args), working_directory()));
    TRY(fw::install_log_sink(log));
    return app.register_plugin(std::make_unique<LogPlugin>());
}

void setup_documents(fw::App& app, const std::string& identifier) {
    app.manage(documents::read_document_keys(fw::config_dir(identifier)));
    const documents::DocumentKeys* keys = app.state<documents::DocumentKeys>();
    // Points into the keys held by the application's state, not at a local copy, so it stays valid
    // after this call. Null when the keys hold no ring.
    const documents::KeyRing* ring = keys->ring ? &*keys->ring : nullptr;
    app.manage(documents::make_document_stores(ring, fw::local_data_dir(identifier), fw::roaming_data_dir(identifier)));
    documents::sweep_preparing_files(fw::local_data_dir(identifier), kSweepDepth);
    documents::sweep_interrupted_writes(fw::local_data_dir(identifier));
    documents::sweep_preparing_files(fw::roaming_data_dir(identifier), kSweepDepth);
    if (auto folder = documents::documents_folder()) documents::sweep_preparing_files(*folder);
}

fw::Result<void> setup_app(fw::App& app) {
    const std::string& identifier = app.context().configuration.product.identifier;
    // A log that cannot be started returns here, before the document folders are touched.
    TRY(setup_app_with(app, process_args(), log_settings(identifier)));
    setup_documents(app, identifier);
    return {};
}

StartupParts default_startup_parts() {
    return {[] { return program_context(embedded_asset_table()); }, [] { return fw::make_gtk_runtime(); }};
}

std::vector<std::unique_ptr<fw::Plugin>> program_plugins() {
    std::vector<std::unique_ptr<fw::Plugin>> plugins;
    plugins.push_back(std::make_unique<fw::SingleInstancePlugin>(on_second_instance, process_args));
    plugins.push_back(std::make_unique<fw::DialogPlugin>());
    plugins.push_back(std::make_unique<fw::OpenerPlugin>(fw::LinkClicks::Handled));
    return plugins;
}

void run_with(StartupParts parts) {
    fw::system::ignore_file_size_signal();
    fw::Builder builder;
    for (auto& plugin : program_plugins()) builder.plugin(std::move(plugin));
    // The default parts leave this empty, and calling an empty std::function would throw.
    if (parts.add_plugins) parts.add_plugins(builder);
    builder.invoke_handler(invoke_handler);
    builder.setup(setup_app);

    ProgramContext context = build_context_on_startup_thread(parts.build_context);
    auto built = builder.build(std::move(context.app), parts.make_runtime());
    if (!built) fail_startup("building the application failed: " + built.error().text());
    std::unique_ptr<fw::App> app = built.release_value();
    // The settings wait until the application exists, and join its state before the event loop
    // starts.
    app->manage(std::move(context.settings));
    app->run();
}

void run() { run_with(default_startup_parts()); }

}  // namespace tsr
