// The in-the-hoop geometry carried along an edit of the outline.
#include <cmath>
#include <limits>

#include "common/js_math.h"
#include "geometry/path_json.h"
#include "geometry/polyline.h"
#include "ith/ith_defaults.h"
#include "ith/internal/rings.h"

namespace tsr::ith {

using geometry::Affine;
using geometry::Point;
using geometry::Polyline;

namespace {

// Serves twice: points closer than this count as one when the base is picked, and the solved map
// must carry every point this near to its partner.
constexpr double kAffineAgreementMm = 1e-6;
constexpr double kCollinearArea = 1e-12;

// Anchors and handles of both paths in one order, or none when the paths
// differ in their subpaths, anchors or handles.
std::optional<std::pair<Polyline, Polyline>> correspondingPoints(const geometry::Path& a, const geometry::Path& b) {
  // Points are paired by index alone, so both paths must list their anchors in the same order for
  // a pair to mean the same spot.
  if (a.subpaths.size() != b.subpaths.size()) return std::nullopt;
  std::pair<Polyline, Polyline> out;
  for (std::size_t s = 0; s < a.subpaths.size(); ++s) {
    const auto& x = a.subpaths[s].anchors;
    const auto& y = b.subpaths[s].anchors;
    if (x.size() != y.size()) return std::nullopt;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].hIn.has_value() != y[i].hIn.has_value() || x[i].hOut.has_value() != y[i].hOut.has_value()) {
        return std::nullopt;
      }
      out.first.push_back(x[i].p);
      out.second.push_back(y[i].p);
      // Handles are paired too: dragging just a handle leaves the anchors in place, and from the
      // anchors alone the map would come out as the identity.
      if (x[i].hIn) out.first.push_back(*x[i].hIn), out.second.push_back(*y[i].hIn);
      if (x[i].hOut) out.first.push_back(*x[i].hOut), out.second.push_back(*y[i].hOut);
    }
  }
  return out;
}

// The affine through three point pairs, the first three points not on one line.
std::optional<Affine> solveAffine(const Polyline& from, const Polyline& to) {
  if (from.empty()) return std::nullopt;
  // Index 0 stands for not found, which works as both searches start at 1. j is the first point
  // away from point 0, k the first one off the line through those two.
  std::size_t j = 0, k = 0;
  for (std::size_t i = 1; i < from.size() && !j; ++i) {
    if (distance(from[i], from[0]) > kAffineAgreementMm) j = i;
  }
  for (std::size_t i = 1; i < from.size() && j && !k; ++i) {
    if (std::fabs(cross(subtract(from[j], from[0]), subtract(from[i], from[0]))) > kCollinearArea) k = i;
  }
  if (!j || !k) return std::nullopt;
  const Point u = subtract(from[j], from[0]), v = subtract(from[k], from[0]);
  const Point p = subtract(to[j], to[0]), q = subtract(to[k], to[0]);
  // Not zero, since k was chosen by this same cross product. Example: (0, 0), (10, 0), (0, 10)
  // going to (5, 5), (25, 5), (5, 25) gives det = 100, a = d = 20 * 10 / 100 = 2, b = c = 0 and
  // the offset (5, 5).
  const double det = cross(u, v);
  // Columns of the linear part: L·u = p and L·v = q.
  const double a = (p.x * v.y - q.x * u.y) / det, c = (q.x * u.x - p.x * v.x) / det;
  const double b = (p.y * v.y - q.y * u.y) / det, d = (q.y * u.x - p.y * v.x) / det;
  const Affine m{a, b, c, d, to[0].x - (a * from[0].x + c * from[0].y), to[0].y - (b * from[0].x + d * from[0].y)};
  // Three pairs can always be fitted, so the remaining ones decide: one corner of a square dragged
  // alone fails here, and pointMapOf falls back to the identity.
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (distance(geometry::applyAffine(m, from[i]), to[i]) > kAffineAgreementMm) return std::nullopt;
  }
  return m;
}

// A given map wins over a solved one. With neither, free points stay where they are, while
// openings are still looked up afresh on the new ring.
Affine pointMapOf(const geometry::Path& oldPath, const geometry::Path& newPath, const std::optional<Affine>& given) {
  if (given) return *given;
  if (auto points = correspondingPoints(oldPath, newPath)) {
    if (auto m = solveAffine(points->first, points->second)) return *m;
  }
  return geometry::kIdentityAffine;
}

Json mapPointJson(const Affine& m, const Json& point) {
  if (!point.is_object() || !point.contains("x") || !point.contains("y")) return point;
  const Point p = geometry::applyAffine(m, Point{point.value("x", 0.0), point.value("y", 0.0)});
  Json out = point;
  out["x"] = p.x;
  out["y"] = p.y;
  return out;
}

void mapMember(const Affine& m, Json& record, const char* key) {
  if (record.is_object() && record.contains(key)) record[key] = mapPointJson(m, record[key]);
}


// The share of the ring's length at its point nearest p.
double nearestShare(const Polyline& ring, Point p) {
  // For the square (0, 0), (60, 0), (60, 60), (0, 60) and p = (30, 65) the third edge is nearest:
  // at = 120 and t = 0.5, so bestAt = 150 and the share is 150 / 240 = 0.625.
  const double total = internal::ringLength(ring);
  double best = std::numeric_limits<double>::infinity(), bestAt = 0, at = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i], b = ring[(i + 1) % ring.size()];
    const Point ab = subtract(b, a);
    const double step = length(ab);
    const double t = step > 0 ? std::clamp(dot(subtract(p, a), ab) / (step * step), 0.0, 1.0) : 0;
    const double d = distance(p, lerp(a, b, t));
    if (d < best) best = d, bestAt = at + t * step;
    at += step;
  }
  if (!(total > 0)) return 0;
  const double share = bestAt / total;
  // A share of 1 is the ring's start again, so results run from 0 up to but not including 1.
  return share >= 1 ? 0 : share;
}

// The new ring of an opening when the outline's rings changed in number:
// the first sharing an anchor point with the old ring, else one past the last.
std::size_t newRingOf(const geometry::Path& oldPath, const geometry::Path& newPath, std::size_t oldRing) {
  // With the same number of rings the index is kept without comparing points. Otherwise anchors
  // are compared as they stand, with no map applied, so a ring is found only if one of its anchor
  // points stayed in place.
  if (oldPath.subpaths.size() == newPath.subpaths.size()) return oldRing;
  if (oldRing < oldPath.subpaths.size()) {
    for (std::size_t s = 0; s < newPath.subpaths.size(); ++s) {
      for (const geometry::Anchor& anchor : newPath.subpaths[s].anchors) {
        for (const geometry::Anchor& old : oldPath.subpaths[oldRing].anchors) {
          if (anchor.p == old.p) return s;
        }
      }
    }
  }
  return newPath.subpaths.size();
}

Json remapOpening(const geometry::Path& oldPath, const geometry::Path& newPath, const Affine& m, Json opening) {
  const double ring = opening.value("ring", 0.0);
  if (!(ring >= 0) || ring >= static_cast<double>(oldPath.subpaths.size())) return opening;
  const std::size_t oldRing = static_cast<std::size_t>(ring);
  const std::size_t newRing = newRingOf(oldPath, newPath, oldRing);
  // Set before the check below: an opening whose ring is gone then points past the last ring, and
  // the seam fails with its opening error instead of leaving a gap in some other ring.
  opening["ring"] = newRing;
  if (newRing >= newPath.subpaths.size()) return opening;
  const Polyline before = internal::ringOf(oldPath.subpaths[oldRing]);
  const Polyline after = internal::ringOf(newPath.subpaths[newRing]);
  if (before.size() < 2 || after.size() < 2) return opening;
  // The opening's centre goes from a share to a point, through the map, and back to a share.
  // Stretching the 60 mm square to 120 by 60 carries (30, 60) to (60, 60), so 0.625 becomes 240 /
  // 360, about 0.667. lengthMm is left alone.
  const Point was = geometry::applyAffine(m, internal::pointAtShare(before, internal::ringLength(before), opening.value("position", 0.0)));
  opening["position"] = nearestShare(after, was);
  return opening;
}

Json remapAttachment(const Affine& m, Json attachment) {
  if (!attachment.contains("position")) return attachment;
  const Point at{attachment["position"].value("x", 0.0), attachment["position"].value("y", 0.0)};
  const double angle = attachment.value("angleDeg", 0.0) / internal::kDegPerRad;
  const Point to = geometry::applyAffine(m, at);
  // Maps a point one unit along the angle and takes the difference, so the map's offset cancels
  // and mirroring is covered: flipping x turns 30 degrees into 150. The new angle lies between
  // -180 and 180.
  const Point step = subtract(geometry::applyAffine(m, add(at, Point{jsCos(angle), jsSin(angle)})), to);
  attachment["position"] = mapPointJson(m, attachment["position"]);
  attachment["angleDeg"] = jsAtan2(step.y, step.x) * internal::kDegPerRad;
  return attachment;
}

bool nonEmptyList(const Json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_array() && !found->empty();
}

}  // namespace

Json remapIthGeometry(const geometry::Path& oldPath, const geometry::Path& newPath, const Json& params,
                      const std::optional<Affine>& pointMap) {
  if (!params.is_object() || (!nonEmptyList(params, "openings") && !params.contains("envelope") &&
                              !params.contains("zip") && !nonEmptyList(params, "attachments"))) {
    return params;
  }
  const Affine m = pointMapOf(oldPath, newPath, pointMap);
  Json out = params;
  if (out.contains("envelope")) {
    mapMember(m, out["envelope"], "start");
    mapMember(m, out["envelope"], "end");
  }
  if (out.contains("zip")) {
    mapMember(m, out["zip"], "start");
    mapMember(m, out["zip"], "end");
    if (out["zip"].contains("hardware") && out["zip"]["hardware"].is_array()) {
      for (Json& item : out["zip"]["hardware"]) mapMember(m, item, "center");
    }
  }
  if (nonEmptyList(out, "attachments")) {
    for (Json& attachment : out["attachments"]) attachment = remapAttachment(m, attachment);
  }
  if (nonEmptyList(out, "openings")) {
    for (Json& opening : out["openings"]) opening = remapOpening(oldPath, newPath, m, opening);
  }
  return out;
}

Json remapIthObject(const Json& oldObject, const Json& newObject, const std::optional<Affine>& pointMap) {
  if (!oldObject.is_object() || !newObject.is_object()) return newObject;
  const Json oldPathJson = oldObject.value("path", Json());
  const Json newPathJson = newObject.value("path", Json());
  if (oldPathJson == newPathJson) return newObject;
  Result<geometry::Path> oldPath = geometry::pathFromJson(oldPathJson);
  Result<geometry::Path> newPath = geometry::pathFromJson(newPathJson);
  if (oldPath.isError() || newPath.isError()) return newObject;
  Json out = newObject;
  const Json params = newObject.value("params", Json());
  // Parameters that changed along with the path are taken to fit the new outline already; moving
  // them would apply the edit twice.
  if (params.value("mode", "") == "ith" && params == oldObject.value("params", Json())) {
    out["params"] = remapIthGeometry(oldPath.value(), newPath.value(), params, pointMap);
  }
  const Json byMode = newObject.value("paramsByMode", Json());
  const Json oldByMode = oldObject.value("paramsByMode", Json());
  // The ith settings stored by mode are judged on their own, so they follow the outline even while
  // another mode is active.
  if (byMode.is_object() && byMode.contains("ith") && oldByMode.is_object() && oldByMode.contains("ith") &&
      byMode["ith"] == oldByMode["ith"]) {
    out["paramsByMode"]["ith"] = remapIthGeometry(oldPath.value(), newPath.value(), byMode["ith"], pointMap);
  }
  return out;
}

}  // namespace tsr::ith
