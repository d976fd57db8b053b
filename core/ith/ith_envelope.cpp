/*
 * Builds the cutting geometry of the envelope kind: a front, two back panels and the two fold
 * lines. The entry point checks the record and the outline, then looks in a cache keyed by every
 * value the result depends on, and only then runs the construction. The construction measures
 * everything as a signed distance from the split line, so one pair of helpers serves both panels
 * with the sign and side swapped. Folds are taken on the outline itself, while the front and the
 * backs come from the outline grown by the seam allowance. A failure at any stage gives the same
 * envelope error.
 */
#include "ith/ith_envelope.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "common/js_number.h"
#include "geometry/contour.h"
#include "geometry/path_key.h"
#include "geometry/polygon_ops.h"
#include "geometry/region.h"
#include "ith/internal/rings.h"
#include "ith/ith_lines.h"

namespace tsr::ith {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kMinSplitMm = 0.01;
// The outline must reach this far beyond each edge of the overlap.
constexpr double kReachBeyondOverlapMm = 2;
constexpr double kCutMarginMm = 1;
// Slack for small differences left by flattening and region cutting when a panel's reach is
// compared with the hem's edge.
constexpr double kPanelReachToleranceMm = 0.05;

Error envelopeError() { return ithError("envelope"); }

// Signed distances from the split line along its left normal.
struct SplitFrame {
  Point origin;
  Point along;   // unit
  Point normal;  // unit, to the left of along

  double offset(Point p) const { return dot(subtract(p, origin), normal); }
  double position(Point p) const { return dot(subtract(p, origin), along); }
};

// The finite checks on the coordinates must come before the construction: a NaN length is not less
// than kMinSplitMm, so it would slip past the test for a short line there.
bool validRecord(const model::IthEnvelope& e) {
  return std::isfinite(e.start.x) && std::isfinite(e.start.y) && std::isfinite(e.end.x) && std::isfinite(e.end.y) &&
         std::isfinite(e.overlapMm) && std::isfinite(e.hemMm) && e.overlapMm >= 1 && e.overlapMm <= 100 &&
         e.hemMm >= 1 && e.hemMm <= 50;
}

// The half-plane on one side of the line at `offset`, as a box around the
// outline reaching 1 mm beyond it: below keeps smaller offsets.
enum class Side { kBelow, kAbove };

Polyline halfPlane(const SplitFrame& frame, const std::vector<Polyline>& rings, double offset, Side side) {
  double reach = 0;
  for (const Polyline& ring : rings) {
    for (const Point& p : ring) reach = std::max({reach, std::fabs(frame.offset(p)), std::fabs(frame.position(p))});
  }
  // Adding the offset's size keeps the far edge beyond the cut line for either sign. For a 60 mm
  // square split at mid-height from its left edge, the farthest coordinate is 60, so a cut at 10
  // gives a reach of 60 + 1 + 10 = 71.
  reach += kCutMarginMm + std::fabs(offset);
  const double far = side == Side::kBelow ? -reach : reach;
  auto at = [&](double u, double v) { return add(frame.origin, add(scale(frame.along, u), scale(frame.normal, v))); };
  return {at(-reach, offset), at(reach, offset), at(reach, far), at(-reach, far)};
}

// The one piece of the rings on the side of the cut, or none.
std::optional<Polyline> cutPiece(const SplitFrame& frame, const std::vector<Polyline>& rings, double offset,
                                 Side side) {
  Result<geometry::Region> shape = geometry::ringsRegion(rings);
  Result<geometry::Region> plane = geometry::ringsRegion({halfPlane(frame, rings, offset, side)});
  if (shape.isError() || plane.isError()) return std::nullopt;
  Result<geometry::Region> piece =
      geometry::combineRegions(geometry::BooleanOp::kIntersect, {shape.value(), plane.value()});
  // An empty intersection and one that falls into several parts are both refused, because a back
  // panel has to be a single piece of fabric.
  if (piece.isError() || piece.value().size() != 1) return std::nullopt;
  std::vector<Polyline> pieceRings = geometry::regionRings(piece.value());
  if (pieceRings.size() != 1) return std::nullopt;
  return pieceRings.front();
}

// The two points where the line at `offset` crosses the ring, ordered
// along the split line.
std::optional<Polyline> foldLine(const SplitFrame& frame, const Polyline& ring, double offset) {
  Polyline crossings;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i], b = ring[(i + 1) % ring.size()];
    const double da = frame.offset(a) - offset, db = frame.offset(b) - offset;
    // A point exactly on the line counts as the non-negative side, so a corner touching the line
    // is not counted twice. Since the signs differ here, da − db cannot be zero: da = −2 and db =
    // 6 give a share of 0.25.
    if ((da < 0) == (db < 0)) continue;
    crossings.push_back(lerp(a, b, da / (da - db)));
  }
  // A concave outline can be crossed four times, which would leave the fold in separate stretches,
  // so anything but two crossings is refused.
  if (crossings.size() != 2) return std::nullopt;
  if (frame.position(crossings[1]) < frame.position(crossings[0])) std::swap(crossings[0], crossings[1]);
  return crossings;
}

// The panel's extreme towards its cut edge: the greatest offset for the piece below a cut, the
// least for the piece above.
double reachOf(const SplitFrame& frame, const Polyline& ring, Side side) {
  double out = side == Side::kBelow ? -INFINITY : INFINITY;
  for (const Point& p : ring) out = side == Side::kBelow ? std::max(out, frame.offset(p)) : std::min(out, frame.offset(p));
  return out;
}

// Relies on envelopeGeometry having checked that the envelope is present and the path is one
// closed ring; both are dereferenced here without a test.
Result<EnvelopeGeometry> buildEnvelope(const geometry::PathRef& path, const model::IthParams& params) {
  const model::IthEnvelope& e = *params.envelope;
  const double half = e.overlapMm / 2;
  const Point along = subtract(e.end, e.start);
  const double splitLength = length(along);
  if (splitLength < kMinSplitMm) return envelopeError();
  const Point u = scale(along, 1 / splitLength);
  // y points down, so the left of the direction is (y, −x).
  const SplitFrame frame{e.start, u, Point{u.y, -u.x}};
  const std::vector<Polyline> outline{internal::ringOf(path->subpaths.front())};
  double low = INFINITY, high = -INFINITY;
  for (const Point& p : outline.front()) {
    low = std::min(low, frame.offset(p));
    high = std::max(high, frame.offset(p));
  }
  // With an overlap of 20 mm the outline must extend at least 12 mm to both sides of the split
  // line.
  if (high < half + kReachBeyondOverlapMm || low > -(half + kReachBeyondOverlapMm)) return envelopeError();
  // These pieces are thrown away. They only prove that the ungrown outline stays whole when cut at
  // each finished edge.
  if (!cutPiece(frame, outline, half, Side::kBelow) || !cutPiece(frame, outline, -half, Side::kAbove)) {
    return envelopeError();
  }
  std::optional<Polyline> fold1 = foldLine(frame, outline.front(), half);
  std::optional<Polyline> fold2 = foldLine(frame, outline.front(), -half);
  if (!fold1 || !fold2) return envelopeError();
  const geometry::AllowanceResult cut = geometry::allowanceOutline(path, params.allowanceMm);
  if (cut.error || cut.rings.size() != 1) return envelopeError();
  // With an overlap of 20 and a hem of 10, the first panel takes all offsets up to 20 and the
  // second all from −20. Folded at 10 and −10, they cover each other for 20 mm.
  const std::optional<Polyline> back1 = cutPiece(frame, cut.rings, half + e.hemMm, Side::kBelow);
  const std::optional<Polyline> back2 = cutPiece(frame, cut.rings, -(half + e.hemMm), Side::kAbove);
  if (!back1 || !back2) return envelopeError();
  // The earlier reach test ignores the hem. An outline ending at 15 passes it for a 20 mm overlap,
  // but without an allowance it has no fabric for a 10 mm hem, so it fails here.
  if (reachOf(frame, *back1, Side::kBelow) < half + e.hemMm - kPanelReachToleranceMm ||
      reachOf(frame, *back2, Side::kAbove) > -(half + e.hemMm) + kPanelReachToleranceMm) {
    return envelopeError();
  }
  EnvelopeGeometry out;
  // Without an allowance the front shares the caller's path, which keeps its curves; otherwise it
  // is rebuilt from the grown ring's points.
  out.front = params.allowanceMm == 0 ? path : std::make_shared<const geometry::Path>(geometry::ringsPath(cut.rings));
  out.backs = {std::make_shared<const geometry::Path>(geometry::ringsPath({*back1})),
               std::make_shared<const geometry::Path>(geometry::ringsPath({*back2}))};
  out.folds = {std::move(*fold1), std::move(*fold2)};
  return out;
}

std::string envelopeKey(const geometry::PathRef& path, const model::IthParams& params) {
  const model::IthEnvelope& e = *params.envelope;
  std::string key = geometry::pathKey(path);
  // Every parameter buildEnvelope reads has to be listed, or two different records would share one
  // cached result. The separator keeps 1, 23 apart from 12, 3.
  for (double value : {e.start.x, e.start.y, e.end.x, e.end.y, e.overlapMm, e.hemMm, params.allowanceMm}) {
    key += '|';
    appendNumber(key, value);
  }
  return key;
}

}  // namespace

Result<EnvelopeGeometry> envelopeGeometry(const geometry::PathRef& path, const model::IthParams& params) {
  // The order matters: the optional and the pointer are each tested before anything is read
  // through them.
  if (!params.envelope || !validRecord(*params.envelope) || !path || path->subpaths.size() != 1 ||
      !path->subpaths.front().closed || path->subpaths.front().anchors.size() < 3) {
    return envelopeError();
  }
  using Cached = std::shared_ptr<const EnvelopeGeometry>;
  static const NamedLruCache<Cached> cache("ith.envelope", 64);
  const std::string key = envelopeKey(path, params);
  if (auto hit = cache.get(key)) return **hit;
  // An error returns from here before the cache is written, so only successful geometry is kept.
  auto built = std::make_shared<const EnvelopeGeometry>(TSR_TRY(buildEnvelope(path, params)));
  cache.set(key, built, 4096);
  return *built;
}

}  // namespace tsr::ith
