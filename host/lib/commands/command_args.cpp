/*
 * Turns the JSON body of a command request into typed arguments and words the failure when one
 * does not fit. Each public reader names a key and a converter; member finds the value, the
 * converter checks it, and nested lists and records are built from the same small converters. The
 * body is parsed at the first read and kept for the next ones. The first failure is kept too and
 * makes later reads answer empty values, so a handler can read all its keys and then check once,
 * before using any of them.
 */
#include "lib/commands/command_args.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tsr::commands {
namespace {

using nlohmann::json;

// Read in both directions, kind to text and text to kind; its order is also the order in which an
// unknown kind's failure lists the choices.
constexpr std::array<std::pair<DocumentKind, std::string_view>, 5> kDocumentKinds = {{
    {DocumentKind::Project, "project"},
    {DocumentKind::Stitch, "stitch"},
    {DocumentKind::ProjectSession, "project-session"},
    {DocumentKind::StitchSession, "stitch-session"},
    {DocumentKind::Recent, "recent"},
}};

// Shortest text that reads back as the same double, never in exponent form
// (1e21 is written with all its zeros), with ".0" added to whole numbers so
// that it still reads as a fraction.
std::string fraction_text(double value) {
    // Infinities and NaN have no exponent part, so the parsing below would not find its "e".
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
    std::array<char, 64> buffer;
    // Without a precision, to_chars gives the fewest digits that read back as the same value:
    // 1234.5 becomes "1.2345e+03".
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (ec != std::errc()) return std::to_string(value);
    std::string_view text(buffer.data(), end - buffer.data());
    std::string sign = text.starts_with('-') ? "-" : "";
    if (!sign.empty()) text.remove_prefix(1);
    std::size_t e = text.find('e');
    int exponent = std::stoi(std::string(text.substr(e + 1)));
    // The digits without their point: "1.2345" gives "12345", and with exponent 3 the point
    // belongs after the fourth digit.
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    std::string out;
    int point = exponent + 1;  // digits before the decimal point
    // 0.00125 is "1.25e-03": digits "125", point -2, so two zeros go in between and the text is
    // "0.00125".
    if (point <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        // 1e21 has the digit "1" and point 22, so 21 zeros follow it before ".0". Zero itself
        // comes here with point 1 and gives "0.0".
        out = digits + std::string(point - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, point) + "." + digits.substr(point);
    }
    return sign + out;
}

// A string as the descriptions quote it: in double quotes, with quotes,
// backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[12];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

template <typename T>
using Converted = fw::Result<T>;

// For a value of the wrong kind, such as 1.5 where u64 is wanted; invalid_value is for an integer
// outside the range, such as -1.
fw::Error invalid_type(const json& found, std::string_view expected) {
    return fw::Error::from_text("invalid type: " + describe_json_value(found) + ", expected " + std::string(expected));
}

fw::Error invalid_value(const json& found, std::string_view expected) {
    return fw::Error::from_text("invalid value: " + describe_json_value(found) + ", expected " + std::string(expected));
}

Converted<std::string> to_text(const json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get_ref<const std::string&>();
}

Converted<bool> to_flag(const json& value) {
    if (!value.is_boolean()) return invalid_type(value, "a boolean");
    return value.get<bool>();
}

// An integer that the reader holds as signed is negative, or is "-0".
std::optional<std::uint64_t> unsigned_value(const json& value) {
    // Asked first because numbers above the signed maximum would not survive the int64_t read
    // below.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::int64_t>();
    return std::nullopt;
}

Converted<std::uint64_t> to_u64(const json& value) {
    if (auto number = unsigned_value(value)) return *number;
    // is_number_integer holds for signed and unsigned alike, so what is left here is a negative
    // number. An integer too large for 64 bits was parsed as floating point and fails as a wrong
    // type instead.
    if (value.is_number_integer()) return invalid_value(value, "u64");
    return invalid_type(value, "u64");
}

Converted<std::uint8_t> to_byte(const json& value) {
    auto number = unsigned_value(value);
    // 255 passes; 256 and -1 fall through to "invalid value", and 1.0 to "invalid type", as it is
    // held as floating point.
    if (number && *number <= 255) return static_cast<std::uint8_t>(*number);
    if (value.is_number_integer()) return invalid_value(value, "u8");
    return invalid_type(value, "u8");
}

// Converts the elements in order and gives up the whole list at the first that fails, with that
// element's own failure and no index. An empty array gives an empty list.
template <typename T>
Converted<std::vector<T>> to_list(const json& value, Converted<T> (*convert)(const json&)) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<T> out;
    out.reserve(value.size());
    for (const json& element : value) out.push_back(TRY(convert(element)));
    return out;
}

// Bytes arrive as an array of numbers: [1, 256] fails as a whole with "invalid value: integer
// `256`, expected u8".
Converted<Bytes> to_bytes(const json& value) { return to_list(value, to_byte); }
Converted<std::vector<std::string>> to_texts(const json& value) { return to_list(value, to_text); }

enum class Field {
    Required,   // a missing field fails
    Defaulted,  // a missing field keeps its default
};

// Callers check for an object first, since find on any other value finds nothing and a wrong type
// would be reported as a missing field. Only absence keeps a default: a field that is present as
// null still goes to the converter and fails there.
template <typename T>
fw::Result<void> field(const json& record, const char* name, T& out, Converted<T> (*convert)(const json&),
                       Field presence = Field::Required) {
    auto it = record.find(name);
    if (it == record.end()) {
        if (presence == Field::Required) return fw::Error::from_text(std::string("missing field `") + name + "`");
        return {};
    }
    out = TRY(convert(*it));
    return {};
}

// Fields are checked in the order written here, which decides the failure reported when several
// are wrong; fields with other names are ignored.
Converted<Sidecar> to_sidecar(const json& value) {
    if (!value.is_object()) return invalid_type(value, "struct Sidecar");
    Sidecar out;
    TRY(field(value, "ext", out.ext, to_text));
    TRY(field(value, "data", out.data, to_bytes));
    return out;
}

Converted<std::vector<Sidecar>> to_sidecars(const json& value) { return to_list(value, to_sidecar); }

Converted<NamedFile> to_named_file(const json& value) {
    if (!value.is_object()) return invalid_type(value, "struct NamedFile");
    NamedFile out;
    TRY(field(value, "name", out.name, to_text));
    TRY(field(value, "data", out.data, to_bytes));
    TRY(field(value, "sidecars", out.sidecars, to_sidecars, Field::Defaulted));
    return out;
}

Converted<std::vector<NamedFile>> to_named_files(const json& value) { return to_list(value, to_named_file); }

Converted<DocumentKind> to_document_kind(const json& value) {
    if (!value.is_string()) return invalid_type(value, "a document kind");
    const std::string& text = value.get_ref<const std::string&>();
    for (const auto& [kind, name] : kDocumentKinds)
        if (text == name) return kind;
    std::string detail = "unknown variant `" + text + "`, expected one of ";
    // The first name gets an opening backtick, the later ones a comma before it: `project`,
    // `stitch` and so on.
    for (std::size_t i = 0; i < kDocumentKinds.size(); ++i)
        detail += (i ? ", `" : "`") + std::string(kDocumentKinds[i].second) + "`";
    return fw::Error::from_text(std::move(detail));
}

// Passes on a copy of whatever JSON stands at the key, so false, 0 and "" are accepted; only null
// is refused.
Converted<json> to_value(const json& value) {
    if (value.is_null()) return invalid_type(value, "a JSON value");
    return value;
}

}  // namespace

// A kind that is not in the table gives an empty text.
std::string_view document_kind_text(DocumentKind kind) {
    for (const auto& [k, name] : kDocumentKinds)
        if (k == kind) return name;
    return {};
}

// Scalars are described with their value, arrays and objects by kind alone, so a large argument
// does not swell the message.
std::string describe_json_value(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "unit value";
        case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case json::value_t::number_float: return "floating point `" + fraction_text(value.get<double>()) + "`";
        case json::value_t::string: return "string " + quoted(value.get_ref<const std::string&>());
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        case json::value_t::binary: return "byte array";
        case json::value_t::discarded: break;
    }
    return "unit value";
}

// For key path of command delete_known_file the text starts "invalid args `path` for command
// `delete_known_file`: " and ends with the detail.
std::string argument_failure(std::string_view key, std::string_view command, std::string_view detail) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(detail);
    return text;
}

CommandArgs::CommandArgs(std::string_view command, const fw::InvokeRequest& request)
    : m_command(command), m_request(request) {}

// Overwrites without looking. The first failure still wins, because member answers nullptr once
// one is set and the readers then return before converting anything.
void CommandArgs::fail(std::string_view key, std::string_view detail) {
    m_failure = argument_failure(key, m_command, detail);
}

// Answers nullptr both for a failure, which is then recorded, and for an optional key that is
// absent or null, which is not one. The pointer leads into m_payload, which is parsed once and not
// replaced here.
const json* CommandArgs::member(std::string_view key, Presence presence) {
    if (m_failure) return nullptr;
    // A bytes payload has no keys to look up, so even an optional read fails on it.
    if (m_request.raw_body) {
        fail(key, "command " + std::string(m_command) + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
        return nullptr;
    }
    // The false turns off exceptions: malformed text gives a discarded value, which the next check
    // turns into a failure.
    if (!m_payload) m_payload = json::parse(m_request.body, nullptr, false);
    if (m_payload->is_discarded()) {
        fail(key, "the arguments of command " + std::string(m_command) + " are not valid JSON");
        return nullptr;
    }
    // Valid JSON that is not an object, such as an array, counts as having no keys: required reads
    // fail as missing, optional ones answer nothing.
    auto it = m_payload->is_object() ? m_payload->find(key) : m_payload->end();
    bool present = m_payload->is_object() && it != m_payload->end();
    // A null counts as absent for optional keys only; for a required one it goes on to the
    // converter, which refuses it as "unit value".
    if (presence == Presence::Optional && (!present || it->is_null())) return nullptr;
    if (!present) {
        fail(key, "command " + std::string(m_command) + " missing required key " + std::string(key));
        return nullptr;
    }
    return &*it;
}

// The empty value answered on failure, such as 0 or "", looks like a real argument; only the
// recorded failure tells them apart.
template <typename T, typename Convert>
T CommandArgs::read(std::string_view key, Convert convert) {
    const json* found = member(key, Presence::Required);
    if (!found) return T{};
    auto converted = convert(*found);
    if (!converted) {
        fail(key, converted.error().text());
        return T{};
    }
    return converted.release_value();
}

// An empty answer means absent, null or failed, so the failure must be checked before it is taken
// as "not given".
template <typename T, typename Convert>
std::optional<T> CommandArgs::read_optional(std::string_view key, Convert convert) {
    const json* found = member(key, Presence::Optional);
    if (!found) return std::nullopt;
    auto converted = convert(*found);
    if (!converted) {
        fail(key, converted.error().text());
        return std::nullopt;
    }
    return converted.release_value();
}

std::string CommandArgs::text(std::string_view key) { return read<std::string>(key, to_text); }
std::optional<std::string> CommandArgs::optional_text(std::string_view key) {
    return read_optional<std::string>(key, to_text);
}
bool CommandArgs::flag(std::string_view key) { return read<bool>(key, to_flag); }
std::optional<bool> CommandArgs::optional_flag(std::string_view key) { return read_optional<bool>(key, to_flag); }
std::uint64_t CommandArgs::u64(std::string_view key) { return read<std::uint64_t>(key, to_u64); }
Bytes CommandArgs::bytes(std::string_view key) { return read<Bytes>(key, to_bytes); }
std::vector<std::string> CommandArgs::texts(std::string_view key) {
    return read<std::vector<std::string>>(key, to_texts);
}
std::vector<NamedFile> CommandArgs::named_files(std::string_view key) {
    return read<std::vector<NamedFile>>(key, to_named_files);
}
// An absent key answers nothing while [] answers an empty list, so the caller can tell the two
// apart.
std::optional<std::vector<Sidecar>> CommandArgs::optional_sidecars(std::string_view key) {
    return read_optional<std::vector<Sidecar>>(key, to_sidecars);
}
DocumentKind CommandArgs::document_kind(std::string_view key) { return read<DocumentKind>(key, to_document_kind); }
json CommandArgs::value(std::string_view key) { return read<json>(key, to_value); }

}  // namespace tsr::commands
