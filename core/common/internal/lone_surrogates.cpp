/*
 * Rewrites the escapes of lone surrogates in JSON text before it is parsed and turns them back in
 * the parsed value. markLoneSurrogates() copies the text in one pass, leaving each backslash
 * inside a string to copyEscape(); unmarkAll() then walks the value and has unmarked() decode
 * strings and names. Only a value parsed from marked text may be unmarked: after nullopt, a U+FDD0
 * of the original text is still single and would be misread as a mark.
 */
#include "common/internal/lone_surrogates.h"

#include <utility>

#include "common/utf8.h"

namespace tsr::internal {
namespace {

constexpr char32_t kMark = 0xFDD0;
constexpr char32_t kOffsetBase = 0xE000;
constexpr std::string_view kMarkText = "\xEF\xB7\x90";  // kMark in UTF-8

// The code unit of the escape \uXXXX whose backslash is at `at`.
std::optional<char32_t> escapedUnit(std::string_view text, std::size_t at) {
  // The length is tested first because copyEscape() also asks about the position after an escape,
  // which may be the end of the text.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<char32_t>(digit);
  }
  return unit;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Copies the escape at `at` to out, marked when it is a lone surrogate;
// answers the bytes it took.
std::size_t copyEscape(std::string_view text, std::size_t at, std::string& out, bool& marked) {
  const std::optional<char32_t> unit = escapedUnit(text, at);
  if (unit && isHighSurrogate(*unit)) {
    if (const std::optional<char32_t> next = escapedUnit(text, at + 6); next && isLowSurrogate(*next)) {
      out.append(text.substr(at, 12));  // a pair the reader takes as it is
      return 12;
    }
  }
  if (unit && isSurrogate(*unit)) {
    appendUtf8(out, kMark);
    appendUtf8(out, kOffsetBase + (*unit - 0xD800));
    marked = true;
    return 6;
  }
  if (unit && *unit == kMark) {
    out.append(kMarkText);
    out.append(kMarkText);
    return 6;
  }
  // Both bytes go together, so an escaped quote does not end the string and the second backslash
  // of a pair does not start an escape.
  const std::size_t length = at + 1 < text.size() ? 2 : 1;
  out.append(text.substr(at, length));
  return length;
}

std::string unmarked(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, kMarkText.size()) != kMarkText || at + kMarkText.size() >= text.size()) {
      out += text[at++];
      continue;
    }
    const Utf8Char next = decodeUtf8At(text, at + kMarkText.size());
    if (next.codePoint == kMark) {
      out.append(kMarkText);
    } else {
      appendUtf8(out, 0xD800 + (next.codePoint - kOffsetBase));
    }
    // Stepping over both characters keeps the second half of a doubled mark from starting a new
    // one: four U+FDD0 become two.
    at += kMarkText.size() + next.length;
  }
  return out;
}

template <typename JsonType>
void unmarkAll(JsonType& value) {
  if (value.is_string()) {
    auto& text = value.template get_ref<typename JsonType::string_t&>();
    if (text.find(kMarkText) != std::string::npos) text = unmarked(text);
  } else if (value.is_array()) {
    for (JsonType& item : value) unmarkAll(item);
  } else if (value.is_object()) {
    // Member names are constant inside the object: it is built anew.
    JsonType rebuilt = JsonType::object();
    for (auto& [key, item] : value.items()) {
      unmarkAll(item);
      rebuilt[unmarked(key)] = std::move(item);
    }
    value = std::move(rebuilt);
  }
}

}  // namespace

std::optional<std::string> markLoneSurrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool inString = false;
  bool marked = false;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (inString && c == '\\') {
      at += copyEscape(text, at, out, marked);
    } else if (inString && text.substr(at, kMarkText.size()) == kMarkText) {
      out.append(kMarkText);
      out.append(kMarkText);
      at += kMarkText.size();
    } else {
      if (c == '"') inString = !inString;
      out += c;
      ++at;
    }
  }
  // Doubled marks alone do not count: the copy is dropped and the caller can parse the original
  // text, where they are still single.
  if (!marked) return std::nullopt;
  return out;
}

void unmarkLoneSurrogates(Json& value) { unmarkAll(value); }
void unmarkLoneSurrogates(nlohmann::json& value) { unmarkAll(value); }

}  // namespace tsr::internal
