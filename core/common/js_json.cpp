#include "common/js_json.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/js_number.h"

namespace tsr {

bool jsonNestingExceeds(std::string_view text, int limit) {
  int depth = 0;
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
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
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
  std::uint64_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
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
  for (const auto& member : *value.get_ptr<const Json::object_t*>()) {
    if (!arrayIndexKey(member.first)) write(member.first, member.second);
  }
  out += '}';
}

}  // namespace

Result<Json> readJsonText(std::string_view text, const JsonTextLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return Error{.message = "JSON text is larger than " + std::to_string(limits.maxBytes) + " bytes"};
  }
  if (jsonNestingExceeds(text, limits.maxDepth)) {
    return Error{.message = "JSON text nests deeper than " + std::to_string(limits.maxDepth) +
                            " levels"};
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return Error{.message = "invalid JSON: " + jsonFailureMessage(error.what())};
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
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
