// A quick reader for the JSON the interface writes, in front of nlohmann's.
//
// nlohmann's reader goes through the text a character at a time through an
// input adapter and copies every number into a buffer for strtod; on a
// request of 50,000 path anchors that is most of a fill's time. This reader
// takes only what it is sure of and leaves everything else to nlohmann's:
// it answers nullopt for any text it does not take (a syntax error, a
// surrogate escape, a leading byte-order mark, a number out of range,
// nesting deeper than it recurses), and the caller reads that text as
// before. What it does take gives the same value nlohmann's would, member
// for member and bit for bit:
//
// - numbers have nlohmann's types (an integer without fraction or exponent
//   is unsigned, or signed when it has a minus, while it fits in 64 bits;
//   anything else is a double), doubles correctly rounded, as strtod and
//   JavaScript round them;
// - a member name given twice keeps its first place and its last value;
// - strings are checked as well-formed UTF-8 and hold no raw control
//   character; "\u" escapes other than surrogates are decoded to UTF-8.
//
//   if (std::optional<Json> quick = internal::readJsonQuickly(text)) return *quick;
//   return Json::parse(text);  // refusals and the rare forms, as before
#pragma once

#include <optional>
#include <string_view>

#include "common/js_json.h"

namespace tsr::internal {

std::optional<Json> readJsonQuickly(std::string_view text);

}  // namespace tsr::internal
