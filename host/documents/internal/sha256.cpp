/*
 * Computes SHA-256 through OpenSSL, in one call for bytes in memory and block by block for an open
 * file, so that a large file never has to fit in memory. Both ways end in `lower_hex`. Reading
 * moves the descriptor's offset to the end, so a caller that needs the content afterwards must
 * seek back.
 */
#include "documents/internal/sha256.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace tsr::documents::internal {
namespace {

constexpr std::size_t kHashBlock = 65536;

fw::Error io_failure() { return fw::Error::from_text("documents.io"); }

std::string lower_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        // The high half goes first and zeros are kept: 0x0a gives "0a", so 32 bytes always make 64
        // digits.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<std::string> sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr)) return std::nullopt;
    return lower_hex(digest, size);
}

fw::Result<std::string> sha256_hex_of_file(const fw::system::FileDescriptor& fd) {
    std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr)) return io_failure();
    std::array<char, kHashBlock> block;
    for (;;) {
        ssize_t got = ::read(fd.get(), block.data(), block.size());
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return io_failure();
        if (got == 0) break;
        if (!EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got))) return io_failure();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_DigestFinal_ex(context.get(), digest, &size)) return io_failure();
    return lower_hex(digest, size);
}

}  // namespace tsr::documents::internal
