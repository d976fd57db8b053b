// UTF-8 as the machine formats need it: code points of a text that may hold
// invalid sequences, and a strict check for the side-file strings.
#pragma once

#include <string>
#include <string_view>

namespace tsr::machine::internal {

// Code points of text; each byte of an invalid sequence becomes U+FFFD.
// Answers false in *valid when any replacement happened.
std::u32string decodeUtf8(std::string_view text, bool* valid = nullptr);
std::string encodeUtf8(std::u32string_view codePoints);

// Text with invalid sequences replaced by U+FFFD.
inline std::string utf8WithReplacement(std::string_view text) { return encodeUtf8(decodeUtf8(text)); }

}  // namespace tsr::machine::internal
