// Small readers over raw JSON records, shared by the model's validators.
// A member that is absent reads as nullptr; JSON null is a present value.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <optional>

#include "common/js_json.h"
#include "geometry/affine.h"

namespace tsr::model::internal {

inline const Json* member(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto found = record.find(key);
  return found == record.end() ? nullptr : &*found;
}

inline bool isRecord(const Json* value) { return value && value->is_object(); }
inline bool isList(const Json* value) { return value && value->is_array(); }
inline bool isString(const Json* value) { return value && value->is_string(); }
inline bool isNonEmptyString(const Json* value) {
  return isString(value) && !value->get_ref<const std::string&>().empty();
}
inline bool isTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }
inline bool isFalse(const Json* value) {
  return value && value->is_boolean() && !value->get<bool>();
}
inline bool isBoolean(const Json* value) { return value && value->is_boolean(); }
inline bool isFinite(const Json* value) {
  return value && value->is_number() && std::isfinite(value->get<double>());
}
inline bool isFiniteIn(const Json* value, double low, double high) {
  return isFinite(value) && value->get<double>() >= low && value->get<double>() <= high;
}
inline bool isInteger(const Json* value) {
  return isFinite(value) && std::trunc(value->get<double>()) == value->get<double>();
}
inline double numberOf(const Json* value) { return value->get<double>(); }
inline const std::string& textOf(const Json* value) {
  return value->get_ref<const std::string&>();
}
// The text under key, or empty when it is absent or not text.
inline std::string textMember(const Json& record, std::string_view key) {
  const Json* value = member(record, key);
  return isString(value) ? textOf(value) : std::string();
}

// The finite number under key, or none; the typed readers' default stands
// for what is absent or of another type.
inline std::optional<double> finiteMember(const Json& record, std::string_view key) {
  const Json* value = member(record, key);
  return isFinite(value) ? std::optional(numberOf(value)) : std::nullopt;
}
inline double finiteOr(const Json& record, std::string_view key, double fallback) {
  return finiteMember(record, key).value_or(fallback);
}

// The value a name stands for in a table of {name, value} pairs, or none.
template <typename Value, std::size_t N>
std::optional<Value> valueNamed(std::string_view name, const std::pair<std::string_view, Value> (&table)[N]) {
  for (const auto& [key, value] : table) {
    if (key == name) return value;
  }
  return std::nullopt;
}

inline bool isOneOf(const Json* value, std::initializer_list<std::string_view> allowed) {
  if (!isString(value)) return false;
  for (std::string_view item : allowed) {
    if (textOf(value) == item) return true;
  }
  return false;
}

inline double clampNumber(double value, double low, double high) {
  return value < low ? low : value > high ? high : value;
}

// Copies record[key] into out under the same key when present.
inline void copyMember(Json& out, const Json& record, std::string_view key) {
  if (const Json* value = member(record, key)) out[std::string(key)] = *value;
}

// A point {x, y} with finite coordinates, written with just those two members.
inline bool isPoint(const Json* value) {
  return isRecord(value) && isFinite(member(*value, "x")) && isFinite(member(*value, "y"));
}
inline Json pointOf(const Json* value) {
  Json point = jsonRecord(2);
  point["x"] = *member(*value, "x");
  point["y"] = *member(*value, "y");
  return point;
}

inline Error failure(std::string message) { return Error{.message = std::move(message)}; }

// Six finite numbers as an affine map, else none.
inline std::optional<geometry::Affine> affineOf(const Json* raw) {
  if (!isList(raw) || raw->size() != 6) return std::nullopt;
  geometry::Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!isFinite(&(*raw)[i])) return std::nullopt;
    m[i] = (*raw)[i].get<double>();
  }
  return m;
}

// The map as six numbers (negative zero written as zero).
inline Json affineJson(const geometry::Affine& m) {
  Json out = Json::array();
  for (double v : m) out.push_back(v + 0.0);
  return out;
}

}  // namespace tsr::model::internal
