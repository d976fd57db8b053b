/*
 * Takes the place of the window system with an HTTP server on 127.0.0.1. initialize draws the
 * token and binds the socket; run starts an accept thread, which gives each accepted connection a
 * thread of its own with blocking reads and writes. Commands go from the connection thread through
 * post to the GLib main loop, and the thread waits on a future for the reply. Events go the other
 * way: emit appends to the window's list, and each event stream reads that list from its own
 * position.
 */
#include "testhost/loopback_runtime.h"

#include <glib.h>

#include <asio.hpp>
#include <atomic>
#include <nlohmann/json.hpp>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "framework/log_sink.h"
#include "framework/system.h"

namespace tsr::testhost {
namespace {

using asio::ip::tcp;

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 256u * 1024 * 1024;

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

// Folds ASCII letters alone, whatever the locale, so header names can be looked up in lower case.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(g_ascii_tolower(c));
    return text;
}

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

// Reads one request; false at end of stream or on a malformed request.
bool read_request(tcp::socket& socket, asio::streambuf& buffer, HttpRequest& request) {
    asio::error_code ec;
    // May read past the blank line. The surplus stays in the buffer as the start of the body or of
    // the next request, which is why the buffer belongs to the connection and not to this call.
    std::size_t header_end = asio::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec || header_end > kMaxHeaderBytes) return false;
    std::string head(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + header_end);
    buffer.consume(header_end);
    std::size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // "GET /a?b HTTP/1.1" has its first space at 3 and its last at 8, so the target is the 4
    // characters from 4, "/a?b". A line with one space or none is refused.
    std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    // Clears what the previous request on this connection left, including the members serve_ipc
    // moved from.
    request = {};
    request.method = line.substr(0, s1);
    request.target = line.substr(s1 + 1, s2 - s1 - 1);
    std::size_t at = line_end + 2;
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        // The empty line that closes the header block ends the loop.
        if (end == std::string::npos || end == at) break;
        std::string field = head.substr(at, end - at);
        std::size_t colon = field.find(':');
        // A line without a colon is skipped, and a repeated name keeps its last value.
        if (colon != std::string::npos) request.headers[lower(field.substr(0, colon))] = trim(field.substr(colon + 1));
        at = end + 2;
    }
    std::size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
        // std::stoul throws when the text does not start with a number and when the number is too
        // large.
        try {
            length = std::stoul(it->second);
        } catch (...) {
            return false;
        }
    }
    if (length > kMaxBodyBytes) return false;
    // With a length of 100 and 30 bytes already buffered this reads exactly 70 more; asking for
    // more could block on bytes the client has no reason to send.
    if (buffer.size() < length) asio::read(socket, buffer, asio::transfer_exactly(length - buffer.size()), ec);
    if (ec) return false;
    request.body.assign(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + length);
    buffer.consume(length);
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Error";
    }
}

bool write_response(tcp::socket& socket, int status, const std::map<std::string, std::string>& headers,
                    std::string_view body) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    asio::error_code ec;
    // Gathers head and body into one write without copying the body behind the head.
    std::array<asio::const_buffer, 2> parts{asio::buffer(head), asio::buffer(body.data(), body.size())};
    asio::write(socket, parts, ec);
    return !ec;
}

// Scans the pairs between semicolons and returns the first match. The character after the name
// must be "=", so looking for "tsr-token" passes over "tsr-token2=x". A missing cookie and an
// empty one both give an empty string.
std::string cookie_value(const HttpRequest& request, std::string_view name) {
    auto it = request.headers.find("cookie");
    if (it == request.headers.end()) return {};
    std::string_view cookies = it->second;
    while (!cookies.empty()) {
        std::size_t end = cookies.find(';');
        std::string pair = trim(cookies.substr(0, end));
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
        if (end == std::string_view::npos) break;
        cookies.remove_prefix(end + 1);
    }
    return {};
}

// The same scan over the pairs between "&" signs. The value comes back as sent, without
// percent-decoding, which is enough for a token of hex digits.
std::string query_value(std::string_view target, std::string_view name) {
    std::size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

// The single window of this runtime, reduced to a list of events. Entries are appended and not
// removed, so an index into the list stays valid and several streams can read it independently.
class LoopbackWindow final : public fw::Window {
public:
    std::string label() const override { return "main"; }
    void unminimize() override {}
    void set_focus() override {}
    void emit(const std::string& event, const std::string& payload_json) override {
        std::lock_guard lock(m_mutex);
        // The event name is escaped here, but the payload is inserted as it stands and must
        // already be JSON text: "open-files" with ["/a"] becomes
        // {"event":"open-files","payload":["/a"]}.
        m_events.push_back("{\"event\":" + nlohmann::json(event).dump() + ",\"payload\":" + payload_json + "}");
        m_changed.notify_all();
    }
    // Blocks until the event after `seen` exists or the runtime stops.
    std::optional<std::string> next_event(std::size_t seen, const std::atomic<bool>& stopping) {
        std::unique_lock lock(m_mutex);
        // The condition is also checked before waiting, so an event that arrived earlier is
        // returned at once. After 15 seconds without one the wait gives up and the caller gets
        // nullopt.
        m_changed.wait_for(lock, std::chrono::seconds(15), [&] { return m_events.size() > seen || stopping; });
        if (m_events.size() > seen) return m_events[seen];
        return std::nullopt;
    }
    void wake() { m_changed.notify_all(); }
    std::size_t event_count() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_events;
};

class LoopbackRuntime final : public fw::Runtime {
public:
    explicit LoopbackRuntime(std::function<void(const LoopbackEndpoint&)> on_listening)
        : m_on_listening(std::move(on_listening)), m_acceptor(m_io) {}

    // m_stopping is raised before the acceptor is closed, so that accept_loop takes the failed
    // accept as the end and does not try again. wake lets waiting event streams see the flag
    // before their time runs out.
    ~LoopbackRuntime() override {
        m_stopping = true;
        asio::error_code ec;
        m_acceptor.close(ec);
        m_window.wake();
        if (m_accept_thread.joinable()) m_accept_thread.join();
        if (m_loop) g_main_loop_unref(m_loop);
    }

    fw::Result<void> initialize(fw::App& app) override {
        m_app = &app;
        std::uint8_t bytes[32];
        if (auto random = fw::system::random_bytes(bytes); !random)
            return random.release_error().prefixed("no random source for the session token");
        static constexpr char hex[] = "0123456789abcdef";
        // Each byte becomes two hex digits, 0xAF giving "af", so the 32 bytes make a token of 64
        // characters that needs no escaping in a cookie or a query.
        for (unsigned char b : bytes) m_endpoint.token += {hex[b >> 4], hex[b & 15]};
        asio::error_code ec;
        // Port 0 lets the system pick a free port; the real number is read back from the acceptor
        // below, once it is bound.
        tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
        m_acceptor.open(local.protocol(), ec);
        if (!ec) m_acceptor.bind(local, ec);
        if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return fw::Error::from_text("cannot listen on 127.0.0.1: " + ec.message());
        m_port = m_acceptor.local_endpoint().port();
        m_endpoint.origin = "http://127.0.0.1:" + std::to_string(m_port);
        // The null context is GLib's default one, the same that post uses, so posted functions are
        // run by this loop.
        m_loop = g_main_loop_new(nullptr, FALSE);
        return {};
    }

    fw::Result<void> create_window(fw::App&, const fw::WindowSettings&) override { return {}; }
    // The pointer refers to a member, so it is valid as long as the runtime and must not be
    // deleted.
    fw::Window* window(std::string_view label) override { return label == "main" ? &m_window : nullptr; }
    std::vector<fw::Window*> windows() override { return {&m_window}; }

    void post(std::function<void()> fn) override {
        // GLib passes a plain pointer, so the function is boxed on the heap; the destroy callback
        // at the end frees the box after the call. GLib may call it right away when the calling
        // thread can take the default context, and otherwise queues it for the loop.
        auto* boxed = new std::function<void()>(std::move(fn));
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    int run(std::function<void()> first_turn) override {
        post(std::move(first_turn));
        // Posted after the first turn, so the page cannot connect before that turn has run.
        // on_listening is told the endpoint once the accept thread has been started.
        post([this] {
            // Token, port and origin are written by initialize before this thread exists and not
            // changed later, so connection threads read them without a lock.
            m_accept_thread = std::thread([this] { accept_loop(); });
            if (m_on_listening) m_on_listening(m_endpoint);
        });
        g_main_loop_run(m_loop);
        return m_exit_code;
    }

    void exit(int code) override {
        // Stored before the loop is told to quit, since run returns it as soon as the loop ends.
        m_exit_code = code;
        g_main_loop_quit(m_loop);
    }

private:
    void accept_loop() {
        while (!m_stopping) {
            tcp::socket socket(m_io);
            asio::error_code ec;
            m_acceptor.accept(socket, ec);
            if (ec) {
                if (m_stopping) return;
                continue;
            }
            // The socket is moved into the thread, which then owns it and closes it when
            // serve_connection returns.
            std::thread([this, s = std::move(socket)]() mutable { serve_connection(std::move(s)); }).detach();
        }
    }

    // Host must be present and match exactly, port included; Origin is compared only when sent.
    // The header token is consulted only when the cookie is missing or empty, so a wrong cookie is
    // refused even beside a right header.
    bool admitted(const HttpRequest& request) const {
        auto host = request.headers.find("host");
        if (host == request.headers.end() || host->second != "127.0.0.1:" + std::to_string(m_port)) return false;
        if (auto origin = request.headers.find("origin");
            origin != request.headers.end() && origin->second != m_endpoint.origin)
            return false;
        std::string token = cookie_value(request, "tsr-token");
        if (token.empty())
            if (auto header = request.headers.find("x-tsr-token"); header != request.headers.end()) token = header->second;
        return tokens_equal(token, m_endpoint.token);
    }

    void serve_connection(tcp::socket socket) {
        asio::streambuf buffer;
        HttpRequest request;
        // Serves requests one after another on the same connection until a read or write fails, a
        // request is refused, an event stream ends or the runtime stops.
        while (!m_stopping && read_request(socket, buffer, request)) {
            std::string path = request.target.substr(0, request.target.find('?'));
            // A first visit may bring the token in the query; it becomes a cookie.
            if (path == "/__tsr/login" && tokens_equal(query_value(request.target, "token"), m_endpoint.token)) {
                write_response(socket, 302,
                               {{"Location", "/"},
                                {"Set-Cookie", "tsr-token=" + m_endpoint.token + "; Path=/; HttpOnly; SameSite=Strict"}},
                               "");
                continue;
            }
            if (!admitted(request)) {
                write_response(socket, 403, {{"Content-Type", "text/plain"}}, "forbidden");
                return;
            }
            if (path.starts_with(fw::kIpcPrefix)) {
                if (!serve_ipc(socket, request, path)) return;
            } else if (path == "/__tsr/events") {
                serve_events(socket);
                return;
            } else if (path == "/__tsr/page-scripts.js") {
                // What the web view injects at document start; the test browser
                // adds it as an init script, so both pages start alike.
                std::string scripts = fw::page_shim_source("loopback");
                for (const std::string& source : m_app->page_scripts()) scripts += "\n" + source;
                if (!write_response(socket, 200, {{"Content-Type", "text/javascript"}, {"Cache-Control", "no-store"}},
                                    scripts))
                    return;
            } else {
                // Gets the full target, query included, while the routes above compare the bare
                // path.
                fw::ServedResponse response = fw::serve_interface_request(
                    m_app->context().assets, m_app->context().configuration.security.csp, {request.target, m_endpoint.origin});
                std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
                response.headers["Cache-Control"] = "no-store";
                if (!write_response(socket, response.status, response.headers, body)) return;
            }
        }
    }

    bool serve_ipc(tcp::socket& socket, HttpRequest& request, const std::string& path) {
        if (request.method != "POST") return write_response(socket, 405, {{"Content-Type", "text/plain"}}, "");
        fw::InvokeRequest invoke;
        // Returns null for a malformed escape; the command then becomes an empty name.
        char* command = g_uri_unescape_string(path.c_str() + fw::kIpcPrefix.size(), nullptr);
        invoke.command = command ? command : "";
        g_free(command);
        invoke.window = "main";
        invoke.webview = "main";
        // admitted() let through only this run's own page: it is the interface.
        invoke.origin = fw::RequestOrigin::own_interface();
        auto type = request.headers.find("content-type");
        // Worked out before the headers are moved away below. A body without a JSON content type,
        // or with no type at all, is passed on as raw bytes.
        invoke.raw_body = type == request.headers.end() || !type->second.starts_with("application/json");
        invoke.body = std::move(request.body);
        invoke.headers = std::move(request.headers);
        // Shared because the reply callback may outlive the posted function that created it.
        auto reply = std::make_shared<std::promise<fw::InvokeReply>>();
        auto answered = std::make_shared<std::once_flag>();
        std::future<fw::InvokeReply> future = reply->get_future();
        post([this, invoke = std::move(invoke), reply, answered]() mutable {
            m_app->invoke(std::move(invoke), [reply, answered](fw::InvokeReply r) {
                // Setting a promise twice throws, so a second answer to the same command is
                // dropped.
                std::call_once(*answered, [&] { reply->set_value(std::move(r)); });
            });
        });
        // Blocks this connection's thread alone until the command is answered; the main loop goes
        // on running.
        fw::InvokeReply r = future.get();
        // Indexed by the reply's kind, so the order must follow the enumerators of Kind. The
        // status is 200 even for an error, and the page tells the kinds apart by X-Tsr-Reply.
        static constexpr const char* kinds[] = {"json", "raw", "error"};
        const char* content = r.kind == fw::InvokeReply::Kind::Json ? "application/json"
                              : r.kind == fw::InvokeReply::Kind::Raw ? "application/octet-stream"
                                                                     : "text/plain; charset=utf-8";
        return write_response(socket, 200,
                              {{"Content-Type", content},
                               {"X-Tsr-Reply", kinds[static_cast<int>(r.kind)]},
                               {"Cache-Control", "no-store"}},
                              r.body);
    }

    // Sends no Content-Length, as the stream has no known end; the caller closes the connection
    // when this returns.
    void serve_events(tcp::socket& socket) {
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        asio::error_code ec;
        asio::write(socket, asio::buffer(head), ec);
        // Starts at the present end of the list, so earlier events are not replayed. With 3 events
        // stored, the next one sent is m_events[3], the fourth.
        std::size_t seen = m_window.event_count();
        while (!ec && !m_stopping) {
            auto event = m_window.next_event(seen, m_stopping);
            // A line that starts with a colon is a comment in an event stream and raises no event
            // in the page. Writing it also lets a closed connection show up as an error, which
            // ends the loop.
            std::string chunk = event ? "data: " + *event + "\n\n" : ": keep-alive\n\n";
            if (event) ++seen;
            asio::write(socket, asio::buffer(chunk), ec);
        }
    }

    std::function<void(const LoopbackEndpoint&)> m_on_listening;
    fw::App* m_app = nullptr;
    // Must be declared before m_acceptor, which is constructed from it. The socket calls are
    // blocking, so the context itself is not run.
    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    std::thread m_accept_thread;
    LoopbackEndpoint m_endpoint;
    unsigned short m_port = 0;
    // Atomic because the destructor sets it while the accept and connection threads read it.
    std::atomic<bool> m_stopping{false};
    GMainLoop* m_loop = nullptr;
    LoopbackWindow m_window;
    int m_exit_code = 0;
};

}  // namespace

// Two empty strings do not count as equal, so a missing token cannot match. The differences of all
// positions are collected in diff: "a" against "b" leaves 3, and one such bit is enough to fail.
bool tokens_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::unique_ptr<fw::Runtime> make_loopback_runtime(std::function<void(const LoopbackEndpoint&)> on_listening) {
    return std::make_unique<LoopbackRuntime>(std::move(on_listening));
}

}  // namespace tsr::testhost
