// What the save road reads and rewrites of a document's JSON without
// parsing it whole: the envelope check before sealing, and giving a
// project or a stitch document the name of the file the user typed.
//
//   TRY(check_document_json(Kind::Project, json));        // "documents.invalid", "documents.tooLarge"
//   std::string renamed = TRY(rename_document_content(Kind::Project, json, "Rose"));
//   // {"kind":"tessaryn-project","project":{"designName":"Rose",…},"version":16}
//
// A rewritten object has its members in key order with no white space
// between them; every other value keeps its text byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

// Kind 1 needs the kind text "tessaryn-project" (or "hemforge-project") and a
// "project" that is not null; kind 2 "tessaryn-stitchdoc" (or
// "hemforge-stitchdoc") and "blocks" likewise. Any other kind is refused.
fw::Result<void> check_document_json(Kind kind, std::string_view json);

// `object_json` with the member `key` given the JSON text `value_json`; the
// key must be there. A key written twice counts once, with its later value.
fw::Result<std::string> replace_json_member(std::string_view object_json, std::string_view key,
                                            std::string_view value_json);

// A project with `designName`, a stitch document with `name`, set to `new_name`.
fw::Result<std::string> rename_document_content(Kind kind, std::string_view json, std::string_view new_name);

// `text` as a JSON string literal: quotation mark, backslash and control
// characters escaped, everything else as it is. `text` must be UTF-8.
std::string json_string_literal(std::string_view text);

}  // namespace tsr::documents
