// Result<T>: the value of a host operation, or the one failure it ends with.
//
// A host command fails with one text: a dotted code ("documents.io"), a
// hyphenated code ("font-storage-write"), a short English sentence ("path was
// not chosen in this session") or the system's own error text ("No such file
// or directory"). Error carries that text exactly as the command answers it;
// a failed system call also keeps the call's name and its errno, so a caller
// can tell causes apart without reading the text.
//
//   Result<std::string> read_settings(const std::filesystem::path& path) {
//       system::FileDescriptor fd = TRY(system::open(path, O_RDONLY));
//       return TRY(system::read_all(fd));
//   }
//
//   auto text = read_settings(path);
//   if (!text) return call.reply(fw::InvokeReply::error(text.error().text()));
//
// C++20 has no std::expected, hence this small type.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tsr::fw {

class Error {
public:
    // A code or sentence of the program's own.
    static Error from_text(std::string text) { return Error(std::move(text), {}, 0); }
    // A failed system call; the text is the system's description of `code`.
    static Error from_errno(std::string_view call, int code);

    // What a command answers for this failure.
    const std::string& text() const { return m_text; }
    // The system call that failed ("open", "rename"); empty for the program's own texts.
    const std::string& call() const { return m_call; }
    // The errno of the failed call; 0 for the program's own texts.
    int code() const { return m_code; }

    // The same failure with a text that says what was being done:
    // "cannot create folder /x: Permission denied".
    Error prefixed(std::string_view what) const;
    // The call and the text, for logs and start-up failures: "open: No such file or directory".
    std::string describe() const;

private:
    Error(std::string text, std::string call, int code)
        : m_text(std::move(text)), m_call(std::move(call)), m_code(code) {}

    std::string m_text;
    std::string m_call;
    int m_code = 0;
};

template <typename T>
class [[nodiscard]] Result {
public:
    template <typename U = T>
        requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, Error>) &&
                 (!std::same_as<std::remove_cvref_t<U>, Result>)
    Result(U&& value) : m_state(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool is_error() const { return m_state.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T release_value() { return std::move(std::get<0>(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_state); }
    Error release_error() { return std::move(std::get<1>(m_state)); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }

    void release_value() {}
    const Error& error() const { return *m_error; }
    Error release_error() { return std::move(*m_error); }

private:
    std::optional<Error> m_error;
};

}  // namespace tsr::fw

// Evaluates a Result; on failure returns its error from the calling function
// (which returns a Result of any type), otherwise yields the value. A GNU
// statement expression, which GCC and Clang both take, lets the value be
// bound inline.
#define TRY(expression)                                \
    ({                                                 \
        auto tsr_try_result_ = (expression);           \
        if (tsr_try_result_.is_error())                \
            return tsr_try_result_.release_error();    \
        tsr_try_result_.release_value();               \
    })
