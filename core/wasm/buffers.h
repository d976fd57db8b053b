// Typed arrays that cross beside a call's JSON: bulk points, command codes
// and file bytes, which as JSON number lists would cost more to read than
// most operations take to run.
//
// A request names its attachments by index at the places where they stand,
// with the marker {"\u0000b": i} (the record wire's U+0000 prefix, under
// which no member of the design can pass: see record_wire.h). Inside core a
// decoded marker is a JSON binary value whose subtype is the index; JSON
// text cannot make one, so no design data is ever taken for an attachment.
// Answers name theirs the same way, numbered from 0 per answer.
//
//   std::vector<double> coords = TSR_TRY(c.buffers.take<double>(arg(a, 1), "coords"));
//   out["bytes"] = c.buffers.attach(std::move(file));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::wasm {

// One attachment: a Uint8Array, a Uint32Array, a Float64Array or a
// Float32Array (the form the canvas's GPU buffers take).
using Buffer = std::variant<std::vector<std::uint8_t>, std::vector<std::uint32_t>, std::vector<double>,
                            std::vector<float>>;

// The attachments a request brought. Their contents are read only when an
// operation takes them: the module's memory never shrinks, so an operation
// checks a length before the copy that would grow it.
class RequestBuffers {
 public:
  virtual ~RequestBuffers() = default;
  virtual std::size_t count() const = 0;
  // The Buffer alternative of attachment i (0 Uint8, 1 Uint32, 2 Float64).
  virtual std::size_t kind(std::size_t i) const = 0;
  // Its number of elements.
  virtual std::size_t length(std::size_t i) const = 0;
  virtual Buffer take(std::size_t i) = 0;
};

// Attachments already in memory: native callers and tests.
class HeldBuffers final : public RequestBuffers {
 public:
  HeldBuffers() = default;
  explicit HeldBuffers(std::vector<Buffer> buffers) : m_buffers(std::move(buffers)) {}
  std::size_t count() const override { return m_buffers.size(); }
  std::size_t kind(std::size_t i) const override { return m_buffers[i].index(); }
  std::size_t length(std::size_t i) const override;
  Buffer take(std::size_t i) override { return std::move(m_buffers[i]); }

 private:
  std::vector<Buffer> m_buffers;
};

// The key of the marker in wire text.
inline const std::string kBufferKey("\0b", 2);

// "Uint8Array", "Uint32Array", "Float64Array" or "Float32Array": the Buffer
// alternative kind.
std::string_view bufferKindName(std::size_t kind);

// The decoded marker of attachment index.
Json bufferMarker(std::size_t index);
bool isBufferMarker(const Json& value);

// One call's attachments: those of its request (none when request is null)
// and those its answer takes.
class CallBuffers {
 public:
  explicit CallBuffers(RequestBuffers* request = nullptr) : m_request(request) {}

  // The number of elements of the attachment that marker names, when it
  // names one of the kind of T; what names the argument in the message.
  template <typename T>
  Result<std::size_t> length(const Json& marker, std::string_view what) const {
    const std::size_t index = TSR_TRY(indexOf(marker, kindOf<T>(), what));
    return m_request->length(index);
  }

  // The contents of that attachment. Each is taken once; a second take of
  // the same one fails.
  template <typename T>
  Result<std::vector<T>> take(const Json& marker, std::string_view what) {
    const std::size_t index = TSR_TRY(indexOf(marker, kindOf<T>(), what));
    if (index < m_taken.size() && m_taken[index]) return takenTwice(what);
    if (m_taken.size() <= index) m_taken.resize(index + 1, false);
    m_taken[index] = true;
    return std::get<std::vector<T>>(m_request->take(index));
  }

  // Adds data to the answer; the marker stands for it in the answer value.
  Json attach(Buffer data);
  std::vector<Buffer> takeAnswer() { return std::move(m_answer); }

 private:
  template <typename T>
  static constexpr std::size_t kindOf() {
    static_assert(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, double> ||
                  std::is_same_v<T, float>);
    if constexpr (std::is_same_v<T, std::uint8_t>) return 0;
    if constexpr (std::is_same_v<T, std::uint32_t>) return 1;
    if constexpr (std::is_same_v<T, double>) return 2;
    return 3;
  }
  Result<std::size_t> indexOf(const Json& marker, std::size_t kind, std::string_view what) const;
  static Error takenTwice(std::string_view what);

  RequestBuffers* m_request;
  std::vector<bool> m_taken;
  std::vector<Buffer> m_answer;
};

}  // namespace tsr::wasm
