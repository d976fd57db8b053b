/*
 * Decides whether a name and its bytes may be exported, working on memory alone. A single file has
 * to pass the name and size checks, and then its extension picks the test for its content: leading
 * bytes, a text search or a full reading of a zip archive. The archive path goes from the local
 * header to the directory, the unpacked bytes and finally the JSON inside, and each step relies on
 * bounds that the one before has proved. Packages are judged by their names only.
 */
#include "documents/export_checks.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "documents/atomic_files.h"
#include "documents/internal/utf8.h"

namespace tsr::documents {
namespace {

constexpr std::array<std::string_view, 7> kDesignExtensions = {"dst", "exp", "pes", "jef", "vp3", "xxx", "tap"};
constexpr std::array<std::string_view, 2> kCompanionExtensions = {"inf", "bmp"};

fw::Error invalid() { return fw::Error::from_text(kPublicationInvalid); }

// substr clamps to the data's length, so data shorter than the magic compares unequal instead of
// reading past the end.
bool begins_with(std::string_view data, std::string_view magic) { return data.substr(0, magic.size()) == magic; }

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& list, std::string_view ext) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

bool content_matches(std::string_view ext, std::string_view data, std::string_view name) {
    using namespace std::string_view_literals;
    if (ext == "pdf") return begins_with(data, "%PDF-");
    if (ext == "png") return begins_with(data, "\x89PNG\r\n\x1a\n"sv);
    if (ext == "jpg" || ext == "jpeg") return begins_with(data, "\xff\xd8\xff"sv);
    if (ext == "bmp") return begins_with(data, "BM");
    if (ext == "webm") return begins_with(data, "\x1a\x45\xdf\xa3"sv);
    // The first four bytes are a box size that varies, so the type at 4 to 7 is compared. Twelve
    // bytes leave room for the size, the type and a four-byte brand.
    if (ext == "mp4") return data.size() >= 12 && data.substr(4, 4) == "ftyp";
    if (ext == "svg" || ext == "dxf") return internal::is_valid_utf8(data) && sniff_vector_text(name, data);
    if (ext == "zip") return is_font_library_backup(data);
    // Unlisted extensions end here, including an empty one and machine formats such as dst, which
    // pass only through check_package_files.
    return false;
}

// Little-endian fields of the archive; every read is bounds-checked by the caller.
std::uint32_t u16(std::string_view d, std::size_t at) {
    // The casts keep bytes from 0x80 up from being sign-extended. The bytes 34 12 (hex) give
    // 0x1234.
    return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}
std::uint32_t u32(std::string_view d, std::size_t at) { return u16(d, at) | (u16(d, at + 2) << 16); }

struct LocalEntry {
    std::uint32_t method, crc, compressed, size;
    std::size_t data_at;
};

// The local header at 0 and where the entry's data starts.
std::optional<LocalEntry> read_local_header(std::string_view d) {
    // The fixed part of the header is 30 bytes, which covers the fixed fields read below.
    if (d.size() < 30 || !begins_with(d, "PK\x03\x04")) return std::nullopt;
    // Among the flags refused are encryption and bit 3, which moves the CRC and sizes behind the
    // data, where this reader does not look.
    if ((u16(d, 6) & ~0x0800u) != 0) return std::nullopt;  // only the UTF-8 name flag
    LocalEntry entry{u16(d, 8), u32(d, 14), u32(d, 18), u32(d, 22), 0};
    if (entry.method != 0 && entry.method != 8) return std::nullopt;
    // Also caps the buffer that inflate_raw allocates from this declared size.
    if (entry.size > kMaxExportBytes) return std::nullopt;
    const std::size_t name_length = u16(d, 26), extra = u16(d, 28);
    if (name_length != kFontBackupEntry.size() || d.size() < 30 + name_length) return std::nullopt;
    if (d.substr(30, name_length) != kFontBackupEntry) return std::nullopt;
    // Not yet compared with the archive's length, since extra can add up to 65535;
    // directory_matches does that before the data is sliced.
    entry.data_at = 30 + name_length + extra;
    return entry;
}

// The central header right after the data, and the end record right after
// it with nothing behind: the archive holds this one entry and no more.
bool directory_matches(std::string_view d, const LocalEntry& entry) {
    const std::size_t central = entry.data_at + entry.compressed;
    // The first test catches a sum that wrapped around, the second keeps the subtraction in the
    // third from going below zero.
    if (central < entry.data_at || central > d.size() || d.size() - central < 46) return false;
    if (!begins_with(d.substr(central), "PK\x01\x02")) return false;
    const std::size_t name_length = u16(d, central + 28);
    const std::size_t central_size = 46 + name_length + u16(d, central + 30) + u16(d, central + 32);
    if (name_length != kFontBackupEntry.size() || d.size() - central < central_size) return false;
    if (d.substr(central + 46, name_length) != kFontBackupEntry) return false;
    // The central copy has to agree with the local header, and the entry's offset has to be 0, so
    // both headers describe the same data at the start of the archive.
    if (u32(d, central + 16) != entry.crc || u32(d, central + 20) != entry.compressed ||
        u32(d, central + 24) != entry.size || u32(d, central + 42) != 0) {
        return false;
    }
    const std::size_t end = central + central_size;
    if (d.size() - end < 22 || !begins_with(d.substr(end), "PK\x05\x06")) return false;
    if (u16(d, end + 8) != 1 || u16(d, end + 10) != 1) return false;
    if (u32(d, end + 12) != central_size || u32(d, end + 16) != central) return false;
    // An archive comment is allowed, but its stated length has to end exactly at the last byte;
    // one byte more or less is refused.
    return d.size() == end + 22 + u16(d, end + 20);
}

// Raw DEFLATE through GIO, stopping one byte past the declared size.
std::optional<std::string> inflate_raw(std::string_view data, std::size_t declared) {
    GZlibDecompressor* decompressor = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW);
    // The spare byte exposes a stream longer than declared. With 10 declared and 25 produced, the
    // loop stops at 11, and the caller refuses because 11 is not 10.
    std::string out(declared + 1, '\0');
    std::size_t in_at = 0, out_at = 0;
    bool finished = false, failed = false;
    while (!finished && !failed && out_at < out.size()) {
        gsize read = 0, written = 0;
        GError* error = nullptr;
        GConverterResult result = g_converter_convert(
            G_CONVERTER(decompressor), data.data() + in_at, data.size() - in_at, out.data() + out_at,
            out.size() - out_at, G_CONVERTER_INPUT_AT_END, &read, &written, &error);
        in_at += read;
        out_at += written;
        if (result == G_CONVERTER_ERROR) {
            g_clear_error(&error);
            // Sets a flag instead of returning, so the decompressor is released on this path too.
            failed = true;
        }
        finished = result == G_CONVERTER_FINISHED;
        // A call that neither reads nor writes would otherwise repeat forever.
        if (result == G_CONVERTER_CONVERTED && read == 0 && written == 0) failed = true;
    }
    g_object_unref(decompressor);
    if (failed) return std::nullopt;
    out.resize(out_at);
    return out;
}

std::uint32_t crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when that bit is set. Empty data leaves the start value, and its
        // complement is 0.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool is_font_backup_record(std::string_view json) {
    // With exceptions off, broken JSON yields a discarded value, which is not an object and fails
    // the next test.
    const nlohmann::json record = nlohmann::json::parse(json, nullptr, false);
    if (!record.is_object()) return false;
    auto kind = record.find("kind"), version = record.find("version"), fonts = record.find("fonts");
    if (kind == record.end() || version == record.end() || fonts == record.end()) return false;
    // The version has to be a plain integer: 1 passes, 1.0 and "1" do not. Up to 4096 fonts are
    // accepted, and their contents are not examined here.
    return kind->is_string() && *kind == "tessaryn-font-library" && version->is_number_unsigned() &&
           *version == 1 && fonts->is_array() && fonts->size() <= 4096;
}

}  // namespace

std::string lowercase_extension(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension, so .pdf gives "".
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

bool sniff_vector_text(std::string_view name, std::string_view text) {
    if (lowercase_extension(name) == "svg") return text.find("<svg") != std::string_view::npos;
    // The two words may stand in any order; only their presence counts, in this exact case.
    return text.find("SECTION") != std::string_view::npos && text.find("EOF") != std::string_view::npos;
}

bool is_font_library_backup(std::string_view data) {
    const std::optional<LocalEntry> entry = read_local_header(data);
    // Must come before the slice below: it proves that data_at plus compressed lies inside the
    // data.
    if (!entry || !directory_matches(data, *entry)) return false;
    const std::string_view stored = data.substr(entry->data_at, entry->compressed);
    std::optional<std::string> bytes =
        entry->method == 0 ? std::optional<std::string>(stored) : inflate_raw(stored, entry->size);
    // For a stored entry the size test also catches differing compressed and plain sizes, as those
    // bytes are taken unchanged.
    if (!bytes || bytes->size() != entry->size || crc32(*bytes) != entry->crc) return false;
    return is_font_backup_record(*bytes);
}

fw::Result<void> check_file_content(std::string_view name, std::string_view data) {
    if (!is_safe_file_name(name) || data.empty() || data.size() > kMaxExportBytes) return invalid();
    if (!content_matches(lowercase_extension(name), data, name)) return invalid();
    return {};
}

fw::Result<void> check_package_files(const std::vector<std::string>& names) {
    bool any_design = false;
    for (const std::string& name : names) {
        if (!is_safe_file_name(name)) return invalid();
        const std::string ext = lowercase_extension(name);
        const bool design = is_one_of(kDesignExtensions, ext);
        if (!design && !is_one_of(kCompanionExtensions, ext)) return invalid();
        any_design = any_design || design;
    }
    // An empty list ends here as well, because no design was seen.
    if (!any_design) return invalid();
    return {};
}

}  // namespace tsr::documents
