// The page's test hook for the preview window: TESSARYN_PAGE_TEST names a
// scenario of the test bundle's page-test hook (ui/testing/page-tests/),
// which the page then runs and reports on the console, for the scripts that
// drive the real window. The program itself has no such plug-in, so the
// variable does nothing there.
//
//   parts.add_plugins = [](fw::Builder& b) { b.plugin(std::make_unique<PageTestPlugin>()); };
#pragma once

#include <string>

#include "framework/app.h"

namespace tsr::testhost {

// A plug-in, since the window and its page scripts exist before the setup
// runs. Only a scenario name of the hook's own alphabet (lower-case letters
// and hyphens, at most 32) reaches the page, as a JSON text.
class PageTestPlugin final : public fw::Plugin {
public:
    std::string name() const override { return "page-test"; }
    fw::Result<void> initialize(fw::App& app) override;
};

}  // namespace tsr::testhost
