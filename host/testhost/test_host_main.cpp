// The program's page and dispatcher behind the loopback transport, for
// end-to-end tests in a headless browser. Prints one JSON line with the
// origin and the session token, then serves until it is ended.
//
//   tessaryn-test-host [launch arguments…]
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "framework/dialogs.h"
#include "framework/opener.h"
#include "framework/system.h"
#include "lib/dispatcher.h"
#include "lib/startup.h"
#include "testhost/loopback_runtime.h"
#include "testhost/scripted_dialogs.h"
#include "testhost/test_page_assets.h"

int main(int argc, char** argv) {
    // As in the program: a file-size limit makes writes fail, not the host end.
    tsr::fw::system::ignore_file_size_signal();
    std::vector<std::string> args(argv, argv + argc);
    tsr::fw::Builder builder;
    // The opener's scope and link clicks as in the program, but nothing is
    // ever handed to the desktop from a test run.
    builder.plugin(std::make_unique<tsr::fw::OpenerPlugin>(
        tsr::fw::LinkClicks::Handled,
        tsr::fw::SystemOpener{[](const std::string&) { return tsr::fw::Result<void>(); },
                              [](const std::vector<std::string>&) { return tsr::fw::Result<void>(); }}));
    // Dialogs answer what the test wrote for them, never a person.
    builder.plugin(std::make_unique<tsr::fw::DialogPlugin>([](tsr::fw::App&) { return tsr::testhost::make_test_dialogs(); }));
    builder.invoke_handler(tsr::invoke_handler);
    builder.setup([args](tsr::fw::App& app) -> tsr::fw::Result<void> {
        // The test host keeps its log off the standard output, which carries
        // the endpoint line, and in its own folders like the program's.
        tsr::fw::LogSettings log = tsr::log_settings(app.context().configuration.product.identifier);
        log.to_stdout = false;
        TRY(tsr::setup_app_with(app, args, log));
        // The key ring comes from the configuration folder, as in the
        // program: tests point XDG_CONFIG_HOME at a ring of their own.
        tsr::setup_documents(app, app.context().configuration.product.identifier);
        return {};
    });
    tsr::ProgramContext context =
        tsr::build_context_on_startup_thread([] { return tsr::program_context(tsr::testhost::test_page_assets()); });
    // Update checks from test pages stay on this machine: nothing listens on
    // the discard port, so they fail at once with "updates.failed".
    context.settings.update_origin = "https://127.0.0.1:9";
    auto runtime = tsr::testhost::make_loopback_runtime([](const tsr::testhost::LoopbackEndpoint& endpoint) {
        std::printf("%s\n", nlohmann::json{{"url", endpoint.origin + "/"}, {"token", endpoint.token}}.dump().c_str());
        std::fflush(stdout);
    });
    auto built = builder.build(std::move(context.app), std::move(runtime));
    if (!built) {
        std::fprintf(stderr, "building the test host failed: %s\n", built.error().text().c_str());
        return tsr::kStartupFailureExitCode;
    }
    std::unique_ptr<tsr::fw::App> app = built.release_value();
    app->manage(std::move(context.settings));
    app->run();
}
