#include "documents/file_name_characters.h"

namespace tsr::documents {
namespace {

// U+0080 to U+009F: C2 80 to C2 9F.
bool is_c1_control(unsigned char lead, unsigned char next) { return lead == 0xc2 && next >= 0x80 && next <= 0x9f; }

// U+061C (arabic letter mark): D8 9C.
bool is_arabic_letter_mark(std::string_view rest) { return rest.starts_with("\xd8\x9c"); }

// U+200E, U+200F, U+2028 to U+202E (E2 80 ..) and U+2066 to U+2069 (E2 81 ..).
bool is_general_punctuation_control(std::string_view rest) {
    if (rest.size() < 3 || static_cast<unsigned char>(rest[0]) != 0xe2) return false;
    const auto second = static_cast<unsigned char>(rest[1]);
    const auto third = static_cast<unsigned char>(rest[2]);
    if (second == 0x80) return third == 0x8e || third == 0x8f || (third >= 0xa8 && third <= 0xae);
    if (second == 0x81) return third >= 0xa6 && third <= 0xa9;
    return false;
}

}  // namespace

bool has_hidden_character(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return true;
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        const std::string_view rest = name.substr(i);
        if (is_c1_control(c, next) || is_arabic_letter_mark(rest) || is_general_punctuation_control(rest)) return true;
    }
    return false;
}

}  // namespace tsr::documents
