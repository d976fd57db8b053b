/*
 * Passes a scenario name from the environment to the page as a script that sets a global; an unset
 * or unsuitable name is ignored without an error.
 */
#include "testhost/page_test_plugin.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tsr::testhost {

namespace {

// Neither quotes nor backslashes pass, so the name needs no escaping inside the script's string.
bool plain_scenario(std::string_view name) {
    return !name.empty() && name.size() <= 32 &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

}  // namespace

fw::Result<void> PageTestPlugin::initialize(fw::App& app) {
    const char* scenario = std::getenv("TESSARYN_PAGE_TEST");
    if (scenario && plain_scenario(scenario))
        app.add_page_script("window.__TSR_PAGE_TEST__ = \"" + std::string(scenario) + "\";");
    return {};
}

}  // namespace tsr::testhost
