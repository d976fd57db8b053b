// Cover regions, their signatures and hidden travel of cover_thin.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/js_number.h"
#include "common/lru_cache.h"
#include "fill/construction_support.h"
#include "fill/cover_thin.h"
#include "geometry/curve_fit.h"
#include "geometry/offset.h"
#include "geometry/path_json.h"
#include "geometry/path_key.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"
#include "model/design_object.h"

namespace tsr {
namespace {

const Json* paramsOf(const Json& object) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find("params");
  return it != object.end() && it->is_object() ? &*it : nullptr;
}

std::string modeOf(const Json& object) {
  const Json* params = paramsOf(object);
  if (!params) return "";
  const auto it = params->find("mode");
  return it != params->end() && it->is_string() ? it->get<std::string>() : "";
}

double numberParam(const Json& object, const char* key, double fallback) {
  const Json* params = paramsOf(object);
  if (!params) return fallback;
  const auto it = params->find(key);
  return it != params->end() && it->is_number() ? it->get<double>() : fallback;
}

std::string stringField(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

bool isVisible(const Json& object) {
  const auto it = object.find("visible");
  return it == object.end() || !it->is_boolean() || it->get<bool>();
}

bool isRegistration(const Json& object) {
  const auto it = object.find("registration");
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<Path> objectPath(const Json& object) {
  if (!object.is_object() || !object.contains("path")) return std::nullopt;
  Result<Path> path = pathFromJson(object["path"]);
  if (path.isError()) return std::nullopt;
  return path.releaseValue();
}

bool hasProfile(const Json& object) {
  const Json* params = paramsOf(object);
  return params && params->contains("widthProfile") && (*params)["widthProfile"].is_array();
}

double satinLargestWidth(const Json& object) {
  double widest = numberParam(object, "widthMm", 0);
  const Json* params = paramsOf(object);
  if (params) {
    for (const char* key : {"widthProfile"}) {
      if (!params->contains(key) || !(*params)[key].is_array()) continue;
      for (const Json& point : (*params)[key]) {
        if (point.is_object() && point.contains("widthMm") && point["widthMm"].is_number()) {
          widest = std::max(widest, point["widthMm"].get<double>());
        }
      }
    }
    if (params->contains("subpathWidthProfiles") && (*params)["subpathWidthProfiles"].is_array()) {
      for (const Json& profile : (*params)["subpathWidthProfiles"]) {
        if (!profile.is_array()) continue;
        for (const Json& point : profile) {
          if (point.is_object() && point.contains("widthMm") && point["widthMm"].is_number()) {
            widest = std::max(widest, point["widthMm"].get<double>());
          }
        }
      }
    }
  }
  return widest > 0 ? widest : 0.5;
}

bool countsAsHiding(const Json& object, const Json& other) {
  return coversArea(other) && !sameGradientGroup(object, other) && !sameGradientGroup(other, object) &&
         !isSparseFill(other);
}

Box boxOf(const Path& path) { return pathBox(path); }

bool boxesTouch(const Box& a, const Box& b, double margin) {
  return !(a.maxX + margin < b.minX || b.maxX + margin < a.minX || a.maxY + margin < b.minY ||
           b.maxY + margin < a.minY);
}

// The hiding region rings of the later objects near the object's box.
std::vector<std::vector<Polyline>> hidingRegions(const Json& object, const Path& own,
                                                 const std::vector<Json>& later) {
  std::vector<std::vector<Polyline>> out;
  const Box box = boxOf(own);
  for (const Json& other : later) {
    if (!countsAsHiding(object, other)) continue;
    std::optional<Path> region = coverRegionPath(other);
    if (!region) continue;
    const double margin = modeOf(other) == "satin" ? satinLargestWidth(other) : 0.5;
    if (!boxesTouch(box, boxOf(*region), margin)) continue;
    std::vector<Polyline> rings;
    for (Polyline& ring : pathPolylines(*region, kCoverRegionMm)) {
      if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    if (!rings.empty()) out.push_back(std::move(rings));
  }
  return out;
}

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

bool straightHidden(Point a, Point b, const std::vector<std::vector<Polyline>>& regions) {
  const double d = distance(a, b);
  if (!(d > kHiddenTravelSampleMm) || d > kHiddenTravelLongestMm) return false;
  const int n = std::max(1, static_cast<int>(std::ceil(d / kHiddenTravelSampleMm)));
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

struct HiddenTravel {
  std::vector<std::vector<Polyline>> regions;
  Polyline largest;
  std::shared_ptr<CorridorWalk> walk;
};

std::shared_ptr<const HiddenTravel> hiddenTravelFor(const Json& object, const std::vector<Json>& later) {
  if (modeOf(object) != "fill") return nullptr;
  const std::optional<Path> own = objectPath(object);
  if (!own) return nullptr;
  const std::string key = stringField(object, "id") + "\n" + pathKey(*own) + "\n" +
                          hiddenTravelSignature(object, later);
  thread_local LruCache<std::shared_ptr<const HiddenTravel>> cache(64, 8 * 1024 * 1024);
  if (auto hit = cache.get(key)) return *hit;
  auto travel = std::make_shared<HiddenTravel>();
  travel->regions = hidingRegions(object, *own, later);
  std::vector<Polyline> outline;
  for (Polyline& ring : pathPolylines(*own, kHiddenTravelOutlineMm)) {
    if (ring.size() >= 3) outline.push_back(std::move(ring));
  }
  double area = -1;
  for (const Polyline& ring : outline) {
    if (std::fabs(ringArea(ring)) > area) area = std::fabs(ringArea(ring)), travel->largest = ring;
  }
  if (!travel->regions.empty()) {
    travel->walk = std::make_shared<CorridorWalk>(corridorWalk(travel->regions, kHiddenTravelLongestMm, &outline));
  }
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
    out.clear();
    for (const Polyline& ring : region) {
      Polyline simple = simplifyRing(ring, tolerance);
      if (simple.size() >= 3) out.push_back(std::move(simple));
    }
  }
  return out;
}

std::optional<Polyline> travelBetween(const HiddenTravel& travel, Point a, Point b,
                                      const HiddenTravelRouters& routers) {
  if (straightHidden(a, b, travel.regions) && !runsAlong({a, b}, travel.largest)) return Polyline{a, b};
  constexpr double kRefused = std::numeric_limits<double>::infinity();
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
    if (!std::isfinite(len) && routers.inside) {
      const std::vector<Polyline> simple = simplifiedRegion(region);
      path = routers.inside(simple, a, b);
      len = accepted(path, simple);
    }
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

bool coversArea(const Json& object) {
  if (!object.is_object() || !isVisible(object) || isRegistration(object)) return false;
  const std::string mode = modeOf(object);
  if (mode == "fill" || mode == "applique") return true;
  if (mode != "satin" || !(numberParam(object, "widthMm", 0) > 0.1)) return false;
  const auto path = object.find("path");
  if (path == object.end() || !path->is_object() || !path->contains("subpaths")) return false;
  for (const Json& subpath : (*path)["subpaths"]) {
    if (subpath.is_object() && subpath.contains("anchors") && subpath["anchors"].is_array() &&
        subpath["anchors"].size() >= 2) {
      return true;
    }
  }
  return false;
}

bool sameGradientGroup(const Json& first, const Json& second) {
  if (modeOf(first) != "fill" || modeOf(second) != "fill") return false;
  const std::string genId = stringField(first, "genId");
  return model::objectGradient(first).has_value() && !genId.empty() && stringField(second, "genId") == genId;
}

bool isSparseFill(const Json& object) {
  return modeOf(object) == "fill" && numberParam(object, "spacingMm", 0) > kSparseFillSpacingMm;
}

std::optional<Path> coverRegionPath(const Json& object, const ProfiledBand& profiledBand) {
  if (!object.is_object() || !isVisible(object) || isRegistration(object)) return std::nullopt;
  const std::string mode = modeOf(object);
  if (mode == "fill" || mode == "applique") return objectPath(object);
  if (mode != "satin") return std::nullopt;
  if (hasProfile(object) && profiledBand) return profiledBand(object);
  const double half = numberParam(object, "widthMm", 0) / 2;
  if (!(half > 0.05)) return std::nullopt;
  const std::optional<Path> path = objectPath(object);
  if (!path) return std::nullopt;
  // Bands are shared by width and path key, weighted by the anchors.
  std::size_t anchors = 0;
  for (const Subpath& subpath : path->subpaths) anchors += subpath.anchors.size();
  const std::string key = formatNumber(half * 2) + "|" + pathKey(*path);
  thread_local LruCache<std::shared_ptr<const std::optional<Path>>> bands(kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  if (auto hit = bands.get(key)) return **hit;
  std::vector<Polyline> rings, lines;
  for (const Subpath& subpath : path->subpaths) {
    Polyline points = subpathPolyline(subpath, kSatinBandFlattenMm);
    if (points.size() < 2) continue;
    (subpath.closed && points.size() >= 3 ? rings : lines).push_back(std::move(points));
  }
  std::vector<Polyline> closedAsLines;
  for (const Polyline& ring : rings) {
    Polyline loop = ring;
    loop.push_back(ring.front());
    closedAsLines.push_back(std::move(loop));
  }
  closedAsLines.insert(closedAsLines.end(), lines.begin(), lines.end());
  auto band = std::make_shared<const std::optional<Path>>(strokeRegion({}, closedAsLines, half));
  bands.set(key, band, anchors * 96);
  return *band;
}

std::vector<std::vector<Polyline>> coverRegions(const Json& object, const std::vector<Json>& later,
                                                double tolerance, const ProfiledBand& profiledBand) {
  std::vector<std::vector<Polyline>> out;
  for (const Json& other : later) {
    if (!coversArea(other) || sameGradientGroup(object, other) || sameGradientGroup(other, object) ||
        isSparseFill(other)) {
      continue;
    }
    std::optional<Path> region = coverRegionPath(other, profiledBand);
    if (!region) continue;
    std::vector<Polyline> rings;
    for (Polyline& ring : pathPolylines(*region, tolerance)) {
      if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    if (!rings.empty()) out.push_back(std::move(rings));
  }
  return out;
}

std::string coverSignature(const std::vector<Json>& objects) {
  std::string out;
  for (const Json& object : objects) {
    if (!coversArea(object)) continue;
    const std::string mode = modeOf(object);
    const std::string genId = stringField(object, "genId");
    out += stringField(object, "id") + ":" + (genId.empty() ? "-" : genId) + ":" + mode;
    if (mode == "fill") out += "@" + formatNumber(numberParam(object, "spacingMm", 0));
    if (mode == "satin") {
      out += "w" + formatNumber(numberParam(object, "widthMm", 0));
      if (hasProfile(object)) {
        const Json& params = *paramsOf(object);
        out += toJsonText(params["widthProfile"]) + ":" + (params.contains("cap") ? toJsonText(params["cap"]) : "") +
               ":" + (params.contains("tiltDeg") ? toJsonText(params["tiltDeg"]) : "");
      }
    }
    const std::optional<Path> path = objectPath(object);
    out += ":" + (path ? pathKey(*path) : std::string()) + "|";
  }
  return out.empty() ? "-" : out;
}

std::string hiddenTravelSignature(const Json& object, const std::vector<Json>& later) {
  if (modeOf(object) != "fill") return "-";
  const std::optional<Path> own = objectPath(object);
  if (!own) return "-";
  const Box box = boxOf(*own);
  std::vector<Json> hiding;
  for (const Json& other : later) {
    if (!countsAsHiding(object, other)) continue;
    const std::optional<Path> path = objectPath(other);
    if (!path) continue;
    const double margin = modeOf(other) == "satin" ? satinLargestWidth(other) : 0.5;
    if (boxesTouch(box, boxOf(*path), margin)) hiding.push_back(other);
  }
  return hiding.empty() ? "-" : coverSignature(hiding);
}

std::vector<Polyline> hiddenTravelJoin(const std::vector<Polyline>& runs, const Json& object,
                                       const std::vector<Json>& later, double stitchLength,
                                       const HiddenTravelRouters& routers) {
  if (runs.size() < 2) return runs;
  const std::shared_ptr<const HiddenTravel> travel = hiddenTravelFor(object, later);
  if (!travel || travel->regions.empty()) return runs;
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
    for (std::size_t p = 1; p < path->size(); ++p) {
      const Polyline inner = connectorPoints((*path)[p - 1], (*path)[p], step);
      current.insert(current.end(), inner.begin(), inner.end());
      if (p + 1 < path->size()) current.push_back((*path)[p]);
    }
    const std::size_t skip = distance(current.back(), next.front()) <= 1e-9 ? 1 : 0;
    current.insert(current.end(), next.begin() + skip, next.end());
  }
  out.push_back(std::move(current));
  return joined ? out : runs;
}

std::optional<Polyline> hiddenTravelBetween(Point a, Point b, const Json& object,
                                            const std::vector<Json>& later, double stitchLength,
                                            const HiddenTravelRouters& routers) {
  const double d = distance(a, b);
  if (!(d >= 0.05) || d > kHiddenTravelLongestMm) return std::nullopt;
  const std::vector<Polyline> joined = hiddenTravelJoin({{a}, {b}}, object, later, stitchLength, routers);
  if (joined.size() != 1 || joined[0].front() != a || joined[0].back() != b) return std::nullopt;
  return joined[0];
}

}  // namespace tsr
