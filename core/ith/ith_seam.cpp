/*
 * Turns closed outlines into the needle points of their seam, with the openings left unsewn.
 * ithSeam chooses whether the openings count and hands over to ithSeamRuns, which looks in a cache
 * shared by all calls before it computes. On a miss singlePass measures the rings, stitchedArcs
 * cuts the openings out of each one as lengths along the ring, and stitchArc spaces the stitches.
 * Rings keep the order of the path's subpaths, since an opening names its ring by index.
 */
#include "ith/ith_seam.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/cache_registry.h"
#include "common/calculation_error.h"
#include "common/js_number.h"
#include "geometry/path_key.h"
#include "geometry/polyline.h"
#include "ith/internal/rings.h"

namespace tsr::ith {

using geometry::Point;
using internal::arcPoints;
using internal::validOpening;
using internal::Ring;

namespace {

// Gaps closer than this are one gap; arcs shorter than this are none.
constexpr double kTouchMm = 1e-8;
constexpr double kMinRingLengthMm = 0.1;
constexpr std::size_t kSeamSettingsKept = 8;
// cos 30°: a vertex whose directions meet at a smaller cosine is a corner.
constexpr double kCornerCos = 0.8660254037844387;

// Millimetres along the ring, between 0 and its length; an opening over the ring's start becomes
// two of these.
struct Gap {
  double from = 0;
  double to = 0;
};


// A right-angled turn has the cosine 0 and is a corner, a straight run has 1 and is not. A doubled
// point gives no direction and counts as no corner.
bool isCorner(Point before, Point at, Point after) {
  const Point u = subtract(at, before), v = subtract(after, at);
  const double lu = length(u), lv = length(v);
  if (lu == 0 || lv == 0) return false;
  return dot(u, v) / (lu * lv) <= kCornerCos;
}

// Evenly spaced needle points between the corners of the arc, no stitch
// longer than the stitch length.
Polyline stitchArc(const Polyline& points, double stitchLenMm) {
  Polyline out{points.front()};
  std::size_t start = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const bool last = i + 1 == points.size();
    // Corners and the last point end a stretch; spacing each stretch by itself puts a needle point
    // exactly on the corner.
    if (!last && !isCorner(points[i - 1], points[i], points[i + 1])) continue;
    const Polyline stretch(points.begin() + static_cast<long>(start), points.begin() + static_cast<long>(i) + 1);
    // The step count is rounded up: 10 mm at a stitch length of 3 becomes four stitches of 2.5.
    // The first placed point is already in out as the end of the stretch before, so it is skipped.
    if (geometry::polylineLength(stretch) > 0) {
      const Polyline placed =
          geometry::resamplePolyline(stretch, stitchLenMm, geometry::Closure::kOpen, geometry::StepRounding::kUp);
      out.insert(out.end(), placed.begin() + 1, placed.end());
    }
    start = i;
  }
  return out;
}

Result<std::vector<Ring>> seamRings(const geometry::Path& path) {
  for (const geometry::Subpath& subpath : path.subpaths) {
    if (!subpath.closed || subpath.anchors.size() < 3) return ithError("closed");
  }
  std::vector<Ring> rings;
  for (const geometry::Subpath& subpath : path.subpaths) {
    Ring ring = internal::measuredRing(subpath, kSeamFlattenMm);
    if (ring.points.size() < 3 || !(ring.length >= kMinRingLengthMm)) return ithError("closed");
    rings.push_back(std::move(ring));
  }
  return rings;
}

std::vector<Polyline> twoPasses(std::vector<Polyline> runs) {
  for (Polyline& run : runs) {
    // Back over the same holes to the start; the turning point is not sewn twice.
    run.insert(run.end(), run.rbegin() + 1, run.rend());
  }
  return runs;
}

// The pass count is not part of the key, as the cached runs hold a single pass.
std::string seamKey(const geometry::PathRef& path, std::span<const model::IthOpening> openings, double stitchLenMm) {
  std::string key = geometry::pathKey(path);
  key += '|';
  appendNumber(key, stitchLenMm);
  for (const model::IthOpening& opening : openings) {
    key += '|';
    key += std::to_string(opening.ring);
    key += ',';
    appendNumber(key, opening.position);
    key += ',';
    appendNumber(key, opening.lengthMm);
  }
  return key;
}

Result<std::vector<Polyline>> singlePass(const geometry::PathRef& path, std::span<const model::IthOpening> openings,
                                         double stitchLenMm) {
  if (!std::isfinite(stitchLenMm) || stitchLenMm < kMinSeamStitchMm || stitchLenMm > kMaxSeamStitchMm) {
    return ithError("workflow");
  }
  if (!path) return ithError("closed");
  const std::vector<Ring> rings = TSR_TRY(seamRings(*path));
  // Checked up front because the loop below picks openings by ring and would silently drop one
  // whose ring does not exist.
  for (const model::IthOpening& opening : openings) {
    if (opening.ring < 0 || static_cast<std::size_t>(opening.ring) >= rings.size()) return ithError("opening");
  }
  std::vector<Polyline> runs;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    std::vector<model::IthOpening> own;
    for (const model::IthOpening& opening : openings) {
      if (static_cast<std::size_t>(opening.ring) == r) own.push_back(opening);
    }
    for (const StitchedArc& arc : TSR_TRY(stitchedArcs(rings[r].length, own))) {
      Polyline run = stitchArc(arcPoints(rings[r], arc.from, arc.to), stitchLenMm);
      if (run.size() < 2) return ithError("opening");
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

}  // namespace

// For a ring of 240 mm and an opening of 30 mm at 0.625, the gap runs from 135 to 165. That leaves
// 0 to 135 and 165 to 240, which join into one arc from 165 to 375.
Result<std::vector<StitchedArc>> stitchedArcs(double ringLength, std::span<const model::IthOpening> openings) {
  if (openings.empty()) return std::vector<StitchedArc>{{0, ringLength}};
  std::vector<Gap> gaps;
  for (const model::IthOpening& opening : openings) {
    if (!validOpening(opening, ringLength)) return ithError("opening");
    // fmod keeps the sign: on a 240 mm ring an opening of 20 mm at 0 starts at -10, is moved to
    // 230 and ends at 250, so it splits into 230 to 240 and 0 to 10.
    double from = std::fmod(opening.position * ringLength - opening.lengthMm / 2, ringLength);
    if (from < 0) from += ringLength;
    const double to = from + opening.lengthMm;
    if (to > ringLength) {
      gaps.push_back({from, ringLength});
      gaps.push_back({0, to - ringLength});
    } else {
      gaps.push_back({from, to});
    }
  }
  // Merging looks only at the last merged gap, so the gaps must come in order of their starts.
  std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.from < b.from; });
  std::vector<Gap> merged{gaps.front()};
  for (std::size_t i = 1; i < gaps.size(); ++i) {
    if (gaps[i].from <= merged.back().to + kTouchMm) {
      merged.back().to = std::max(merged.back().to, gaps[i].to);
    } else {
      merged.push_back(gaps[i]);
    }
  }
  std::vector<StitchedArc> arcs;
  double at = 0;
  for (const Gap& gap : merged) {
    if (gap.from - at > kTouchMm) arcs.push_back({at, gap.from});
    at = std::max(at, gap.to);
  }
  if (ringLength - at > kTouchMm) arcs.push_back({at, ringLength});
  if (arcs.empty()) return ithError("opening");
  // The ring's start is sewn over here, so the first and last arcs become one run; its end then
  // lies past the ring's length, and arcPoints is called with that value.
  if (arcs.size() > 1 && arcs.front().from == 0 && arcs.back().to == ringLength) {
    arcs.back().to = ringLength + arcs.front().to;
    arcs.erase(arcs.begin());
  }
  return arcs;
}

Result<std::vector<Polyline>> ithSeamRuns(const geometry::PathRef& path, std::span<const model::IthOpening> openings,
                                          double stitchLenMm, int passes) {
  if (passes != 1 && passes != 2) return ithError("workflow");
  using Runs = std::shared_ptr<const std::vector<Polyline>>;
  static const NamedLruCache<Runs> cache("ith.seamRuns", kSeamSettingsKept * 16);
  const std::string key = seamKey(path, openings, stitchLenMm);
  Runs runs;
  if (auto hit = cache.get(key)) {
    runs = *hit;
  } else {
    // A failure returns here before anything is stored, so it is worked out afresh on the next
    // call.
    runs = std::make_shared<const std::vector<Polyline>>(TSR_TRY(singlePass(path, openings, stitchLenMm)));
    std::size_t points = 0;
    for (const Polyline& run : *runs) points += run.size();
    cache.set(key, runs, points * sizeof(Point) + 64);
  }
  return passes == 2 ? twoPasses(*runs) : *runs;
}

Result<std::vector<Polyline>> ithSeam(const geometry::PathRef& path, const model::IthParams& params, OpeningUse use) {
  const std::span<const model::IthOpening> openings =
      use == OpeningUse::kUse ? std::span<const model::IthOpening>(params.openings) : std::span<const model::IthOpening>();
  return ithSeamRuns(path, openings, params.stitchLenMm, params.passes);
}

}  // namespace tsr::ith
