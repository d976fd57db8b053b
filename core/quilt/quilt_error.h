// The failures of a quilt: message "quilt.error." and the code, which the
// failure panel shows as a catalogue text.
//
//   if (cells > kMaxPatternCells) return quiltError(kTooLarge);
//   if (quiltErrorCode(result.error()) == kShapeRequired) ...
#pragma once
#include <string>
#include <string_view>

#include "common/result.h"

namespace tsr::quilt {

inline constexpr std::string_view kShapeRequired = "shapeRequired";  // an open or empty outline
inline constexpr std::string_view kTooLarge = "tooLarge";            // a limit of points, cells or steps
inline constexpr std::string_view kDisconnected = "disconnected";    // an island's pattern falls apart
inline constexpr std::string_view kQuiltErrorPrefix = "quilt.error.";

struct QuiltError {
  std::string code;

  std::string message() const { return std::string(kQuiltErrorPrefix) + code; }
  // As an engine failure of the stage "quilt".
  Error error() const { return Error{.message = message(), .stage = "quilt"}; }
};

inline Error quiltError(std::string_view code) { return QuiltError{std::string(code)}.error(); }

// The code of a quilt failure, or empty for any other failure.
inline std::string quiltErrorCode(const Error& error) {
  return error.message.starts_with(kQuiltErrorPrefix) ? error.message.substr(kQuiltErrorPrefix.size())
                                                      : std::string();
}

}  // namespace tsr::quilt
