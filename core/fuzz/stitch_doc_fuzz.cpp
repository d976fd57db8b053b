// libFuzzer target for the stitch document reader: the bytes are the
// file's text. Every input must be read or refused with a message; a
// document that is read and written must read back to the same text.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_stitch_doc_fuzz -max_total_time=60 corpus/stitch_doc/
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/uuid.h"
#include "model/stitch_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tsr::SequenceUuidSource uuids;
  tsr::Result<tsr::Json> doc = tsr::model::parseStitchDoc(text, uuids);
  if (doc.isError()) {
    if (doc.error().message.empty()) std::abort();
    return 0;
  }
  const std::string written = tsr::model::serializeStitchDoc(doc.value());
  tsr::Result<tsr::Json> again = tsr::model::parseStitchDoc(written, uuids);
  if (again.isError()) std::abort();
  if (tsr::model::serializeStitchDoc(again.value()) != written) std::abort();
  return 0;
}
