// The embedded interface: the table of the page's files, stored
// Brotli-compressed in the executable, and the serving of those files to the
// application's windows with a per-load Content-Security-Policy. The program
// supplies the table (generated from its interface build).
//
//   AssetTable table = embedded_asset_table();
//   ServedResponse page = serve_interface_request(table, policy, {"/", "tsr://localhost"});
//   // page.status == 200, page.headers["Content-Security-Policy"] carries fresh nonces
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tsr::fw {

// The build writes these words into the nonce attribute of inline elements;
// every page load replaces each occurrence with a fresh nonce.
inline constexpr std::string_view kScriptNoncePlaceholder = "__TSR_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__TSR_STYLE_NONCE__";

enum class CspHashKind {
    Script,  // admits a script
    Style,   // admits a style element
};

struct CspHash {
    std::string source;  // "'sha256-…'"
    CspHashKind kind;
};

struct AssetRow {
    std::string key;                     // "/index.html", "/assets/…"
    std::span<const std::uint8_t> data;  // bare Brotli stream
};

struct AssetTable {
    std::vector<AssetRow> rows;  // sorted by key
    std::vector<CspHash> global_script_hashes;
    std::map<std::string, std::vector<CspHash>> page_hashes;
};

struct FoundAsset {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

// The uncompressed bytes of the row with exactly this key; nothing when the
// key is missing or its data does not decompress.
std::optional<std::vector<std::uint8_t>> read_asset(const AssetTable& table, std::string_view key);

// The page's own inline sources followed by every script's hash.
std::vector<CspHash> page_hashes(const AssetTable& table, std::string_view key);

// Resolves a request path through the fallbacks key, key.html,
// key/index.html and finally /index.html.
std::optional<FoundAsset> find_asset(const AssetTable& table, std::string_view request_path);

struct ServedRequest {
    std::string path;    // path of the request URL, query and fragment allowed
    std::string origin;  // the page origin the window loads from
    std::string theme;   // "light" or "dark": put on the root of every page served; empty: left as built
};

struct ServedResponse {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::vector<std::uint8_t> body;
};

// Source of the 64-bit numbers that become nonces; the system's random
// source unless a test supplies its own.
using NonceSource = Result<std::uint64_t> (*)();
Result<std::uint64_t> system_nonce();

// The policy text for one load of a page: the built-in policy with the
// nonces made for this load and the page's hash sources added.
Result<std::string> page_policy(std::string_view policy, std::string& page_text, const std::vector<CspHash>& sources,
                                NonceSource nonce = system_nonce);

// A page whose nonces cannot be made is not served (status 500): a guessable
// nonce would defeat the policy.
ServedResponse serve_interface_request(const AssetTable& table, std::string_view policy, const ServedRequest& request,
                                       NonceSource nonce = system_nonce);

std::string content_type_for(std::string_view key);

}  // namespace tsr::fw
