// The opener: hands URLs to the system's default handler (the browser, the
// mail program) and shows files in the file manager. URLs pass the opener's
// scope first: with the program's grants only mailto:, tel:, http:// and
// https:// addresses open, each in lower case as written.
//
//   builder.plugin(std::make_unique<OpenerPlugin>(LinkClicks::Handled));
//
// With link-click handling on, every page gets a script that sends clicked
// links that would open a new window (target "_blank", or Ctrl or Shift held)
// to the opener, and the web view sends its own new-window requests there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"

namespace tsr::fw {

enum class LinkClicks {
    Handled,  // links that open a new window go to the system's handler
    Ignored,  // the opener answers only the page's explicit requests
};

// Opens a URL or a file-manager view.
struct SystemOpener {
    std::function<Result<void>(const std::string& url)> open_url;
    std::function<Result<void>(const std::vector<std::string>& paths)> reveal;
};

// GIO's default handlers; never a shell.
SystemOpener gio_system_opener();

// Checks a URL against the opener scopes of the grants that admitted the
// request and the area's global scope; fails with the refusal
// "Not allowed to open url <url>[ with <program>]".
Result<void> check_opener_scope(const CommandGrantTable& table, const std::vector<const CommandGrant*>& grants,
                                const std::string& url, const std::optional<std::string>& with);

// The page script of link-click handling.
std::string link_click_script();

class OpenerPlugin final : public Plugin {
public:
    explicit OpenerPlugin(LinkClicks clicks, SystemOpener opener = gio_system_opener());

    std::string name() const override { return "opener"; }
    Result<void> initialize(App& app) override;
    bool serves(std::string_view area) const override { return area == "opener"; }
    void handle(App& app, FrameworkCall call, Responder responder) override;

private:
    void open_url(App& app, const FrameworkCall& call, const nlohmann::json& args, const Responder& responder);
    void reveal(const FrameworkCall& call, const nlohmann::json& args, const Responder& responder);

    LinkClicks m_clicks;
    SystemOpener m_opener;
};

}  // namespace tsr::fw
