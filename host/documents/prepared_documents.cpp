/*
 * Carries one document from checked JSON, through a sealed parked file, to the user's target.
 * Preparing seals in memory, writes the parked file and records its size, digest and kind under a
 * fresh id. Publishing checks the file against that record, reads the kind from its header,
 * settles the target and copies. The records are shared by the public calls under one mutex, while
 * the parked file is found through a path built from the id, so an id must be prepared before it
 * can be published or opened.
 */
#include "documents/prepared_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "documents/atomic_files.h"
#include "documents/chosen_paths.h"
#include "documents/document_json.h"
#include "documents/internal/sha256.h"
#include "documents/internal/utf8.h"
#include "documents/interrupted_writes.h"
#include "documents/known_files.h"
#include "documents/previews.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

// The fixed header and the longest key id.
constexpr std::size_t kLongestHeader = kFixedHeaderLength + kMaxKeyIdLength;

fw::Error io_failure() { return fw::Error::from_text(kDocumentsIo); }
fw::Error invalid() { return codec_error(CodecError::Invalid); }
fw::Error no_access() { return fw::Error::from_text("documents.access"); }

// Asked when a document is sealed and not in the constructor, so an object without a ring can
// still be built and can still discard.
fw::Result<const KeyRing*> ring_or_fail(const KeyRing* ring) {
    if (!ring) return codec_error(CodecError::Key);
    return ring;
}

// The kind byte of the parked file's header, from one read.
fw::Result<Kind> header_kind(const fs::path& path) {
    auto fd = fw::system::open(path, O_RDONLY);
    if (!fd) return io_failure();
    std::array<char, kLongestHeader> head;
    ssize_t got;
    do {
        // A read interrupted by a signal is repeated. Only the first `got` bytes of the
        // uninitialised buffer have meaning, so the view below is cut to that length.
        got = ::read(fd->get(), head.data(), head.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return io_failure();
    const DocumentHeader header = TRY(parse_header(std::string_view(head.data(), static_cast<std::size_t>(got))));
    return static_cast<Kind>(header.kind);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The two-way choice relies on `extension_for_kind` having refused other kinds first, as `publish`
// does.
std::string_view legacy_extension(Kind kind) { return kind == Kind::Project ? "hemforge" : "hfstitch"; }

fw::SaveFileOptions save_options(std::string_view name, std::string_view ext) {
    fw::SaveFileOptions options;
    options.file_name = std::string(name);
    options.filters = {{"Tessaryn", {std::string(ext)}}};
    // No owner: the main window stays usable while the dialog is open.
    options.parent_window.clear();
    return options;
}

}  // namespace

fw::Result<std::string_view> extension_for_kind(Kind kind) {
    if (kind == Kind::Project) return std::string_view("tsr");
    if (kind == Kind::Stitch) return std::string_view("tsrstitch");
    return invalid();
}

PreparedDocuments::PreparedDocuments(const KeyRing* ring, fs::path local_folder, SaveDestinations& destinations,
                                     std::size_t max_body)
    : m_ring(ring), m_local_folder(std::move(local_folder)), m_destinations(destinations), m_max_body(max_body) {}

fw::Result<fs::path> PreparedDocuments::prepared_document_path(std::string_view document_id) const {
    // The id names a file: nothing but a UUID may reach the path.
    if (!fw::system::reads_as_uuid(document_id)) return invalid();
    // Only the owner may enter the folder. An empty local folder is refused, since the path would
    // otherwise be relative to the working directory.
    const fs::path folder = m_local_folder / kPreparedFolder;
    if (m_local_folder.empty() || !fw::system::create_folders(folder, 0700)) return io_failure();
    return folder / (std::string(document_id) + ".prepared");
}

fw::Result<PreparedDocument> PreparedDocuments::prepare(Kind kind, std::string_view json,
                                                        std::optional<std::string_view> preview) {
    TRY(check_document_json(kind, json));
    // The content checks come before the ring and before any file, so a bad document is reported
    // as such even without a key and leaves nothing behind.
    const std::optional<std::string> png = TRY(decode_preview_data_url(preview));
    const KeyRing* ring = TRY(ring_or_fail(m_ring));
    const std::string sealed = TRY(encode_document(*ring, kind, json, png));
    auto uuid = fw::system::random_uuid();
    if (!uuid) return codec_error(CodecError::Random);
    const fs::path path = TRY(prepared_document_path(*uuid));
    TRY(write_file_atomically(path, sealed));
    std::lock_guard lock(m_mutex);
    // The digest covers the bytes in memory, not a second read of the file, so a later change on
    // disk shows as a mismatch. The id enters the registry only once the file is written.
    auto digest = internal::sha256_hex(sealed);
    if (!digest) return io_failure();
    m_records[*uuid] = Record{*digest, sealed.size(), kind};
    return PreparedDocument{*uuid, sealed.size(), kind};
}

fw::Result<PreparedDocuments::Record> PreparedDocuments::verify(std::string_view document_id, const fs::path& path,
                                                                CodecError mismatch) {
    // Held across the hashing, so `discard` cannot erase the record between the lookup and the
    // copy returned.
    std::lock_guard lock(m_mutex);
    auto found = m_records.find(document_id);
    if (found == m_records.end()) return invalid();
    auto fd = fw::system::open(path, O_RDONLY);
    if (!fd) return io_failure();
    auto info = fw::system::fstat(*fd);
    if (!info) return io_failure();
    // A different size answers invalid without hashing, whatever `mismatch` says; only equal sizes
    // go on to the digest.
    if (static_cast<std::uint64_t>(info->st_size) != found->second.byte_length) return invalid();
    if (TRY(internal::sha256_hex_of_file(*fd)) != found->second.sha256) return codec_error(mismatch);
    return found->second;
}

fw::Result<std::optional<std::string>> PreparedDocuments::publish(std::string_view document_id, std::string_view name,
                                                                  const std::optional<std::string>& known_path,
                                                                  const SaveDialog& dialog) {
    const fs::path prepared = TRY(prepared_document_path(document_id));
    TRY(verify(document_id, prepared, CodecError::Authentication));
    // From here the kind is what the sealed header says.
    const Kind kind = TRY(header_kind(prepared));
    const std::string_view ext = TRY(extension_for_kind(kind));
    // For a project "Rose.TSR" passes and "rose.tsrstitch" does not. The check precedes the
    // dialog, so a bad suggestion is never shown.
    if (!is_safe_file_name(name) || !ascii_lower(name).ends_with("." + std::string(ext))) return invalid();

    fs::path target;
    if (!known_path) {
        bool cancelled = false;
        target = TRY(chosen_target(name, ext, dialog, cancelled));
        if (cancelled) return std::optional<std::string>();
        // The design takes the name the user picked: with "Rose.tsr" suggested and "Tulip.tsr"
        // chosen, "Tulip" is sealed into the document. An unchanged name skips this and the parked
        // bytes are copied as they are. File names may hold bytes that are not UTF-8, which JSON
        // text cannot.
        if (target.filename().native() != name) {
            const std::string stem = target.stem().native();
            if (!internal::is_valid_utf8(stem)) return invalid();
            TRY(reseal(prepared, kind, stem));
        }
    } else {
        if (!TRY(m_destinations.is_known(*known_path))) return no_access();
        const std::string known_ext = lower_extension(*known_path);
        if (known_ext.empty() || (known_ext != ext && known_ext != legacy_extension(kind))) return invalid();
        target = *known_path;
    }

    {
        // The braces end the note as soon as the copy is over, before the rename and the list are
        // touched.
        const WriteInProgress note(m_local_folder, target.parent_path());
        TRY(copy_file_atomically(prepared, target, FileAccess::Shared));
    }
    remember_chosen_path(target);
    if (known_path && target.filename().native() != name) {
        // A failed rename leaves the file under its old name, which is still written.
        if (auto renamed = rename_known_file(target, std::string(name))) target = *renamed;
    }
    // Comes after the rename, so that the list receives the name the file finally has.
    TRY(m_destinations.remember(target));
    return std::optional<std::string>(target.native());
}

fw::Result<fs::path> PreparedDocuments::chosen_target(std::string_view name, std::string_view ext,
                                                      const SaveDialog& dialog, bool& cancelled) {
    // An empty `dialog` function counts as a cancel. The flag is only ever set to true here, so
    // the caller must clear it beforehand.
    std::optional<std::string> chosen = dialog ? dialog(save_options(name, ext)) : std::nullopt;
    if (!chosen) {
        cancelled = true;
        return fs::path();
    }
    if (chosen->empty() || chosen->front() != '/') return no_access();
    // The filter's extension wins over any other the user typed.
    return fs::path(*chosen).replace_extension("." + std::string(ext));
}

// Opens the parked file, changes the design name in its body and seals it again over itself,
// keeping the kind and the preview. A failure before the final write leaves the parked file as it
// was.
fw::Result<void> PreparedDocuments::reseal(const fs::path& prepared, Kind kind, std::string_view design_name) {
    const KeyRing* ring = TRY(ring_or_fail(m_ring));
    auto fd = fw::system::open(prepared, O_RDONLY);
    if (!fd) return io_failure();
    auto bytes = fw::system::read_all(*fd);
    if (!bytes) return io_failure();
    const DecodedDocument opened = TRY(decode_document(*ring, *bytes));
    const std::string renamed = TRY(rename_document_content(kind, opened.body, design_name));
    // A longer name can carry a document that was checked within the limit
    // past it; sealed, it would be a file that never opens again.
    if (renamed.size() > m_max_body) return fw::Error::from_text(kTooLargeToSave);
    // Only a view of the preview, so `opened` must outlive the encoding below.
    const std::optional<std::string_view> second =
        opened.second ? std::optional<std::string_view>(*opened.second) : std::nullopt;
    return write_file_atomically(prepared, TRY(encode_document(*ring, kind, renamed, second)));
}

fw::Result<void> PreparedDocuments::discard(std::string_view document_id) {
    {
        // The record goes first, and the lock is released before the file is touched: from then on
        // the id no longer passes `verify`, even if the deletion fails.
        std::lock_guard lock(m_mutex);
        if (auto found = m_records.find(document_id); found != m_records.end()) m_records.erase(found);
    }
    const fs::path path = TRY(prepared_document_path(document_id));
    auto removed = fw::system::unlink(path);
    if (!removed && removed.error().code() != ENOENT) return io_failure();
    return {};
}

fw::Result<PreparedFileInfo> PreparedDocuments::open(std::string_view document_id) {
    const fs::path path = TRY(prepared_document_path(document_id));
    // Passing Invalid makes a wrong digest and a wrong size look alike to the caller, unlike in
    // `publish`.
    const Record record = TRY(verify(document_id, path, CodecError::Invalid));
    return PreparedFileInfo{path, record.byte_length, record.sha256, record.kind};
}

}  // namespace tsr::documents
