// Conversions between core results and JavaScript values, shared by every
// export of the facade so that each export stays a few lines.
//
// Every answer is an object with `ok`. Failures are {ok: false, error:
// {message, stage}}; no C++ exception ever reaches JavaScript. Bulk numbers
// cross as typed arrays copied out of the WebAssembly heap: a view of the
// heap would go stale (detached) as soon as memory grows.
//
//   return guarded("pathKey", [&] {
//     val answer = okValue();
//     answer.set("key", key);
//     return answer;
//   });
#pragma once

#include <emscripten/val.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tsr::wasm {

using emscripten::val;

inline val okValue() {
  val result = val::object();
  result.set("ok", true);
  return result;
}

inline val errorValue(const Error& error) {
  val detail = val::object();
  detail.set("message", error.message);
  detail.set("stage", error.stage);
  val result = val::object();
  result.set("ok", false);
  result.set("error", detail);
  return result;
}

// A typed array (Uint8Array, Uint32Array, Float64Array, ...) holding a copy
// of data.
template <typename T>
val copyToTypedArray(const std::vector<T>& data) {
  return val(emscripten::typed_memory_view(data.size(), data.data())).template call<val>("slice");
}

// Runs body, turning any C++ exception into an error answer of stage.
template <typename Body>
val guarded(std::string_view stage, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return errorValue(Error{.message = "out of memory", .stage = std::string(stage)});
  } catch (const std::exception& failure) {
    return errorValue(Error{.message = failure.what(), .stage = std::string(stage)});
  } catch (...) {
    return errorValue(Error{.message = "unknown failure", .stage = std::string(stage)});
  }
}

}  // namespace tsr::wasm
