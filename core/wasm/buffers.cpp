/*
 * Checks that a marker names an existing attachment of the wanted kind before the length and take
 * templates touch the request, and numbers the arrays that go into an answer.
 */
#include "wasm/buffers.h"

namespace tsr::wasm {
namespace {

Error bufferError(std::string message) { return Error{.message = std::move(message), .stage = "facade"}; }

}  // namespace

std::size_t HeldBuffers::length(std::size_t i) const {
  return std::visit([](const auto& data) { return data.size(); }, m_buffers[i]);
}

// The order must match the alternatives of Buffer and the numbers of kindOf.
std::string_view bufferKindName(std::size_t kind) {
  static constexpr std::string_view kNames[] = {"Uint8Array", "Uint32Array", "Float64Array", "Float32Array"};
  return kind < std::size(kNames) ? kNames[kind] : "typed array";
}

Json bufferMarker(std::size_t index) { return Json::binary({}, static_cast<std::uint64_t>(index)); }

// The subtype sets it apart from a record marker, which is binary without one.
bool isBufferMarker(const Json& value) { return value.is_binary() && value.get_binary().has_subtype(); }

Json CallBuffers::attach(Buffer data) {
  m_answer.push_back(std::move(data));
  return bufferMarker(m_answer.size() - 1);
}

Result<std::size_t> CallBuffers::indexOf(const Json& marker, std::size_t kind, std::string_view what) const {
  // Without a request the count is 0, so no marker is named and the test below stops before it
  // reads m_request.
  const std::size_t count = m_request ? m_request->count() : 0;
  const bool named = isBufferMarker(marker) && marker.get_binary().subtype() < count;
  const auto index = named ? static_cast<std::size_t>(marker.get_binary().subtype()) : count;
  if (!named || m_request->kind(index) != kind) {
    return bufferError(std::string(what) + " must be a " + std::string(bufferKindName(kind)));
  }
  return index;
}

Error CallBuffers::takenTwice(std::string_view what) {
  return bufferError(std::string(what) + " names an attachment already read");
}

}  // namespace tsr::wasm
