// libFuzzer target for the VP3 read-back: any bytes read as a plan or fail
// with a message, and the plan read survives being written again.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_vp3_reader_fuzz -max_total_time=60 corpus/vp3_reader/
#include <cstddef>
#include <cstdint>

#include "machine/internal/reader_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsr::machine::testing::checkReadBack("vp3", tsr::machine::Bytes(data, data + size));
  return 0;
}
