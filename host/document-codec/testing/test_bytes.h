// Bytes for the tests and benchmarks of the container and of the features
// built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tsr::documents::testing {

// Bytes that look random and follow from their seed, so that two versions
// of a file, or pieces of them, are never mistaken for one another.
inline std::string test_bytes(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::uint64_t state = seed * 0x9e3779b97f4a7c15u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}

}  // namespace tsr::documents::testing
