/*
 * Finds the "name" table of a font file and decodes the family and full names in it to UTF-8.
 * `read_font_names` joins the two steps for a file held in memory; `find_name_table` needs only
 * the start of the file and its size, so the table can also be fetched separately and given to
 * `decode_name_table`. Sizes and offsets from the file are checked before the bytes behind them
 * are read. A bad table directory gives no result at all, while a bad name record costs only that
 * record or the ones after it.
 */
#include "fonts/name_table.h"

#include <algorithm>

namespace tsr::fonts {
namespace {

// Big-endian, with no bounds check: the caller must have made sure that `at + 2` bytes exist, or
// `at + 4` for `u32`.
std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) << 16 | u16(bytes, at + 2);
}

// Expects a whole code point, with surrogates already joined. For example U+20AC takes the
// three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Strict UTF-16 big-endian: an odd length or an unpaired surrogate makes
// the record undecodable rather than quietly altered.
std::optional<std::string> decode_utf16be(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0 || bytes.size() / 2 > kMaxNameUnits) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t unit = u16(bytes, at);
        // A low surrogate in first place has no partner before it, since a proper pair is consumed
        // as a whole below.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 4 > bytes.size()) return std::nullopt;
            char32_t low = u16(bytes, at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step
            // of 2 then skips the low half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        append_utf8(out, unit);
    }
    return out;
}

// Picks the platform and encoding pairs whose text is UTF-16 big-endian, the only form decoded
// here. Records in other encodings are passed over.
bool counts(std::uint16_t platform, std::uint16_t encoding) {
    return platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1));
}

}  // namespace

std::optional<TableSpan> find_name_table(std::span<const std::uint8_t> head, std::uint64_t file_size) {
    if (head.size() < 12 || head.size() > file_size) return std::nullopt;
    const std::uint32_t version = u32(head, 0);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return std::nullopt;
    const std::size_t tables = std::min<std::size_t>(u16(head, 4), 512);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        // Records lie in sequence, so once one runs past the head the later ones do too, and the
        // table counts as not found.
        if (record + 16 > head.size()) return std::nullopt;
        if (u32(head, record) != 0x6E616D65 /* name */) continue;
        const TableSpan span{u32(head, record + 8), u32(head, record + 12)};
        if (span.length < 6 || span.length > kMaxNameTableBytes) return std::nullopt;
        // Added in 64 bits, because in 32 bits an offset of 0xFFFFFFF0 with a length of 0x20 would
        // wrap to 0x10 and pass.
        if (std::uint64_t{span.offset} + span.length > file_size) return std::nullopt;
        return span;
    }
    return std::nullopt;
}

FontNames decode_name_table(std::span<const std::uint8_t> table) {
    FontNames names;
    if (table.size() < 6) return names;
    const std::size_t count = u16(table, 2);
    const std::size_t storage = u16(table, 4);
    if (storage > table.size()) return names;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 6 + 12 * i;
        if (record + 12 > table.size()) break;
        if (!counts(u16(table, record), u16(table, record + 2))) continue;
        std::optional<std::string>* slot = nullptr;
        switch (u16(table, record + 6)) {
            case 16: slot = &names.typographic_family; break;
            case 1: slot = &names.family; break;
            case 4: slot = &names.full_name; break;
            default: continue;
        }
        // The first record that decodes wins. One that fails to decode leaves the slot empty, so a
        // later record of the same id can still fill it.
        if (*slot) continue;
        const std::size_t length = u16(table, record + 8);
        const std::size_t start = storage + u16(table, record + 10);
        // Skips only this record, as the text of the next one may lie within the table.
        if (start + length > table.size()) continue;
        *slot = decode_utf16be(table.subspan(start, length));
    }
    return names;
}

std::optional<FontNames> read_font_names(std::span<const std::uint8_t> file) {
    // A file shorter than the head size is passed whole, since `first` must not be asked for more
    // than there is. The span that comes back was checked against the file size, so the `subspan`
    // below stays inside.
    auto span = find_name_table(file.first(std::min(file.size(), kFontHeadBytes)), file.size());
    if (!span) return std::nullopt;
    return decode_name_table(file.subspan(span->offset, span->length));
}

}  // namespace tsr::fonts
