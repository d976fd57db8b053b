// The WebAssembly module's one door. It exports two functions:
//
//   call(name, requestText, buffers) → {ok: true, value, buffers} | {ok: false, error, buffers: []}
//   coreVersion() → "1.0.15"
//
// call runs operation name of core's tables (wasm/operations.h) through
// this instance's record table (wasm/record_wire.h). requestText is
// {"args": [...], "release": [...]?} in wire form, buffers the typed
// arrays (Uint8Array, Uint32Array, Float64Array, Float32Array) that it names by index
// (wasm/buffers.h). value is the answer's wire text, error the text of
// {message, stage, objectIndex?, diagnostic?}; both are parsed once, by the
// interface. The answer's buffers are copies out of the heap: a view of it
// would go stale (detached) as soon as memory grows. No C++ exception
// crosses: each becomes an error of stage "facade".
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "wasm/operations.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {
namespace {

using emscripten::val;

constexpr char kCoreVersion[] = "1.0.15";

// One table per module instance: the page and each worker hold their own.
RecordTable& recordTable() {
  static RecordTable table;
  return table;
}

// The JavaScript typed arrays of a request, copied into the heap only when
// an operation takes them.
class JsBuffers final : public RequestBuffers {
 public:
  explicit JsBuffers(const val& list) {
    const std::size_t count = list.isArray() ? list["length"].as<std::size_t>() : 0;
    for (std::size_t i = 0; i < count; ++i) m_arrays.push_back(list[i]);
    for (const val& array : m_arrays) m_kinds.push_back(kindOf(array));
  }

  // The first array of a kind this door does not carry, if any.
  std::optional<std::size_t> unsupported() const {
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
      if (!m_kinds[i]) return i;
    }
    return std::nullopt;
  }

  std::size_t count() const override { return m_arrays.size(); }
  std::size_t kind(std::size_t i) const override { return *m_kinds[i]; }
  std::size_t length(std::size_t i) const override { return m_arrays[i]["length"].as<std::size_t>(); }
  Buffer take(std::size_t i) override {
    switch (*m_kinds[i]) {
      case 0: return emscripten::convertJSArrayToNumberVector<std::uint8_t>(m_arrays[i]);
      case 1: return emscripten::convertJSArrayToNumberVector<std::uint32_t>(m_arrays[i]);
      case 2: return emscripten::convertJSArrayToNumberVector<double>(m_arrays[i]);
      default: return emscripten::convertJSArrayToNumberVector<float>(m_arrays[i]);
    }
  }

 private:
  // Canvas pixels come as Uint8ClampedArray: the same bytes as a Uint8Array.
  static std::optional<std::size_t> kindOf(const val& array) {
    if (array.instanceof(val::global("Uint8Array")) || array.instanceof(val::global("Uint8ClampedArray"))) return 0;
    if (array.instanceof(val::global("Uint32Array"))) return 1;
    if (array.instanceof(val::global("Float64Array"))) return 2;
    if (array.instanceof(val::global("Float32Array"))) return 3;
    return std::nullopt;
  }

  std::vector<val> m_arrays;
  std::vector<std::optional<std::size_t>> m_kinds;
};

val copyToTypedArray(const Buffer& buffer) {
  return std::visit(
      [](const auto& data) { return val(emscripten::typed_memory_view(data.size(), data.data())).call<val>("slice"); },
      buffer);
}

val failureAnswer(const Error& error) {
  val answer = val::object();
  answer.set("ok", false);
  answer.set("error", toJsonText(errorToJson(error)));
  answer.set("buffers", val::array());
  return answer;
}

CallAnswer runCall(const std::string& name, const std::string& request, JsBuffers& buffers) {
  if (auto index = buffers.unsupported()) {
    return CallAnswer{.error = Error{.message = "attachment " + std::to_string(*index) +
                                                " is not a Uint8Array, Uint32Array, Float64Array or Float32Array",
                                     .stage = "facade"}};
  }
  try {
    return recordTable().call(name, request, &buffers);
  } catch (const std::bad_alloc&) {
    return CallAnswer{.error = Error{.message = "out of memory", .stage = "facade"}};
  } catch (const std::exception& failure) {
    return CallAnswer{.error = Error{.message = failure.what(), .stage = "facade"}};
  }
}

val callExport(const std::string& name, const std::string& request, const val& buffers) {
  JsBuffers attached(buffers);
  const CallAnswer answer = runCall(name, request, attached);
  if (!answer.ok) return failureAnswer(answer.error);
  val out = val::object();
  out.set("ok", true);
  out.set("value", answer.text);
  val arrays = val::array();
  for (const Buffer& buffer : answer.buffers) arrays.call<void>("push", copyToTypedArray(buffer));
  out.set("buffers", arrays);
  return out;
}

std::string coreVersionExport() { return kCoreVersion; }

}  // namespace
}  // namespace tsr::wasm

EMSCRIPTEN_BINDINGS(tessaryn_core) {
  emscripten::function("call", &tsr::wasm::callExport);
  emscripten::function("coreVersion", &tsr::wasm::coreVersionExport);
}
