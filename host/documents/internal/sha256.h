// SHA-256 as the documents name and check their files: 64 lower-case
// hexadecimal digits, of bytes in memory or of an open file read in blocks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "framework/system.h"

namespace tsr::documents::internal {

std::optional<std::string> sha256_hex(std::string_view bytes);
// From where the file stands to its end, in reads of 64 KiB; a failed read is "documents.io".
fw::Result<std::string> sha256_hex_of_file(const fw::system::FileDescriptor& fd);

}  // namespace tsr::documents::internal
