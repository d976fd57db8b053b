/*
 * Keeps a lasting list of save paths in one encoded file in the data folder, and answers whether a
 * path may be saved over. The file is read again on each call that needs the list, with no copy
 * held in memory, and the mutex guards that access. Paths are stored in resolved form, so a query
 * is resolved too before it is compared.
 */
#include "documents/destinations.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "documents/atomic_files.h"
#include "documents/chosen_paths.h"
#include "documents/internal/utf8.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

fw::Error io_failure() { return fw::Error::from_text(kDocumentsIo); }

// Both sides are reduced to their key, so "/a//b.tsr" matches a stored "/a/b.tsr".
bool holds_equal_path(const std::vector<std::string>& list, const fs::path& path) {
    const std::string key = chosen_path_key(path);
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return chosen_path_key(entry) == key; });
}

}  // namespace

SaveDestinations::SaveDestinations(const KeyRing* ring, fs::path data_folder)
    : m_ring(ring), m_data_folder(std::move(data_folder)) {}

fw::Result<fs::path> SaveDestinations::file_path() const {
    if (m_data_folder.empty() || !fw::system::create_folders(m_data_folder, 0700)) return io_failure();
    // Without a key ring the test file name is used, as for a ring that is not for production.
    const bool production = m_ring && m_ring->production;
    return m_data_folder / (production ? kDestinationsFileName : kTestDestinationsFileName);
}

fw::Result<std::vector<std::string>> SaveDestinations::read() {
    std::lock_guard lock(m_mutex);
    return read_locked();
}

// The caller must hold m_mutex; this takes no lock, so that remember can keep one lock across
// reading and writing.
fw::Result<std::vector<std::string>> SaveDestinations::read_locked() {
    const fs::path path = TRY(file_path());
    auto fd = fw::system::open(path, O_RDONLY);
    // No file yet means an empty list, and this is answered before the ring is needed. Other open
    // failures are errors, so remember never replaces a list it could not read.
    if (!fd && fd.error().code() == ENOENT) return std::vector<std::string>{};
    if (!fd) return io_failure();
    auto bytes = fw::system::read_all(*fd);
    if (!bytes) return io_failure();
    if (!m_ring) return codec_error(CodecError::Key);
    DecodedDocument opened = TRY(decode_document(*m_ring, *bytes));
    if (opened.kind != static_cast<std::uint8_t>(Kind::Recent)) return codec_error(CodecError::Invalid);
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // fails the next check.
    const nlohmann::json list = nlohmann::json::parse(opened.body, nullptr, false);
    if (!list.is_array()) return codec_error(CodecError::Invalid);
    std::vector<std::string> paths;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_string()) return codec_error(CodecError::Invalid);
        paths.push_back(entry.get<std::string>());
    }
    return paths;
}

fw::Result<void> SaveDestinations::remember(const fs::path& path) {
    // Held until the new list is written: two calls that both read the old list would otherwise
    // each write it back without the other's path.
    std::lock_guard lock(m_mutex);
    std::vector<std::string> list = TRY(read_locked());
    auto canonical = fw::system::real_path(path);
    if (!canonical) return io_failure();
    // A path already listed succeeds here without rewriting the file.
    if (holds_equal_path(list, *canonical)) return {};
    // The list travels as JSON text, which a path that is not UTF-8 cannot be.
    if (!internal::is_valid_utf8(canonical->native())) return io_failure();
    list.push_back(canonical->native());
    if (!m_ring) return codec_error(CodecError::Key);
    const std::string sealed = TRY(encode_document(*m_ring, Kind::Recent, nlohmann::json(list).dump(), std::nullopt));
    return write_file_atomically(TRY(file_path()), sealed);
}

fw::Result<bool> SaveDestinations::is_known(const fs::path& path) {
    // Paths chosen since the start pass without reading the stored list, so a damaged file or
    // missing ring does not block them.
    if (is_chosen_path(path)) return true;
    // A name that has become a link is not saved over, wherever it leads.
    if (auto info = fw::system::lstat(path); info && S_ISLNK(info->st_mode)) return false;
    std::lock_guard lock(m_mutex);
    auto canonical = fw::system::real_path(path);
    if (!canonical) return fw::Error::from_text("documents.access");
    const std::vector<std::string> list = TRY(read_locked());
    return holds_equal_path(list, *canonical);
}

}  // namespace tsr::documents
