// Pictures of satin for a person to look at: a shape's rings, the lines a
// construction followed, and its runs (stitches as thin lines, needle points
// as dots, the travel from one run to the next dashed, each run's start
// ringed and numbered), written as SVG.
//
// The program tessaryn_satin_pictures writes one picture per registered
// fixture into the folder given on its command line; it is built with the
// tests and never run by them. A fixture file registers its pictures once:
//
//   const bool registered = registerSatinPicture("l-corner", [] {
//     SatinPicture picture{.title = "L corner, 3 mm"};
//     picture.cover = {satinAlongLine(line, Closure::kOpen, 3, 0.4)};
//     return picture;
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "satin/satin_types.h"

namespace tsr::testing {

struct SatinPicture {
  std::string title{};
  std::vector<geometry::Polyline> rings{};
  // Lines the construction followed (centre lines, rails), drawn faintly.
  std::vector<geometry::Polyline> guides{};
  satin::Runs underlay{};
  satin::Runs cover{};
};

std::string satinPictureSvg(const SatinPicture& picture);

struct SatinPictureFixture {
  std::string name{};  // the file name without ".svg"
  std::function<SatinPicture()> make{};
};

// Fixtures in the order they registered.
const std::vector<SatinPictureFixture>& satinPictureFixtures();
bool registerSatinPicture(std::string name, std::function<SatinPicture()> make);

}  // namespace tsr::testing
