/*
 * Reduces each path to an even-odd area, open lines and single points, tests these against the
 * outline's area and folds the findings into one answer. ithContainment looks up the pair of
 * paths, settles boxes that lie apart at once, fetches both regions through ithRegion and hands
 * them to computeContainment. Regions and answers sit in two static caches keyed by path content,
 * so an outline tested against many objects is flattened once as long as its entry stays cached.
 * Failures go back to the caller and are not cached.
 */
#include "model/ith_containment.h"

#include <string>

#include "common/js_round.h"
#include "common/cache_registry.h"
#include "geometry/path_key.h"
#include "geometry/polygon_ops.h"

namespace tsr::model {

using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using geometry::Region;
using geometry::SegmentIndex;

namespace {

// Fine enough that a motif drawn against the outline's curve is judged by
// the curve and not by the chords of a coarse flattening.
constexpr double kFlattenMm = 0.02;
// A grid step is 0.000001 mm: 1.23456789 becomes 1.234568.
constexpr double kGridPerMm = 1e6;
// One grid step, so a point that rounding moved slightly off an edge still counts as lying on it.
constexpr double kTouchMm = 1e-6;
// Areas up to this size count as nothing, so slivers left over from rounding do not turn inside
// into partial.
constexpr double kMinAreaMm2 = 1e-8;

constexpr std::size_t kRegionCacheEntries = 256;
constexpr std::size_t kContainmentCacheEntries = 1024;

double onGrid(double value) { return jsRound(value * kGridPerMm) / kGridPerMm; }
Point onGrid(Point p) { return Point{onGrid(p.x), onGrid(p.y)}; }

// Region rings repeat their first point at the end; the index wants them open.
std::vector<Polyline> openRings(const Region& region) {
  std::vector<Polyline> rings;
  for (const geometry::RegionPolygon& polygon : region) {
    for (Polyline ring : polygon) {
      if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
      // The size is tested after the closing point is gone, since a ring needs three distinct
      // points to enclose anything.
      if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
  }
  return rings;
}

Result<IthRegionRef> buildRegion(const Path& path) {
  auto region = std::make_shared<IthRegion>();
  std::vector<Polyline> rings;
  for (const geometry::Subpath& subpath : path.subpaths) {
    // A lone anchor has no segment to flatten, so it is kept as a point whether its subpath is
    // closed or open.
    if (subpath.anchors.size() == 1) {
      region->points.push_back(onGrid(subpath.anchors.front().p));
      continue;
    }
    Polyline line = subpathPolyline(subpath, kFlattenMm);
    // Rounding comes before the deduplication because it can make neighbouring points equal.
    for (Point& p : line) p = onGrid(p);
    const geometry::Closure closure = subpath.closed ? geometry::Closure::kClosed : geometry::Closure::kOpen;
    line = dedupePolyline(line, closure);
    if (subpath.closed) {
      if (line.size() >= 3) rings.push_back(std::move(line));
    } else if (line.size() >= 2) {
      region->lines.push_back(std::move(line));
    }
  }
  if (!rings.empty()) region->area = TSR_TRY(evenOddRegion(rings));
  region->areaMm2 = regionArea(region->area);
  // Built even when the area is empty, so regionWeight and computeContainment can dereference the
  // index without a test.
  region->index = std::make_shared<const SegmentIndex>(openRings(region->area));
  // Taken from the path's control points and not from the flattened lines, so it is the same box
  // that the early exit in ithContainment compares.
  region->box = controlPointBox(path);
  return IthRegionRef(std::move(region));
}

// Approximate bytes for the cache's weight limit: the stored points plus the index, without the
// overhead of the containers.
std::size_t regionWeight(const IthRegion& region) {
  std::size_t points = region.points.size();
  for (const Polyline& line : region.lines) points += line.size();
  for (const geometry::RegionPolygon& polygon : region.area) {
    for (const Polyline& ring : polygon) points += ring.size();
  }
  return points * sizeof(Point) + region.index->dataBytes();
}

// The distance test makes the edge part of the inside, whichever way contains decides a point
// exactly on it.
bool nearOrIn(const SegmentIndex& outline, Point p) {
  return outline.contains(p) || outline.distance(p) <= kTouchMm;
}

struct Sides {
  bool inside = false;
  bool outside = false;
  void add(bool in) { (in ? inside : outside) = true; }
};

// Every open line is cut where it meets the outline's rings; a piece lies
// wholly on one side, so its midpoint tells the side.
void addLineSides(const IthRegion& object, const SegmentIndex& outline, Sides& sides) {
  for (const Polyline& line : object.lines) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Point a = line[i - 1];
      const Point b = line[i];
      // The cuts are fractions of the way from a to b. For the line (1,5) to (5,5) and an edge at
      // x = 3, cuts of 0, 0.5 and 1 give midpoints at 0.25 and 0.75, so x = 2 and x = 4 are
      // tested, one on each side of the edge.
      const std::vector<double> cuts = outline.segmentCuts(a, b);
      for (std::size_t k = 1; k < cuts.size(); ++k) {
        const double t = (cuts[k - 1] + cuts[k]) / 2;
        sides.add(nearOrIn(outline, Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
      }
      // Both sides have been seen, so further pieces cannot change the answer.
      if (sides.inside && sides.outside) return;
    }
  }
}

Result<Containment> computeContainment(const IthRegion& object, const IthRegion& ith) {
  if (ithBoxesApart(object.box, ith.box)) return Containment::kOutside;
  Sides sides;
  if (!object.area.empty()) {
    // The intersection shows whether some area is inside, the difference whether some is outside.
    // A 4 mm square at (8,8) over the square 0…10 leaves 4 mm² in common and 12 mm² over, which
    // sets both flags.
    const Region common = TSR_TRY(combineRegions(geometry::BooleanOp::kIntersect, {object.area, ith.area}));
    if (regionArea(common) > kMinAreaMm2) sides.inside = true;
    const Region rest = TSR_TRY(combineRegions(geometry::BooleanOp::kDifference, {object.area, ith.area}));
    if (regionArea(rest) > kMinAreaMm2) sides.outside = true;
  }
  addLineSides(object, *ith.index, sides);
  for (Point p : object.points) sides.add(nearOrIn(*ith.index, p));
  if (sides.inside) return sides.outside ? Containment::kPartial : Containment::kInside;
  // Also reached when neither flag was set, for instance when the object's area is below the
  // minimum and it has no lines or points.
  return Containment::kOutside;
}

}  // namespace

// Boxes that merely touch are not apart and go on to the full test: with edges at 10 and 10, 10 -
// 0.000001 > 10 is false.
bool ithBoxesApart(const geometry::Box& a, const geometry::Box& b) {
  if (isEmptyBox(a) || isEmptyBox(b)) return true;
  return a.minX - kTouchMm > b.maxX || b.minX - kTouchMm > a.maxX || a.minY - kTouchMm > b.maxY ||
         b.minY - kTouchMm > a.maxY;
}

const char* containmentName(Containment containment) {
  switch (containment) {
    case Containment::kInside: return "inside";
    case Containment::kPartial: return "partial";
    case Containment::kOutside: return "outside";
  }
  return "outside";
}

Result<IthRegionRef> ithRegion(const Path& path) {
  static const NamedLruCache<IthRegionRef> cache("model.ithRegion", kRegionCacheEntries,
                                                 kLruDefaultMaxWeight);
  const std::string key = pathKey(path);
  if (auto hit = cache.get(key)) return *hit;
  IthRegionRef region = TSR_TRY(buildRegion(path));
  cache.set(key, region, regionWeight(*region));
  return region;
}

Result<Containment> ithContainment(const Path& objectPath, const Path& ithPath) {
  static const NamedLruCache<Containment> cache("model.ithContainment", kContainmentCacheEntries,
                                                kLruDefaultMaxWeight);
  // Object first, outline second. The question is not symmetric, so the swapped pair needs an
  // entry of its own.
  const std::string key = pathKey(objectPath) + '\n' + pathKey(ithPath);
  if (auto hit = cache.get(key)) return *hit;
  // Apart by their boxes, no region is needed: objects far off stay outside
  // even where their coordinates are beyond what the polygon operations take.
  if (ithBoxesApart(controlPointBox(objectPath), controlPointBox(ithPath))) return Containment::kOutside;
  const IthRegionRef object = TSR_TRY(ithRegion(objectPath));
  const IthRegionRef ith = TSR_TRY(ithRegion(ithPath));
  const Containment answer = TSR_TRY(computeContainment(*object, *ith));
  cache.set(key, answer, sizeof(Containment));
  return answer;
}

}  // namespace tsr::model
