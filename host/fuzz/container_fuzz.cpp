// libFuzzer target for the protected container's readers: the bytes are a
// file. Every input must open or be refused with one of the codec's codes,
// in memory and from a file alike; what opens must seal and open again to
// the same sections, and the file reader must agree on the second section
// with the reader of the whole.
//
// Built by scripts/run-fuzzers.sh (clang, -DTSR_FUZZ=ON); run as
//   tessaryn_container_fuzz -max_total_time=60 host/fuzz/corpus/container/
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document-codec/container.h"

namespace {

using namespace tsr::documents;

void require(bool condition) {
    if (!condition) std::abort();
}

bool is_codec_text(const tsr::fw::Error& error) {
    for (int code = 0; code < 7; ++code)
        if (error.text() == codec_error_text(static_cast<CodecError>(code))) return true;
    return false;
}

tsr::fw::Result<std::optional<std::string>> read_from_file(const KeyRing& ring, std::string_view bytes) {
    int fd = ::memfd_create("container", MFD_CLOEXEC);
    require(fd >= 0);
    require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    auto second = read_document_container(ring, fd);
    ::close(fd);
    return second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const KeyRing ring = test_key_ring();
    if (auto header = parse_header(bytes); !header) require(is_codec_text(header.error()));

    auto decoded = decode_document(ring, bytes);
    auto from_file = read_from_file(ring, bytes);
    if (!from_file) require(is_codec_text(from_file.error()));
    if (!decoded) {
        require(is_codec_text(decoded.error()));
        return 0;
    }
    require(from_file && *from_file == decoded->second);

    std::optional<std::string_view> second;
    if (decoded->second) second = *decoded->second;
    auto sealed = encode_document(ring, static_cast<Kind>(decoded->kind), decoded->body, second);
    require(static_cast<bool>(sealed));
    auto again = decode_document(ring, *sealed);
    require(again && again->kind == decoded->kind && again->body == decoded->body && again->second == decoded->second);
    return 0;
}
