/*
 * Runs the update check against a real TLS server on the loopback address, and calls
 * manifest_reply directly where no network is needed. LoopbackHttpsServer creates its own
 * certificate and answers connections one at a time on a background thread. A test chooses the
 * answer with respond or stay_silent, then gives settings() to desktop_update_check so that the
 * client finds the port and trusts the certificate. The answer and the last request pass between
 * the two threads under m_mutex.
 */
#include "updates/update_check.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace tsr::updates {
namespace {

// An HTTPS server on 127.0.0.1 with a throwaway certificate that only these
// tests trust. Each connection gets the response set last.
class LoopbackHttpsServer {
public:
    LoopbackHttpsServer() {
        // A client that hangs up early must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        make_certificate();
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_key);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 8);
        // The port was left at zero, so the kernel picked a free one; it is read back here for
        // settings().
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, because serve uses the context and the listening socket at once.
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpsServer() {
        // Set before the shutdown, which wakes a blocked accept, so that serve leaves its loops.
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // The thread must be gone before the context it uses is freed.
        m_thread.join();
        SSL_CTX_free(m_ctx);
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
        std::filesystem::remove(m_ca_file);
    }

    // Each line in extra_headers must bring its own \r\n, since the text is placed directly before
    // Content-Length. The answer stays in force for later connections until it is replaced, and it
    // also ends an earlier stay_silent.
    void respond(int status, std::string body, std::string extra_headers = "") {
        std::lock_guard lock(m_mutex);
        m_response = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" + extra_headers +
                     "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        m_silent = false;
    }
    void stay_silent() {
        std::lock_guard lock(m_mutex);
        m_silent = true;
    }
    // serve stores the request before it writes the response, so the text is in place once a check
    // has returned a reply.
    std::string last_request() {
        std::lock_guard lock(m_mutex);
        return m_request;
    }

    // The host changes only the name in the URL, which lets a test reach the same server under a
    // name the certificate lacks. The timeout of 1500 ms keeps the silent case short.
    UpdateCheckSettings settings(const char* host = "127.0.0.1") const {
        UpdateCheckSettings s;
        s.origin = std::string("https://") + host + ":" + std::to_string(m_port);
        s.ca_file = m_ca_file;
        s.timeout_ms = 1500;
        return s;
    }

private:
    void make_certificate() {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        // Valid from a minute ago until an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Subject and issuer are the same, so the certificate is its own authority and one PEM
        // file is enough for the client to verify it.
        X509_set_issuer_name(m_cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx(&v3, m_cert, m_cert, nullptr, nullptr, 0);
        // The client compares the address in the URL with the alternative name, which therefore
        // has to be an IP entry, not a DNS one. CA:TRUE marks the certificate as an authority.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            X509_add_ext(m_cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers the fields and extensions, so it comes after all of them are set.
        X509_sign(m_cert, m_key, EVP_sha256());
        // The process id keeps test programs running side by side apart. Two servers alive in one
        // process would share the file, and the first to end would remove it.
        m_ca_file = (std::filesystem::temp_directory_path() / ("tsr-update-ca-" + std::to_string(::getpid()) + ".pem"))
                        .string();
        FILE* f = std::fopen(m_ca_file.c_str(), "w");
        PEM_write_X509(f, m_cert);
        std::fclose(f);
    }

    // A failed handshake only skips to the clean-up and the next accept, so a client that rejects
    // the certificate does not stop the server for later checks.
    void serve() {
        while (!m_stopping) {
            int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0) return;
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                std::string request;
                char buf[4096];
                // The blank line ends the request, as a GET here has no body. Searching the whole
                // text finds it even when it is split over two reads.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    int n = SSL_read(ssl, buf, sizeof buf);
                    if (n <= 0) break;
                    request.append(buf, static_cast<std::size_t>(n));
                }
                std::string response;
                bool silent;
                {
                    // Copied under the lock and sent after it, so a slow or silent connection
                    // never blocks the test thread in respond.
                    std::lock_guard lock(m_mutex);
                    m_request = request;
                    response = m_response;
                    silent = m_silent;
                }
                if (silent) {
                    // Holds the connection open without answering. When the client gives up and
                    // closes it, SSL_read returns zero or less and the thread is free again.
                    while (!m_stopping && SSL_read(ssl, buf, sizeof buf) > 0) {
                    }
                } else {
                    SSL_write(ssl, response.data(), static_cast<int>(response.size()));
                    SSL_shutdown(ssl);
                }
            }
            SSL_free(ssl);
            ::close(fd);
        }
    }

    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
    SSL_CTX* m_ctx = nullptr;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::string m_ca_file;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::string m_response;
    std::string m_request;
    bool m_silent = false;
};

// Compact like the reply, and with "schema" ahead of "platforms", so a reply with sorted keys
// would not match.
const std::string kManifest =
    R"({"schema":1,"platforms":{"linux":{"version":"1.0.16","path":"/downloads/Tessaryn_1.0.16_amd64.deb"}}})";

TEST(DesktopUpdateCheck, FetchesTheManifestWithItsHeadersAndPassesItOnUnchanged) {
    LoopbackHttpsServer server;
    // The white space around the value is allowed and is lost in parsing, so the expected reply
    // does not contain it.
    server.respond(200, " \r\n" + kManifest + "\t\n");
    auto reply = desktop_update_check(server.settings());
    ASSERT_TRUE(reply) << reply.error().text();
    EXPECT_EQ(*reply, R"({"manifest":)" + kManifest + R"(,"platform":"linux"})");
    std::string request = server.last_request();
    EXPECT_TRUE(request.starts_with("GET /tessaryn/desktop-updates.json HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nAccept: application/json\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << request;
}

TEST(DesktopUpdateCheck, StatusesAndTheSizeLimit) {
    LoopbackHttpsServer server;
    // Trailing spaces are valid JSON white space, so this body fills the 16384 bytes and the next
    // case differs only in size.
    std::string padded_to_limit = kManifest + std::string(kMaxManifestBytes - kManifest.size(), ' ');
    // The 404 and 503 cases carry a good manifest, so only the status can fail them. The 302 case
    // passes on its own body because its Location is not followed, while the 301 case fails on an
    // empty one.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string headers;
        bool ok;
    } cases[] = {
        {"exactly the limit", 200, padded_to_limit, "", true},
        {"one byte over", 200, padded_to_limit + " ", "", false},
        {"not found", 404, kManifest, "", false},
        {"unavailable", 503, kManifest, "", false},
        {"redirect with a manifest of its own", 302, kManifest, "Location: https://127.0.0.1:1/x\r\n", true},
        {"redirect without one", 301, "", "Location: https://127.0.0.1:1/x\r\n", false},
        {"not JSON", 200, "<html>", "", false},
        {"something after the value", 200, kManifest + " x", "", false},
        {"a byte-order mark", 200, "\xEF\xBB\xBF" + kManifest, "", false},
        {"a plain number is a value too", 200, "7", "", true},
    };
    for (const auto& c : cases) {
        server.respond(c.status, c.body, c.headers);
        auto reply = desktop_update_check(server.settings());
        EXPECT_EQ(bool(reply), c.ok) << c.name;
        if (!reply) EXPECT_EQ(reply.error().text(), "updates.failed") << c.name;
    }
}

TEST(DesktopUpdateCheck, NestingDeeperThanTheLimitFails) {
    // nested(2) gives [[]]; the limit itself, 127 levels, passes and 128 fails.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(manifest_reply(nested(kMaxManifestDepth)));
    EXPECT_FALSE(manifest_reply(nested(kMaxManifestDepth + 1)));
    EXPECT_TRUE(manifest_reply(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})"))
        << "brackets inside strings do not nest";
    // Text without brackets passes the nesting count, so it is the parser that turns these two
    // down.
    EXPECT_FALSE(manifest_reply(""));
    EXPECT_FALSE(manifest_reply("  "));
}

TEST(DesktopUpdateCheck, UntrustedCertificatesUnreachableServersAndSilenceFail) {
    LoopbackHttpsServer server;
    server.respond(200, kManifest);
    UpdateCheckSettings untrusted = server.settings();
    untrusted.ca_file.reset();
    EXPECT_FALSE(desktop_update_check(untrusted)) << "the system's authorities do not know the test certificate";
    EXPECT_FALSE(desktop_update_check(server.settings("localhost"))) << "the certificate names 127.0.0.1 only";

    UpdateCheckSettings plain = server.settings();
    // Only https is allowed, so curl refuses this scheme before it tries the port.
    plain.origin = "http://127.0.0.1:1";
    EXPECT_FALSE(desktop_update_check(plain));

    // The handshake succeeds and no answer follows, so the check has to end through its own
    // timeout.
    server.stay_silent();
    EXPECT_FALSE(desktop_update_check(server.settings()));
}

}  // namespace
}  // namespace tsr::updates
