/*
 * Turns the built-in constants into the objects the program starts with. program_context is the
 * full path: it takes the framework's part from app_context, then fills the settings beside it,
 * and fails if the version constant does not parse. app_context itself cannot fail and also draws
 * the icon and attaches the grant table.
 */
#include "lib/context.h"

#include <cmath>

#include "lib/grants.h"
#include "updates/update_check.h"

namespace tsr {

fw::Result<SemanticVersion> parse_semantic_version(const std::string& text) {
    auto refused = [&] { return fw::Error::from_text("not a semantic version: " + text); };
    SemanticVersion version;
    std::string core = text;
    // The build part is cut off first because it may contain a dash: "1.0.0+a-b" must give the
    // build "a-b" and no pre-release.
    if (auto plus = core.find('+'); plus != std::string::npos) {
        version.build = core.substr(plus + 1);
        core.resize(plus);
    }
    // The first dash splits, so "1.0.0-rc-1" keeps "rc-1" whole as the pre-release.
    if (auto dash = core.find('-'); dash != std::string::npos) {
        version.pre_release = core.substr(dash + 1);
        core.resize(dash);
    }
    int* parts[] = {&version.major, &version.minor, &version.patch};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t end = core.find('.', at);
        if ((i < 2) == (end == std::string::npos)) return refused();
        std::string number = core.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A lone "0" passes but "01" is refused. Signs and spaces are refused here too, which
        // std::stoi would accept.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
            (number.size() > 1 && number[0] == '0'))
            return refused();
        *parts[i] = std::stoi(number);
        at = end + 1;
    }
    return version;
}

fw::WindowIcon default_window_icon() {
    // A thread-coloured disc with a needle stroke across it.
    fw::WindowIcon icon;
    // Four bytes per pixel, all zero at first, so pixels the loop leaves alone stay fully
    // transparent.
    icon.rgba.resize(static_cast<std::size_t>(icon.width * icon.height * 4));
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            std::uint8_t* px = &icon.rgba[static_cast<std::size_t>((y * icon.width + x) * 4)];
            // Measures from the pixel's middle to a fixed centre at 16, so the disc is centred
            // only in an icon of 32 by 32.
            double dx = x + 0.5 - 16.0, dy = y + 0.5 - 16.0;
            double r = std::sqrt(dx * dx + dy * dy);
            // dx - dy is a whole number, so the limit of 1.6 admits -1, 0 and 1: a diagonal three
            // pixels wide in each row.
            bool stroke = std::abs(dx - dy) < 1.6 && r < 13.0;
            if (stroke) {
                px[0] = 250, px[1] = 246, px[2] = 238, px[3] = 255;
            } else if (r < 14.5) {
                px[0] = 176, px[1] = 58, px[2] = 72, px[3] = 255;
            } else if (r < 15.5) {
                // Softens the rim by fading the alpha: r = 15.0 gives 0.5 * 255, stored as 127.
                px[0] = 176, px[1] = 58, px[2] = 72, px[3] = static_cast<std::uint8_t>((15.5 - r) * 255);
            }
        }
    }
    return icon;
}

fw::AppContext app_context(fw::AssetTable assets) {
    fw::AppContext context;
    fw::Configuration& config = context.configuration;
    config.product = {kProductName, kProductVersion, kAppIdentifier};

    fw::WindowSettings main;
    main.label = "main";
    main.page = "index.html";
    main.title = kProductName;
    main.inner_size = {1400, 900};
    main.min_size = {1000, 660};
    config.windows.push_back(main);

    config.security = {kContentSecurityPolicy, true};
    context.assets = std::move(assets);
    context.window_icon = default_window_icon();
    context.grants = command_grant_table();
    return context;
}

fw::Result<ProgramContext> program_context(fw::AssetTable assets) {
    ProgramContext context{app_context(std::move(assets)), {}};
    ProgramSettings& settings = context.settings;
    SemanticVersion version = TRY(parse_semantic_version(kProductVersion));
    settings.package = {kProductName, std::move(version), {"FernwaldStudio"},
                        "Stickdatei-Editor: Bild zu Stichen, DST/EXP-Export", "hemforge"};
    settings.installer.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                "icons/icon.ico"};
    settings.installer.terms_file = "eula.txt";
    // desktop_update_check later uses this value in place of its own built-in origin.
    settings.update_origin = updates::built_in_update_settings().origin;
    return context;
}

}  // namespace tsr
