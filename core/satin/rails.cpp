// Rail pairs of nested rings and the satin between them.
#include "satin/rails.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/cache_registry.h"
#include "common/js_round.h"
#include "geometry/path_key.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "satin/internal/measured_line.h"
#include "satin/internal/rail_crowding.h"
#include "satin/internal/ring_queries.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

using geometry::Box;
using geometry::Closure;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using internal::MeasuredLine;

namespace {

constexpr double kRailFlattenMm = 0.05;
constexpr double kChildAreaMm2 = 4;
constexpr double kChildAreaShare = 0.01;
constexpr double kInnerPerimeterShare = 0.25;
constexpr double kSpacingFloorMm = 0.1;
// No design has rails that long at the finest spacing (20 m of satin); a
// ring of runaway size gets coarser rungs, not a hang.
constexpr double kMaxRailSteps = 200000;
constexpr double kMaxMiddlePoints = 100000;

struct RingFacts {
  Polyline ring;
  double area = 0;
  double perimeter = 0;
  Box box{};
  std::vector<std::size_t> children{};
};

bool finiteRing(const Polyline& ring) {
  return std::all_of(ring.begin(), ring.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

bool boxHolds(const Box& box, Point p) {
  return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// The closed rings of the path at 0.05 mm, or none when a subpath is open
// or flattens to fewer than three points.
std::optional<std::vector<RingFacts>> closedRings(const Path& path) {
  const std::vector<geometry::FlatPolyline> flat = geometry::flattenPath(path, kRailFlattenMm);
  if (flat.size() < 2 || flat.size() != path.subpaths.size()) return std::nullopt;
  std::vector<RingFacts> rings;
  for (const geometry::FlatPolyline& line : flat) {
    if (!line.closed || line.points.size() < 3 || !finiteRing(line.points)) return std::nullopt;
    RingFacts& facts = rings.emplace_back();
    facts.ring = line.points;
    facts.area = std::abs(geometry::ringArea(line.points));
    facts.perimeter = geometry::polylineLength(line.points, Closure::kClosed);
    for (Point p : line.points) geometry::extendBox(facts.box, p);
  }
  return rings;
}

// Each ring's parent: the smallest ring holding its first point. A parent
// must be strictly larger, so equal rings never hold each other.
std::vector<std::size_t> parents(const std::vector<RingFacts>& rings) {
  constexpr std::size_t kRoot = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> parent(rings.size(), kRoot);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const Point first = rings[i].ring.front();
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (j == i || !(rings[j].area > rings[i].area) || !boxHolds(rings[j].box, first)) continue;
      if (parent[i] != kRoot && rings[parent[i]].area <= rings[j].area) continue;
      if (geometry::pointInRing(first, rings[j].ring)) parent[i] = j;
    }
  }
  return parent;
}

// The pairs of the rings nested under each root, outer ring first: every
// ring in the chain holds exactly one significant child, at least a
// quarter of its perimeter long, and the insignificant ones hold nothing.
std::optional<std::vector<RailPair>> nestedPairs(std::vector<RingFacts>& rings) {
  const std::vector<std::size_t> parent = parents(rings);
  std::vector<std::size_t> work;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (parent[i] < rings.size()) {
      rings[parent[i]].children.push_back(i);
    } else {
      work.push_back(i);
    }
  }
  std::reverse(work.begin(), work.end());
  std::vector<RailPair> pairs;
  while (!work.empty()) {
    const RingFacts& outer = rings[work.back()];
    work.pop_back();
    const double significant = std::min(kChildAreaMm2, kChildAreaShare * outer.area);
    std::optional<std::size_t> inner;
    for (std::size_t child : outer.children) {
      if (rings[child].area > significant) {
        if (inner) return std::nullopt;
        inner = child;
      } else if (!rings[child].children.empty()) {
        return std::nullopt;
      }
    }
    if (!inner || rings[*inner].perimeter < kInnerPerimeterShare * outer.perimeter) return std::nullopt;
    pairs.push_back({outer.ring, rings[*inner].ring});
    const std::vector<std::size_t>& nested = rings[*inner].children;
    work.insert(work.end(), nested.rbegin(), nested.rend());
  }
  return pairs;
}

std::optional<std::vector<RailPair>> computeRailPairs(const Path& path) {
  std::optional<std::vector<RingFacts>> rings = closedRings(path);
  if (!rings) return std::nullopt;
  return nestedPairs(*rings);
}

std::size_t railPairsWeight(const std::optional<std::vector<RailPair>>& pairs) {
  std::size_t points = 0;
  if (pairs) {
    for (const RailPair& pair : *pairs) points += pair.outer.size() + pair.inner.size();
  }
  return sizeof(pairs) + points * sizeof(Point);
}

// Both rails measured, the inner turned to run as the outer does and its
// start at the position nearest the outer's first point.
struct AlignedRails {
  MeasuredLine outer;
  MeasuredLine inner;
  double innerStart = 0;

  Point outerAt(double t) const { return outer.at(t); }
  Point innerAt(double t) const { return inner.at(innerStart + t); }
};

// A crowded penetration moves at most a quarter of its rung in; in a
// column a rung of 1 mm or more keeps at least 1 mm, so the shift never
// turns it into a narrow stretch.
double maxShift(double rungLength, AsColumn asColumn) {
  double shift = rungLength / 4;
  if (asColumn == AsColumn::kYes && rungLength >= kNarrowLimitMm) shift = std::min(shift, (rungLength - kNarrowLimitMm) / 2);
  return shift;
}

AlignedRails alignRails(const RailPair& pair) {
  Polyline inner = pair.inner;
  if ((geometry::ringArea(inner) < 0) != (geometry::ringArea(pair.outer) < 0)) std::reverse(inner.begin(), inner.end());
  AlignedRails rails{MeasuredLine(pair.outer, Closure::kClosed), MeasuredLine(inner, Closure::kClosed)};
  if (!pair.outer.empty()) rails.innerStart = rails.inner.nearest(pair.outer.front()).t;
  return rails;
}

}  // namespace

std::optional<std::vector<RailPair>> railPairs(const Path& path) {
  static const NamedLruCache<std::shared_ptr<const std::optional<std::vector<RailPair>>>> cache(
      "satin.railPairs", kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  const std::string key = geometry::pathKey(path);
  if (auto hit = cache.get(key)) return **hit;
  auto pairs = std::make_shared<const std::optional<std::vector<RailPair>>>(computeRailPairs(path));
  cache.set(key, pairs, railPairsWeight(*pairs) + key.size());
  return *pairs;
}

RailResult railsSatin(const RailPair& pair, double spacingMm, AsColumn asColumn, StitchLayer layer,
                      PlannerContext* context) {
  if (pair.outer.size() < 3 || pair.inner.size() < 3) return {};
  const AlignedRails rails = alignRails(pair);
  const double meanPerimeter = (rails.outer.length() + rails.inner.length()) / 2;
  const double steps = std::min(
      kMaxRailSteps, std::max(4.0, jsRound(meanPerimeter / std::max(kSpacingFloorMm, spacingMm))));
  if (!std::isfinite(steps)) return {};
  const int n = static_cast<int>(steps);
  const bool column = asColumn == AsColumn::kYes;
  std::shared_ptr<const geometry::SegmentIndex> band;
  if (column) band = internal::ringIndex({pair.outer, pair.inner});

  RailResult result;
  result.minWidthMm = std::numeric_limits<double>::infinity();
  internal::RailCrowding crowding;
  std::vector<Rung> rungs;
  for (int k = 0; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    Rung rung{rails.outerAt(t), rails.innerAt(t)};
    const double length = geometry::distance(rung.a, rung.b);
    result.maxWidthMm = std::max(result.maxWidthMm, length);
    result.minWidthMm = std::min(result.minWidthMm, length);
    const bool onOuter = k % 2 == 0;
    Point& side = onOuter ? rung.a : rung.b;
    const Point inward = geometry::normalize(geometry::subtract(onOuter ? rung.b : rung.a, side));
    const Point penetration =
        crowding.place(onOuter ? internal::RailSide::kA : internal::RailSide::kB, side, inward, maxShift(length, asColumn));
    side = penetration;
    if (column) {
      rung.widthMm = std::min(geometry::distance(rung.a, rung.b),
                              2 * band->distance(geometry::lerp(rung.a, rung.b, 0.5)));
      rungs.push_back(rung);
    } else {
      result.run.push_back(penetration);
    }
  }
  if (column) result.run = narrowColumnRun(rungs, Closure::kClosed, layer, context);
  return result;
}

Polyline railsMiddleLine(const RailPair& pair) {
  if (pair.outer.size() < 3 || pair.inner.size() < 3) return {};
  const AlignedRails rails = alignRails(pair);
  const double count = std::min(kMaxMiddlePoints, std::max(8.0, jsRound(rails.outer.length() / 2)));
  if (!std::isfinite(count)) return {};
  const int n = static_cast<int>(count);
  Polyline middle;
  middle.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / n;
    middle.push_back(geometry::lerp(rails.outerAt(t), rails.innerAt(t), 0.5));
  }
  return middle;
}

}  // namespace tsr::satin
