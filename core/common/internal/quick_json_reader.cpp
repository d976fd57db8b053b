#include "common/internal/quick_json_reader.h"

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tsr::internal {

namespace {

// Deeper documents are left to nlohmann's reader, which does not recurse.
constexpr int kMaxDepth = 256;

// Powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Below 2^53, so the digits are an exact double.
constexpr int kMaxExactDigits = 15;
// Below 2^64, so the digits are an exact integer.
constexpr int kMaxCheckedDigits = 19;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool isPlainStringByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

#ifdef __SIZEOF_INT128__
using Wide = unsigned __int128;

int bitWidth(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

Wide wideTenTo(int k) {
  Wide out = 1;
  for (int i = 0; i < k; ++i) out *= 10;
  return out;
}

// The sign of digits / 10^k - odd * 2^(exponent - 1), or nullopt when the
// integers to compare would not fit in 128 bits.
std::optional<int> compareWithMidpoint(std::uint64_t digits, int k, Wide odd, int exponent) {
  // digits * 2^(1 - exponent) against odd * 10^k; exponent <= 0 here.
  const int shift = 1 - exponent;
  const Wide power = wideTenTo(k);
  if (64 - std::countl_zero(digits) + shift > 127 || bitWidth(odd) + bitWidth(power) > 127) return std::nullopt;
  const Wide left = static_cast<Wide>(digits) << shift;
  const Wide right = odd * power;
  return left < right ? -1 : left > right ? 1 : 0;
}

// The double nearest digits / 10^k (ties to the even one), as strtod
// rounds; false when the exact comparison cannot be made.
bool nearestQuotient(std::uint64_t digits, int k, double& out) {
  double candidate = static_cast<double>(digits) / kExactPowersOfTen[static_cast<std::size_t>(k)];
  // Normal doubles below 2^53 have an exponent of their last bit at or below 0.
  if (!(candidate >= 0x1p-1000 && candidate < 0x1p52)) return false;
  for (int step = 0; step < 4; ++step) {
    int binaryExponent = 0;
    const double fraction = std::frexp(candidate, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int exponent = binaryExponent - 53;  // candidate = mantissa * 2^exponent
    const bool odd = (mantissa & 1) != 0;
    const std::optional<int> above = compareWithMidpoint(digits, k, 2 * static_cast<Wide>(mantissa) + 1, exponent);
    if (!above) return false;
    if (*above > 0 || (*above == 0 && odd)) {
      candidate = std::nextafter(candidate, INFINITY);
      continue;
    }
    // Below the smallest mantissa the next double down is half as far.
    const bool lowest = mantissa == (std::uint64_t{1} << 52);
    const std::optional<int> below =
        lowest ? compareWithMidpoint(digits, k, 4 * static_cast<Wide>(mantissa) - 1, exponent - 1)
               : compareWithMidpoint(digits, k, 2 * static_cast<Wide>(mantissa) - 1, exponent);
    if (!below) return false;
    if (*below < 0 || (*below == 0 && odd)) {
      candidate = std::nextafter(candidate, 0.0);
      continue;
    }
    out = candidate;
    return true;
  }
  return false;
}
#else
bool nearestQuotient(std::uint64_t, int, double&) { return false; }
#endif

class QuickReader {
 public:
  explicit QuickReader(std::string_view text)
      : m_at(text.data()), m_end(text.data() + text.size()) {
    // Reserved whole, so the members of an outer object stay in place while
    // an inner one is read.
    m_members.reserve(kMaxDepth + 1);
    // strtod reads the locale's decimal point, as nlohmann's lexer allows for.
    const std::lconv* locale = std::localeconv();
    m_decimalPoint = locale && locale->decimal_point && *locale->decimal_point ? *locale->decimal_point : '.';
  }

  std::optional<Json> document() {
    skipSpace();
    Json value;
    if (!readValue(value, 0)) return std::nullopt;
    skipSpace();
    if (m_at != m_end) return std::nullopt;
    return value;
  }

 private:
  using Members = std::vector<std::pair<std::string, Json>>;

  const char* m_at;
  const char* m_end;
  char m_decimalPoint = '.';
  // The members of the object being read at each depth, reused: an ordered
  // object's members have a const key, which its vector copies when it grows.
  std::vector<Members> m_members;

  bool atEnd() const { return m_at == m_end; }
  bool at(char c) const { return m_at != m_end && *m_at == c; }
  void skipSpace() {
    while (m_at != m_end && isSpace(*m_at)) ++m_at;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(m_end - m_at) < word.size()) return false;
    if (std::string_view(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  bool readValue(Json& out, int depth) {
    if (atEnd()) return false;
    switch (*m_at) {
      case '{': return readObject(out, depth + 1);
      case '[': return readArray(out, depth + 1);
      case '"': {
        std::string text;
        if (!readString(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return literal("true") && (out = true, true);
      case 'f': return literal("false") && (out = false, true);
      case 'n': return literal("null") && (out = nullptr, true);
      default: return readNumber(out);
    }
  }

  // After a member or item: whether a ',' (more follow) or the closing
  // bracket came; false when neither did.
  bool separator(char close, bool& more) {
    skipSpace();
    if (at(',')) {
      ++m_at;
      skipSpace();
      more = true;
      return true;
    }
    if (at(close)) {
      ++m_at;
      more = false;
      return true;
    }
    return false;
  }

  bool readArray(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++m_at;
    skipSpace();
    out = Json::array();
    auto* items = out.get_ptr<Json::array_t*>();
    if (at(']')) {
      ++m_at;
      return true;
    }
    for (bool more = true; more;) {
      items->emplace_back();
      if (!readValue(items->back(), depth) || !separator(']', more)) return false;
    }
    return true;
  }

  // A name given twice keeps its first place and takes the later value, as
  // nlohmann's reader does.
  static void place(Members& members, std::string&& key, Json&& value) {
    for (auto& member : members) {
      if (member.first == key) {
        member.second = std::move(value);
        return;
      }
    }
    members.emplace_back(std::move(key), std::move(value));
  }

  bool readObject(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++m_at;
    skipSpace();
    while (m_members.size() <= static_cast<std::size_t>(depth)) m_members.emplace_back();
    Members& members = m_members[static_cast<std::size_t>(depth)];
    members.clear();
    if (at('}')) {
      ++m_at;
      out = Json::object();
      return true;
    }
    for (bool more = true; more;) {
      std::string key;
      if (!at('"') || !readString(key)) return false;
      skipSpace();
      if (!at(':')) return false;
      ++m_at;
      skipSpace();
      Json value;
      if (!readValue(value, depth) || !separator('}', more)) return false;
      place(members, std::move(key), std::move(value));
    }
    out = Json::object();
    auto* object = out.get_ptr<Json::object_t*>();
    object->reserve(members.size());
    for (auto& [key, value] : members) object->emplace_back(std::move(key), std::move(value));
    members.clear();
    return true;
  }

  bool readString(std::string& out) {
    ++m_at;
    while (true) {
      const char* start = m_at;
      while (m_at != m_end && isPlainStringByte(*m_at)) ++m_at;
      out.append(start, m_at);
      if (atEnd()) return false;
      const auto byte = static_cast<unsigned char>(*m_at);
      if (byte == '"') {
        ++m_at;
        return true;
      }
      if (byte == '\\') {
        if (!readEscape(out)) return false;
      } else if (byte < 0x20 || !readUtf8Character(out)) {
        return false;
      }
    }
  }

  // Surrogate escapes, paired or lone, are left to the full reader.
  bool readEscape(std::string& out) {
    ++m_at;
    if (atEnd()) return false;
    const char c = *m_at++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    if (m_end - m_at < 4) return false;
    std::uint32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = hexValue(*m_at++);
      if (digit < 0) return false;
      cp = cp * 16 + static_cast<std::uint32_t>(digit);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    appendCodePoint(out, cp);
    return true;
  }

  // One well-formed UTF-8 character (the Unicode standard's table of byte
  // ranges, which nlohmann's reader checks too), copied to out.
  bool readUtf8Character(std::string& out) {
    const auto lead = static_cast<unsigned char>(*m_at);
    int continuations = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuations = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (m_end - m_at <= continuations) return false;
    for (int k = 1; k <= continuations; ++k) {
      const auto byte = static_cast<unsigned char>(m_at[k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
    }
    out.append(m_at, static_cast<std::size_t>(continuations + 1));
    m_at += continuations + 1;
    return true;
  }

  struct NumberText {
    const char* start;
    const char* intStart;
    const char* intEnd;
    const char* fracEnd;  // == intEnd + 1 + fraction digits, or intEnd without a fraction
    bool negative = false;
    bool integer = true;
    bool exponentTooLong = false;
    int exponent = 0;
  };

  bool readNumber(Json& out) {
    NumberText n{.start = m_at, .intStart = nullptr, .intEnd = nullptr, .fracEnd = nullptr};
    if (at('-')) {
      n.negative = true;
      ++m_at;
    }
    if (atEnd() || !isDigit(*m_at)) return false;
    n.intStart = m_at;
    // A leading zero ends the integer part: "01" is refused by what follows.
    if (*m_at == '0') {
      ++m_at;
    } else {
      while (m_at != m_end && isDigit(*m_at)) ++m_at;
    }
    n.intEnd = n.fracEnd = m_at;
    if (at('.')) {
      n.integer = false;
      ++m_at;
      if (atEnd() || !isDigit(*m_at)) return false;
      while (m_at != m_end && isDigit(*m_at)) ++m_at;
      n.fracEnd = m_at;
    }
    if (at('e') || at('E')) {
      n.integer = false;
      ++m_at;
      bool negativeExponent = false;
      if (at('+') || at('-')) negativeExponent = *m_at++ == '-';
      if (atEnd() || !isDigit(*m_at)) return false;
      for (; m_at != m_end && isDigit(*m_at); ++m_at) {
        if (n.exponent < 100000) n.exponent = n.exponent * 10 + (*m_at - '0');
        else n.exponentTooLong = true;
      }
      if (negativeExponent) n.exponent = -n.exponent;
    }
    if (n.integer && integerValue(n, out)) return true;
    if (!n.integer && exactDouble(n, out)) return true;
    return strtodValue(n.start, m_at, out);
  }

  // What strtoull or strtoll reads of the digits, while it fits; the rest,
  // as in nlohmann's reader, is read as a double.
  static bool integerValue(const NumberText& n, Json& out) {
    constexpr std::uint64_t kMax = ~std::uint64_t{0};
    std::uint64_t magnitude = 0;
    for (const char* c = n.intStart; c != n.intEnd; ++c) {
      const auto digit = static_cast<std::uint64_t>(*c - '0');
      if (magnitude > (kMax - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
    }
    if (!n.negative) {
      out = static_cast<Json::number_unsigned_t>(magnitude);
      return true;
    }
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (magnitude > kMinMagnitude) return false;
    out = magnitude == kMinMagnitude ? INT64_MIN : -static_cast<Json::number_integer_t>(magnitude);
    return true;
  }

  // Fifteen digits or fewer and a small power of ten: both are exact
  // doubles, so one multiplication or division rounds correctly, to what
  // strtod answers. Up to nineteen digits over a small power, the quotient
  // is within an ulp or two, and the nearest double is found by comparing
  // the decimal exactly with the midpoints beside it.
  static bool exactDouble(const NumberText& n, Json& out) {
    if (n.exponentTooLong) return false;
    std::uint64_t digits = 0;
    int significant = 0;
    int fractionDigits = 0;
    auto take = [&](const char* from, const char* to, bool fraction) {
      for (const char* c = from; c != to; ++c) {
        if (fraction) ++fractionDigits;
        if (significant == 0 && *c == '0') continue;
        if (++significant > kMaxCheckedDigits) return false;
        digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
      }
      return true;
    };
    if (!take(n.intStart, n.intEnd, false)) return false;
    if (n.fracEnd != n.intEnd && !take(n.intEnd + 1, n.fracEnd, true)) return false;
    const int power = n.exponent - fractionDigits;
    if (power < -22 || power > 22) return false;
    double value = 0;
    if (significant <= kMaxExactDigits) {
      value = static_cast<double>(digits);
      value = power >= 0 ? value * kExactPowersOfTen[static_cast<std::size_t>(power)]
                         : value / kExactPowersOfTen[static_cast<std::size_t>(-power)];
    } else if (power >= 0 || !nearestQuotient(digits, -power, value)) {
      return false;
    }
    out = n.negative ? -value : value;
    return true;
  }

  bool strtodValue(const char* from, const char* to, Json& out) const {
    std::string buffer(from, to);
    for (char& c : buffer) {
      if (c == '.') c = m_decimalPoint;
    }
    char* end = nullptr;
    const double value = std::strtod(buffer.c_str(), &end);
    // An infinite value is refused by the full reader, with its own message.
    if (end != buffer.c_str() + buffer.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
  }
};

}  // namespace

std::optional<Json> readJsonQuickly(std::string_view text) { return QuickReader(text).document(); }

}  // namespace tsr::internal
