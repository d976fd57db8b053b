// The stitch document: an opened machine stitch file edited as colour
// blocks of needle positions, and its own JSON file of kind
// "tessaryn-stitchdoc" (versions 1 to 3; the older kind "hemforge-stitchdoc"
// opens too). Positions are millimetres in memory and tenths of a
// millimetre in the file.
//
// The file numbers its commands stitch 0, jump 1, trim 2, stop 3,
// colorChange 4, end 5 — not the numbering of the packed stitch plan.
//
//   std::string text = TSR_TRY(readableStitchDocText(serializeStitchDoc(doc)));
//   Json doc = TSR_TRY(parseStitchDoc(text, uuids));  // blocks get new ids
#pragma once

#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"

namespace tsr::model {

inline constexpr std::string_view kStitchDocFileKind = "tessaryn-stitchdoc";
// Larger texts are refused unread: the same memory budget as project files
// (kMaxProjectFileBytes).
inline constexpr std::size_t kMaxStitchDocBytes = 64u * 1024 * 1024;
// And one with more values (model/internal/document_budget.h): about 1.9 GiB
// of stitch lists, above the 30 MB documents of the longest designs.
inline constexpr std::size_t kMaxStitchDocValues = 11'000'000;

int stitchDocFileVersion(const Json& doc);
std::string serializeStitchDoc(const Json& doc);
// The text serializeStitchDoc wrote, or the failure "documents.tooLargeToSave"
// when parseStitchDoc would refuse it for its size or values.
Result<std::string> readableStitchDocText(std::string text);
Result<Json> parseStitchDoc(std::string_view text, UuidSource& uuids);
bool isStitchDocFileName(std::string_view fileName);

}  // namespace tsr::model
