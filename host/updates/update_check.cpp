/*
 * Fetches the update manifest with libcurl and wraps it in the JSON reply for the interface.
 * desktop_update_check runs one blocking transfer, during which collect gathers the body into a
 * Download. A finished transfer with an acceptable status goes on to manifest_reply, which checks
 * the nesting, parses the body and builds the reply. Failures on this path all end in the same
 * error text, so a caller learns that the check failed but not why.
 */
#include "updates/update_check.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#ifndef TSR_UPDATE_ORIGIN
#error "TSR_UPDATE_ORIGIN must name the update server's origin"
#endif

namespace tsr::updates {
namespace {

struct Download {
    std::string body;
    bool too_large = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    std::size_t n = size * count;
    // Tested before appending, so the body never exceeds 16384 bytes: with 16000 held, 384 more
    // fit and 385 end the transfer.
    if (download->body.size() + n > kMaxManifestBytes) {
        download->too_large = true;
        return 0;  // ends the transfer at once
    }
    download->body.append(data, n);
    return n;
}

// Nesting is counted before parsing so a hostile manifest cannot drive the
// parser into deep recursion.
bool nesting_within_limit(std::string_view text) {
    // For {"a":[1]} the depth peaks at 2. A stray closing bracket takes it below zero, which is
    // left for the parser to reject.
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxManifestDepth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

fw::Error failed() { return fw::Error::from_text(kUpdateFailed); }

// curl's global set-up must come before the first handle; call_once makes concurrent checks wait
// for the one that runs it.
void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

UpdateCheckSettings built_in_update_settings() {
    UpdateCheckSettings settings;
    settings.origin = TSR_UPDATE_ORIGIN;
    return settings;
}

fw::Result<std::string> manifest_reply(std::string_view body) {
    // The parser would skip a byte-order mark; only JSON's own white space
    // may stand around the value.
    if (body.starts_with("\xEF\xBB\xBF") || !nesting_within_limit(body)) return failed();
    // The last argument turns exceptions off, so bad text comes back as a discarded value. The
    // ordered type keeps the keys as served, where plain json would sort them.
    nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (manifest.is_discarded()) return failed();
    nlohmann::ordered_json reply;
    reply["manifest"] = std::move(manifest);
    reply["platform"] = kUpdatePlatform;
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

fw::Result<std::string> desktop_update_check(const UpdateCheckSettings& settings) {
    ensure_curl_initialised();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return failed();
    std::string url = settings.origin + kUpdateManifestPath;
    Download download;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    // curl stores only the pointer to this list, so it must live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, curl_slist_free_all);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());
    // A redirect is not followed: its own body is judged like any other.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings.timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings.timeout_ms);
    // Stops curl from using signals for its timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, settings.ca_file->c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);

    if (curl_easy_perform(c) != CURLE_OK || download.too_large) return failed();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl counts an exchange that ends in 404 as a success, so error statuses need their own
    // test.
    if (status >= 400 && status <= 599) return failed();
    return manifest_reply(download.body);
}

}  // namespace tsr::updates
