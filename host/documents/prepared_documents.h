// The host side of saving a project or a stitch document. The page hands
// over the document's JSON and a preview; `prepare` checks the JSON, seals
// it and parks the sealed bytes under a fresh document id, so every content
// error is known before a dialog opens. `publish` copies the parked file to
// a target the user picks, or to the tab's known file when the user chose
// that file (in this run, or in an earlier one by the destinations list),
// and `discard` forgets the id and deletes the parked file.
//
//   PreparedDocuments documents(&ring, fw::local_data_dir(kAppIdentifier), destinations);
//   PreparedDocument prepared = TRY(documents.prepare(Kind::Project, json, preview));
//   auto path = TRY(documents.publish(prepared.document_id, "Rose.tsr", known_path, dialog));
//   // the written path, or nothing when the user cancelled the dialog
//   TRY(documents.discard(prepared.document_id));
//
// The parked file lies in "protected-documents" as "<id>.prepared"; the
// registry keeps its size and SHA-256, and a publish refuses a parked file
// that changed since. The registry lock is never held during the dialog,
// the copy or the destinations' bookkeeping.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "documents/destinations.h"
#include "framework/dialogs.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kPreparedFolder = "protected-documents";
// The refusal of a document the rename on publish grew past what the host
// reads back; the interface shows it from its catalogue, as it does core's
// writers' refusal.
inline constexpr const char* kTooLargeToSave = "documents.tooLargeToSave";

struct PreparedDocument {
    std::string document_id;
    std::uint64_t byte_length = 0;
    Kind kind = Kind::Project;
};

// A parked file for the device handoff's sender.
struct PreparedFileInfo {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::string sha256;
    Kind kind = Kind::Project;
};

// Shows the save dialog and waits for it; nothing when the user cancelled.
using SaveDialog = std::function<std::optional<std::string>(fw::SaveFileOptions)>;

// "tsr" for projects, "tsrstitch" for stitch documents; "documents.invalid" otherwise.
fw::Result<std::string_view> extension_for_kind(Kind kind);

class PreparedDocuments {
public:
    // Without a ring (`ring` null) sealing and opening fail with "documents.key".
    // `max_body` is the longest body a publish's rename may leave, the
    // container's read limit; smaller ones serve tests.
    PreparedDocuments(const KeyRing* ring, std::filesystem::path local_folder, SaveDestinations& destinations,
                      std::size_t max_body = kMaxBodyPlaintext);

    fw::Result<PreparedDocument> prepare(Kind kind, std::string_view json, std::optional<std::string_view> preview);
    // The written path, or nothing when the user cancelled. `name` is the
    // suggested file name; with `known_path` no dialog is shown.
    fw::Result<std::optional<std::string>> publish(std::string_view document_id, std::string_view name,
                                                   const std::optional<std::string>& known_path,
                                                   const SaveDialog& dialog);
    // Succeeds also for an id that was never prepared or is gone already.
    fw::Result<void> discard(std::string_view document_id);
    fw::Result<PreparedFileInfo> open(std::string_view document_id);

    // The parked file of an id, its folder created first.
    fw::Result<std::filesystem::path> prepared_document_path(std::string_view document_id) const;

private:
    struct Record {
        std::string sha256;
        std::uint64_t byte_length = 0;
        Kind kind = Kind::Project;
    };

    // The recorded size and digest against the parked file; a digest that
    // differs fails with `mismatch`.
    fw::Result<Record> verify(std::string_view document_id, const std::filesystem::path& path, CodecError mismatch);
    fw::Result<std::filesystem::path> chosen_target(std::string_view name, std::string_view ext,
                                                    const SaveDialog& dialog, bool& cancelled);
    fw::Result<void> reseal(const std::filesystem::path& prepared, Kind kind, std::string_view design_name);

    const KeyRing* m_ring;
    std::filesystem::path m_local_folder;
    SaveDestinations& m_destinations;
    std::size_t m_max_body;
    std::mutex m_mutex;  // the registry, and the verification of a parked file
    std::map<std::string, Record, std::less<>> m_records;
};

}  // namespace tsr::documents
