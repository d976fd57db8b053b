// The update check: fetches the maker's update manifest and hands it to the
// interface unchanged, with the name of this platform. The interface decides
// whether the release is newer; the host downloads and installs nothing.
//
//   UpdateCheckSettings settings = built_in_update_settings();
//   fw::Result<std::string> reply = desktop_update_check(settings);
//   // the reply's JSON text, or the failure "updates.failed"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"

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

// The reply {"manifest": <as served>, "platform": "linux"} as JSON text; every
// way the check can go wrong fails with kUpdateFailed.
fw::Result<std::string> desktop_update_check(const UpdateCheckSettings& settings);

// The reply around a body of one JSON value with optional surrounding white
// space, nested at most kMaxManifestDepth levels; fails with kUpdateFailed
// when the body is not that.
fw::Result<std::string> manifest_reply(std::string_view body);

}  // namespace tsr::updates
