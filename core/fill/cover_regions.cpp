// Cover regions, their signatures and hidden travel of cover_thin.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/js_number.h"
#include "common/cache_registry.h"
#include "fill/construction_support.h"
#include "fill/cover_thin.h"
#include "geometry/curve_fit.h"
#include "geometry/offset.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Box;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

namespace {

using model::ObjectView;
using model::ObjectViews;
using model::StitchMode;

// Both accessors can return null when the parameters are of another kind, so callers test the
// result before using it.
const model::SatinParams* satinOf(const ObjectView& object) { return object.params().as<model::SatinParams>(); }
const model::FillParams* fillOf(const ObjectView& object) { return object.params().as<model::FillParams>(); }

// An object without satin parameters has width 0, which fails the minimum-width tests further
// down.
double satinWidthOf(const ObjectView& object) {
  const model::SatinParams* satin = satinOf(object);
  return satin ? satin->profile.widthMm : 0;
}

double fillSpacingOf(const ObjectView& object) {
  const model::FillParams* fill = fillOf(object);
  return fill ? fill->spacingMm : 0;
}

bool hasProfile(const ObjectView& object) {
  const model::SatinParams* satin = satinOf(object);
  return satin && satin->profile.widthProfile.has_value();
}

// The running maximum is passed in, so calls can be chained over several profiles.
double widestPoint(double widest, const geometry::WidthProfile& profile) {
  for (const geometry::WidthProfilePoint& point : profile) widest = std::max(widest, point.widthMm);
  return widest;
}

// Takes the maximum of the base width, the main profile and the profiles per subpath: a base of 2
// with profile points 1 and 4 gives 4. The 0.5 fallback keeps the result positive for use as a box
// margin.
double satinLargestWidth(const ObjectView& object) {
  double widest = satinWidthOf(object);
  if (const model::SatinParams* satin = satinOf(object)) {
    if (satin->profile.widthProfile) widest = widestPoint(widest, *satin->profile.widthProfile);
    if (satin->profile.subpathWidthProfiles) {
      for (const geometry::WidthProfile& profile : *satin->profile.subpathWidthProfiles)
        widest = widestPoint(widest, profile);
    }
  }
  return widest > 0 ? widest : 0.5;
}

// The profile, cap and tilt of a profiled satin in a signature.
std::string profileSignature(const model::SatinParams& satin) {
  // Dereferences widthProfile without a test, so the caller must have checked that it is set.
  std::string out;
  for (const geometry::WidthProfilePoint& point : *satin.profile.widthProfile) {
    out += formatNumber(point.position) + "," + formatNumber(point.widthMm) + ";";
  }
  out += ":" + satin.profile.cap + ":";
  if (satin.profile.tiltDeg) out += formatNumber(*satin.profile.tiltDeg);
  return out;
}

// The gradient test runs in both directions because sameGradientGroup looks for a gradient only on
// its first argument.
bool countsAsHiding(const ObjectView& object, const ObjectView& other) {
  return coversArea(other) && !sameGradientGroup(object, other) && !sameGradientGroup(other, object) &&
         !isSparseFill(other);
}

// True when the gap is at most margin on both axes. With margin 0.5, a box ending at x = 10
// touches one starting at 10.4 but not one starting at 10.6.
bool boxesTouch(const Box& a, const Box& b, double margin) {
  return !(a.maxX + margin < b.minX || b.maxX + margin < a.minX || a.maxY + margin < b.minY ||
           b.maxY + margin < a.minY);
}

// The hiding region rings of the later objects near the object's box.
std::vector<std::vector<Polyline>> hidingRegions(const ObjectView& object, ObjectViews later) {
  // Each covering object keeps its own entry, so travelBetween can route inside one cover at a
  // time. No band callback is passed here, so a profiled satin contributes a band of its base
  // width.
  std::vector<std::vector<Polyline>> out;
  const Box box = pathBox(object.path());
  for (const model::ObjectViewRef& other : later) {
    if (!countsAsHiding(object, *other)) continue;
    const PathRef region = coverRegionPath(*other);
    if (!region) continue;
    const double margin = other->mode() == StitchMode::kSatin ? satinLargestWidth(*other) : 0.5;
    if (!boxesTouch(box, pathBox(region), margin)) continue;
    std::vector<Polyline> rings;
    for (const Polyline& ring : *pathPolylines(region, kCoverRegionMm)) {
      // Rings with fewer than three points enclose nothing.
      if (ring.size() >= 3) rings.push_back(ring);
    }
    if (!rings.empty()) out.push_back(std::move(rings));
  }
  return out;
}

// The modulo closes each ring, so the edge from the last vertex to the first counts as well.
// Without any edges the result is infinity, which fails every nearness limit.
double ringsDistance(Point p, const std::vector<Polyline>& rings) {
  double best = INFINITY;
  for (const Polyline& ring : rings) {
    for (std::size_t k = 0; k < ring.size(); ++k) {
      best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    }
  }
  return best;
}

// Whether the path runs 12 mm within 0.7 mm of the ring.
bool runsAlong(const Polyline& path, const Polyline& ring) {
  // Length near the ring adds up across path vertices but restarts at the first sample that leaves
  // it, so only an unbroken stretch counts. Several short brushes with the outline are accepted.
  double run = 0;
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    const int n = std::max(1, static_cast<int>(std::ceil(len / kHiddenTravelSampleMm)));
    for (int i = 1; i <= n; ++i) {
      const Point p = lerp(path[k - 1], path[k], static_cast<double>(i) / n);
      if (ringsDistance(p, {ring}) <= kCorridorGuardMm) {
        run += len / n;
        if (run >= kCorridorGuardRunMm) return true;
      } else {
        run = 0;
      }
    }
  }
  return false;
}

// Samples the straight line and requires each sample to lie in some region. Different samples may
// lie in different regions, so the line can pass from one cover to the next. Stretches near both
// ends are exempt, since the needle may start and land in the open.
bool straightHidden(Point a, Point b, const std::vector<std::vector<Polyline>>& regions) {
  const double d = distance(a, b);
  if (!(d > kHiddenTravelSampleMm) || d > kHiddenTravelLongestMm) return false;
  const int n = std::max(1, static_cast<int>(std::ceil(d / kHiddenTravelSampleMm)));
  // Stays false when every sample falls in the exempt ends; nothing was checked then, so the line
  // is not reported as hidden.
  bool any = false;
  for (int i = 0; i <= n; ++i) {
    const double at = d * i / n;
    if (at < kHiddenTravelEndFreeMm || at > d - kHiddenTravelEndFreeMm) continue;
    const Point p = lerp(a, b, static_cast<double>(i) / n);
    bool inside = false;
    for (const auto& rings : regions) inside = inside || pointInRings(p, rings);
    if (!inside) return false;
    any = true;
  }
  return any;
}

// Stricter than straightHidden: the ends are tested too, and every sample must lie in this one
// region. A path with fewer than two points would pass, so accepted() rejects those first.
bool insideRegionSampled(const Polyline& path, const std::vector<Polyline>& region) {
  for (std::size_t k = 1; k < path.size(); ++k) {
    const double len = distance(path[k - 1], path[k]);
    const int n = std::max(1, static_cast<int>(std::ceil(len / kHiddenTravelSampleMm)));
    for (int i = 0; i <= n; ++i) {
      if (!pointInRings(lerp(path[k - 1], path[k], static_cast<double>(i) / n), region)) return false;
    }
  }
  return true;
}

// What travelBetween needs for one object: the regions covering it, its largest outline ring and a
// corridor walk that is null when there are no regions. Cached instances are shared as const,
// though the walk can still be called as non-const because shared_ptr does not pass constness on.
struct HiddenTravel {
  std::vector<std::vector<Polyline>> regions;
  Polyline largest;
  std::shared_ptr<CorridorWalk> walk;
};

std::shared_ptr<const HiddenTravel> hiddenTravelFor(const ObjectView& object, ObjectViews later) {
  if (object.mode() != StitchMode::kFill) return nullptr;
  const PathRef& own = object.path();
  // An edit to the object's path or to the signature of its nearby covers leads to a new entry.
  // Any new input to the stored data has to go into this key as well, or stale travel would be
  // returned.
  const std::string key = object.id() + "\n" + pathKey(own) + "\n" + hiddenTravelSignature(object, later);
  static const NamedLruCache<std::shared_ptr<const HiddenTravel>> cache("fill.hiddenTravel", 64,
                                                                        8 * 1024 * 1024);
  if (auto hit = cache.get(key)) return *hit;
  auto travel = std::make_shared<HiddenTravel>();
  travel->regions = hidingRegions(object, later);
  std::vector<Polyline> outline;
  for (Polyline& ring : pathPolylines(*own, kHiddenTravelOutlineMm)) {
    if (ring.size() >= 3) outline.push_back(std::move(ring));
  }
  double area = -1;
  for (const Polyline& ring : outline) {
    // The absolute value ignores winding direction. Starting from -1 lets even a ring of zero area
    // be chosen. The ring is copied because the corridor walk below still needs the whole outline.
    if (std::fabs(ringArea(ring)) > area) area = std::fabs(ringArea(ring)), travel->largest = ring;
  }
  if (!travel->regions.empty()) {
    travel->walk = std::make_shared<CorridorWalk>(corridorWalk(travel->regions, kHiddenTravelLongestMm, &outline));
  }
  // The flat 64 makes entries without regions count towards the limit too. A cover of 1000 points
  // weighs 64 + 16000 = 16064 of the 8388608 allowed.
  std::size_t weight = 64;
  for (const auto& rings : travel->regions) {
    for (const Polyline& ring : rings) weight += ring.size() * 16;
  }
  std::shared_ptr<const HiddenTravel> result = travel;
  cache.set(key, result, weight);
  return result;
}

// The region with its rings simplified until it has at most 140 points.
std::vector<Polyline> simplifiedRegion(const std::vector<Polyline>& region) {
  auto count = [](const std::vector<Polyline>& rings) {
    std::size_t n = 0;
    for (const Polyline& ring : rings) n += ring.size();
    return n;
  };
  std::vector<Polyline> out = region;
  // Each pass doubles the tolerance, so the loop ends within a few dozen passes.
  for (double tolerance = 0.05; count(out) > kHiddenRegionMaxPoints && tolerance < 1e6; tolerance *= 2) {
    // Every pass starts again from the original region, so simplification errors do not build up
    // from one tolerance to the next.
    out.clear();
    for (const Polyline& ring : region) {
      Polyline simple = simplifyRing(ring, tolerance);
      if (simple.size() >= 3) out.push_back(std::move(simple));
    }
  }
  return out;
}

// Tries the cheapest answer first: the straight line, then the shortest accepted route within a
// single region, then the walk over all regions together. Returning nothing means the two runs
// stay separate. Each kind of path is refused if it follows the object's largest outline ring for
// too long.
std::optional<Polyline> travelBetween(const HiddenTravel& travel, Point a, Point b,
                                      const HiddenTravelRouters& routers) {
  if (straightHidden(a, b, travel.regions) && !runsAlong({a, b}, travel.largest)) return Polyline{a, b};
  constexpr double kRefused = std::numeric_limits<double>::infinity();
  // Returns the path's length, or infinity for a refusal, so one number serves both as the verdict
  // and for ranking the regions.
  auto accepted = [&](const std::optional<Polyline>& path, const std::vector<Polyline>& region) -> double {
    if (!path || path->size() < 2) return kRefused;
    double len = 0;
    for (std::size_t k = 1; k < path->size(); ++k) len += distance((*path)[k - 1], (*path)[k]);
    if (!(len > 0) || len > kHiddenTravelLongestMm || runsAlong(*path, travel.largest)) return kRefused;
    return insideRegionSampled(*path, region) ? len : kRefused;
  };
  std::optional<Polyline> best;
  double bestLength = kRefused;
  for (const auto& region : travel.regions) {
    std::optional<Polyline> path;
    double len = kRefused;
    if (routers.skeleton) {
      path = routers.skeleton(region, a, b);
      len = accepted(path, region);
    }
    // The second router is the fallback when the first is absent or its path was refused. It works
    // on the simplified region, and its path is checked against that same simplified region.
    if (!std::isfinite(len) && routers.inside) {
      const std::vector<Polyline> simple = simplifiedRegion(region);
      path = routers.inside(simple, a, b);
      len = accepted(path, simple);
    }
    // A refused path has infinite length and so cannot replace anything; on equal lengths the
    // earlier region wins.
    if (len < bestLength) bestLength = len, best = std::move(path);
  }
  if (best) return best;
  if (travel.walk) {
    std::optional<Polyline> path = (*travel.walk)(a, b);
    if (path && !runsAlong(*path, travel.largest)) return path;
  }
  return std::nullopt;
}

}  // namespace

// Invisible objects and registration marks cover nothing, whatever their mode. A satin also needs
// more than 0.1 mm of width and at least one subpath with two anchors, as a single anchor has no
// line to widen.
bool coversArea(const ObjectView& object) {
  if (!object.visible() || object.flags().registration) return false;
  if (object.mode() == StitchMode::kFill || object.mode() == StitchMode::kApplique) return true;
  if (object.mode() != StitchMode::kSatin || !(satinWidthOf(object) > 0.1)) return false;
  const std::vector<Subpath>& subpaths = object.path()->subpaths;
  return std::any_of(subpaths.begin(), subpaths.end(), [](const Subpath& s) { return s.anchors.size() >= 2; });
}

// Not symmetric: the gradient is required of first only, while second just has to be a fill with
// the same genId. An empty genId matches nothing, so objects without one are not grouped together.
bool sameGradientGroup(const ObjectView& first, const ObjectView& second) {
  const model::FillParams* fill = fillOf(first);
  if (!fill || second.mode() != StitchMode::kFill) return false;
  return fill->gradient.has_value() && !first.genId().empty() && second.genId() == first.genId();
}

// The comparison is strict, so a fill spaced exactly at the limit still hides what lies below it.
bool isSparseFill(const ObjectView& object) {
  return object.mode() == StitchMode::kFill && fillSpacingOf(object) > kSparseFillSpacingMm;
}

// Fills and appliqués cover their own path, while a satin's path is a centre line that has to be
// widened into a band first. A null result means the object has no region, and callers skip it.
PathRef coverRegionPath(const ObjectView& object, const ProfiledBand& profiledBand) {
  if (!object.visible() || object.flags().registration) return nullptr;
  if (object.mode() == StitchMode::kFill || object.mode() == StitchMode::kApplique) return object.path();
  if (object.mode() != StitchMode::kSatin) return nullptr;
  // The callback's band is returned without being cached: the key below holds only the base width
  // and the path, so two different profiles on the same path would collide.
  if (hasProfile(object) && profiledBand) {
    std::optional<Path> band = profiledBand(object);
    return band ? std::make_shared<const Path>(std::move(*band)) : nullptr;
  }
  const double half = satinWidthOf(object) / 2;
  // The same threshold as the 0.1 mm width in coversArea, expressed for half the width.
  if (!(half > 0.05)) return nullptr;
  const PathRef& path = object.path();
  // Bands are shared by width and path key, weighted by the anchors.
  std::size_t anchors = 0;
  for (const Subpath& subpath : path->subpaths) anchors += subpath.anchors.size();
  const std::string key = formatNumber(half * 2) + "|" + pathKey(path);
  static const NamedLruCache<PathRef> bands("fill.satinBand", kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  if (auto hit = bands.get(key)) return *hit;
  std::vector<Polyline> rings, lines;
  for (const Subpath& subpath : path->subpaths) {
    Polyline points = subpathPolyline(subpath, kSatinBandFlattenMm);
    if (points.size() < 2) continue;
    (subpath.closed && points.size() >= 3 ? rings : lines).push_back(std::move(points));
  }
  std::vector<Polyline> closedAsLines;
  for (const Polyline& ring : rings) {
    // A closed subpath is stroked as a line that returns to its first point; without the repeated
    // point the closing edge would be missing from the band.
    Polyline loop = ring;
    loop.push_back(ring.front());
    closedAsLines.push_back(std::move(loop));
  }
  closedAsLines.insert(closedAsLines.end(), lines.begin(), lines.end());
  std::optional<Path> stroked = strokeRegion({}, closedAsLines, half);
  PathRef band = stroked ? std::make_shared<const Path>(std::move(*stroked)) : nullptr;
  // A failed stroke is stored as null, so the same path and width need not be stroked again.
  bands.set(key, band, anchors * 96);
  return band;
}

std::vector<std::vector<Polyline>> coverRegions(const ObjectView& object, ObjectViews later, double tolerance,
                                                const ProfiledBand& profiledBand) {
  // Unlike hidingRegions this applies no box test, so distant covers are included. Objects without
  // a usable region are left out, so positions in the result do not match positions in later.
  std::vector<std::vector<Polyline>> out;
  for (const model::ObjectViewRef& other : later) {
    if (!countsAsHiding(object, *other)) continue;
    const PathRef region = coverRegionPath(*other, profiledBand);
    if (!region) continue;
    std::vector<Polyline> rings;
    for (const Polyline& ring : *pathPolylines(region, tolerance)) {
      if (ring.size() >= 3) rings.push_back(ring);
    }
    if (!rings.empty()) out.push_back(std::move(rings));
  }
  return out;
}

// Objects that cover nothing leave no trace, so editing them keeps the signature the same. The
// order of the objects does matter, because entries are appended as they come.
std::string coverSignature(ObjectViews objects) {
  std::string out;
  for (const model::ObjectViewRef& object : objects) {
    if (!coversArea(*object)) continue;
    const std::string& genId = object->genId();
    out += object->id() + ":" + (genId.empty() ? "-" : genId) + ":" + object->modeName();
    // Spacing belongs in the signature because it decides whether a fill is sparse and so whether
    // it hides anything.
    if (object->mode() == StitchMode::kFill) out += "@" + formatNumber(fillSpacingOf(*object));
    if (const model::SatinParams* satin = satinOf(*object)) {
      out += "w" + formatNumber(satin->profile.widthMm);
      if (satin->profile.widthProfile) out += profileSignature(*satin);
    }
    out += ":" + pathKey(object->path()) + "|";
  }
  return out.empty() ? "-" : out;
}

// Only covers near the object are signed, so an edit elsewhere in the design leaves the key of
// hiddenTravelFor unchanged and its cached entry usable.
std::string hiddenTravelSignature(const ObjectView& object, ObjectViews later) {
  if (object.mode() != StitchMode::kFill) return "-";
  const Box box = pathBox(object.path());
  std::vector<model::ObjectViewRef> hiding;
  for (const model::ObjectViewRef& other : later) {
    if (!countsAsHiding(object, *other)) continue;
    // This box surrounds the satin's centre line, so it has to grow to take in the band. A satin 4
    // mm wide reaches 2 mm to each side and gets a margin of 4.
    const double margin = other->mode() == StitchMode::kSatin ? satinLargestWidth(*other) : 0.5;
    if (boxesTouch(box, pathBox(other->path()), margin)) hiding.push_back(other);
  }
  return hiding.empty() ? "-" : coverSignature(hiding);
}

// Joins neighbouring runs in the order given, always from the end of one to the start of the next;
// runs are neither reordered nor reversed. Joined runs keep growing in current until a gap has no
// hidden path.
std::vector<Polyline> hiddenTravelJoin(const std::vector<Polyline>& runs, const ObjectView& object,
                                       ObjectViews later, double stitchLength,
                                       const HiddenTravelRouters& routers) {
  if (runs.size() < 2) return runs;
  const std::shared_ptr<const HiddenTravel> travel = hiddenTravelFor(object, later);
  if (!travel || travel->regions.empty()) return runs;
  // Steps are never shorter than 0.4, and a length that is NaN or infinite also becomes 0.4.
  const double step = std::max(0.4, std::isfinite(stitchLength) ? stitchLength : 0.4);
  std::vector<Polyline> out;
  Polyline current = runs.front();
  bool joined = false;
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const Polyline& next = runs[k];
    std::optional<Polyline> path;
    if (!current.empty() && !next.empty()) path = travelBetween(*travel, current.back(), next.front(), routers);
    if (!path) {
      out.push_back(std::move(current));
      current = next;
      continue;
    }
    joined = true;
    // connectorPoints supplies just the points between two vertices, so the path's own vertices
    // are added here. The first is already the end of current and the last is left to the next
    // run: a path a, m, b adds inner points, m, then inner points.
    for (std::size_t p = 1; p < path->size(); ++p) {
      const Polyline inner = connectorPoints((*path)[p - 1], (*path)[p], step);
      current.insert(current.end(), inner.begin(), inner.end());
      if (p + 1 < path->size()) current.push_back((*path)[p]);
    }
    // Drops the first point of the next run when current already ends there, which would otherwise
    // make a zero-length stitch.
    const std::size_t skip = distance(current.back(), next.front()) <= 1e-9 ? 1 : 0;
    current.insert(current.end(), next.begin() + skip, next.end());
  }
  out.push_back(std::move(current));
  return joined ? out : runs;
}

std::optional<Polyline> hiddenTravelBetween(Point a, Point b, const ObjectView& object, ObjectViews later,
                                            double stitchLength,
                                            const HiddenTravelRouters& routers) {
  const double d = distance(a, b);
  // Gaps under 0.05 mm need no travel and over-long ones cannot be accepted, so both return before
  // any region is built. The negation also turns away NaN.
  if (!(d >= 0.05) || d > kHiddenTravelLongestMm) return std::nullopt;
  // Each point is passed as a run of its own. One run coming back means a path was found, two mean
  // there was none.
  const std::vector<Polyline> joined = hiddenTravelJoin({{a}, {b}}, object, later, stitchLength, routers);
  // The end points must match exactly. If b was dropped as a near-duplicate of the point before
  // it, the path is refused rather than returned with a slightly different end.
  if (joined.size() != 1 || joined[0].front() != a || joined[0].back() != b) return std::nullopt;
  return joined[0];
}

}  // namespace tsr::fill
