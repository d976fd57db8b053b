// libFuzzer target for the EXP reader: any bytes open as a plan or fail
// with a message, and the opened plan survives being written again.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_exp_reader_fuzz -max_total_time=60 corpus/exp_reader/
#include <cstddef>
#include <cstdint>

#include "machine/internal/reader_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsr::machine::testing::checkOpened("exp", tsr::machine::Bytes(data, data + size));
  return 0;
}
