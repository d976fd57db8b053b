// Bulk doors for the region operations whose inputs run to many thousand
// points (the discs of a union, the rings of an erosion): regions cross as
// three typed arrays instead of JSON, which for 2,000 discs cost ten times
// the union itself.
//
// A packed region is {rings, points, coords}: rings[i] the number of rings
// of polygon i (outer ring first), points[j] the number of points of ring j
// (each ring closed on its first point), coords the x and y of every point
// in order. Answers are {ok: true, rings, points, coords} or {ok: false,
// error: {message, stage}}, like every export of the facade.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/boolean.h"
#include "geometry/offset.h"
#include "geometry/polygon_ops.h"
#include "wasm/js_values.h"

namespace tsr::wasm {
namespace {

constexpr char kStage[] = "geometry";

Error packedError(std::string message) { return Error{.message = std::move(message), .stage = kStage}; }

Result<Region> unpackRegion(const val& ringsArray, const val& pointsArray, const val& coordsArray) {
  const auto rings = emscripten::convertJSArrayToNumberVector<std::uint32_t>(ringsArray);
  const auto points = emscripten::convertJSArrayToNumberVector<std::uint32_t>(pointsArray);
  std::uint64_t ringTotal = 0;
  for (std::uint32_t count : rings) ringTotal += count;
  std::uint64_t pointTotal = 0;
  for (std::uint32_t count : points) pointTotal += count;
  if (ringTotal != points.size()) return packedError("packed region: ring counts do not match the rings");
  if (pointTotal > kMaxBooleanPoints) return packedError("too many points for polygon operations");
  const auto coords = emscripten::convertJSArrayToNumberVector<double>(coordsArray);
  if (coords.size() != 2 * pointTotal) return packedError("packed region: point counts do not match the coordinates");
  Region region;
  region.reserve(rings.size());
  std::size_t ring = 0;
  std::size_t at = 0;
  for (std::uint32_t ringCount : rings) {
    RegionPolygon& polygon = region.emplace_back();
    for (std::uint32_t r = 0; r < ringCount; ++r, ++ring) {
      Polyline& out = polygon.emplace_back();
      out.reserve(points[ring]);
      for (std::uint32_t k = 0; k < points[ring]; ++k, at += 2) {
        if (!std::isfinite(coords[at]) || !std::isfinite(coords[at + 1])) {
          return packedError("coordinates must be finite numbers");
        }
        out.push_back({coords[at], coords[at + 1]});
      }
    }
  }
  return region;
}

val packedAnswer(const Region& region) {
  std::vector<std::uint32_t> rings;
  std::vector<std::uint32_t> points;
  std::vector<double> coords;
  for (const RegionPolygon& polygon : region) {
    rings.push_back(static_cast<std::uint32_t>(polygon.size()));
    for (const Polyline& ring : polygon) {
      points.push_back(static_cast<std::uint32_t>(ring.size()));
      for (Point p : ring) {
        coords.push_back(p.x);
        coords.push_back(p.y);
      }
    }
  }
  val answer = okValue();
  answer.set("rings", copyToTypedArray(rings));
  answer.set("points", copyToTypedArray(points));
  answer.set("coords", copyToTypedArray(coords));
  return answer;
}

val unionPacked(val rings, val points, val coords, bool batched) {
  return guarded(kStage, [&] {
    Result<Region> region = unpackRegion(rings, points, coords);
    if (region.isError()) return errorValue(region.error());
    std::vector<Region> polygons;
    polygons.reserve(region.value().size());
    for (RegionPolygon& polygon : region.value()) polygons.push_back({std::move(polygon)});
    return packedAnswer(batched ? batchedUnion(polygons) : robustUnion(polygons));
  });
}

// Erosion and closing add a band and a disc per ring point.
Result<void> checkBandPoints(const Region& region) {
  std::size_t points = 0;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& ring : polygon) points += ring.size();
  }
  if (points * (kDiscVertices + 4) > kMaxBooleanPoints) return packedError("too many points for polygon operations");
  return {};
}

val erodePacked(val rings, val points, val coords, double d, bool batched) {
  return guarded(kStage, [&] {
    Result<Region> region = unpackRegion(rings, points, coords);
    if (region.isError()) return errorValue(region.error());
    if (Result<void> bands = checkBandPoints(region.value()); bands.isError()) return errorValue(bands.error());
    return packedAnswer(erodeRegion(region.value(), d, batched ? UnionBalance::kBatched : UnionBalance::kOneByOne));
  });
}

val closePacked(val rings, val points, val coords, double d, bool batched) {
  return guarded(kStage, [&] {
    Result<Region> region = unpackRegion(rings, points, coords);
    if (region.isError()) return errorValue(region.error());
    if (Result<void> bands = checkBandPoints(region.value()); bands.isError()) return errorValue(bands.error());
    Result<Region> closed =
        closeRegion(region.value(), d, batched ? UnionBalance::kBatched : UnionBalance::kOneByOne);
    if (closed.isError()) return errorValue(closed.error());
    return packedAnswer(closed.value());
  });
}

}  // namespace
}  // namespace tsr::wasm

EMSCRIPTEN_BINDINGS(tessaryn_geometry) {
  emscripten::function("unionPackedRegion", &tsr::wasm::unionPacked);
  emscripten::function("erodePackedRegion", &tsr::wasm::erodePacked);
  emscripten::function("closePackedRegion", &tsr::wasm::closePacked);
}
