// The driver's line road: satin along each subpath at the set width or the
// width profile, with caps, tilt, corners and the underlay inside the band.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/calculation_error.h"
#include "geometry/polyline.h"
#include "geometry/width_profile.h"
#include "satin/along_line.h"
#include "satin/internal/driver.h"
#include "satin/internal/path_facts.h"
#include "satin/internal/ring_queries.h"

namespace tsr::satin::internal {

using geometry::Closure;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kLineFlattenMm = 0.05;
constexpr double kProfileFlattenMm = 0.02;
constexpr double kCornerDeg = 18;
// The underlay keeps this far inside each side of the cover.
constexpr double kUnderlayInsetMm = 0.4;
constexpr double kUnderlayWidthShare = 0.4;
constexpr double kLeastUnderlayWidthMm = 0.4;
// A bridged gap may lie this much beyond the band's half width.
constexpr double kBandSlackMm = 0.01;

// One subpath made ready for stitching. With a profile, width is its widest value, so the estimate
// and the join tolerance go by the widest place, while the width along the line comes from the
// profile.
struct Line {
  Polyline points;
  Closure closure = Closure::kOpen;
  Polyline corners;
  std::optional<geometry::WidthProfile> profile;
  double width = 0;
};

double widest(const geometry::WidthProfile& profile) {
  double w = 0;
  for (const geometry::WidthProfilePoint& point : profile) w = std::max(w, point.widthMm);
  return w;
}

Line lineOf(const Path& path, std::size_t i, const model::SatinParams& params) {
  const geometry::Subpath& subpath = path.subpaths[i];
  Line line;
  line.closure = subpath.closed ? Closure::kClosed : Closure::kOpen;
  line.profile = geometry::objectWidthProfile(path, params.profile, i);
  const double tolerance = line.profile ? kProfileFlattenMm : kLineFlattenMm;
  line.points = geometry::dedupePolyline(geometry::subpathPolyline(subpath, tolerance), line.closure);
  line.corners = geometry::cornerAnchors(subpath, kCornerDeg);
  line.width = line.profile ? widest(*line.profile) : params.profile.widthMm;
  return line;
}

// A 3 mm line gets 2.2 mm, from the inset on both sides. Below about 1.33 mm the 40 percent share
// is the larger, and below 1 mm the fixed 0.4 mm is.
double underlayWidth(double w) {
  return std::max({w - 2 * kUnderlayInsetMm, kUnderlayWidthShare * w, kLeastUnderlayWidthMm});
}

// There is no 0.4 mm floor here, so where the profile narrows to nothing the underlay does too. An
// empty function is passed on empty, as a wrapper round it would test as set.
WidthFunction underlayWidthFunction(const WidthFunction& width) {
  if (!width) return {};
  return [width](double t) {
    const double w = width(t);
    return std::max(kUnderlayWidthShare * w, w - 2 * kUnderlayInsetMm);
  };
}

// Stations along the line times the needle points of each stitch, caps
// counted as stations.
double needlePointEstimate(const Line& line, const Spacings& spacings, double splitMm) {
  const double stations = (geometry::polylineLength(line.points, line.closure) + line.width) / spacings.cover + 2;
  const double perStitch = splitMm > 0 ? std::ceil(line.width / splitMm) + 1 : 2;
  return stations * perStitch;
}

Run coverOf(const Line& line, const model::SatinParams& params, const Spacings& spacings, const DriverCall& call,
            const WidthFunction& width) {
  // A tilted column returns before caps, corner anchors, split length and end slopes are put
  // together, so none of them reach it. Foam overrides the tilt.
  const double tilt = params.profile.tiltDeg.value_or(0);
  if (tilt != 0 && !params.profile.foam) {
    return tiltedSatin(line.points, line.closure, line.width, spacings.cover, tilt, width);
  }
  // Caps are fitted to the width at the ends, since a profile can be far narrower there than
  // line.width.
  const double startWidth = width ? width(0) : line.width;
  const double endWidth = width ? width(1) : line.width;
  AlongLineOptions options;
  options.cornerAnchors = line.corners;
  options.splitMm = call.maxStitchMm;
  options.foam = params.profile.foam;
  options.caps = satinCaps(params.profile.cap, line.points, line.closure, startWidth, call.freeEnd, endWidth);
  options.width = width;
  if (line.profile) {
    const double length = geometry::polylineLength(line.points, line.closure);
    options.slopes = ProfileEndSlopes{geometry::profileEndSlope(*line.profile, length, geometry::LineEnd::kStart),
                                      geometry::profileEndSlope(*line.profile, length, geometry::LineEnd::kEnd)};
  }
  return satinAlongLine(line.points, line.closure, line.width, spacings.cover, options);
}

void addUnderlay(DriverPieces& pieces, const Line& line, const Spacings& spacings, model::SatinUnderlay underlay,
                 const WidthFunction& width) {
  // The zigzag goes before the centre walk in the same run, and an underlay that asks for both
  // gets both.
  if (laysZigzag(underlay)) {
    AlongLineOptions options;
    options.cornerAnchors = line.corners;
    options.width = underlayWidthFunction(width);
    appendRun(pieces.underlay,
              satinAlongLine(line.points, line.closure, underlayWidth(line.width), spacings.underlay, options));
  }
  if (laysCentreWalk(underlay)) appendRun(pieces.underlay, lineCentreWalk(line.points, line.closure));
}

// The line traced out and back, so that a ring index measures the
// distance to it.
Polyline tracedRing(const Line& line) {
  Polyline ring = line.points;
  if (line.closure == Closure::kOpen && line.points.size() > 2) {
    // An open line A B C D becomes A B C D C B. The way back leaves out both end points, so
    // closing the ring from B to A repeats no point.
    ring.insert(ring.end(), line.points.rbegin() + 1, line.points.rend() - 1);
  }
  return ring;
}

// A point is inside when it lies within half the set width of a line, 1.51 mm for a width of 3, or
// within the outline of a width profile, which can be wider. The returned test shares ownership of
// both indexes, so it can outlive the lines.
InsideTest bandTest(const std::vector<Line>& lines, const PathRef& path, const model::SatinParams& params) {
  std::vector<Polyline> traced;
  for (const Line& line : lines) {
    if (line.points.size() >= 2) traced.push_back(tracedRing(line));
  }
  const std::shared_ptr<const geometry::SegmentIndex> near = ringIndex(traced);
  std::shared_ptr<const geometry::SegmentIndex> outline;
  if (std::optional<std::vector<Polyline>> rings = geometry::widthProfileOutline(*path, params.profile)) {
    outline = ringIndex(*rings);
  }
  const double reach = params.profile.widthMm / 2 + kBandSlackMm;
  return [near, outline, reach](Point p) { return near->distance(p) <= reach || (outline && outline->contains(p)); };
}

}  // namespace

Result<DriverPieces> alongLinePieces(const PathRef& path, const model::SatinParams& params, const Spacings& spacings,
                                     const DriverCall& call) {
  std::vector<Line> lines;
  double estimate = 0;
  for (std::size_t i = 0; i < path->subpaths.size(); ++i) {
    lines.push_back(lineOf(*path, i, params));
    estimate += needlePointEstimate(lines.back(), spacings, call.maxStitchMm);
  }
  // The sum over the subpaths is checked before any stitch is made. Capping it at 1e18 in the
  // message keeps the cast to long long in range for a huge or infinite estimate.
  if (!(estimate <= kMaxSatinNeedlePoints)) {
    return wrapCalculationError(
        Error{.message = "satin line too dense: about " + std::to_string(static_cast<long long>(std::min(estimate, 1e18))) +
                         " needle points"},
        "satin");
  }
  DriverPieces pieces;
  pieces.rings = pathFacts(path)->outline->rings;
  double largest = 0;
  for (const Line& line : lines) {
    // Recorded before the skips below, so groupStarts has one entry per subpath; a skipped subpath
    // shares its start with the next.
    pieces.how.groupStarts.push_back(pieces.underlay.size());
    if (line.points.size() < 2) continue;
    const WidthFunction width = line.profile ? WidthFunction(geometry::satinWidthProfile(*line.profile)) : WidthFunction{};
    Run cover = coverOf(line, params, spacings, call, width);
    // A line without a usable cover gets no underlay either, and its width stays out of the join
    // tolerance.
    if (cover.size() < 2) continue;
    largest = std::max(largest, line.width);
    addUnderlay(pieces, line, spacings, params.underlay, width);
    pieces.cover.push_back(std::move(cover));
  }
  if (!pieces.underlay.empty()) {
    pieces.how.inside = bandTest(lines, path, params);
    pieces.how.joinToleranceMm = std::max(kCoverJoinMm, largest / 2);
  }
  return pieces;
}

}  // namespace tsr::satin::internal
