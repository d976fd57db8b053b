// What a compensated object leaves behind: its cover and underlay stitches
// computed apart, and the pull zones of its cover under the map so far.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "common/cache_registry.h"
#include "common/js_math.h"
#include "common/js_round.h"
#include "fill/cover_thin.h"
#include "fill/fill_driver.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"
#include "plan/position_compensation.h"
#include "satin/satin_driver.h"

namespace tsr::plan {

using geometry::Point;
using geometry::Polyline;

namespace {

// Bounds the cache by number of entries. Each entry is also stored with a weight in bytes.
constexpr std::size_t kCapturedEntries = 24;
constexpr double kOutlineFlattenMm = 0.12;
constexpr double kSmallestComponentMm2 = 0.01;
constexpr double kShortestMappedMm = 0.02;
// Half a turn is split into 12 bins of 15 degrees, since a stitch pulls the same way whichever end
// it starts from.
constexpr int kDirectionBins = 12;
// A cosine: 0.85 lets a stitch lie up to about 32 degrees off the rows and still count as part of
// one.
constexpr double kRowAlignment = 0.85;
// Crosshatch lays a second row set across the first.
constexpr double kCrossAlignment = 0.3;
constexpr double kDensityScale = 2.5;

// Builds the cache key from what the capture depends on: outline, parameters and the satin stitch
// limit. The zero bytes keep neighbouring parts from running together, so two different inputs
// cannot join into the same text. An input newly read by captureFill or captureSatin has to be
// added here, or the cache would hand back stitches made for another value.
std::string captureKey(const model::ObjectView& object, model::ObjectViews later, const SettingsSnapshot& settings) {
  std::string key = geometry::pathKey(object.path());
  key += '\0';
  key += object.paramsRecord().dump();
  key += '\0';
  key += std::to_string(settings.maxSatinStitchMm);
  const model::FillParams* fill = object.params().as<model::FillParams>();
  if (fill && fill->coverThin) {
    // What a cover-thin fill leaves out depends on what comes after it.
    for (const model::ObjectViewRef& next : later) {
      key += '\0';
      key += next->visible() ? '1' : '0';
      key += geometry::pathKey(next->path());
      key += next->paramsRecord().dump();
    }
  }
  return key;
}

// Runs the fill and keeps its stitches through two hooks instead of through the returned runs. A
// plain fill delivers both cover and underlay that way. A cover-thin fill is computed area by area
// through a callback, so its underlay arrives by the hook but its cover comes from the finished
// result.
Result<CapturedStitches> captureFill(const model::ObjectView& object, model::ObjectViews later,
                                     const SettingsSnapshot& settings) {
  static const model::FillParams kDefaults;
  const model::FillParams& params = object.params().as<model::FillParams>() ? *object.params().as<model::FillParams>()
                                                                             : kDefaults;
  CapturedStitches out;
  fill::FillOptions options;
  options.maxSatinStitchMm = settings.maxSatinStitchMm;
  // The hooks append, so a fill that reports its runs in several portions still yields them all.
  // They hold a reference to the local result, so the options must not outlive this call.
  options.captureCover = [&](const fill::Runs& runs) { out.cover.insert(out.cover.end(), runs.begin(), runs.end()); };
  options.captureUnderlay = [&](const fill::Runs& runs) {
    out.underlay.insert(out.underlay.end(), runs.begin(), runs.end());
  };
  if (!params.coverThin) {
    // The returned runs are dropped on purpose; the hooks have already filled the result. An error
    // leaves the function here.
    TSR_TRY(fill::fillPath(object.path(), params, {}, options));
    return out;
  }
  // The area callback can only return runs, not an error. It stores the first failure here and
  // returns no runs, and the caller looks at it once the whole fill has come back.
  std::optional<Error> failure;
  const fill::CoverThinFillFn fillArea = [&](const fill::CoverThinFillRequest& request) -> fill::Runs {
    model::FillParams own = params;
    // Underlay is switched off on a copy of the parameters, so a request without it does not
    // affect the next one.
    if (!request.withUnderlay) own.underlay = fill::FillUnderlay::kNone;
    fill::FillOptions o = options;
    o.captureCover = nullptr;  // the road hands back the cover it kept
    o.walkThroughCorridors = request.walkThroughCorridors;
    static const std::vector<fill::Rings> kNoCorridors;
    Result<fill::Runs> runs = fill::fillPath(std::make_shared<const geometry::Path>(*request.area), own,
                                             request.corridors ? *request.corridors : kNoCorridors, o);
    if (!runs.isError()) return runs.releaseValue();
    if (!failure) failure = runs.error();
    return {};
  };
  fill::CoverThinResult thin = fill::coverThinFill(object, later, fillArea, params.maxStitchLenMm);
  // This must be tested before the cover is taken, since a failed area contributed an empty run
  // list that looks like a legitimate result.
  if (failure) return *failure;
  out.cover = std::move(thin.cover);
  return out;
}

// Lets the satin driver write into a local collector and moves both parts out of it. The collector
// is passed by address, so it has to live until the driver returns.
Result<CapturedStitches> captureSatin(const model::ObjectView& object, const SettingsSnapshot& settings) {
  static const model::SatinParams kDefaults;
  const model::SatinParams& params = object.params().as<model::SatinParams>()
                                         ? *object.params().as<model::SatinParams>()
                                         : kDefaults;
  satin::SatinCollector collected;
  satin::SatinPathOptions options;
  // The object's own stitch limit wins over the project setting. Both are part of the cache key.
  options.maxStitchMm = params.maxStitchLenMm.value_or(settings.maxSatinStitchMm);
  options.collector = &collected;
  TSR_TRY(satin::satinPath(object.path(), params, options));
  return CapturedStitches{std::move(collected.cover), std::move(collected.underlay)};
}

}  // namespace

// Returns the cover and underlay of one object, computed at most once while its entry stays
// cached. Stitch glyphs bring their runs with them and count entirely as cover; modes other than
// fill and satin give an empty capture. Both cases return before the cache is touched. The shared
// pointer keeps a result alive for its holder even after the cache drops it.
Result<std::shared_ptr<const CapturedStitches>> capturedStitches(const model::ObjectView& object,
                                                                 model::ObjectViews later,
                                                                 const SettingsSnapshot& settings,
                                                                 const std::vector<Polyline>& glyphRuns) {
  if (object.isStitchGlyph()) return std::make_shared<const CapturedStitches>(CapturedStitches{glyphRuns, {}});
  const model::StitchMode mode = object.mode();
  if (mode != model::StitchMode::kFill && mode != model::StitchMode::kSatin) {
    return std::make_shared<const CapturedStitches>();
  }
  using Entry = std::shared_ptr<const CapturedStitches>;
  static const NamedLruCache<Entry> captured("plan.compensationCapture", kCapturedEntries);
  const std::string key = captureKey(object, later, settings);
  if (std::optional<Entry> hit = captured.get(key)) return *hit;
  // A failure returns from here before anything is stored, so errors are not cached and the next
  // call tries again.
  CapturedStitches made = mode == model::StitchMode::kFill ? TSR_TRY(captureFill(object, later, settings))
                                                           : TSR_TRY(captureSatin(object, settings));
  // The weight counts the bytes of the points alone: a run of 1000 points adds 1000 times the size
  // of a Point.
  std::size_t weight = 0;
  for (const Polyline& run : made.cover) weight += run.size() * sizeof(Point);
  for (const Polyline& run : made.underlay) weight += run.size() * sizeof(Point);
  Entry entry = std::make_shared<const CapturedStitches>(std::move(made));
  captured.set(key, entry, weight);
  return entry;
}

namespace {

// One connected piece of the outline with the holes cut from it. The box belongs to the outer ring
// and serves as a quick rejection.
struct Component {
  Polyline outer;
  std::vector<Polyline> holes;
  geometry::Box box;
};

// The box comparison comes first because it is far cheaper than the ring tests, and this runs for
// each cover segment and component.
bool inComponent(Point p, const Component& c) {
  if (p.x < c.box.minX || p.x > c.box.maxX || p.y < c.box.minY || p.y > c.box.maxY) return false;
  if (!geometry::pointInRing(p, c.outer)) return false;
  return std::none_of(c.holes.begin(), c.holes.end(), [&](const Polyline& h) { return geometry::pointInRing(p, h); });
}

// Rings nested an even number of times are outlines, the others holes of
// the innermost outline around them.
std::vector<Component> componentsOf(const std::vector<Polyline>& rings) {
  // Depth is judged by a ring's first point alone, which is enough as long as rings do not cross.
  // Rings must not be empty. For a ring shape with an island in its opening the depths are 0, 1
  // and 2, giving two components, the first with one hole.
  std::vector<int> depth(rings.size(), 0);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (i != j && geometry::pointInRing(rings[i].front(), rings[j])) ++depth[i];
    }
  }
  std::vector<Component> out;
  // Maps a ring to its component. SIZE_MAX marks rings that are holes, so the search below cannot
  // attach a hole to another hole.
  std::vector<std::size_t> outerOf(rings.size(), SIZE_MAX);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (depth[i] % 2 != 0) continue;
    outerOf[i] = out.size();
    Component c{rings[i], {}, {}};
    for (Point p : rings[i]) extendBox(c.box, p);
    out.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (depth[i] % 2 == 0) continue;
    std::optional<std::size_t> best;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (outerOf[j] == SIZE_MAX || depth[j] != depth[i] - 1 || !geometry::pointInRing(rings[i].front(), rings[j])) {
        continue;
      }
      // Among outlines exactly one level up the smallest one wins. Absolute areas are compared
      // because the sign depends on which way a ring winds.
      if (!best || std::fabs(geometry::ringArea(rings[j])) < std::fabs(geometry::ringArea(rings[*best]))) best = j;
    }
    // A hole for which no enclosing outline was found is dropped.
    if (best) out[outerOf[*best]].holes.push_back(rings[i]);
  }
  return out;
}

// Gives the flattened rings of the region the object covers. Rings of fewer than three points
// enclose nothing and are left out, which also guarantees componentsOf that each ring has a first
// point.
std::vector<Polyline> outlineRings(const model::ObjectView& object) {
  std::vector<Polyline> rings;
  if (geometry::PathRef region = fill::coverRegionPath(object)) {
    for (geometry::FlatPolyline& flat : geometry::flattenPath(*region, kOutlineFlattenMm)) {
      if (flat.points.size() >= 3) rings.push_back(std::move(flat.points));
    }
  }
  // A glyph without a usable region falls back to the bounding rectangle of its path, so that its
  // stitches still have an area to pull on.
  if (rings.empty() && object.isStitchGlyph() && object.path()) {
    const geometry::Box b = geometry::pathBox(object.path());
    if (!isEmptyBox(b)) rings.push_back({{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}});
  }
  return rings;
}

// The direction the rows of a plain row fill run, for which only stitches
// along the rows pull; none where stitches run every way.
std::optional<Point> rowDirection(const model::ObjectView& object) {
  const model::FillParams* fill = object.params().as<model::FillParams>();
  if (!fill || !fill->fillAngleLines.empty() || !fill->guideCurve.empty()) return std::nullopt;
  using model::FillPattern;
  if (fill->pattern == FillPattern::kContour || fill->pattern == FillPattern::kMeander ||
      fill->pattern == FillPattern::kChevron) {
    return std::nullopt;
  }
  // The angle is negated, so 90 degrees gives the direction (0, -1). Whether it points forwards or
  // backwards along the row is irrelevant, as segmentPulls takes the absolute value.
  const double angle = -fill->angleDeg * std::numbers::pi / 180;
  return Point{jsCos(angle), jsSin(angle)};
}

// Sums for the stitches of similar direction, each weighted by its length. The fields xx, xy and
// yy hold products of the direction with itself, so stitches running to and fro add up where plain
// vectors would cancel. The fields x and y sum the midpoints.
struct DirectionBin {
  double length = 0, xx = 0, xy = 0, yy = 0, x = 0, y = 0;
};

struct MappedComponent {
  std::vector<Polyline> rings;  // outer first
  double area = 0;
};

// Moves a component's rings through the map and measures the area afterwards, holes subtracted. An
// error from the map ends it.
Result<MappedComponent> mappedComponent(const Component& c, const PointMap& map) {
  MappedComponent out;
  auto mapRing = [&](const Polyline& ring) -> Result<Polyline> {
    Polyline moved;
    moved.reserve(ring.size());
    for (Point p : ring) moved.push_back(TSR_TRY(map(p)));
    return moved;
  };
  out.rings.push_back(TSR_TRY(mapRing(c.outer)));
  out.area = std::fabs(geometry::ringArea(out.rings.back()));
  for (const Polyline& hole : c.holes) {
    out.rings.push_back(TSR_TRY(mapRing(hole)));
    out.area -= std::fabs(geometry::ringArea(out.rings.back()));
  }
  return out;
}

// Decides whether a segment belongs to the rows, measured before mapping because the row angle
// refers to the unmoved object. Without a row direction each segment pulls. A crosshatch also
// accepts segments more than about 72 degrees off the rows, which are those of its second set.
bool segmentPulls(Point a, Point b, const std::optional<Point>& rows, bool crosshatch) {
  if (!rows) return true;
  const double len = distance(a, b);
  if (!(len > 0)) return false;
  const double alignment = std::fabs(dot(subtract(b, a), *rows)) / len;
  return alignment >= kRowAlignment || (crosshatch && alignment < kCrossAlignment);
}

// Sorts a mapped segment by its undirected angle. Bins are centred on multiples of 15 degrees: 170
// degrees gives 11.33 and lands in bin 11, while 178 gives 11.87, rounds to 12 and wraps to bin 0
// beside the horizontal ones.
void addToBin(std::array<DirectionBin, kDirectionBins>& bins, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double k = std::sqrt(dx * dx + dy * dy);
  if (!(k >= kShortestMappedMm)) return;
  double theta = std::fmod(jsAtan2(dy, dx), std::numbers::pi);
  if (theta < 0) theta += std::numbers::pi;
  const int index = static_cast<int>(jsRound(theta / std::numbers::pi * kDirectionBins)) % kDirectionBins;
  DirectionBin& bin = bins[index];
  bin.length += k;
  // A stitch of (3, 4) has length 5 and adds 1.8, 2.4 and 3.2. The reversed stitch (-3, -4) adds
  // exactly the same.
  bin.xx += dx * dx / k;
  bin.xy += dx * dy / k;
  bin.yy += dy * dy / k;
  bin.x += (a.x + b.x) / 2 * k;
  bin.y += (a.y + b.y) / 2 * k;
}

// Turns one bin into a zone: thread's centre of gravity, main direction, and a rectangle standing
// for the component. The bin must hold some length and the component some area, since both are
// divisors; pullZones sees to that.
PullZone zoneOfBin(const DirectionBin& bin, const MappedComponent& component) {
  // This is the main axis of the summed products. For the single stitch (3, 4) it is half of
  // atan2(4.8, -1.4), about 53.13 degrees, which is the stitch's own direction.
  const double angle = 0.5 * jsAtan2(2 * bin.xy, bin.xx - bin.yy);
  const Point axis{jsCos(angle), jsSin(angle)};
  const Point cross{-axis.y, axis.x};
  const Point center{bin.x / bin.length, bin.y / bin.length};
  double lo = INFINITY, hi = -INFINITY, acrossLo = INFINITY, acrossHi = -INFINITY;
  for (const Polyline& ring : component.rings) {
    for (Point p : ring) {
      const Point d = subtract(p, center);
      lo = std::min(lo, dot(d, axis));
      hi = std::max(hi, dot(d, axis));
      acrossLo = std::min(acrossLo, dot(d, cross));
      acrossHi = std::max(acrossHi, dot(d, cross));
    }
  }
  PullZone zone;
  zone.center = center;
  zone.axis = axis;
  zone.halfAcross = std::max(0.05, (acrossHi - acrossLo) / 2);
  // The span is cut down so that the rectangle is no larger than the component, apart from the
  // lower bound. With extents of 10 along and 4 across but an area of only 20, the half span
  // becomes 20 / 8 = 2.5 instead of 5.
  zone.halfSpan = std::max(0.01, std::min((hi - lo) / 2, component.area / (4 * zone.halfAcross)));
  // Thread length per mapped area, scaled: 100 mm over 40 mm² gives 100 / (40 * 2.5) = 1.
  zone.density = bin.length / (component.area * kDensityScale);
  return zone;
}

}  // namespace

// Builds the zones component by component. Cover segments are assigned and filtered in their
// original position, then binned in their mapped one, so the two run lists must keep the same
// indices.
Result<std::vector<PullZone>> pullZones(const model::ObjectView& object, const std::vector<Polyline>& cover,
                                        const PointMap& map) {
  const std::vector<Component> components = componentsOf(outlineRings(object));
  double coverPoints = 0;
  for (const Polyline& run : cover) coverPoints += static_cast<double>(run.size());
  // The loops below visit each cover point once per component, so their product is checked before
  // any mapping starts. It is kept in doubles, which cannot overflow here.
  if (static_cast<double>(components.size()) * coverPoints > kMaxOutlineWork) {
    return Error{.message = "position.error.tooLarge"};
  }
  // Every cover point is mapped once, whichever components its segments fall in.
  std::vector<Polyline> mapped;
  mapped.reserve(cover.size());
  for (const Polyline& run : cover) {
    Polyline moved;
    moved.reserve(run.size());
    for (Point p : run) moved.push_back(TSR_TRY(map(p)));
    mapped.push_back(std::move(moved));
  }
  const std::optional<Point> rows = rowDirection(object);
  const model::FillParams* fill = object.params().as<model::FillParams>();
  const bool crosshatch = fill && fill->pattern == model::FillPattern::kCrosshatch;
  const bool glyph = object.isStitchGlyph();
  std::vector<PullZone> zones;
  for (const Component& component : components) {
    const MappedComponent moved = TSR_TRY(mappedComponent(component, map));
    // Also skips a component whose mapped holes outweigh its outline, as that area is negative.
    if (moved.area < kSmallestComponentMm2) continue;
    std::array<DirectionBin, kDirectionBins> bins{};
    for (std::size_t r = 0; r < cover.size(); ++r) {
      for (std::size_t k = 1; k < cover[r].size(); ++k) {
        const Point a = cover[r][k - 1], b = cover[r][k];
        // The midpoint decides where a segment belongs, because its ends often lie right on the
        // outline. Glyph stitches are counted without this test.
        if (!glyph && !inComponent(lerp(a, b, 0.5), component)) continue;
        if (!segmentPulls(a, b, rows, crosshatch)) continue;
        addToBin(bins, mapped[r][k - 1], mapped[r][k]);
      }
    }
    double total = 0;
    for (const DirectionBin& bin : bins) total += bin.length;
    // Directions with under 1.5 percent of the thread are ignored: 200 mm in total needs 3 mm in a
    // bin. The floor of 0.1 mm also keeps empty bins, and with them a division by zero, out of
    // zoneOfBin.
    const double least = std::max(0.1, 0.015 * total);
    for (const DirectionBin& bin : bins) {
      if (bin.length < least) continue;
      zones.push_back(zoneOfBin(bin, moved));
    }
  }
  return zones;
}

}  // namespace tsr::plan
