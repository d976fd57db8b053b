/*
 * Reads JSON text into a Json tree and writes such a tree back as JavaScript would. Reading tries
 * the quick reader, then nlohmann's, and after a parse error a marked copy of the text that lets
 * lone surrogates pass; readJsonText puts size and depth checks before this and turns exceptions
 * into an Error, while parseJson lets them through. Writing appends to one string passed down a
 * recursion over arrays and objects. Both halves rely on one form: a string holds a lone surrogate
 * as the three bytes of its code point, which the writer turns back into an escape.
 */
#include "common/js_json.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "common/internal/lone_surrogates.h"
#include "common/internal/quick_json_reader.h"
#include "common/js_number.h"
#include "common/utf8.h"

namespace tsr {

namespace {

// Calls `atStructure` with each character outside strings, until it answers
// true; whether it did.
template <typename AtStructure>
bool anyStructuralCharacter(std::string_view text, AtStructure atStructure) {
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (atStructure(c)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// With a limit of 1, "[[" stops at the second bracket, as depth 2 passes it. Bracket kinds are not
// matched here; that is left to the parser.
bool jsonNestingExceeds(std::string_view text, int limit) {
  int depth = 0;
  return anyStructuralCharacter(text, [&](char c) {
    if (c == '[' || c == '{') return ++depth > limit;
    if (c == ']' || c == '}') --depth;
    return false;
  });
}

// [1,2,3] counts three, the opening and two commas; {"a":1} counts two, the brace and the colon.
bool jsonValuesExceed(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  return anyStructuralCharacter(text, [&](char c) {
    return (c == ',' || c == ':' || c == '[' || c == '{') && ++count > limit;
  });
}

std::string jsonFailureMessage(std::string_view message) {
  if (message.starts_with("[json.exception.")) {
    const std::size_t end = message.find("] ");
    if (end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return std::string(message);
}

namespace {

// The index value of a canonical array-index key ("0", "17", not "017"),
// which JavaScript objects list before every other key.
std::optional<std::uint32_t> arrayIndexKey(std::string_view key) {
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  // Ten digits can reach 9999999999, past 32 bits, so the sum is kept in 64 and compared
  // afterwards.
  std::uint64_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // 4294967295 is not an array index in JavaScript, whose last is 2^32 - 2.
  if (value >= 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

void appendNumberValue(std::string& out, const Json& value) {
  // Integers too go through the double: JavaScript holds them as doubles,
  // so 12345678901234567890 prints as 12345678901234567000.
  const double number = value.get<double>();
  if (!std::isfinite(number)) {
    out += "null";  // JSON.stringify(Infinity)
    return;
  }
  appendNumber(out, number);
}

void appendObject(std::string& out, const Json& value) {
  std::vector<std::pair<std::uint32_t, const Json::object_t::value_type*>> indexed;
  for (const auto& member : *value.get_ptr<const Json::object_t*>()) {
    if (auto index = arrayIndexKey(member.first)) indexed.emplace_back(*index, &member);
  }
  // Two different keys cannot share an index, as leading zeros are refused, so the order is
  // settled without a stable sort.
  std::sort(indexed.begin(), indexed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out += '{';
  bool first = true;
  auto write = [&](const std::string& key, const Json& item) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, key);
    out += ':';
    appendJsonText(out, item);
  };
  for (const auto& [index, member] : indexed) write(member->first, member->second);
  // The rest keep their insertion order: members z, 10, 2 come out as 2, 10, z.
  for (const auto& member : *value.get_ptr<const Json::object_t*>()) {
    if (!arrayIndexKey(member.first)) write(member.first, member.second);
  }
  out += '}';
}

// Parses as JsonType::parse does, and takes the escapes of lone surrogates
// too; throws what JsonType::parse throws. The quick reader takes the
// common text; whatever it leaves, refusals included, goes to nlohmann's.
template <typename JsonType>
JsonType parseAsJavaScriptDoes(std::string_view text) {
  if constexpr (std::is_same_v<JsonType, Json>) {
    if (std::optional<Json> quick = internal::readJsonQuickly(text)) return std::move(*quick);
  }
  try {
    return JsonType::parse(text);
  } catch (const nlohmann::json::parse_error&) {
    // Marking waits for a failure, so text that parses pays nothing for it. A number out of range,
    // such as 1e400, throws another type and passes straight by.
    std::optional<std::string> marked = internal::markLoneSurrogates(text);
    if (!marked) throw;
    JsonType value = JsonType::parse(*marked);
    internal::unmarkLoneSurrogates(value);
    return value;
  }
}

// A lone surrogate as JSON.stringify writes it; a high and a low one in a
// row (two texts joined) are the character they make. Answers the bytes taken.
std::size_t appendSurrogate(std::string& out, std::string_view text, std::size_t at, char32_t unit) {
  if (unit <= 0xDBFF && at + 3 < text.size()) {
    const Utf8Char next = decodeUtf8At(text, at + 3);
    if (next.valid && next.codePoint >= 0xDC00 && next.codePoint <= 0xDFFF) {
      // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character in place of two
      // three-byte forms.
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next.codePoint - 0xDC00));
      return 6;
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  return 3;
}

}  // namespace

Json parseJson(std::string_view text) { return parseAsJavaScriptDoes<Json>(text); }

Result<Json> readJsonText(std::string_view text, const JsonTextLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return Error{.message = "JSON text is larger than " + std::to_string(limits.maxBytes) + " bytes"};
  }
  if (jsonNestingExceeds(text, limits.maxDepth)) {
    return Error{.message = "JSON text nests deeper than " + std::to_string(limits.maxDepth) +
                            " levels"};
  }
  try {
    return parseAsJavaScriptDoes<Json>(text);
  } catch (const Json::exception& error) {
    // Json::exception is the base of the library's errors, so a number out of range is also
    // reported as invalid JSON.
    return Error{.message = "invalid JSON: " + jsonFailureMessage(error.what())};
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    // U+D000 to U+D7FF share this lead byte but are ordinary characters; they fall through and are
    // copied byte by byte.
    if (byte == 0xED) {  // the lead byte of U+D000 to U+DFFF
      const Utf8Char character = decodeUtf8At(text, at);
      if (character.valid && isSurrogate(character.codePoint)) {
        // One less than the bytes taken, as the loop's own step adds the last.
        at += appendSurrogate(out, text, at, character.codePoint) - 1;
        continue;
      }
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Tests the unsigned byte: where char is signed, the bytes of a multi-byte UTF-8 character
        // are negative and would be taken for controls.
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Recurses one level per nested array or object with no bound of its own. Trees from readJsonText
// are bounded by its maxDepth; trees made otherwise are the caller's to keep shallow.
void appendJsonText(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: appendNumberValue(out, value); break;
    case Json::value_t::string: appendJsonString(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: appendObject(out, value); break;
    default: out += "null"; break;  // binary and discarded values never occur in records
  }
}

std::string toJsonText(const Json& value) {
  std::string out;
  appendJsonText(out, value);
  return out;
}

}  // namespace tsr
