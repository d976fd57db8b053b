// The program's own window over the test bundle's pages: the preview harness
// page instead of the editor, for screenshots of the stitch preview under a
// virtual display, or the editor with the page-test hook (TESSARYN_PAGE_TEST)
// for the scripts that drive the real window. Built beside the test host and
// never installed. TESSARYN_PREVIEW_PAGE names the page (with its query:
// "preview-harness.html?lang=de&theme=light"; "index.html" for the editor),
// TESSARYN_PREVIEW_SIZE the window's inside ("1000x660").
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/startup.h"
#include "testhost/page_test_plugin.h"
#include "testhost/test_page_assets.h"

namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

int main() {
    const std::string page = env_or("TESSARYN_PREVIEW_PAGE", "preview-harness.html");
    const std::string size = env_or("TESSARYN_PREVIEW_SIZE", "");
    tsr::StartupParts parts = tsr::default_startup_parts();
    parts.build_context = [page, size]() -> tsr::fw::Result<tsr::ProgramContext> {
        auto context = tsr::program_context(tsr::testhost::test_page_assets());
        if (!context) return context;
        auto& window = context.value().app.configuration.windows.front();
        window.page = page;
        int w = 0, h = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) window.inner_size = {w, h};
        return context;
    };
    parts.add_plugins = [](tsr::fw::Builder& builder) { builder.plugin(std::make_unique<tsr::testhost::PageTestPlugin>()); };
    tsr::run_with(std::move(parts));
}
