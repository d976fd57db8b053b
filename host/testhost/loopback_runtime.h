// Test-only transport: serves the same pages and the same dispatcher over
// HTTP on 127.0.0.1 for a headless browser. Each run listens on a random
// port and admits only requests that carry the run's secret token (cookie
// "tsr-token" or header "X-Tsr-Token") with the exact Host and, where sent,
// the exact Origin of that port.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/app.h"

namespace tsr::testhost {

struct LoopbackEndpoint {
    std::string origin;  // http://127.0.0.1:<port>
    std::string token;
};



// Calls on_listening once the socket is bound (from initialize).
std::unique_ptr<fw::Runtime> make_loopback_runtime(std::function<void(const LoopbackEndpoint&)> on_listening);

// Compares without an early exit so the token cannot be guessed byte by byte.
bool tokens_equal(std::string_view a, std::string_view b);

}  // namespace tsr::testhost
