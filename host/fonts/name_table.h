// The names a TrueType or OpenType file gives itself, read from its `name`
// table with every offset and count checked against the bytes at hand: a
// table or record that points outside them is passed over, never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tsr::fonts {

// The first decoded text of each name the listing uses, as UTF-8.
struct FontNames {
    std::optional<std::string> typographic_family;  // name ID 16
    std::optional<std::string> family;              // name ID 1
    std::optional<std::string> full_name;           // name ID 4
};

// Where the first face's `name` table lies in a file of `file_size` bytes,
// from the head of the file (its table directory); nothing when the head is
// not a TrueType or OpenType face or the table lies outside the file.
struct TableSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
std::optional<TableSpan> find_name_table(std::span<const std::uint8_t> head, std::uint64_t file_size);

// How much of a file's head `find_name_table` may need: the offset table and
// the most table records it looks at.
inline constexpr std::size_t kFontHeadBytes = 12 + 16 * 512;

// A `name` table larger than this is refused: real ones are a few kilobytes.
inline constexpr std::uint32_t kMaxNameTableBytes = 1 << 20;

// A record longer than this many UTF-16 units is passed over.
inline constexpr std::size_t kMaxNameUnits = 1024;

// The names of one `name` table. Only Unicode-platform records (any
// encoding) and Windows-platform records in the symbol or BMP encoding
// count, whatever their language; the first record of an ID that decodes
// as UTF-16 big-endian wins.
FontNames decode_name_table(std::span<const std::uint8_t> table);

// Both steps over a whole file in memory; nothing when it is not a font.
std::optional<FontNames> read_font_names(std::span<const std::uint8_t> file);

}  // namespace tsr::fonts
