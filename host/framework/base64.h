// Base64 in the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "="
// padding. Decoding is strict: only the canonical text of some bytes is
// taken, so two different texts never decode to the same bytes.
//
//   std::string text = base64_encode("\x89PNG");        // "iVBORw=="
//   std::optional<std::string> bytes = base64_decode(text);
//   base64_decode("iVBORx==");                          // nullopt: unused bits set
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tsr::fw {

std::string base64_encode(std::string_view bytes);

// Nothing for a text whose length is not a multiple of four, that holds a
// character outside the alphabet (line breaks and spaces included), pads
// anywhere but at the end or leaves any unused bit of its last character set.
std::optional<std::string> base64_decode(std::string_view text);

// The length of the text that encodes `bytes` bytes, padding included.
constexpr std::size_t base64_encoded_length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace tsr::fw
