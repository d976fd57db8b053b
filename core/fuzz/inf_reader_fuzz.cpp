// libFuzzer target for the ".inf" thread list: any bytes give a list of
// records (never a failure), bounded by the bytes, and serve as the
// companion of an EXP.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_inf_reader_fuzz -max_total_time=60 corpus/inf_reader/
#include <cstddef>
#include <cstdint>

#include "machine/exp.h"
#include "machine/internal/reader_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tsr::machine::Bytes bytes(data, data + size);
  const std::vector<tsr::machine::InfRecord> records = tsr::machine::readInfSidecar(bytes);
  tsr::machine::testing::require(records.size() * 9 <= size, "more records than the bytes can hold");
  const tsr::machine::Bytes design = {0x01, 0x02, 0x80, 0x01, 0x00, 0x00, 0x03, 0x04};
  tsr::machine::testing::checkOpened("exp", design, bytes);
  return 0;
}
