// cacheWeight: an estimate of the bytes a cached value holds, for caches
// whose call sites do not weigh their values themselves.
//
// Texts count their characters, containers their elements (each weighed in
// turn), shared and optional values what they hold, and anything else its
// own size. A type that holds more than it shows (a struct with vectors
// inside) is weighed by its size alone unless the cache is given a weigher
// of its own; the budget needs the order of magnitude, not the byte.
//
//   cacheWeight(std::vector<Polyline>{...})  // 24 + per ring 24 + 16 a point
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace tsr {

template <typename T>
std::size_t cacheWeight(const T& value);

namespace internal {

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <typename T>
concept SizedRange = requires(const T& value) {
  value.begin();
  value.end();
  value.size();
};

// A hash or tree node beside each element: two pointers and a hash.
inline constexpr std::size_t kNodeOverhead = 24;

}  // namespace internal

template <typename T>
std::size_t cacheWeight(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return sizeof(T) + value.size();
  } else if constexpr (internal::IsSharedPtr<T>::value) {
    return sizeof(T) + (value ? cacheWeight(*value) : 0);
  } else if constexpr (internal::IsOptional<T>::value) {
    return value ? cacheWeight(*value) : sizeof(T);
  } else if constexpr (internal::IsPair<T>::value) {
    return cacheWeight(value.first) + cacheWeight(value.second);
  } else if constexpr (internal::SizedRange<T>) {
    using Element = std::remove_cvref_t<decltype(*value.begin())>;
    std::size_t total = sizeof(T);
    if constexpr (std::is_trivially_copyable_v<Element>) {
      total += value.size() * sizeof(Element);
    } else {
      for (const auto& element : value) total += cacheWeight(element);
    }
    if constexpr (requires { typename T::key_type; }) total += value.size() * internal::kNodeOverhead;
    return total;
  } else {
    return sizeof(T);
  }
}

}  // namespace tsr
