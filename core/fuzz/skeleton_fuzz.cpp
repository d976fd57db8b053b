// libFuzzer target for the raster skeleton, centre-line routes and travel
// routing: the bytes become a few rings (coordinates from small integers,
// with now and then an extreme or non-finite one) and a handful of query
// points. Every input must end with branches, routes or none, never a
// crash or a hang; branches carry one width per point, every width at
// least 0.3 mm, and routes run from the asked start to the asked end.
//
// Build with -DTSR_FUZZ=ON and clang; run as
//   tessaryn_skeleton_fuzz -max_total_time=60 corpus/
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "geometry/centerline.h"
#include "geometry/fill_islands.h"
#include "geometry/run_order.h"
#include "geometry/safe_travel.h"
#include "geometry/skeleton.h"
#include "geometry/travel_chain.h"
#include "geometry/travel_routers.h"

namespace {

using namespace tsr;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
  // Extreme values come from a two-byte marker: each of them makes the
  // rasters as large as they get, which would otherwise slow every other
  // input down.
  double coordinate() {
    const std::uint8_t kind = byte();
    if (kind == 0xFF) {
      switch (byte()) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return 1e12;
        case 2: return std::numeric_limits<double>::infinity();
        case 3: return 1e-300;
        default: break;
      }
    }
    const auto value = static_cast<std::int16_t>(byte() | (byte() << 8));
    return value / 256.0;
  }
  geometry::Point point() {
    const double x = coordinate();
    return {x, coordinate()};
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

void check(bool condition) {
  if (!condition) std::abort();
}

bool finite(geometry::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const int ringCount = 1 + in.byte() % 3;
  std::vector<tsr::geometry::Polyline> rings;
  for (int r = 0; r < ringCount; ++r) {
    tsr::geometry::Polyline ring;
    const int points = in.byte() % 24;
    for (int k = 0; k < points; ++k) ring.push_back(in.point());
    rings.push_back(std::move(ring));
  }
  const std::uint8_t flags = in.byte();
  tsr::geometry::SkeletonOptions options;
  options.pxPerMm = 1 + flags % 8;
  options.pruneMinMm = (flags >> 3) % 4 * 0.5;
  for (const tsr::geometry::SkeletonBranch& b : computeRasterSkeleton(rings, options)) {
    check(b.points.size() == b.widths.size());
    check(b.points.size() >= 2);
    for (double w : b.widths) check(w >= tsr::geometry::kSkeletonMinWidthMm);
    for (geometry::Point p : b.points) check(finite(p));
  }
  (void)centerlineRoutes(ringsPath(rings));
  splitIntoIslands(ringsPath(rings));

  const geometry::Point a = in.point(), b = in.point();
  const tsr::geometry::TravelRouter routers[] = {visibilityRouter(rings), insideRouter(rings),
                                                 skeletonRouter(rings, 1 + flags % 4),
                                                 tsr::geometry::coverRouter({rings})};
  for (const tsr::geometry::TravelRouter& route : routers) {
    if (std::optional<tsr::geometry::Polyline> path = route(a, b)) {
      check(path->size() >= 2);
      check(path->front() == a && path->back() == b);
    }
  }
  if (flags & 0x80) {
    const tsr::geometry::SafeTravelRouter safe({rings});
    safe.keep({{a, b, in.point()}}, in.byte() / 16.0);
    joinUnderlayToCover({{a, b}}, {{b, a}}, safe);
  }
  connectRunsInside({{a, b}, {b, in.point()}, {in.point(), a}}, rings, in.byte() / 32.0, 20);
  tsr::geometry::chainPolylines({{a, b}, {b, in.point()}, rings.front()});
  std::vector<tsr::geometry::OrderRun> runs{{{a, b}, true}, {rings.front(), false, {0, 1, 2, 3}}};
  orderRunsAndSeams(runs, {.startNear = a, .endNear = b});
  return 0;
}
