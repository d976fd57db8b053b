// The program's built-in configuration. There is no configuration file: the
// identity, the one configured window, the page security policy and the
// capability grants are constants, turned into one read-only AppContext on
// the start-up thread and handed to the framework for the rest of the run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/assets.h"

namespace tsr {

struct ProductIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the application's folders and keys the hand-over
};

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string pre_release;
    std::string build;
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::vector<std::string> authors;
    std::string description;
    std::string internal_name;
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

struct InstallerSettings {
    std::vector<std::string> icons;
    std::string terms_file;
};

// Which framework operations ("plugin:" + area + "|" + operation) a page may
// call, from which windows and from which origin. Built once at start-up from
// constant data (lib/grants.h) and only read afterwards.
struct GrantContext {
    enum class Kind {
        Local,   // the program's own interface as the host serves it
        Remote,  // any other page, whose URL must match url_pattern
    };
    Kind kind = Kind::Local;
    std::string url_pattern;
};

struct CommandGrant {
    GrantContext context;
    std::vector<std::string> windows;   // glob patterns over window labels
    std::vector<std::string> webviews;  // glob patterns over web-view labels
    std::optional<std::uint64_t> scope_id;
};

// Entries whose form the serving area defines, e.g. {"url": "https://*"}.
struct GrantScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct CommandGrantTable {
    std::map<std::string, std::vector<CommandGrant>> allowed;  // keys compared byte by byte
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, GrantScope> command_scopes;
    std::map<std::string, GrantScope> global_scopes;  // by area name
    bool own_commands_granted = false;  // false: bare command names skip the table
};

using CapabilityGrants = CommandGrantTable;

struct Configuration {
    ProductIdentity product;
    std::vector<WindowSettings> windows;
    SecurityPolicy security;
    InstallerSettings installer;
    std::string update_origin;  // secure web origin of the maker's update server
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
    PackageIdentity package;
    CapabilityGrants grants;
};

inline constexpr const char* kProductName = "Tessaryn";
inline constexpr const char* kProductVersion = "1.0.15";
inline constexpr const char* kAppIdentifier = "com.fernwaldstudio.tessaryn";

// The page policy. script-src carries 'wasm-unsafe-eval' because the page
// and its workers compile the WebAssembly engine; serving adds 'self', the
// nonces and the script hashes to it.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; worker-src 'self' blob:; "
    "font-src 'self' data:; script-src 'self' 'wasm-unsafe-eval'";

AppContext app_context(AssetTable assets);

SemanticVersion parse_semantic_version(const std::string& text);

// The product icon, drawn in code so the binary carries no image file for it.
WindowIcon default_window_icon();

}  // namespace tsr
