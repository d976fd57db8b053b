// The update check: fetches the maker's update manifest and hands it to the
// interface unchanged, with the name of this platform. The interface decides
// whether the release is newer; the host downloads and installs nothing.
//
//   UpdateCheckSettings settings = built_in_update_settings();
//   UpdateCheckResult result = desktop_update_check(settings);
//   // result.ok ? result.reply_json : "updates.failed"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tsr::updates {

inline constexpr const char* kUpdateManifestPath = "/tessaryn/desktop-updates.json";
inline constexpr const char* kUpdateFailed = "updates.failed";
// The manifest names its releases by platform; this build's downloads are
// Debian packages.
inline constexpr const char* kUpdatePlatform = "linux";
inline constexpr std::size_t kMaxManifestBytes = 16384;
inline constexpr int kMaxManifestDepth = 127;

struct UpdateCheckSettings {
    std::string origin;                  // secure web origin of the update server
    std::optional<std::string> ca_file;  // certificate authorities to trust instead of the system's
    long timeout_ms = 5000;              // connect and whole exchange alike
};

// The origin is a build setting shared with the interface.
UpdateCheckSettings built_in_update_settings();

struct UpdateCheckResult {
    bool ok = false;
    std::string reply_json;  // {"manifest": <as served>, "platform": "linux"}
};

UpdateCheckResult desktop_update_check(const UpdateCheckSettings& settings);

// One JSON value with optional surrounding white space, nested at most
// kMaxManifestDepth levels; nothing when the text is not that.
std::optional<std::string> manifest_reply(std::string_view body);

}  // namespace tsr::updates
