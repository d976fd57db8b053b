// The raster stages of the skeleton against plain versions of the same
// definitions: the thinning against a full scan of the raster per
// subiteration, and the distance field against the two chamfer passes with
// a bounds test at every neighbour. The fast stages must give the same
// pixels and the same distances bit for bit, or skeletons would move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/skeleton.h"
#include "geometry/skeleton_trace.h"
#include "geometry/test_shapes.h"
#include "tests/satin_letters.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;
using testing::sampledCircle;

// Two-subiteration parallel thinning, every pixel off the border examined
// in every subiteration.
void referenceThin(std::vector<std::uint8_t>& mask, int w, int h) {
  auto at = [&](int i, int j) { return mask[static_cast<std::size_t>(j) * w + i] != 0; };
  bool deleted = true;
  while (deleted) {
    deleted = false;
    for (int sub = 0; sub < 2; ++sub) {
      std::vector<std::size_t> marked;
      for (int j = 1; j < h - 1; ++j) {
        for (int i = 1; i < w - 1; ++i) {
          if (!at(i, j)) continue;
          // N, NE, E, SE, S, SW, W, NW.
          const std::array<bool, 8> n{at(i, j - 1), at(i + 1, j - 1), at(i + 1, j), at(i + 1, j + 1),
                                      at(i, j + 1), at(i - 1, j + 1), at(i - 1, j), at(i - 1, j - 1)};
          int count = 0, transitions = 0;
          for (int k = 0; k < 8; ++k) {
            count += n[k];
            transitions += !n[k] && n[(k + 1) % 8];
          }
          if (count < 2 || count > 6 || transitions != 1) continue;
          const bool N = n[0], E = n[2], S = n[4], W = n[6];
          const bool goes = sub == 0 ? !(N && E && S) && !(E && S && W) : !(N && E && W) && !(N && S && W);
          if (goes) marked.push_back(static_cast<std::size_t>(j) * w + i);
        }
      }
      for (std::size_t p : marked) mask[p] = 0;
      deleted = deleted || !marked.empty();
    }
  }
}

// Chamfer distances (1 straight, √2 diagonal) to the nearest outside pixel.
std::vector<double> referenceDistances(const Raster& raster) {
  const int w = raster.w, h = raster.h;
  std::vector<double> d(raster.mask.size());
  for (std::size_t p = 0; p < d.size(); ++p) d[p] = raster.mask[p] ? 1e9 : 0;
  const double diagonal = std::sqrt(2.0);
  auto relax = [&](int p, int i, int j, double step) {
    if (i < 0 || i >= w || j < 0 || j >= h) return;
    d[p] = std::min(d[p], d[j * w + i] + step);
  };
  for (int j = 1; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int p = j * w + i;
      if (d[p] == 0) continue;
      relax(p, i, j - 1, 1);
      relax(p, i - 1, j, 1);
      relax(p, i - 1, j - 1, diagonal);
      relax(p, i + 1, j - 1, diagonal);
    }
  }
  for (int j = h - 2; j >= 0; --j) {
    for (int i = w - 1; i >= 0; --i) {
      const int p = j * w + i;
      if (d[p] == 0) continue;
      relax(p, i, j + 1, 1);
      relax(p, i + 1, j, 1);
      relax(p, i + 1, j + 1, diagonal);
      relax(p, i - 1, j + 1, diagonal);
    }
  }
  return d;
}

struct RasterCase {
  std::string name;
  std::vector<Polyline> rings;
  double pxPerMm;
};

Polyline wavyBlob(int vertices) {
  Polyline ring;
  for (int i = 0; i < vertices; ++i) {
    const double a = 2 * std::numbers::pi * i / vertices;
    const double r = 20 + 4 * std::sin(5 * a) + 1.5 * std::sin(17 * a);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// Shapes that thin to loops, junctions, stubs and diagonals, at the scales
// the fills and satins use; and the fixture alphabet.
std::vector<RasterCase> rasterCases() {
  std::vector<RasterCase> cases = {
      {"strip", {rectangleRing(0, 0, 40, 4)}, 4},
      {"square", {rectangleRing(0, 0, 30, 30)}, 4},
      {"sheet", {rectangleRing(0, 0, 210, 297)}, 1},
      {"annulus", {sampledCircle({0, 0}, 11.5, 120), sampledCircle({0, 0}, 8.5, 120)}, 8},
      {"tilted bar", {{{0, 0}, {30, 22}, {28, 25}, {-2, 3}}}, 12},
      {"wavy blob", {wavyBlob(300)}, 8},
      {"blob with holes", {wavyBlob(200), sampledCircle({8, 0}, 3, 24), sampledCircle({-8, 2}, 2, 24)}, 4},
      {"self crossing", {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}, 6},
  };
  for (const tsr::testing::SatinShape& shape : tsr::testing::satinShapes()) {
    std::vector<Polyline> rings;
    for (const Subpath& sub : shape.path->subpaths) rings.push_back(subpathPolyline(sub, 0.05));
    cases.push_back({shape.name, rings, 8});
  }
  return cases;
}

TEST(SkeletonRaster, ThinningMatchesAFullScanOfEverySubiteration) {
  for (const RasterCase& c : rasterCases()) {
    SCOPED_TRACE(c.name);
    std::optional<Raster> raster = rasterizeRings(c.rings, c.pxPerMm);
    ASSERT_TRUE(raster);
    std::vector<std::uint8_t> fast = raster->mask;
    std::vector<std::uint8_t> plain = raster->mask;
    internal::thin(fast, raster->w, raster->h);
    referenceThin(plain, raster->w, raster->h);
    EXPECT_EQ(fast, plain);
    EXPECT_NE(std::count(fast.begin(), fast.end(), 1), 0);
  }
}

// Masks no outline gives: single pixels, specks, and pixels on the border,
// which the thinning must leave as they are.
TEST(SkeletonRaster, ThinningMatchesOnScatteredAndBorderPixels) {
  const int w = 61, h = 47;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
  std::uint32_t seed = 12345;
  for (std::uint8_t& px : mask) {
    seed = seed * 1664525u + 1013904223u;
    px = (seed >> 24) < 150;
  }
  std::vector<std::uint8_t> plain = mask;
  internal::thin(mask, w, h);
  referenceThin(plain, w, h);
  EXPECT_EQ(mask, plain);
}

TEST(SkeletonRaster, DistanceFieldMatchesTheBoundedChamferPasses) {
  for (const RasterCase& c : rasterCases()) {
    SCOPED_TRACE(c.name);
    std::optional<Raster> raster = rasterizeRings(c.rings, c.pxPerMm);
    std::optional<DistanceField> field = ringDistanceField(c.rings, c.pxPerMm);
    ASSERT_TRUE(raster && field);
    const std::vector<double> plain = referenceDistances(*raster);
    ASSERT_EQ(field->dt.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), field->dt.begin()));
  }
}

}  // namespace
}  // namespace tsr::geometry
