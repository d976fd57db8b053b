/*
 * Works out what the canvas shows of an item's openings and prepared parts. Rings are flattened
 * and measured first, so a place can be given in millimetres along the ring and converted to or
 * from a share of its length. The outline function gives up on openings as a whole when one does
 * not fit, while the gap function judges each opening separately. Pointer lookups search the same
 * flattened rings, so handles and drawn lines agree.
 */
#include "ith/ith_overlay.h"

#include <cmath>
#include <limits>

#include "common/calculation_error.h"
#include "ith/internal/rings.h"
#include "ith/ith_parts.h"
#include "ith/ith_seam.h"

namespace tsr::ith {

using geometry::Point;
using geometry::Polyline;
using internal::Ring;

namespace {

// A closed subpath of two anchors is not treated as a ring, even if its curves enclose an area.
bool isRing(const geometry::Subpath& subpath) { return subpath.closed && subpath.anchors.size() >= 3; }

std::vector<Polyline> wholeOutline(const geometry::Path& path) { return geometry::pathPolylines(path, kOverlayFlattenMm); }

struct Nearest {
  Point point;
  // Millimetres from the ring's start, not a share.
  double along = 0;
  double distance = std::numeric_limits<double>::infinity();
};

Nearest nearestOnRing(const Ring& ring, Point p) {
  Nearest best;
  const std::size_t n = ring.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = ring.points[i], b = ring.points[(i + 1) % n];
    const Point ab = subtract(b, a);
    const double span = dot(ab, ab);
    // Clamping keeps the foot of the perpendicular on the edge, and two equal neighbouring points
    // count as their first point, without dividing by zero.
    const double t = span > 0 ? std::clamp(dot(subtract(p, a), ab) / span, 0.0, 1.0) : 0;
    const Point q = lerp(a, b, t);
    const double d = distance(p, q);
    // The strict comparison keeps the earlier edge when two are equally near, as at a shared
    // corner. With 10 mm before the edge and a quarter of its 20 mm covered, the place is at 15
    // mm.
    if (d < best.distance) best = {q, ring.at[i] + t * std::sqrt(span), d};
  }
  return best;
}

}  // namespace

std::vector<Polyline> ithOpenOutline(const geometry::Path& path, std::span<const model::IthOpening> openings) {
  std::vector<Polyline> out;
  for (std::size_t r = 0; r < path.subpaths.size(); ++r) {
    const geometry::Subpath& subpath = path.subpaths[r];
    // Returning here drops the stretches already collected, so the result is never a mix of opened
    // rings and a fallback.
    if (!isRing(subpath)) return wholeOutline(path);
    const Ring ring = internal::measuredRing(subpath, kOverlayFlattenMm);
    if (ring.points.size() < 3 || !(ring.length > 0)) return wholeOutline(path);
    std::vector<model::IthOpening> own;
    for (const model::IthOpening& opening : openings) {
      if (opening.ring == static_cast<int>(r)) own.push_back(opening);
    }
    Result<std::vector<StitchedArc>> arcs = stitchedArcs(ring.length, own);
    if (arcs.isError()) return wholeOutline(path);
    for (const StitchedArc& arc : arcs.value()) out.push_back(internal::arcPoints(ring, arc.from, arc.to));
  }
  // The loop above only picks up openings whose index matches a ring. One naming a ring outside
  // the path would go unnoticed without this check.
  for (const model::IthOpening& opening : openings) {
    if (opening.ring < 0 || static_cast<std::size_t>(opening.ring) >= path.subpaths.size()) return wholeOutline(path);
  }
  return out;
}

std::vector<std::optional<OpeningGap>> ithOpeningGaps(const geometry::Path& path,
                                                      std::span<const model::IthOpening> openings) {
  std::vector<std::optional<OpeningGap>> out;
  for (const model::IthOpening& opening : openings) {
    const bool onRing = opening.ring >= 0 && static_cast<std::size_t>(opening.ring) < path.subpaths.size() &&
                        isRing(path.subpaths[static_cast<std::size_t>(opening.ring)]);
    if (!onRing) {
      // An empty entry holds the place, so the result's indices stay equal to those of the
      // openings.
      out.emplace_back();
      continue;
    }
    const Ring ring = internal::measuredRing(path.subpaths[static_cast<std::size_t>(opening.ring)], kOverlayFlattenMm);
    if (ring.points.size() < 3 || !internal::validOpening(opening, ring.length)) {
      out.emplace_back();
      continue;
    }
    // An opening may straddle the ring's start. At a share of 0.02 on a 100 mm ring, a length of
    // 10 starts at −3; fmod keeps the minus sign, so the ring's length is added to give 97.
    double from = std::fmod(opening.position * ring.length - opening.lengthMm / 2, ring.length);
    if (from < 0) from += ring.length;
    OpeningGap gap;
    gap.ring = opening.ring;
    // The end may exceed the ring's length, 107 in that example, which keeps the gap one
    // continuous polyline across the start.
    gap.points = internal::arcPoints(ring, from, from + opening.lengthMm);
    gap.start = gap.points.front();
    gap.end = gap.points.back();
    gap.center = ring.pointAt(from + opening.lengthMm / 2);
    gap.ringLengthMm = ring.length;
    out.push_back(std::move(gap));
  }
  return out;
}

std::optional<RingPlace> ithRingPlace(const geometry::Path& path, Point point, std::optional<int> ring) {
  std::optional<RingPlace> best;
  for (std::size_t r = 0; r < path.subpaths.size(); ++r) {
    if (ring && *ring != static_cast<int>(r)) continue;
    if (!isRing(path.subpaths[r])) continue;
    const Ring measured = internal::measuredRing(path.subpaths[r], kOverlayFlattenMm);
    if (measured.points.size() < 3 || !(measured.length > 0)) continue;
    const Nearest near = nearestOnRing(measured, point);
    // On a tie the ring with the lower index stays.
    if (best && best->distanceMm <= near.distance) continue;
    const double share = near.along / measured.length;
    // The end of the last edge is the ring's start, so a share of 1 is stored as 0 and positions
    // stay below 1.
    best = RingPlace{static_cast<int>(r), share >= 1 ? 0 : share, measured.length, near.point, near.distance};
  }
  return best;
}

Result<std::vector<Polyline>> ithPlacedPart(const model::ObjectView& part, const model::IthAttachment& attachment) {
  // The anchor is resolved before any point is moved, so a part without one fails with no partial
  // result.
  const AttachmentAnchor anchor = TSR_TRY(attachmentAnchor(part));
  std::vector<Polyline> out = wholeOutline(*part.path());
  for (Polyline& line : out) {
    for (Point& p : line) p = placedOnHost(anchor, attachment, p);
  }
  return out;
}

}  // namespace tsr::ith
