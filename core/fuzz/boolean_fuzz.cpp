// libFuzzer target for the polygon booleans: the bytes become up to four
// paths of straight and curved segments (coordinates from small integers,
// with now and then an extreme or non-finite one) and an operation. Every
// input must give a result or an error; a result must be a canonical
// region (closed rings, outer rings positive, holes negative), and both
// polygon engines must give the same area. Strokes, mitred insets, curve
// fits and the covered part of the first path run as well.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_boolean_fuzz -max_total_time=60 corpus/
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "geometry/boolean.h"
#include "geometry/curve_fit.h"
#include "geometry/miter_offset.h"
#include "geometry/offset.h"
#include "geometry/polygon_ops.h"
#include "geometry/ring.h"

namespace {

using namespace tsr;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
  double coordinate() {
    const std::uint8_t kind = byte();
    if (kind == 0xFF) return std::numeric_limits<double>::quiet_NaN();
    if (kind == 0xFE) return 1e12;
    if (kind == 0xFD) return std::numeric_limits<double>::infinity();
    const auto value = static_cast<std::int16_t>(byte() | (byte() << 8));
    return value / 64.0;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

tsr::geometry::PathRef readPath(ByteReader& in) {
  geometry::Path path;
  const int subpaths = 1 + in.byte() % 3;
  for (int s = 0; s < subpaths && !in.empty(); ++s) {
    geometry::Subpath& subpath = path.subpaths.emplace_back();
    subpath.closed = in.byte() % 4 != 0;
    const int anchors = in.byte() % 12;
    for (int a = 0; a < anchors && !in.empty(); ++a) {
      geometry::Anchor anchor{.p = {in.coordinate(), in.coordinate()}};
      if (in.byte() % 3 == 0) {
        anchor.hIn = geometry::Point{in.coordinate(), in.coordinate()};
        anchor.hOut = geometry::Point{in.coordinate(), in.coordinate()};
        anchor.smooth = true;
      }
      subpath.anchors.push_back(anchor);
    }
  }
  return std::make_shared<const geometry::Path>(std::move(path));
}

void checkCanonical(const tsr::geometry::Region& region) {
  for (const tsr::geometry::RegionPolygon& polygon : region) {
    for (std::size_t r = 0; r < polygon.size(); ++r) {
      const tsr::geometry::Polyline& ring = polygon[r];
      if (ring.size() < 4 || !(ring.front() == ring.back())) std::abort();
      const double area = ringArea(ring);
      if (!std::isfinite(area) || (r == 0 ? area < 0 : area > 0)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const auto op = static_cast<tsr::geometry::BooleanOp>(in.byte() % 4);
  std::vector<tsr::geometry::PathRef> paths;
  const int count = 1 + in.byte() % 4;
  for (int i = 0; i < count && !in.empty(); ++i) paths.push_back(readPath(in));

  std::vector<tsr::geometry::Region> regions;
  for (const tsr::geometry::PathRef& path : paths) {
    Result<geometry::Region> region = pathRegion(path);
    if (region.isError()) continue;
    checkCanonical(region.value());
    regions.push_back(region.releaseValue());
  }
  // Both engines must agree on the area (up to the lattice step along the
  // edges), so that the faster one never answers wrongly in silence.
  Result<geometry::Region> lattice = combineRegions(op, regions, tsr::geometry::PolygonEngine::kLattice);
  Result<geometry::Region> automatic = combineRegions(op, regions, tsr::geometry::PolygonEngine::kAuto);
  if (!lattice.isError()) checkCanonical(lattice.value());
  if (!automatic.isError()) checkCanonical(automatic.value());
  if (!lattice.isError() && !automatic.isError()) {
    const double expected = regionArea(lattice.value());
    if (std::abs(regionArea(automatic.value()) - expected) > 0.1 + 1e-6 * expected) std::abort();
  }
  (void)booleanPathOp(op, paths);
  checkCanonical(robustUnion(regions));
  // A far-flung handle flattens to 65,536 points a segment; the offsets of
  // so large a shape are correct but slow under the sanitisers, and would
  // starve the search of small inputs.
  std::size_t flatPoints = 0;
  for (const tsr::geometry::PathRef& path : paths) {
    for (const tsr::geometry::Polyline& line : *pathPolylines(path)) flatPoints += line.size();
  }
  if (flatPoints > 4096) return 0;
  if (!regions.empty()) checkCanonical(erodeRegion(regions[0], 0.5, tsr::geometry::UnionBalance::kBatched));
  if (!paths.empty()) {
    const std::vector<tsr::geometry::Polyline> lines = pathPolylines(*paths[0]);
    (void)strokeRegion(lines, lines, 0.3, tsr::geometry::UnionBalance::kBatched);
    (void)offsetRings(lines, ringHoleFlags(lines), -0.4);
    for (const tsr::geometry::Polyline& line : lines) {
      const tsr::geometry::Subpath fitted = fitSmoothPath(line, tsr::geometry::Closure::kClosed, 0.1);
      if (!line.empty() && fitted.anchors.empty()) std::abort();
      (void)fitCubics(line, 0.05);
    }
    (void)coveredPart(paths[0], paths, 0.3);
  }
  return 0;
}
