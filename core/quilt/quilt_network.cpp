/*
 * Turns a closed shape and its quilt parameters into one graph of sections per island and caches
 * the result. The flattened rings are turned into a frame where the pattern lies unrotated; the
 * pattern is clipped there, and pieces and rings are turned back before the graph is built. Chains
 * then tie the graph's sections to the lines they came from. Lookups go first by path record and
 * then by the path's exact key, and a failure returns before anything is stored.
 */
#include "quilt/quilt_network.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "common/cache_registry.h"
#include "common/js_math.h"
#include "common/js_number.h"
#include "geometry/miter_offset.h"
#include "geometry/path_key.h"
#include "geometry/segment_index.h"
#include "quilt/quilt_error.h"
#include "quilt/quilt_pattern.h"
#include "quilt/ring_clipper.h"

namespace tsr::quilt {

using geometry::Box;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kEps = 1e-7;
constexpr std::size_t kParameterSetsPerPath = 4;
constexpr std::size_t kSharedGeometries = 16;
constexpr std::size_t kSharedGeometryBytes = 32u << 20;

// Turns by the pattern angle about the origin, the JavaScript way.
struct Turn {
  double c = 1, s = 0;
  explicit Turn(double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    c = jsCos(radians);
    s = jsSin(radians);
  }
  // The inverse of back: at 90 degrees (1, 0) goes into (0, -1), and back returns it to (1, 0).
  Point into(Point p) const { return {p.x * c + p.y * s, -p.x * s + p.y * c}; }
  Point back(Point p) const { return {p.x * c - p.y * s, p.x * s + p.y * c}; }
};

Polyline turned(const Polyline& line, const Turn& turn, bool back) {
  Polyline out;
  out.reserve(line.size());
  for (Point p : line) out.push_back(back ? turn.back(p) : turn.into(p));
  return out;
}

// One open subpath, or one with only one or two anchors, refuses the whole path. Subpaths without
// anchors are passed over here; buildGeometry still refuses a path that yields no usable ring.
bool closedShape(const Path& path) {
  if (path.subpaths.empty()) return false;
  return std::none_of(path.subpaths.begin(), path.subpaths.end(), [](const geometry::Subpath& s) {
    return !s.anchors.empty() && (!s.closed || s.anchors.size() < 3);
  });
}

Path networkPath(const std::vector<Polyline>& pieces, const std::vector<Polyline>& rings) {
  Path path;
  for (const Polyline& piece : pieces) {
    geometry::Subpath& subpath = path.subpaths.emplace_back();
    for (Point p : piece) subpath.anchors.push_back(geometry::Anchor{.p = p});
  }
  for (const Polyline& ring : rings) {
    geometry::Subpath& subpath = path.subpaths.emplace_back();
    subpath.closed = true;
    for (Point p : ring) subpath.anchors.push_back(geometry::Anchor{.p = p});
  }
  return path;
}

// Only the pieces' points are tested, not their segments: a pattern line that meets the hole is
// cut there, and the cut leaves an end point on the hole's edge.
bool reachedByPattern(const Polyline& hole, const std::vector<Polyline>& pieces) {
  const geometry::SegmentIndex index({hole});
  for (const Polyline& piece : pieces) {
    for (Point p : piece) {
      if (index.distance(p) <= kEps) return true;
    }
  }
  return false;
}

// The network of one island (outer ring first, then its holes), in the
// pattern frame until the pieces and rings are turned back.
Result<QuiltNetwork> islandNetwork(const std::vector<Polyline>& island, const model::QuiltParams& params,
                                   const Turn& turn) {
  // The island is already turned, so this box is in the pattern frame, as the pattern it sizes
  // must be.
  Box box;
  for (Point p : island.front()) extendBox(box, p);
  const std::vector<Polyline> pattern = TSR_TRY(quiltPattern(params.pattern, params.sizeMm, box));
  const RingClipper clipper(island);
  std::vector<Polyline> pieces;
  std::size_t points = 0;
  for (const Polyline& line : pattern) {
    for (Polyline& piece : clipper.pieces(line)) {
      points += piece.size();
      // The count runs over all pieces of the island and is checked before each is stored, so a
      // dense pattern stops early.
      if (points > kMaxPatternPoints) return quiltError(kTooLarge);
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<Polyline> rings{island.front()};
  for (std::size_t h = 1; h < island.size(); ++h) {
    if (reachedByPattern(island[h], pieces)) rings.push_back(island[h]);
  }
  // Both are turned back before the graph is made, so sections, chains and the shape's own rings
  // share one coordinate frame.
  for (Polyline& piece : pieces) piece = turned(piece, turn, true);
  for (Polyline& ring : rings) ring = turned(ring, turn, true);
  const line::RedworkGraph graph = line::redworkGraph(networkPath(pieces, rings), 0);
  if (graph.components.size() != 1) return quiltError(kDisconnected);
  QuiltNetwork network;
  network.sections = graph.sections;
  network.sourceLengthMm = graph.sourceLengthMm;
  for (const line::RedworkSection& section : network.sections) {
    // Node numbers start at 0, so the count is the highest number used plus one: a section from 2
    // to 5 makes it at least 6.
    network.nodeCount = std::max({network.nodeCount, section.from + 1, section.to + 1});
  }
  // The entries of sources and boundary must stay in step: first the pieces, marked false, then
  // the rings, marked true.
  std::vector<Polyline> sources = pieces;
  std::vector<bool> boundary(pieces.size(), false);
  for (const Polyline& ring : rings) {
    // Rings do not repeat their first point, so it is added to give the chain's source line its
    // closing segment.
    Polyline closed = ring;
    closed.push_back(ring.front());
    sources.push_back(std::move(closed));
    boundary.push_back(true);
  }
  network.chains = quiltChains(network.sections, sources, boundary);
  return network;
}

Result<QuiltGeometry> buildGeometry(const Path& path, const model::QuiltParams& params) {
  if (!closedShape(path)) return quiltError(kShapeRequired);
  // Diamonds are drawn by turning the frame further: an angle of 10 degrees becomes 55.
  const Turn turn(params.angleDeg + (params.pattern == "diamonds" ? kDiamondTurnDeg : 0));
  QuiltGeometry geometry;
  std::size_t points = 0;
  for (Polyline& ring : geometry::pathPolylines(path, kQuiltFlattenMm)) {
    if (ring.size() < 3) continue;
    points += ring.size();
    if (points > kMaxPatternPoints) return quiltError(kTooLarge);
    geometry.rings.push_back(std::move(ring));
  }
  if (geometry.rings.empty()) return quiltError(kShapeRequired);
  std::vector<Polyline> rings;
  // Works on turned copies; geometry.rings keeps the shape's own coordinates, in which the route
  // code later clips its stitches.
  for (const Polyline& ring : geometry.rings) rings.push_back(turned(ring, turn, false));
  for (const std::vector<Polyline>& island : geometry::groupRingsIntoPolygons(rings, geometry::ringHoleFlags(rings))) {
    QuiltNetwork network = TSR_TRY(islandNetwork(island, params, turn));
    geometry.sourceLengthMm += network.sourceLengthMm;
    geometry.networks.push_back(std::move(network));
  }
  return geometry;
}

// Holds just the parameters that buildGeometry reads, so quilts differing only in style or stitch
// length share a geometry. A parameter that starts to affect the network must be added here, or
// stale geometry would be returned.
std::string parameterKey(const model::QuiltParams& params) {
  return params.pattern + "|" + formatNumber(params.sizeMm) + "|" + formatNumber(params.angleDeg);
}

struct GeometrySets {
  std::vector<std::pair<std::string, QuiltGeometryRef>> sets;  // most recent last
};

std::size_t geometryWeight(const QuiltGeometry& geometry) {
  std::size_t weight = cacheWeight(geometry.rings);
  for (const QuiltNetwork& network : geometry.networks) {
    for (const line::RedworkSection& section : network.sections) weight += 128 + 32 * section.points.size();
    for (const Chain& chain : network.chains) weight += 64 + 32 * chain.steps.size();
  }
  return weight;
}

// Counts each geometry in full, although the shared cache may hold the same object and count it
// too.
std::size_t geometrySetsWeight(const GeometrySets& entry) {
  std::size_t weight = sizeof(entry);
  for (const auto& [key, geometry] : entry.sets) weight += key.size() * 2 + geometryWeight(*geometry);
  return weight;
}

// Equal paths of different records (a copy, an undone edit) share their
// geometry through their exact key.
Result<QuiltGeometryRef> sharedGeometry(const geometry::PathRef& path, const model::QuiltParams& params,
                                        const std::string& key) {
  static const NamedLruCache<QuiltGeometryRef> shared("quilt.networkShared", kSharedGeometries,
                                                      kSharedGeometryBytes);
  const std::string text = geometry::pathKey(path) + '\n' + key;
  if (std::optional<QuiltGeometryRef> hit = shared.get(text)) return *hit;
  auto geometry = std::make_shared<const QuiltGeometry>(TSR_TRY(buildGeometry(*path, params)));
  shared.set(text, geometry, text.size() * 2 + geometryWeight(*geometry));
  return QuiltGeometryRef(geometry);
}

}  // namespace

Result<QuiltGeometryRef> quiltNetwork(const geometry::PathRef& path, const model::QuiltParams& params) {
  if (!path) return quiltError(kShapeRequired);
  static const NamedIdentityCache<Path, GeometrySets> cache("quilt.network", &geometrySetsWeight);
  const std::string key = parameterKey(params);
  if (GeometrySets* hit = cache.find(path)) {
    for (const auto& [k, geometry] : hit->sets) {
      if (k == key) return geometry;
    }
  }
  const QuiltGeometryRef geometry = TSR_TRY(sharedGeometry(path, params, key));
  // The path may already have an entry with other parameter sets, so a new one is made only when
  // none is found.
  GeometrySets* sets = cache.find(path);
  if (!sets) sets = &cache.emplace(path);
  // New sets go to the back, so with four held a fifth pushes out the one added first.
  if (sets->sets.size() >= kParameterSetsPerPath) sets->sets.erase(sets->sets.begin());
  sets->sets.emplace_back(key, geometry);
  return geometry;
}

}  // namespace tsr::quilt
