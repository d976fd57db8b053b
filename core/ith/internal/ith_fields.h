// Small readers of record fields shared by the in-the-hoop files.
#pragma once

#include <string>
#include <string_view>

#include "model/internal/json_fields.h"

namespace tsr::ith::internal {

// The text under key, or empty when it is absent or not text.
inline std::string textMember(const Json& record, std::string_view key) {
  const Json* value = model::member(record, key);
  return model::isString(value) ? model::textOf(value) : std::string();
}

}  // namespace tsr::ith::internal
