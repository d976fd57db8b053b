// What the host checks before it writes a file from the page to a place the
// user chose: a plain name, a bounded size, and content that really is what
// the extension says. A page that wanted to write arbitrary bytes under an
// arbitrary name gets "publication.invalid" and nothing is written. Pure
// functions: they read no file and keep no state.
//
//   TRY(check_file_content(default_name, data));        // a PDF, PNG, SVG, …
//   TRY(check_package_files({"rose.exp", "rose.inf"}));  // a machine-file package
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kPublicationInvalid = "publication.invalid";
// 512 MiB: the largest film the recorder keeps.
inline constexpr std::size_t kMaxExportBytes = std::size_t{1} << 29;
inline constexpr std::string_view kFontBackupEntry = "tessaryn-font-library.json";

// The text after the last dot of the name's last component, ASCII
// lower-cased; "" without one, and for a name whose only dot leads it.
std::string lowercase_extension(std::string_view name);

// An SVG holds "<svg"; anything else is read as DXF and holds "SECTION" and "EOF".
bool sniff_vector_text(std::string_view name, std::string_view text);

// One stored or deflated entry named kFontBackupEntry in an archive with
// nothing else in it, whose JSON is a font-library backup of version 1.
bool is_font_library_backup(std::string_view data);

fw::Result<void> check_file_content(std::string_view name, std::string_view data);

// Every name safe, every extension a design (dst exp pes jef vp3 xxx tap) or
// a companion (inf bmp), and at least one design.
fw::Result<void> check_package_files(const std::vector<std::string>& names);

}  // namespace tsr::documents
