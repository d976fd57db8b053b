// libFuzzer target for the reader of a font's `name` table: the bytes are a
// font file. Every input must be refused or yield names that are valid
// UTF-8 and within the length cap, whether the reader is given the whole
// file or, as the listing does, the head and then the table alone.
//
// Built by scripts/run-fuzzers.sh (clang, -DTSR_FUZZ=ON); run as
//   tessaryn_font_names_fuzz -max_total_time=60 host/fuzz/corpus/font_names/
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "fonts/name_table.h"

namespace {

using namespace tsr::fonts;

void require(bool condition) {
    if (!condition) std::abort();
}

bool valid_utf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (n == 0 || at + n > text.size()) return false;
        for (std::size_t i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        at += n;
    }
    return true;
}

void check(const std::optional<std::string>& name) {
    if (!name) return;
    require(valid_utf8(*name));
    require(name->size() <= 3 * kMaxNameUnits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::optional<FontNames> whole = read_font_names(file);
    const auto span = find_name_table(file.first(std::min(size, kFontHeadBytes)), size);
    require(whole.has_value() == span.has_value());
    if (!whole) return 0;
    require(std::uint64_t{span->offset} + span->length <= size);
    check(whole->typographic_family);
    check(whole->family);
    check(whole->full_name);
    const FontNames table = decode_name_table(file.subspan(span->offset, span->length));
    require(table.family == whole->family && table.full_name == whole->full_name &&
            table.typographic_family == whole->typographic_family);
    return 0;
}
