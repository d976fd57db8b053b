// libFuzzer target for the project file reader: the bytes are the file's
// text. Every input must be read or refused with a message; a project that
// is read and written must read back to the very same text.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_project_file_fuzz -max_total_time=60 corpus/project_file/
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tsr::Result<tsr::Json> project = tsr::model::parseProject(text, "Datei");
  if (project.isError()) {
    if (project.error().message.empty()) std::abort();
    return 0;
  }
  tsr::Result<std::string> written = tsr::model::serializeProject(project.value());
  if (written.isError()) return 0;
  tsr::Result<tsr::Json> again = tsr::model::parseProject(written.value(), "Datei");
  if (again.isError()) std::abort();
  tsr::Result<std::string> rewritten = tsr::model::serializeProject(again.value());
  if (rewritten.isError() || rewritten.value() != written.value()) std::abort();
  return 0;
}
