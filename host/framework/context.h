// What the framework is given to run an application: the product's
// identity, the windows to open at start, the page security policy, the
// page files, the window icon and the capability grants. The program builds
// one AppContext at start-up; the framework only reads it afterwards.
//
//   AppContext context;
//   context.configuration.product = {"Tessaryn", "1.0.15", "com.example.tessaryn"};
//   context.configuration.windows.push_back(main_window);
//   auto app = Builder().build(std::move(context), make_gtk_runtime());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/access.h"
#include "framework/assets.h"

namespace tsr::fw {

struct ProductIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the application's folders and keys the hand-over
};

struct Size {
    int width = 0;
    int height = 0;
};

struct WindowSettings {
    std::string label;
    bool create_at_start = true;
    std::string page;  // key under the local page origin
    std::string title;
    Size inner_size;
    Size min_size;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    bool decorations = true;
    bool focus = true;
    bool drag_drop_handling = false;  // drops reach the page as ordinary events
    bool zoom_hotkeys = false;
    bool incognito = false;           // web storage persists between runs
};

struct SecurityPolicy {
    std::string csp;
    bool add_hashes_and_nonces = true;
};

struct Configuration {
    ProductIdentity product;
    std::vector<WindowSettings> windows;
    SecurityPolicy security;
};

inline constexpr int kIconSize = 32;

struct WindowIcon {
    int width = kIconSize;
    int height = kIconSize;
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

struct AppContext {
    Configuration configuration;
    AssetTable assets;
    WindowIcon window_icon;
    CommandGrantTable grants;
};

}  // namespace tsr::fw
