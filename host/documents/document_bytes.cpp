#include "documents/document_bytes.h"

#include <new>

#include <nlohmann/json.hpp>

#include "documents/internal/utf8.h"
#include "framework/base64.h"

namespace tsr::documents {
namespace {

using nlohmann::json;

fw::Error invalid() { return codec_error(CodecError::Invalid); }
fw::Error too_large() { return codec_error(CodecError::TooLarge); }

// Reads a JSON request as it streams past, so that an array of half a
// billion byte values costs its bytes and not a tree of half a billion
// values. A top-level array keeps its elements as bytes and counts them
// however they look; a top-level object keeps the text of its last "data".
class RequestReader final : public nlohmann::json_sax<json> {
public:
    enum class Top { Unknown, Array, Object, Other };

    explicit RequestReader(RequestLimits limits) : m_limits(limits) {}

    fw::Result<std::string> answer() {
        if (m_top == Top::Array) {
            if (m_elements > m_limits.bytes || m_out_of_memory) return too_large();
            if (m_bad_element) return invalid();
            return std::move(m_bytes);
        }
        if (m_top != Top::Object || !m_data) return invalid();
        if (m_data->size() > m_limits.base64) return too_large();
        std::optional<std::string> decoded = fw::base64_decode(*m_data);
        if (!decoded) return invalid();
        if (decoded->size() > m_limits.bytes) return too_large();
        return std::move(*decoded);
    }

    bool null() override { return scalar(Value::Other); }
    bool boolean(bool) override { return scalar(Value::Other); }
    bool number_integer(number_integer_t value) override {
        return value < 0 ? scalar(Value::Other) : byte(static_cast<std::uint64_t>(value));
    }
    bool number_unsigned(number_unsigned_t value) override { return byte(value); }
    // A fraction is no byte, not even 1.0.
    bool number_float(number_float_t, const string_t&) override { return scalar(Value::Other); }
    bool string(string_t& value) override {
        if (m_depth == 1 && m_top == Top::Object && m_key_is_data) {
            m_data = std::move(value);
            return true;
        }
        return scalar(Value::Other);
    }
    bool binary(binary_t&) override { return scalar(Value::Other); }
    bool start_object(std::size_t) override { return open(Top::Object); }
    bool key(string_t& name) override {
        if (m_depth == 1) m_key_is_data = name == "data";
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Top::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_top = Top::Other;
        return false;
    }

private:
    enum class Value { Byte, Other };

    bool open(Top kind) {
        if (m_depth == 0) m_top = kind;
        if (m_depth == 1) element(Value::Other, 0);
        forget_data_that_is_no_text();
        ++m_depth;
        return keep_going();
    }
    bool close() {
        --m_depth;
        return true;
    }
    bool byte(std::uint64_t value) { return value <= 255 ? scalar(Value::Byte, value) : scalar(Value::Other); }
    bool scalar(Value value, std::uint64_t number = 0) {
        if (m_depth == 0) m_top = Top::Other;
        if (m_depth == 1) element(value, number);
        forget_data_that_is_no_text();
        return keep_going();
    }
    // A later "data" decides, and one that is no text leaves no data at all.
    void forget_data_that_is_no_text() {
        if (m_depth == 1 && m_top == Top::Object && m_key_is_data) m_data.reset();
    }
    void element(Value value, std::uint64_t number) {
        if (m_top != Top::Array) return;
        ++m_elements;
        if (value == Value::Other) m_bad_element = true;
        if (m_bad_element || m_out_of_memory || m_elements > m_limits.bytes) return;
        try {
            m_bytes.push_back(static_cast<char>(number));
        } catch (const std::bad_alloc&) {
            m_out_of_memory = true;
            m_bytes = {};
        }
    }
    // Past the limit the answer is known; reading on would only cost time.
    bool keep_going() const { return m_top != Top::Other && m_elements <= m_limits.bytes; }

    RequestLimits m_limits;
    Top m_top = Top::Unknown;
    int m_depth = 0;
    bool m_key_is_data = false;
    std::optional<std::string> m_data;
    std::size_t m_elements = 0;
    bool m_bad_element = false;
    bool m_out_of_memory = false;
    std::string m_bytes;
};

// Past the byte-order marks and then the white space at its start, a
// plain document must open with '{'.
bool opens_with_brace(std::string_view text) {
    std::size_t at = 0;
    std::optional<char32_t> c = internal::next_code_point(text, at);
    while (c == U'\uFEFF') c = internal::next_code_point(text, at);
    while (c && internal::is_white_space(*c)) c = internal::next_code_point(text, at);
    return c == U'{';
}

}  // namespace

fw::Result<std::string> decode_request_bytes(std::string_view body, BodyForm form, RequestLimits limits) {
    if (form == BodyForm::Raw) {
        if (body.size() > limits.bytes) return too_large();
        return std::string(body);
    }
    RequestReader reader(limits);
    json::sax_parse(body, &reader);
    return reader.answer();
}

fw::Result<std::string> open_document_bytes(const KeyRing* ring, std::string bytes) {
    if (is_container(bytes)) {
        if (!ring) return codec_error(CodecError::Key);
        DecodedDocument document = TRY(decode_document(*ring, bytes));
        const auto kind = static_cast<Kind>(document.kind);
        if (kind != Kind::Project && kind != Kind::Stitch) return invalid();
        return std::move(document.body);
    }
    if (!internal::is_valid_utf8(bytes) || !opens_with_brace(bytes)) return invalid();
    return bytes;
}

}  // namespace tsr::documents
