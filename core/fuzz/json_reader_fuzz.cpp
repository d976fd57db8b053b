// libFuzzer target for the quick JSON reader: whatever text it takes, it
// must give what nlohmann's reader gives for it, value for value, type for
// type and in the same member order (compared through their written form,
// which tells 1 from 1.0 and keeps every double's bits); and it must never
// take a text nlohmann's reader refuses.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_json_reader_fuzz -max_total_time=60 corpus/json_reader/
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/internal/quick_json_reader.h"
#include "common/js_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<tsr::Json> quick = tsr::internal::readJsonQuickly(text);
  if (!quick) return 0;
  const tsr::Json slow = tsr::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (slow.is_discarded()) std::abort();
  if (quick->dump() != slow.dump()) std::abort();
  return 0;
}
