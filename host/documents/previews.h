// The preview picture of a document file, without opening the document: the
// second section of a sealed file, or the "preview" member of a plain JSON
// file, as a PNG data URL. Only paths the user chose in this session are
// read, and only when they name a regular file.
//
//   auto preview = load_document_preview(&ring, "/home/a/Documents/rose.tsr");
//   // "data:image/png;base64,iVBOR…", null (no preview), or the failure's text
//
// Also the check of a preview that comes from the page before it is sealed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr std::string_view kPreviewPrefix = "data:image/png;base64,";
// The base64 length of 4 MiB.
inline constexpr std::size_t kMaxPreviewBase64 = 5592408;
inline constexpr std::uint64_t kMaxJsonPreviewFile = 536870912;
inline constexpr std::size_t kMaxJsonPreviewValue = 5592470;
inline constexpr std::uint32_t kMaxPreviewSide = 2048;

// At least 33 bytes, the PNG signature, "IHDR" at byte 12, and a width and
// height of 1 to 2048; nothing more of the file is examined.
bool is_accepted_png(std::string_view bytes);

// Both preview commands: refuses a path not chosen in this session, then
// reads the preview by the file's first bytes. Without a ring (`ring` is
// null) a sealed file answers "documents.key".
fw::Result<std::optional<std::string>> load_document_preview(const KeyRing* ring, const std::filesystem::path& path);

// The second section of a sealed file, which must be an accepted PNG; the
// body is neither read nor verified.
fw::Result<std::optional<std::string>> read_container_preview(const KeyRing& ring, const std::filesystem::path& path);

// The first `"preview":"` in the raw bytes of the file, whatever the JSON
// around it, and the text up to the next quote: answered when it is a PNG
// data URL (not checked further), null otherwise or when there is none.
fw::Result<std::optional<std::string>> read_json_preview(const std::filesystem::path& path);

// The PNG of a preview data URL; nothing for no preview.
fw::Result<std::optional<std::string>> decode_preview_data_url(std::optional<std::string_view> text);

}  // namespace tsr::documents
