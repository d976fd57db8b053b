// The project file: a design as one JSON text of kind "tessaryn-project",
// versions 1 to 16. The writer picks the lowest version that holds every
// feature the design uses and pools stitch-font glyphs; the reader accepts
// every version (and the older kind "hemforge-project"), checks each
// feature against the version that introduced it, and migrates retired
// fields and constructions.
//
//   std::string text = TSR_TRY(serializeProject(project));
//   Json project = TSR_TRY(parseProject(text, fileBaseName(path)));
//
// Failures carry English technical messages that the interface shows inside
// "project.errOpen" (reading) or "export.error" (saving), except the writer's
// refusal of a text the reader would refuse for its size or values: the
// message key "documents.tooLargeToSave".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

inline constexpr int kProjectFileVersion = 16;
inline constexpr std::string_view kProjectFileKind = "tessaryn-project";
// A file text larger than this is refused before it is parsed. The bound is
// the reader's memory budget: the JSON tree and the normalised project take
// some fifteen times the text, and the WebAssembly heap, at most 2 GiB, never
// gives back what it grew to. 64 MiB of text stays under one GiB.
inline constexpr std::size_t kMaxProjectFileBytes = 64u * 1024 * 1024;
// And one with more values (model/internal/document_budget.h): about 1.7 GiB
// of paths, above the million anchors an object may have.
inline constexpr std::size_t kMaxProjectFileValues = 16'000'000;

// The version the writer gives this (normalised) project.
int projectFileVersion(const Json& project);

Result<std::string> serializeProject(const Json& project,
                                     std::optional<std::string_view> previewDataUrl = std::nullopt);
Result<Json> parseProject(std::string_view text, std::string_view fallbackName = {});
bool isProjectFileName(std::string_view fileName);

}  // namespace tsr::model
