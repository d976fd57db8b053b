// Small font files made in memory for the tests: an offset table with one
// `name` table, and name records whose every field a test may set, so
// that records can point wherever a damaged font's would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsr::fonts::testing {

struct NameRecord {
    std::uint16_t platform = 3;
    std::uint16_t encoding = 1;
    std::uint16_t language = 0x409;
    std::uint16_t id = 1;
    std::u16string text;
    // Set to point the record elsewhere than at its own text.
    int offset_override = -1;
    int length_override = -1;
};

inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 8 & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

inline std::string name_table(const std::vector<NameRecord>& records) {
    std::string storage;
    std::string out;
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(records.size()));
    put16(out, static_cast<std::uint32_t>(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        const std::uint32_t offset = static_cast<std::uint32_t>(storage.size());
        for (char16_t unit : r.text) put16(storage, unit);
        put16(out, r.platform);
        put16(out, r.encoding);
        put16(out, r.language);
        put16(out, r.id);
        put16(out, r.length_override >= 0 ? r.length_override : static_cast<std::uint32_t>(2 * r.text.size()));
        put16(out, r.offset_override >= 0 ? r.offset_override : offset);
    }
    return out + storage;
}

// A TrueType offset table holding only the given `name` table.
inline std::string font_with_names(const std::string& table, std::uint32_t magic = 0x00010000) {
    std::string out;
    put32(out, magic);
    put16(out, 1);
    put16(out, 16);
    put16(out, 0);
    put16(out, 0);
    out += "name";
    put32(out, 0);
    put32(out, 12 + 16);
    put32(out, static_cast<std::uint32_t>(table.size()));
    return out + table;
}

}  // namespace tsr::fonts::testing
