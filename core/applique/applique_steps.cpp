/*
 * Turns the subpaths of a path into the needle runs of the three steps, one subpath at a time.
 * Subpaths are flattened to rings that remember where their anchors lie, holes are found by
 * nesting, and the point count is estimated before a run is built, so an oversized design returns
 * an error early. Placement then follows the subpath itself, the tack follows the ring moved into
 * the fabric, and the cover follows the stretches that the gaps leave. An Outline points into the
 * caller's path, which must outlive it and stay unchanged.
 */
#include "applique/applique_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"
#include "line/running_stitch.h"
#include "satin/along_line.h"

namespace tsr::applique {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using geometry::Subpath;

namespace {

constexpr double kOutlineFlattenMm = 0.05;
constexpr double kMergeMm = 0.000001;
constexpr double kMinStepMm = 0.1;
constexpr double kPlacementCornerDeg = 30;
constexpr double kMovedCornerDeg = 45;
constexpr double kCoverCornerDeg = 18;

// Zero, negative, tiny, NaN and infinite step lengths all become 0.1 mm, so the divisions in
// withinBound and the resampling have a positive step: 0 gives 0.1, 2.5 stays 2.5.
double floored(double value) { return std::isfinite(value) ? std::max(kMinStepMm, value) : kMinStepMm; }

// One subpath read as a closed ring, with the ring index of every anchor.
struct Outline {
  // Borrowed from path.subpaths. appliqueSteps subtracts the start of that array from it to get
  // the subpath's number, so it must never point to a copy.
  const Subpath* subpath = nullptr;
  Polyline ring;
  // Anchors that merge share an index. coverArcs uses these indices on the moved ring as well,
  // which holds as long as the inset keeps the ring's vertices in number and order.
  std::vector<std::size_t> anchorIndex;
  bool hole = false;
};

// An open subpath is sewn as closed too; the copy sets the flag without touching the caller's
// path.
Subpath closedCopy(const Subpath& subpath) {
  Subpath closed = subpath;
  closed.closed = true;
  return closed;
}

// Each segment is flattened on its own so the anchors keep their places in
// the ring; points closer than kMergeMm to the last kept one merge into it.
std::optional<Outline> outlineOf(const Subpath& subpath) {
  const std::size_t n = subpath.anchors.size();
  Outline outline;
  outline.subpath = &subpath;
  for (std::size_t i = 0; i < n; ++i) {
    // Noted before the anchor's point is added, on the expectation that it will be the next one
    // pushed; the merge below corrects it when it is not.
    outline.anchorIndex.push_back(outline.ring.size());
    // The remainder joins the last anchor back to anchor 0, which closes the ring even for an open
    // subpath.
    Subpath segment{.closed = false, .anchors = {subpath.anchors[i], subpath.anchors[(i + 1) % n]}};
    const Polyline points = geometry::subpathPolyline(segment, kOutlineFlattenMm);
    // The segment's end point is left out because the next segment starts with it. A square's four
    // straight segments thus give one point each, with anchors at 0, 1, 2 and 3.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      if (k > 0 && !outline.ring.empty() && distance(points[k], outline.ring.back()) <= kMergeMm) continue;
      if (k == 0 && !outline.ring.empty() && distance(points[k], outline.ring.back()) <= kMergeMm) {
        // The anchor lies on the last kept point, so with five points in the ring its index goes
        // from 5, which would name the next point, back to 4.
        outline.anchorIndex.back() = outline.ring.size() - 1;
        continue;
      }
      outline.ring.push_back(points[k]);
    }
  }
  // A closing point on the first one merges into it, and anchors there with it.
  while (outline.ring.size() > 1 && distance(outline.ring.back(), outline.ring.front()) <= kMergeMm) {
    const std::size_t last = outline.ring.size() - 1;
    outline.ring.pop_back();
    for (std::size_t& index : outline.anchorIndex) {
      // An anchor on the removed point would otherwise index past the ring's end.
      if (index >= last) index = 0;
    }
  }
  // Anchors that all but coincide can leave one or two points, which enclose nothing; such an
  // outline gets no run in any step.
  if (outline.ring.size() < 3) return std::nullopt;
  return outline;
}

std::vector<Outline> outlinesOf(const geometry::Path& path) {
  std::vector<Outline> outlines;
  for (const Subpath& subpath : path.subpaths) {
    if (subpath.anchors.size() < 3) continue;
    if (std::optional<Outline> outline = outlineOf(subpath)) outlines.push_back(std::move(*outline));
  }
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    int around = 0;
    for (std::size_t j = 0; j < outlines.size(); ++j) {
      if (j != i && geometry::pointInRing(outlines[i].ring.front(), outlines[j].ring)) ++around;
    }
    // Nesting decides by parity: of three squares inside one another the outer has 0 around it,
    // the middle 1 and the inner 2, so just the middle one is a hole. Only the first vertex is
    // tested, which presumes that rings do not cross.
    outlines[i].hole = around % 2 == 1;
  }
  return outlines;
}

// The vertices of a ring (or of an open line's inside) that turn by minDeg
// or more.
Polyline turningVertices(const Polyline& points, Closure closure, double minDeg) {
  const double limit = minDeg * std::numbers::pi / 180;
  const std::size_t n = points.size();
  Polyline out;
  for (std::size_t k = 0; k < n; ++k) {
    // The ends of an open line have one neighbour; the wrapping below would measure a turn across
    // the gap.
    if (closure == Closure::kOpen && (k == 0 || k + 1 == n)) continue;
    const Point in = subtract(points[k], points[(k + n - 1) % n]);
    const Point outDir = subtract(points[(k + 1) % n], points[k]);
    // An edge of no length has no direction to normalize, so its vertices are not judged.
    if (length(in) <= kMergeMm || length(outDir) <= kMergeMm) continue;
    // Rounding can push the product of two unit vectors just past 1, where the arc cosine is NaN.
    // A straight run gives 1 and an angle of 0, a square's corner gives 0 and 90 degrees.
    const double c = std::clamp(dot(normalize(in), normalize(outDir)), -1.0, 1.0);
    if (jsAcos(c) >= limit) out.push_back(points[k]);
  }
  return out;
}

Polyline stitchedLine(const Polyline& points, Closure closure, double step, double maxDev) {
  return geometry::resampleWithCorners(points, turningVertices(points, closure, kMovedCornerDeg), step, closure,
                                       maxDev);
}

Polyline movedRing(const Outline& outline) {
  // The sign flips for a hole so that both kinds of ring move into the fabric: a 0 to 20 square
  // shrinks to 0.5 to 19.5, a 5 to 15 hole widens to 4.5 to 15.5.
  return geometry::insetRingMiter(outline.ring, outline.hole ? -kTackInsetMm : kTackInsetMm);
}

// Whether anchor interval i (anchor i to anchor i + 1) lies in a valid gap.
std::vector<bool> keptIntervals(const AppliqueParams& params, std::size_t sub, std::size_t anchors) {
  std::vector<bool> kept(anchors, true);
  for (const model::CoverGap& gap : params.coverGaps) {
    const auto isIndex = [&](double v) { return std::floor(v) == v && v >= 0 && v < static_cast<double>(anchors); };
    // Gap values are doubles, so fractions, NaN and numbers out of range are refused before the
    // casts below. With both ends below the anchor count the loop is sure to reach its end.
    if (gap.sub != static_cast<double>(sub) || !isIndex(gap.from) || !isIndex(gap.to) || gap.from == gap.to) continue;
    // Runs from one anchor up to the other, wrapping past the last: with 4 anchors a gap from 3 to
    // 1 clears intervals 3 and 0. Overlapping gaps do no harm.
    for (std::size_t i = static_cast<std::size_t>(gap.from); i != static_cast<std::size_t>(gap.to);
         i = (i + 1) % anchors) {
      kept[i] = false;
    }
  }
  return kept;
}

// The stretch of the ring from one anchor's point to another's, wrapping
// past the ring's end.
Polyline ringArc(const Polyline& ring, std::size_t from, std::size_t to) {
  Polyline arc;
  const std::size_t n = ring.size();
  std::size_t i = from;
  arc.push_back(ring[i]);
  // Both ends are included: on 4 points, from 2 to 1 gives 2, 3, 0, 1. The step comes before the
  // test, so equal ends would give a full round; coverArcs keeps such calls out.
  do {
    i = (i + 1) % n;
    arc.push_back(ring[i]);
  } while (i != to);
  return arc;
}

// The covered stretches of one outline: the whole ring (closed), nothing,
// or open arcs from the first kept interval after each gap.
struct CoverArcs {
  bool whole = false;
  std::vector<Polyline> arcs;
};

CoverArcs coverArcs(const Outline& outline, const Polyline& ring, std::size_t sub, const AppliqueParams& params) {
  const std::size_t n = outline.anchorIndex.size();
  const std::vector<bool> kept = keptIntervals(params, sub, n);
  const auto keptCount = std::count(kept.begin(), kept.end(), true);
  if (keptCount == static_cast<std::ptrdiff_t>(n)) return {.whole = true, .arcs = {ring}};
  if (keptCount == 0) return {};
  // Starts at a kept interval that follows a gap, so that no stretch is cut in two where the
  // numbering wraps. One exists, since some intervals are kept and some are not.
  std::size_t start = 0;
  while (!(kept[start] && !kept[(start + n - 1) % n])) ++start;
  CoverArcs out;
  for (std::size_t step = 0; step < n;) {
    const std::size_t first = (start + step) % n;
    if (!kept[first]) {
      ++step;
      continue;
    }
    // Extends the stretch over the kept intervals that follow. With 4 anchors and interval 1 left
    // out, start is 2, last moves through 3 to 0, and the arc runs from anchor 2 to anchor 1.
    std::size_t last = first;
    while (step + 1 < n && kept[(last + 1) % n]) ++step, last = (last + 1) % n;
    ++step;
    const std::size_t from = outline.anchorIndex[first];
    const std::size_t to = outline.anchorIndex[(last + 1) % n];
    // Merged anchors can give a stretch the same start and end; ringArc would then go round the
    // whole ring.
    if (from != to) out.arcs.push_back(ringArc(ring, from, to));
  }
  return out;
}

std::vector<Polyline> runningCover(const Outline& outline, std::size_t sub, const AppliqueParams& params,
                                   double maxDev) {
  // The same moved ring as the tack, so a running cover lies on the tack line.
  const Polyline moved = movedRing(outline);
  const CoverArcs arcs = coverArcs(outline, moved, sub, params);
  std::vector<Polyline> runs;
  for (const Polyline& arc : arcs.arcs) {
    Polyline run = stitchedLine(arc, arcs.whole ? Closure::kClosed : Closure::kOpen,
                                floored(params.coverRunStitchLenMm), maxDev);
    if (params.coverRunBean) run = geometry::beanStitch(run);
    runs.push_back(std::move(run));
  }
  return runs;
}

std::vector<Polyline> satinCover(const Outline& outline, std::size_t sub, const AppliqueParams& params,
                                 double splitMm) {
  // Corners come from the whole subpath's anchors, whichever arcs the gaps leave.
  satin::AlongLineOptions options{.cornerAnchors = geometry::cornerAnchors(closedCopy(*outline.subpath), kCoverCornerDeg),
                                  .splitMm = splitMm};
  // The order of the arguments matters: a comparison with NaN is false, so max returns its first
  // one, 0.1.
  const double spacing = std::max(0.1, params.coverSpacingMm);
  const CoverArcs arcs = coverArcs(outline, outline.ring, sub, params);
  std::vector<Polyline> runs;
  for (const Polyline& arc : arcs.arcs) {
    runs.push_back(satin::satinAlongLine(arc, arcs.whole ? Closure::kClosed : Closure::kOpen, params.coverWidthMm,
                                         spacing, options));
  }
  return runs;
}

// The ring lengths bound every step's needle points before they are built,
// so a huge outline or a tiny step fails at once instead of filling memory:
// the outer edge of a satin is at most the ring plus a half turn of the
// width at every vertex, and a bean triples its stitches.
bool withinBound(const std::vector<Outline>& outlines, const AppliqueParams& params, double splitMm) {
  const double width = std::isfinite(params.coverWidthMm) ? std::abs(params.coverWidthMm) : 0;
  double estimate = 0;
  for (const Outline& outline : outlines) {
    // The extra 4 mm is what a square hole gains when moved out: 10 mm sides become 11 mm, and 40
    // mm round becomes 44 mm.
    const double length = geometry::polylineLength(outline.ring, Closure::kClosed) + 8 * kTackInsetMm;
    const double vertices = static_cast<double>(outline.ring.size());
    estimate += 3 * vertices + length / floored(params.placementStitchLenMm) + length / floored(params.tackStitchLenMm);
    if (params.coverStitch == model::AppliqueCover::kRunning) {
      // Counts the bean's tripling even when the bean is off, which keeps this an upper estimate.
      estimate += 3 * (vertices + length / floored(params.coverRunStitchLenMm));
    } else if (params.coverStitch == model::AppliqueCover::kSatin) {
      const double edge = length + std::numbers::pi * width * vertices;
      // The second term allows for split points: a 12 mm width split at 8 mm gives 2 + 3 = 5
      // points.
      const double perStitch = 2 + (splitMm > 0 ? 2 * width / splitMm : 0);
      estimate += 2 * perStitch * edge / std::max(0.1, params.coverSpacingMm);
    }
  }
  return std::isfinite(estimate) && estimate <= kMaxAppliquePoints;
}

}  // namespace

const char* appliquePhaseName(AppliquePhase phase) {
  switch (phase) {
    case AppliquePhase::kPlacement:
      return "placement";
    case AppliquePhase::kTack:
      return "tack";
    case AppliquePhase::kCover:
      return "cover";
  }
  return "cover";
}

Result<AppliqueSteps> appliqueSteps(const geometry::Path& path, const AppliqueParams& params, double maxSatinStitchMm,
                                    double dynamicStrength) {
  const std::vector<Outline> outlines = outlinesOf(path);
  // Zero means that satin stitches are not split; negative and non-finite limits are read that way
  // too.
  const double splitMm = std::isfinite(maxSatinStitchMm) ? std::max(0.0, maxSatinStitchMm) : 0;
  if (!withinBound(outlines, params, splitMm)) {
    return Error{.message = "appliqué has too many stitches: more than " +
                            std::to_string(static_cast<long long>(kMaxAppliquePoints)) + " needle points"};
  }
  const double maxDev = line::maxDeviation(dynamicStrength);
  const bool noCover = params.coverStitch == model::AppliqueCover::kNone;
  AppliqueSteps out;
  out.steps[0].kind = AppliquePhase::kPlacement;
  out.steps[1].kind = AppliquePhase::kTack;
  out.steps[1].hintKey = "applique.hint.placeFabric";
  out.steps[2].kind = AppliquePhase::kCover;
  out.steps[2].hintKey = "applique.hint.trimFabric";
  // Without a cover the third step stays in the array with its hint but no runs, so the trimming
  // stop is also given after the tack.
  if (noCover) out.steps[1].stopAfterKey = "applique.hint.trimFabric";
  for (const Outline& outline : outlines) {
    // The place in the path, not in outlines, because gaps name subpaths by it. When subpath 0 is
    // skipped for having two anchors, the next outline is still number 1.
    const std::size_t sub = static_cast<std::size_t>(outline.subpath - path.subpaths.data());
    out.steps[0].runs.push_back(geometry::runningPoints(closedCopy(*outline.subpath), floored(params.placementStitchLenMm),
                                                        kOutlineFlattenMm, kPlacementCornerDeg, maxDev));
    out.steps[1].runs.push_back(
        stitchedLine(movedRing(outline), Closure::kClosed, floored(params.tackStitchLenMm), maxDev));
    std::vector<Polyline> cover;
    if (params.coverStitch == model::AppliqueCover::kRunning) cover = runningCover(outline, sub, params, maxDev);
    if (params.coverStitch == model::AppliqueCover::kSatin) cover = satinCover(outline, sub, params, splitMm);
    // Gaps can give an outline no cover run or several, so these runs do not pair by index with
    // those of the other two steps.
    for (Polyline& run : cover) out.steps[2].runs.push_back(std::move(run));
  }
  return out;
}

bool isPatchObject(const model::ObjectView& object) {
  if (!object.visible() || object.flags().registration || object.mode() != model::StitchMode::kApplique) return false;
  const AppliqueParams* params = object.params().as<AppliqueParams>();
  return params && params->isPatch;
}

bool patchesBundled(const model::ProjectView& project) {
  const Json* bundle = project.member("bundlePatches");
  // The type is tested first, so a 1 or a text in this member counts as not asked for.
  if (!bundle || !bundle->is_boolean() || !bundle->get<bool>()) return false;
  return std::count_if(project.objects.begin(), project.objects.end(),
                       [](const model::ObjectViewRef& object) { return isPatchObject(*object); }) >= 2;
}

}  // namespace tsr::applique
