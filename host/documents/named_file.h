// A file the page hands over for writing, with its side files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsr::documents {

using Bytes = std::vector<std::uint8_t>;

// A side file: its name is the main file's name with the last extension
// replaced by "." and `ext`.
struct Sidecar {
    std::string ext;
    Bytes data;
};

// A file to write; a missing `sidecars` reads as an empty list.
struct NamedFile {
    std::string name;
    Bytes data;
    std::vector<Sidecar> sidecars;
};

inline std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tsr::documents
