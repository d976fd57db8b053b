// The framework's built-in areas: app, event, window and webview. The page
// reaches them as "plugin:<area>|<operation>" once the access check admits
// the request; operations run on the main thread.
#pragma once

#include "framework/app.h"

namespace tsr::fw {

inline constexpr const char* kFrameworkVersion = "1.0.0";

bool is_core_area(std::string_view area);
void serve_core_operation(App& app, FrameworkCall call, Responder responder);

// The settings of a window that the page asks for with
// "plugin:webview|create_webview_window"; fails with what is wrong with the options.
Result<WindowSettings> window_settings_from_options(const nlohmann::json& options);

// "plugin:x|y is not available on this platform"
std::string unsupported_text(const FrameworkCall& call);

}  // namespace tsr::fw
