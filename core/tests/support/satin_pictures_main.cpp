// Writes one SVG picture per registered satin fixture into the folder named
// on the command line (created when missing): tessaryn_satin_pictures /tmp/satin
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/support/satin_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tessaryn_satin_pictures <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << folder << ": " << error.message() << "\n";
    return 1;
  }
  int written = 0;
  for (const tsr::testing::SatinPictureFixture& fixture : tsr::testing::satinPictureFixtures()) {
    const std::filesystem::path file = folder / (fixture.name + ".svg");
    std::ofstream out(file);
    out << tsr::testing::satinPictureSvg(fixture.make());
    if (!out) {
      std::cerr << file << ": not written\n";
      return 1;
    }
    ++written;
  }
  std::cout << written << " pictures in " << folder.string() << "\n";
  return 0;
}
