// Result<T>: a value or an Error, returned by core functions that can fail.
//
// Core never throws across the WebAssembly facade; a failing function returns
// an Error instead, which the facade hands to the interface as data. Neither
// C++20 nor Emscripten's libc++ has std::expected, hence this small type.
//
//   Result<Affine> inverse = invertAffine(a);
//   if (inverse.isError()) return inverse.releaseError();
//
// or, inside a function that itself returns a Result:
//
//   Affine inverse = TSR_TRY(invertAffine(a));
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tsr {

struct Diagnostic;  // common/calculation_error.h

struct Error {
  // English technical text, or a message key the interface translates.
  std::string message{};
  // The processing stage that failed; empty when there is none to name.
  std::string stage{};
  // The design object the failure belongs to, when there is one.
  std::optional<int> objectIndex{};
  // Engine failures only: the sanitised diagnostic of a calculation error,
  // the object an in-the-hoop error names, and the characters a stitch-font
  // placement could not find.
  std::shared_ptr<const Diagnostic> diagnostic{};
  std::string objectId{};
  std::vector<std::string> characters{};
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  bool isError() const { return m_state.index() == 1; }
  explicit operator bool() const { return !isError(); }

  T& value() & { return std::get<0>(m_state); }
  const T& value() const& { return std::get<0>(m_state); }
  T releaseValue() { return std::move(std::get<0>(m_state)); }

  const Error& error() const { return std::get<1>(m_state); }
  Error releaseError() { return std::move(std::get<1>(m_state)); }

 private:
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)) {}

  bool isError() const { return m_error.has_value(); }
  explicit operator bool() const { return !isError(); }

  void releaseValue() {}
  const Error& error() const { return *m_error; }
  Error releaseError() { return std::move(*m_error); }

 private:
  std::optional<Error> m_error;
};

}  // namespace tsr

// Evaluates a Result expression; on error returns the error from the calling
// function, otherwise yields the value. Uses a statement expression (a GNU
// extension that GCC and Clang both accept) so the value can be bound inline.
#define TSR_TRY(expression)                                 \
  ({                                                        \
    auto tsrTryResult_ = (expression);                      \
    if (tsrTryResult_.isError()) {                          \
      return tsrTryResult_.releaseError();                  \
    }                                                       \
    tsrTryResult_.releaseValue();                           \
  })
