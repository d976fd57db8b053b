/*
 * Finds the preview of a document file and hands it over as a PNG data URL. load_document_preview
 * checks that the path was chosen, looks at the first bytes and passes the path to the container
 * reader or to a raw text scan for JSON. Each reader opens the file anew, so no descriptor or
 * offset carries over from that first look. A missing preview is a successful empty optional, kept
 * apart from failures. The way back, from data URL to PNG bytes, uses the same PNG header check as
 * the container reader.
 */
#include "documents/previews.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "documents/chosen_paths.h"
#include "documents/internal/utf8.h"
#include "documents/known_files.h"
#include "framework/base64.h"
#include "framework/system.h"

namespace tsr::documents {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kPreviewKey = "\"preview\":\"";
constexpr std::size_t kJsonBlock = 65536;

fw::Error io_failure() { return codec_error(CodecError::Io); }

// The caller must make sure that at + 4 lies within bytes. The cast to an unsigned byte keeps a
// value such as 0x80 from being sign-extended over the higher bits; 00 00 02 80 gives 640.
std::uint32_t read_be32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Opening a FIFO or a device for reading could wait for a writer or wake
// hardware; only regular files are opened, and never in a way that waits.
fw::Result<fw::system::FileDescriptor> open_regular_file(const fs::path& path) {
    // Checked before opening, because the open itself is what could disturb a FIFO or device.
    auto before = fw::system::stat(path);
    if (!before || !S_ISREG(before->st_mode)) return io_failure();
    auto fd = fw::system::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd) return io_failure();
    // The path may name something else by now, so the opened descriptor is checked again.
    auto info = fw::system::fstat(*fd);
    if (!info || !S_ISREG(info->st_mode)) return io_failure();
    return fd;
}

// Whether the file's first read of up to eight bytes is the container magic.
fw::Result<bool> starts_as_container(const fs::path& path) {
    fw::system::FileDescriptor fd = TRY(open_regular_file(path));
    std::array<char, 8> start{};
    ssize_t got;
    do {
        got = ::read(fd.get(), start.data(), start.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return io_failure();
    // Only the bytes that arrived are judged, not the zero padding of the buffer; an empty file
    // gives an empty view.
    return is_container(std::string_view(start.data(), static_cast<std::size_t>(got)));
}

// Follows the bytes of a file for the first `"preview":"` and then the
// text up to the next quote, escapes uninterpreted.
class PreviewMatcher {
public:
    enum class State { Searching, Collecting, Done };

    // Feeds bytes until the value is complete; fails when it grows too long.
    fw::Result<void> feed(std::string_view bytes) {
        // State, match count and value outlive the call, so a key or value split between two
        // blocks carries on. Bytes after the closing quote are dropped.
        for (char c : bytes) {
            if (m_state == State::Searching) {
                search(c);
            } else if (c == '"') {
                m_state = State::Done;
                return {};
            } else {
                // Tested before appending: a value of exactly the limit can still be closed by its
                // quote, and one more character fails.
                if (m_value.size() == kMaxJsonPreviewValue) return codec_error(CodecError::TooLarge);
                m_value += c;
            }
        }
        return {};
    }

    State state() const { return m_state; }
    const std::string& value() const { return m_value; }

private:
    // A quote that breaks a match counts as the key's first character: with two quotes before
    // preview the count goes 1, 1, 2 and on to 11.
    void search(char c) {
        if (c == kPreviewKey[m_matched])
            ++m_matched;
        else
            m_matched = c == '"' ? 1 : 0;
        if (m_matched == kPreviewKey.size()) m_state = State::Collecting;
    }

    State m_state = State::Searching;
    std::size_t m_matched = 0;
    std::string m_value;
};

std::optional<std::string> preview_of_value(const std::string& value) {
    if (value.starts_with(kPreviewPrefix)) return value;
    return std::nullopt;
}

}  // namespace

bool is_accepted_png(std::string_view bytes) {
    // The length test comes first, so the reads up to byte 23 below stay in range.
    if (bytes.size() < 33 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR") return false;
    const std::uint32_t width = read_be32(bytes, 16), height = read_be32(bytes, 20);
    return width >= 1 && width <= kMaxPreviewSide && height >= 1 && height <= kMaxPreviewSide;
}

fw::Result<std::optional<std::string>> load_document_preview(const KeyRing* ring, const fs::path& path) {
    if (!is_chosen_path(path)) return fw::Error::from_text(kNotChosen);
    // The ring is asked for only after this branch, so plain files show their preview without one.
    if (!TRY(starts_as_container(path))) return read_json_preview(path);
    if (!ring) return codec_error(CodecError::Key);
    return read_container_preview(*ring, path);
}

fw::Result<std::optional<std::string>> read_container_preview(const KeyRing& ring, const fs::path& path) {
    fw::system::FileDescriptor fd = TRY(open_regular_file(path));
    std::optional<std::string> png = TRY(read_document_container(ring, fd.get()));
    if (!png) return std::optional<std::string>();
    if (!is_accepted_png(*png)) return codec_error(CodecError::Invalid);
    return std::optional<std::string>(std::string(kPreviewPrefix) + fw::base64_encode(*png));
}

fw::Result<std::optional<std::string>> read_json_preview(const fs::path& path) {
    fw::system::FileDescriptor fd = TRY(open_regular_file(path));
    auto info = fw::system::fstat(fd);
    if (!info) return io_failure();
    if (static_cast<std::uint64_t>(info->st_size) > kMaxJsonPreviewFile) return codec_error(CodecError::TooLarge);
    PreviewMatcher matcher;
    auto block = std::make_unique<char[]>(kJsonBlock);
    while (matcher.state() != PreviewMatcher::State::Done) {
        ssize_t got = ::read(fd.get(), block.get(), kJsonBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return io_failure();
        // The file ended before a closing quote, so a missing key and an unfinished value both
        // mean no preview.
        if (got == 0) return std::optional<std::string>();
        TRY(matcher.feed(std::string_view(block.get(), static_cast<std::size_t>(got))));
    }
    // Checked on the whole value, since a character may be split between blocks, and before the
    // prefix, so bad bytes fail even in a value that is no PNG URL.
    if (!internal::is_valid_utf8(matcher.value())) return codec_error(CodecError::Invalid);
    return preview_of_value(matcher.value());
}

fw::Result<std::optional<std::string>> decode_preview_data_url(std::optional<std::string_view> text) {
    if (!text) return std::optional<std::string>();
    if (!text->starts_with(kPreviewPrefix)) return codec_error(CodecError::Invalid);
    std::string_view encoded = text->substr(kPreviewPrefix.size());
    // Refusing by length first keeps an oversized text from being decoded at all.
    if (encoded.size() > kMaxPreviewBase64) return codec_error(CodecError::TooLarge);
    std::optional<std::string> png = fw::base64_decode(encoded);
    if (!png || !is_accepted_png(*png)) return codec_error(CodecError::Invalid);
    return png;
}

}  // namespace tsr::documents
