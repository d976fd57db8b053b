// The JSON of files as the page sends them to the export and staging
// commands: bytes as arrays of numbers.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tsr::documents::testing {

inline nlohmann::json bytes_json(std::string_view bytes) {
    nlohmann::json out = nlohmann::json::array();
    for (unsigned char c : bytes) out.push_back(c);
    return out;
}

inline nlohmann::json sidecar_json(std::string ext, std::string_view data) {
    return {{"ext", std::move(ext)}, {"data", bytes_json(data)}};
}

inline nlohmann::json named_json(std::string name, std::string_view data,
                                 nlohmann::json sidecars = nlohmann::json::array()) {
    return {{"name", std::move(name)}, {"data", bytes_json(data)}, {"sidecars", std::move(sidecars)}};
}

}  // namespace tsr::documents::testing
