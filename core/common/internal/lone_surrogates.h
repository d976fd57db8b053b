// Reading the escapes of lone surrogates ("\ud800"), which JSON.parse takes
// and JSON.stringify writes but nlohmann's reader refuses, through that
// reader: the escapes are rewritten into a mark the reader accepts, and the
// marks in the parsed strings turned into the surrogates afterwards, each as
// the three-byte form of its code point (common/utf8.h).
//
// The mark is U+FDD0 (a noncharacter) followed by U+E000 plus the
// surrogate's offset from U+D800; a U+FDD0 of the text itself is doubled, so
// every string reads back exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/js_json.h"

namespace tsr::internal {

// The text with every lone surrogate escape in its strings marked, or
// nullopt when it holds none.
std::optional<std::string> markLoneSurrogates(std::string_view text);

// Every string and member name of value with its marks turned back.
void unmarkLoneSurrogates(Json& value);
void unmarkLoneSurrogates(nlohmann::json& value);

}  // namespace tsr::internal
