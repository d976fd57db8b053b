// The file operations around the chosen-paths allow-list: the project files
// of the user's Documents folder, reading a file the user opened, and
// deleting or renaming a file the user chose.
//
//   fw::Result<std::string> bytes = read_opened_file("rose.dst");
//   if (!bytes) show(bytes.error().text());   // "not an openable file type", or the system's text
//
// Each failure is one English text: the system's own error text, or one of
// the fixed texts below. A failed operation leaves the allow-list unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kNotOpenable = "not an openable file type";
inline constexpr const char* kNotChosen = "path was not chosen in this session";
inline constexpr const char* kInvalidName = "invalid file name";
inline constexpr const char* kExtensionChange = "publication.invalid";
inline constexpr const char* kNameTaken = "a file of that name already exists";
inline constexpr const char* kUnknownPath = "unknown path";
inline constexpr const char* kNotRegularFile = "not a regular file";

struct DocumentEntry {
    std::string name;
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t modified = 0;  // milliseconds since 1970, 0 for earlier times
};

// The text after the last dot of the last component, ASCII letters
// lower-cased; empty when the component has no dot or only a leading one.
std::string lower_extension(const std::filesystem::path& path);

// The user's Documents folder: $XDG_DOCUMENTS_DIR, the desktop's configured
// folder, else ~/Documents; fails with kUnknownPath when not even the home
// folder is known.
fw::Result<std::filesystem::path> documents_folder();

// Project files (".tsr", ".tsrstitch") of the folder, newest first; the
// folder is created when missing. Every listed path is remembered.
fw::Result<std::vector<DocumentEntry>> list_documents(const std::filesystem::path& folder);

// The whole file at the path's canonical form. The path must have been
// chosen (the command line, a second launch, a dialog, the Documents
// listing) and still name the file it named then, the canonical form's
// extension must be one the program opens, and it must name a regular file;
// the canonical path is remembered.
fw::Result<std::string> read_opened_file(const std::filesystem::path& path);

// The thread list (".inf") beside a chosen EXP or DST design, which the
// design's own file does not carry. Its name comes from the design's
// canonical path alone, the extension replaced by "inf" and then "INF"; the
// first regular file, reached without a link, of 16 bytes to
// kMaxSiblingInfBytes is answered, nothing when there is none. Fails only
// when the design was not chosen or has another extension.
inline constexpr std::uintmax_t kMaxSiblingInfBytes = 1 << 20;
fw::Result<std::optional<std::string>> read_sibling_inf(const std::filesystem::path& design);

// Removes a chosen file that still stands at its path.
fw::Result<void> delete_known_file(const std::filesystem::path& path);

// Renames within the same folder; the answer is the new path. A new name
// with a separator, "..", or a character that changes how the name reads
// (`has_hidden_character`: controls, NUL included, bidirectional controls,
// line separators) is refused before anything is looked up.
fw::Result<std::string> rename_known_file(const std::filesystem::path& path, const std::string& new_name);

// The open dialog's single filter, "Tessaryn".
const std::vector<std::string>& pick_document_extensions();

}  // namespace tsr::documents
