/*
 * Answers requests for interface pages out of a table of Brotli-compressed rows.
 * serve_interface_request turns the path into a key with find_asset, which unpacks the row, and
 * then sets the headers. For an HTML page it also applies the theme, swaps nonce placeholders for
 * fresh values and writes a Content-Security-Policy naming those nonces and the page's hashes. The
 * policy text is parsed into directives, extended and written out again for each page. When no
 * asset is found or a nonce fails, the answer is a 500 response with an empty body.
 */
#include "framework/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/shell_theme.h"
#include "framework/system.h"

namespace tsr::fw {
namespace {

constexpr std::size_t kDecodeBufferSize = 4096;

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> data) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, kDecodeBufferSize> buffer{};
    std::size_t available_in = data.size();
    const std::uint8_t* next_in = data.data();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // All input is handed over at once, so the loop only drains output, one buffer per round. A
    // stream that is cut short ends the loop with a request for more input, which the check below
    // rejects; empty data ends the same way.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = buffer.size();
        std::uint8_t* next_out = buffer.data();
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.insert(out.end(), buffer.data(), next_out);
    }
    BrotliDecoderDestroyInstance(state);
    // Trailing bytes after the end of the stream mean the row is damaged.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the percent sign: "%2e" gives 2 * 16 + 14 = 46, a
        // dot. Anything else, such as "%zz" or a trailing "%4", stays as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t utf8_sequence_length(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // text must not be empty, as its first byte is read at once.
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) length = 2, min = 0x80, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) length = 3, min = 0x800, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) length = 4, min = 0x10000, cp = b0 & 0x07;
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past the end of Unicode are refused: C0 AF would
    // decode to 0x2F, below the minimum of 0x80 for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Byte sequences that are not UTF-8 become U+FFFD, one per offending byte.
std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t n = utf8_sequence_length(text);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moving on by a single byte lets the following bytes be judged afresh: E2 82 41
            // becomes two replacement characters and then "A".
            n = 1;
        } else {
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

std::vector<Directive> parse_policy(std::string_view policy) {
    std::vector<Directive> directives;
    std::size_t start = 0;
    while (start <= policy.size()) {
        std::size_t end = policy.find(';', start);
        if (end == std::string_view::npos) end = policy.size();
        std::string_view part = policy.substr(start, end - start);
        Directive directive;
        std::size_t i = 0;
        while (i < part.size()) {
            while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
            std::size_t j = i;
            while (j < part.size() && !std::isspace(static_cast<unsigned char>(part[j]))) ++j;
            if (j > i) {
                std::string word(part.substr(i, j - i));
                // The first word names the directive and the rest are its sources; a part without
                // words, as after a final semicolon, is dropped.
                if (directive.name.empty()) directive.name = std::move(word);
                else directive.sources.push_back(std::move(word));
            }
            i = j;
        }
        if (!directive.name.empty()) directives.push_back(std::move(directive));
        start = end + 1;
    }
    return directives;
}

Directive& directive_named(std::vector<Directive>& directives, std::string_view name) {
    // The first directive of a name wins, as it does in browsers, which ignore later duplicates.
    // The returned reference lasts only until another directive is added.
    for (auto& directive : directives)
        if (directive.name == name) return directive;
    directives.push_back({std::string(name), {}});
    return directives.back();
}

// Replaces every placeholder with a nonce of its own, in page order.
Result<std::vector<std::string>> fill_nonces(std::string& page, std::string_view placeholder, NonceSource nonce) {
    std::vector<std::string> made;
    std::size_t at = 0;
    while ((at = page.find(placeholder, at)) != std::string::npos) {
        // A failed nonce returns with the page partly filled, so the caller must discard the text
        // then.
        std::string value = std::to_string(TRY(nonce()));
        page.replace(at, placeholder.size(), value);
        at += value.size();
        made.push_back(std::move(value));
    }
    return made;
}

void add_sources(std::vector<Directive>& directives, std::string_view name, const std::vector<std::string>& nonces,
                 const std::vector<std::string>& hashes) {
    // With nothing to add, the policy stays as it was. This matters because a nonce or hash makes
    // browsers ignore 'unsafe-inline', and a newly made directive takes the place of the
    // default-src fallback.
    if (nonces.empty() && hashes.empty()) return;
    Directive& directive = directive_named(directives, name);
    if (std::find(directive.sources.begin(), directive.sources.end(), "'self'") == directive.sources.end())
        directive.sources.push_back("'self'");
    // With nonce 42, "script-src 'self'" becomes "script-src 'self' 'nonce-42'".
    for (const auto& n : nonces) directive.sources.push_back("'nonce-" + n + "'");
    for (const auto& h : hashes) directive.sources.push_back(h);
}

std::string write_policy(const std::vector<Directive>& directives) {
    std::string text;
    for (const auto& directive : directives) {
        if (!text.empty()) text += "; ";
        text += directive.name;
        for (const auto& source : directive.sources) text += " " + source;
    }
    return text;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_asset(const AssetTable& table, std::string_view key) {
    // This is a binary search, so the rows must be sorted by key in byte order. A row that fails
    // to decode gives the same empty result as a missing one.
    auto it = std::lower_bound(table.rows.begin(), table.rows.end(), key,
                               [](const AssetRow& row, std::string_view k) { return row.key < k; });
    if (it == table.rows.end() || it->key != key) return std::nullopt;
    return brotli_decode(it->data);
}

std::vector<CspHash> page_hashes(const AssetTable& table, std::string_view key) {
    std::vector<CspHash> sources;
    if (auto it = table.page_hashes.find(std::string(key)); it != table.page_hashes.end()) sources = it->second;
    sources.insert(sources.end(), table.global_script_hashes.begin(), table.global_script_hashes.end());
    return sources;
}

std::optional<FoundAsset> find_asset(const AssetTable& table, std::string_view request_path) {
    // Query and fragment are cut off before decoding, so an escaped "%3F" stays part of the name.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = replace_invalid_utf8(percent_decode(path));
    // Both separators split components; the key joins them with "/" alone.
    std::string key;
    std::size_t at = 0;
    while (at <= decoded.size()) {
        std::size_t end = decoded.find_first_of("/\\", at);
        if (end == std::string::npos) end = decoded.size();
        // Empty components vanish: "/docs//a%2Fb?x=1" gives "/docs/a/b". Dots are not resolved;
        // ".." is just text to compare with the table's keys.
        if (end > at) key += "/" + decoded.substr(at, end - at);
        at = end + 1;
    }
    if (key.empty()) key = "/index.html";
    // The last candidate makes unknown paths load the start page, so even a missing image is
    // answered with index.html. nullopt means that this row too is absent or damaged.
    for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if (auto bytes = read_asset(table, candidate)) return FoundAsset{std::move(candidate), std::move(*bytes)};
    }
    return std::nullopt;
}

Result<std::uint64_t> system_nonce() {
    std::uint64_t value = 0;
    TRY(system::random_bytes({reinterpret_cast<std::uint8_t*>(&value), sizeof value}));
    return value;
}

Result<std::string> page_policy(std::string_view policy, std::string& page_text, const std::vector<CspHash>& sources,
                                NonceSource nonce) {
    std::vector<Directive> directives = parse_policy(policy);
    std::vector<std::string> script_hashes, style_hashes;
    for (const auto& source : sources)
        (source.kind == CspHashKind::Script ? script_hashes : style_hashes).push_back(source.source);
    // page_text is rewritten here, scripts first and then styles. The caller must send this same
    // text, since the returned policy names the nonces now in it.
    add_sources(directives, "script-src", TRY(fill_nonces(page_text, kScriptNoncePlaceholder, nonce)), script_hashes);
    add_sources(directives, "style-src", TRY(fill_nonces(page_text, kStyleNoncePlaceholder, nonce)), style_hashes);
    return write_policy(directives);
}

std::string content_type_for(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},   {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".css", "text/css"},     {".png", "image/png"},      {".wasm", "application/wasm"},
        {".json", "application/json"}, {".svg", "image/svg+xml"}, {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},  {".woff2", "font/woff2"},   {".woff", "font/woff"},
        {".ttf", "font/ttf"},     {".txt", "text/plain"},     {".ico", "image/x-icon"},
    };
    // Suffixes are compared with their dot and in exact case, so ".mjs" does not match ".js", and
    // "A.PNG" falls through to the general binary type.
    for (const auto& [ext, type] : kTypes)
        if (ends_with(key, ext)) return std::string(type);
    return "application/octet-stream";
}

ServedResponse serve_interface_request(const AssetTable& table, std::string_view policy, const ServedRequest& request,
                                       NonceSource nonce) {
    const ServedResponse failed{500, {{"Content-Type", "text/plain"}}, {}};
    ServedResponse response;
    auto asset = find_asset(table, request.path);
    if (!asset) return failed;
    // The type follows the key that was found, not the path asked for: a fallback to index.html is
    // sent as text/html.
    response.headers["Content-Type"] = content_type_for(asset->key);
    response.headers["Access-Control-Allow-Origin"] = request.origin;
    if (ends_with(asset->key, ".html")) {
        std::string page(asset->bytes.begin(), asset->bytes.end());
        // The theme goes in before the policy is made, so that nonces are filled into the final
        // text.
        if (!request.theme.empty()) page = with_shell_theme(std::move(page), request.theme);
        auto page_csp = page_policy(policy, page, page_hashes(table, asset->key), nonce);
        if (!page_csp) return failed;
        response.headers["Content-Security-Policy"] = page_csp.release_value();
        // The body is copied only now, after page_policy has put the nonces into page.
        response.body.assign(page.begin(), page.end());
    } else {
        response.body = std::move(asset->bytes);
    }
    return response;
}

}  // namespace tsr::fw
