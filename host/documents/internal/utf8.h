// UTF-8 as the document readers need it: whether bytes are valid UTF-8
// (NUL included, which glib's validator refuses), and reading one code
// point at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tsr::documents::internal {

// The code point that starts at `at`, moving `at` past it; nothing (and
// `at` unchanged) at the end or where the bytes are not valid UTF-8:
// overlong forms, surrogates and values above U+10FFFF included.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at);

bool is_valid_utf8(std::string_view text);

// The characters of Unicode's White_Space property.
bool is_white_space(char32_t c);

}  // namespace tsr::documents::internal
