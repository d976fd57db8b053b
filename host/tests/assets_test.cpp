/*
 * Checks the interface's files from the embedded table to the served response: lookup with its
 * fallbacks, nonces, content policy and content types. Some tests compare the real embedded table
 * with the build output on disk, and others use FixtureTable, whose few rows make each fallback
 * predictable. The policy tests pass in their own nonce sources, one that counts and one that
 * fails, so that exact texts and the failure path can be checked.
 */
#include "framework/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "lib/context.h"
#include "lib/embedded_assets.h"

namespace tsr::fw {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk for the comparison and the hash. A file that
// does not open reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Builds the quoted form in which a content policy names a hash. The 32 digest bytes become 44
// Base64 characters and a closing NUL, which fits the 64-byte buffer.
std::string sha256_source(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char b64[64];
    int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

// A table built in the test, so the fallbacks can be checked on known rows.
class FixtureTable {
public:
    // Stores the content Brotli-compressed, the form in which the table's readers expect it.
    void add(std::string key, const std::string& content) {
        std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
        auto& buffer = m_storage.emplace_back(size);
        // The size goes in as the buffer's capacity and comes back as the number of bytes written,
        // so the buffer must be cut to it before the row is made.
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                              reinterpret_cast<const std::uint8_t*>(content.data()), &size, buffer.data());
        buffer.resize(size);
        add_raw(std::move(key), buffer);
    }
    // Adds bytes that are put in without compression, for a row whose key is found but whose
    // content cannot be read.
    void add_damaged(std::string key) {
        auto& buffer = m_storage.emplace_back(std::vector<std::uint8_t>{0xFF, 0x00, 0x13, 0x37});
        add_raw(std::move(key), buffer);
    }
    AssetTable table() const {
        AssetTable t;
        t.rows = m_rows;
        // Lookups search the rows by key, so the copy is sorted here and a test may add its rows
        // in any order.
        std::sort(t.rows.begin(), t.rows.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        return t;
    }

private:
    void add_raw(std::string key, const std::vector<std::uint8_t>& buffer) { m_rows.push_back({std::move(key), buffer}); }
    // A deque does not move its elements when it grows at the end, so references to earlier
    // buffers stay valid while more rows are added. A vector would not promise that.
    std::deque<std::vector<std::uint8_t>> m_storage;
    std::vector<AssetRow> m_rows;
};

// Compares in both directions: each file on disk must be found with the same bytes, and the row
// count must leave no room for rows without a file.
TEST(EmbeddedAssets, EveryBuildOutputFileRoundTripsAndScriptHashesRecompute) {
    const fs::path dist = TSR_UI_DIST;
    AssetTable table = embedded_asset_table();
    std::set<std::string> expected_hashes;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = fs::relative(entry.path(), dist).generic_string();
        // Files under .vite/ are not counted, so embedding them would break the row count below.
        if (rel.starts_with(".vite/")) continue;
        ++files;
        std::string bytes = read_file(entry.path());
        auto stored = read_asset(table, "/" + rel);
        ASSERT_TRUE(stored) << rel;
        EXPECT_EQ(text(*stored), bytes) << rel;
        // Hashes are recomputed from the files on disk rather than taken from the table. Sets make
        // the comparison independent of order and of scripts with equal content.
        if (rel.ends_with(".js")) expected_hashes.insert(sha256_source(bytes));
    }
    EXPECT_EQ(table.rows.size(), files);
    std::set<std::string> table_hashes;
    for (const auto& hash : table.global_script_hashes) {
        EXPECT_EQ(hash.kind, CspHashKind::Script);
        table_hashes.insert(hash.source);
    }
    EXPECT_EQ(table_hashes, expected_hashes);
    EXPECT_FALSE(expected_hashes.empty());
    // The page must have an entry even though its list is empty; without this check at() would
    // throw.
    ASSERT_TRUE(table.page_hashes.count("/index.html"));
    EXPECT_TRUE(table.page_hashes.at("/index.html").empty()) << "index.html's inline style is admitted by its nonce";
}

// Each path is paired with the key of the row that must answer. Queries, fragments and a trailing
// slash are dropped, escapes are decoded and backslashes count as slashes. A path without a row of
// its own is tried as a page, so "/help" gives "/help.html" and "/guide" gives
// "/guide/index.html", and what is still unmatched gets "/index.html".
TEST(EmbeddedAssets, FindAssetFallbacks) {
    FixtureTable fixture;
    fixture.add("/index.html", "<p>page</p>");
    fixture.add("/assets/app-1.js", "console.log(1)");
    fixture.add("/help.html", "help page");
    fixture.add("/guide/index.html", "guide page");
    fixture.add("/assets/été.css", "b{}");
    fixture.add_damaged("/assets/broken.js");
    AssetTable table = fixture.table();

    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/?help=1", "/index.html"},
        {"/index.html#top", "/index.html"},
        {"/favicon.png", "/index.html"},
        {"/no/such/thing", "/index.html"},
        {"/assets/app-1.js", "/assets/app-1.js"},
        {"/assets/app-1.js?v=2", "/assets/app-1.js"},
        {"/assets/app%2D1.js", "/assets/app-1.js"},
        {"\\assets\\app-1.js", "/assets/app-1.js"},
        {"/assets/app-1.js/", "/assets/app-1.js"},
        {"/help", "/help.html"},
        {"/guide", "/guide/index.html"},
        {"/assets/%C3%A9t%C3%A9.css", "/assets/été.css"},
        {"/assets/%C3t%C3%A9.css", "/index.html"},  // not UTF-8: U+FFFD, no such row
        {"/assets/broken.js", "/index.html"},       // damaged rows count as missing
    };
    for (const auto& c : cases) {
        auto found = find_asset(table, c.path);
        ASSERT_TRUE(found) << c.path;
        EXPECT_EQ(found->key, c.key) << c.path;
    }
    // The cases compare keys only; this shows that the bytes come back decompressed.
    EXPECT_EQ(text(find_asset(table, "/assets/app-1.js")->bytes), "console.log(1)");

    // Without "/index.html" the last fallback has nothing to give, so the lookup is empty and the
    // request ends in a server error with no body.
    FixtureTable no_page;
    no_page.add("/assets/app-1.js", "x");
    EXPECT_FALSE(find_asset(no_page.table(), "/"));
    ServedResponse failed = serve_interface_request(no_page.table(), kContentSecurityPolicy, {"/", "tsr://localhost"});
    EXPECT_GE(failed.status, 500);
    EXPECT_TRUE(failed.body.empty());
}

// The counter lives as long as the process and its first value is 42. The numbers expected in the
// next test hold only while nothing draws from it earlier.
Result<std::uint64_t> counting_nonce() {
    static std::uint64_t next = 41;
    return ++next;
}

// Fails on each call, as a system without getrandom would.
Result<std::uint64_t> no_nonce() { return Error::from_errno("getrandom", ENOSYS); }

// Script placeholders are filled before style ones, whatever their place in the page: the two
// scripts get 42 and 43, and the style, though first in the text, gets 44.
TEST(PagePolicy, NoncesReplacePlaceholdersInOrderAndJoinTheirDirectives) {
    std::string page = "<style nonce=\"__TSR_STYLE_NONCE__\"></style><script nonce=\"__TSR_SCRIPT_NONCE__\"></script>"
                       "<script nonce=\"__TSR_SCRIPT_NONCE__\"></script>";
    std::vector<CspHash> sources = {{"'sha256-AAA='", CspHashKind::Script}, {"'sha256-BBB='", CspHashKind::Style}};
    // The base policy has a doubled space and a trailing one on purpose, since the result must be
    // joined evenly. It names neither script-src nor style-src, so both are created and begin with
    // 'self'.
    std::string policy = page_policy("default-src 'self';  img-src data: ", page, sources, counting_nonce).release_value();
    EXPECT_EQ(page, "<style nonce=\"44\"></style><script nonce=\"42\"></script><script nonce=\"43\"></script>");
    EXPECT_EQ(policy,
              "default-src 'self'; img-src data:; script-src 'self' 'nonce-42' 'nonce-43' 'sha256-AAA='; "
              "style-src 'self' 'nonce-44' 'sha256-BBB='");

    // With no placeholder and no hash the policy comes back unchanged, without empty directives,
    // and no nonce is drawn.
    std::string plain = "<p>no inline elements</p>";
    EXPECT_EQ(*page_policy("default-src 'self'", plain, {}, counting_nonce), "default-src 'self'");
}

// When the nonce source fails, the whole response is refused: status 500, no body and no policy
// header, rather than a page with its placeholders still in it.
TEST(PagePolicy, APageWhoseNoncesCannotBeMadeIsNotServed) {
    FixtureTable pages;
    pages.add("/index.html", "<script nonce=\"__TSR_SCRIPT_NONCE__\"></script>");
    pages.add("/plain.html", "<p>no inline elements</p>");
    ServedResponse refused = serve_interface_request(pages.table(), kContentSecurityPolicy, {"/", "tsr://localhost"}, no_nonce);
    EXPECT_EQ(refused.status, 500);
    EXPECT_TRUE(refused.body.empty());
    EXPECT_FALSE(refused.headers.count("Content-Security-Policy"));
    // A page with nothing to admit by nonce needs no random source.
    EXPECT_EQ(serve_interface_request(pages.table(), kContentSecurityPolicy, {"/plain", "tsr://localhost"}, no_nonce).status,
              200);
}

// Splits a policy into directive names and their values, so that tests can compare one directive
// at a time. A directive without values gets no entry, because the map is touched only when a
// value is read.
std::map<std::string, std::vector<std::string>> directives(const std::string& policy) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream parts(policy);
    std::string part;
    while (std::getline(parts, part, ';')) {
        std::istringstream words(part);
        std::string name, word;
        words >> name;
        while (words >> word) out[name].push_back(word);
    }
    return out;
}

TEST(PageServing, IndexCarriesFreshNoncesAndThePolicyParts) {
    AssetTable table = embedded_asset_table();
    ServedRequest request{"/", "tsr://localhost"};
    ServedResponse first = serve_interface_request(table, kContentSecurityPolicy, request);
    // The same table and request are used twice, so a nonce kept from the first response would
    // show up in the second.
    ServedResponse second = serve_interface_request(table, kContentSecurityPolicy, request);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.headers.at("Content-Type"), "text/html");
    EXPECT_EQ(first.headers.at("Access-Control-Allow-Origin"), "tsr://localhost");

    std::regex nonce_attr("nonce=\"([0-9]+)\"");
    std::smatch m1, m2;
    std::string page1 = text(first.body), page2 = text(second.body);
    ASSERT_TRUE(std::regex_search(page1, m1, nonce_attr));
    ASSERT_TRUE(std::regex_search(page2, m2, nonce_attr));
    EXPECT_NE(m1[1].str(), m2[1].str());
    EXPECT_EQ(page1.find("__TSR_"), std::string::npos);

    auto policy = directives(first.headers.at("Content-Security-Policy"));
    EXPECT_EQ(policy["default-src"], std::vector<std::string>{"'self'"});
    EXPECT_EQ(policy["img-src"], (std::vector<std::string>{"'self'", "data:", "blob:"}));
    EXPECT_EQ(policy["worker-src"], (std::vector<std::string>{"'self'", "blob:"}));
    EXPECT_EQ(policy["font-src"], (std::vector<std::string>{"'self'", "data:"}));
    // The nonce in the header must be the one written into this page, or the browser would not
    // match the inline style to it.
    EXPECT_EQ(policy["style-src"],
              (std::vector<std::string>{"'self'", "'unsafe-inline'", "'nonce-" + m1[1].str() + "'"}));
    std::vector<std::string> scripts = {"'self'", "'wasm-unsafe-eval'"};
    // The hashes must follow in table order and nothing may come after them, so a script nonce in
    // this policy would fail the comparison.
    for (const auto& hash : table.global_script_hashes) scripts.push_back(hash.source);
    EXPECT_EQ(policy["script-src"], scripts);
    // Without connect-src a browser applies default-src to connections, which is 'self' here.
    EXPECT_FALSE(policy.count("connect-src"));
}

// Walks the whole embedded table, so newly built files are covered without a change here. Pages
// are left out because their bytes change when nonces are filled in.
TEST(PageServing, FilesOtherThanPagesAreServedAsStoredWithTheirType) {
    AssetTable table = embedded_asset_table();
    for (const auto& row : table.rows) {
        if (row.key.ends_with(".html")) continue;
        ServedResponse response = serve_interface_request(table, kContentSecurityPolicy, {row.key, "tsr://localhost"});
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, *read_asset(table, row.key)) << row.key;
        EXPECT_FALSE(response.headers.count("Content-Security-Policy")) << row.key;
        EXPECT_EQ(response.headers.at("Content-Type"), content_type_for(row.key));
    }
    struct Case {
        const char* key;
        const char* type;
    } cases[] = {{"/index.html", "text/html"}, {"/assets/a.js", "text/javascript"}, {"/assets/a.css", "text/css"},
                 {"/assets/a.png", "image/png"}, {"/assets/core.wasm", "application/wasm"},
                 {"/assets/blob", "application/octet-stream"}};
    // The type follows from the key alone, so these keys need no rows. "/assets/blob" has no
    // extension and gets the general binary type.
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

}  // namespace
}  // namespace tsr::fw
