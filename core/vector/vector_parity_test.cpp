// The drawings that ui/engine/vector-parity.test.ts asks of the WebAssembly
// facade, compared with the same golden files in core/tests/data/vector/:
// one design with every kind of object the writers tell apart.
// TSR_UPDATE_GOLDEN=1 writes the golden files anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vector/dxf_export.h"
#include "vector/svg_export.h"

namespace tsr::vector {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TSR_CORE_TEST_DATA) / "vector";

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void expectGolden(const fs::path& golden, const std::string& actual) {
  if (std::getenv("TSR_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << actual;
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(readText(golden), actual) << golden << " differs";
}

TEST(VectorParity, WritesTheSampleDesignAsTheGoldenFilesHoldIt) {
  const Json design = Json::parse(readText(kData / "vector_design.json"));
  const model::ProjectView project = model::ProjectView::borrow(design);
  expectGolden(kData / "vector_design.svg", exportSvg(project));
  expectGolden(kData / "vector_design.dxf", exportDxf(project));
}

}  // namespace
}  // namespace tsr::vector
