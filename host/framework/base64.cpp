/*
 * Turns bytes into Base64 text and back, three bytes against four characters at a time. Both
 * directions pack a group into a 24-bit number, first byte highest, and share one alphabet:
 * encoding indexes it, decoding goes through its inverse, built at compile time. Neither keeps
 * state between calls.
 */
#include "framework/base64.h"

#include <array>
#include <cstdint>

namespace tsr::fw {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Cannot clash with a real entry, since digit values stop at 63.
constexpr std::uint8_t kNotInAlphabet = 0xff;

constexpr std::array<std::uint8_t, 256> decoding_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& value : table) value = kNotInAlphabet;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecoding = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string text;
    text.reserve(base64_encoded_length(bytes.size()));
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16 | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                              static_cast<std::uint8_t>(bytes[at + 2]);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    std::size_t rest = bytes.size() - at;
    if (rest == 0) return text;
    // One or two bytes are left. The missing ones count as zero bits: the single byte 0x4d gives
    // 0x4d0000, digits 19 and 16, so "TQ==".
    std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
    if (rest == 2) group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
    return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Since the length is a multiple of four here, a non-empty text has a character before its
    // last.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Padding positions keep the value zero. An "=" elsewhere is looked up like any
            // character and rejected, as it is not in the alphabet.
            std::uint8_t value = 0;
            if (i < digits) {
                value = kDecoding[static_cast<unsigned char>(text[at + i])];
                if (value == kNotInAlphabet) return std::nullopt;
            }
            group = group << 6 | value;
        }
        bytes += static_cast<char>(group >> 16);
        if (digits > 2) bytes += static_cast<char>((group >> 8) & 0xff);
        if (digits > 3) bytes += static_cast<char>(group & 0xff);
        // The bits that no byte takes must be zero, or the text is not canonical.
        if (digits == 2 && (group & 0xffff) != 0) return std::nullopt;
        if (digits == 3 && (group & 0xff) != 0) return std::nullopt;
    }
    return bytes;
}

}  // namespace tsr::fw
