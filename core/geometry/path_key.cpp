/*
 * Writes geometry as text keys by appending to one string, with separators only between items. For
 * paths and polylines alike, one overload computes the key and another, taking a shared reference,
 * keeps it in a named cache and computes only on a miss. The two kinds differ in negative zero:
 * path keys keep its sign, polyline keys drop it.
 */
#include "geometry/path_key.h"

#include "common/cache_registry.h"
#include "common/js_number.h"

namespace tsr::geometry {
namespace {

void appendPoint(std::string& out, Point p, NegativeZero negativeZero) {
  appendNumber(out, p.x, negativeZero);
  out += ',';
  appendNumber(out, p.y, negativeZero);
}

// The ">" is written even without a handle, so the two handles keep their places: "0,0>*>1,0" has
// only hOut, "0,0>1,0>*" only hIn.
void appendHandle(std::string& out, const std::optional<Point>& handle) {
  out += '>';
  if (handle) {
    appendPoint(out, *handle, NegativeZero::kMinusZero);
  } else {
    out += '*';
  }
}

// The letter comes before any anchor, so a subpath without anchors still shows in the key, as "c"
// or "o".
void appendSubpath(std::string& out, const Subpath& subpath) {
  out += subpath.closed ? 'c' : 'o';
  bool first = true;
  for (const Anchor& anchor : subpath.anchors) {
    if (!first) out += ';';
    first = false;
    appendPoint(out, anchor.p, NegativeZero::kMinusZero);
    appendHandle(out, anchor.hIn);
    appendHandle(out, anchor.hOut);
  }
}

void appendPolyline(std::string& out, const Polyline& polyline) {
  bool first = true;
  for (Point p : polyline) {
    if (!first) out += ';';
    first = false;
    appendPoint(out, p, NegativeZero::kAsZero);
  }
}

}  // namespace

std::string pathKey(const Path& path) {
  std::string key;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    if (i > 0) key += '|';
    appendSubpath(key, path.subpaths[i]);
  }
  return key;
}

std::string pathKey(const PathRef& path) {
  if (!path) return {};
  static const NamedIdentityCache<Path, std::string> cache("geometry.pathKey");
  if (const std::string* cached = cache.find(path)) return *cached;
  // The dereferenced path selects the computing overload; passing the reference itself would call
  // this function again without end. The key is computed before emplace runs, as an assignment
  // evaluates its right side first.
  return cache.emplace(path) = pathKey(*path);
}

std::string polylineKey(const std::vector<Polyline>& polylines) {
  std::string key;
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    if (i > 0) key += '|';
    appendPolyline(key, polylines[i]);
  }
  return key;
}

std::string polylineKey(const PolylinesRef& polylines) {
  if (!polylines) return {};
  static const NamedIdentityCache<std::vector<Polyline>, std::string> cache("geometry.polylineKey");
  if (const std::string* cached = cache.find(polylines)) return *cached;
  return cache.emplace(polylines) = polylineKey(*polylines);
}

}  // namespace tsr::geometry
