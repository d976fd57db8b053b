// The program's built-in configuration. There is no configuration file: the
// identity, the one configured window, the page security policy and the
// capability grants are constants, turned into the framework's read-only
// AppContext on the start-up thread; what the program keeps for itself (its
// package identity, installer files and update server) travels beside it as
// ProgramSettings, which the application manages for the rest of the run.
//
//   ProgramContext context = program_context(embedded_asset_table()).release_value();
//   auto app = builder.build(std::move(context.app), make_gtk_runtime()).release_value();
//   app->manage(std::move(context.settings));
#pragma once

#include <string>
#include <vector>

#include "framework/context.h"
#include "framework/result.h"

namespace tsr {

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string pre_release;
    std::string build;
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::vector<std::string> authors;
    std::string description;
    std::string internal_name;
};

struct InstallerSettings {
    std::vector<std::string> icons;
    std::string terms_file;
};

struct ProgramSettings {
    PackageIdentity package;
    InstallerSettings installer;
    std::string update_origin;  // secure web origin of the maker's update server
};

struct ProgramContext {
    fw::AppContext app;
    ProgramSettings settings;
};

inline constexpr const char* kProductName = "Tessaryn";
inline constexpr const char* kProductVersion = "1.0.15";
inline constexpr const char* kAppIdentifier = "com.fernwaldstudio.tessaryn";

// The page policy. script-src carries 'wasm-unsafe-eval' because the page
// and its workers compile the WebAssembly engine; serving adds 'self', the
// nonces and the script hashes to it.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; worker-src 'self' blob:; "
    "font-src 'self' data:; script-src 'self' 'wasm-unsafe-eval'";

// The framework's part alone, for tests that build an application.
fw::AppContext app_context(fw::AssetTable assets);

fw::Result<ProgramContext> program_context(fw::AssetTable assets);

// "not a semantic version: TEXT" unless the text is MAJOR.MINOR.PATCH with
// an optional "-pre-release" and "+build".
fw::Result<SemanticVersion> parse_semantic_version(const std::string& text);

// The product icon, drawn in code so the binary carries no image file for it.
fw::WindowIcon default_window_icon();

}  // namespace tsr
