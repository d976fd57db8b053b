#include "fill/fill_driver.h"

#include <algorithm>
#include <cmath>

#include "common/cache_registry.h"
#include "fill/component_row_fill.h"
#include "fill/constructions.h"
#include "fill/edge_contour.h"
#include "fill/fill_error.h"
#include "fill/fill_underlay.h"
#include "fill/gradient_fill.h"
#include "fill/internal/clean.h"
#include "fill/internal/inside_join.h"
#include "fill/row_patterns.h"
#include "geometry/curve_fit.h"
#include "geometry/fill_islands.h"
#include "geometry/miter_offset.h"
#include "geometry/ring.h"
#include "geometry/safe_travel.h"
#include "geometry/travel_chain.h"
#include "geometry/travel_routers.h"

namespace tsr::fill {

using geometry::FillIsland;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kWalkInsetMm = 0.3;

struct ShapeFill {
  Runs underlay;
  Runs cover;
  // The underlay led into the cover; none when they stand apart.
  std::optional<Runs> joined;
};

// The rings within 0.01 mm with fewer points; points receives their count.
// A point is skipped while every point skipped since the last kept one lies
// within tolerance of the chord; linear in the ring (at most 256 skipped
// points are rechecked), unlike recursive splitting, which goes quadratic
// on combs.
Polyline thinRing(const Polyline& ring, double tolerance) {
  constexpr std::size_t kWindow = 256;
  if (ring.size() <= 3) return ring;
  Polyline out{ring.front()};
  std::size_t anchor = 0;
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    const Point a = ring[anchor], b = ring[i + 1];
    bool skip = i - anchor < kWindow;
    for (std::size_t k = anchor + 1; skip && k <= i; ++k) skip = pointSegmentDistance(ring[k], a, b) <= tolerance;
    if (!skip) {
      out.push_back(ring[i]);
      anchor = i;
    }
  }
  out.push_back(ring.back());
  return out;
}

Rings simplifiedRings(const Rings& rings, std::size_t& points) {
  points = 0;
  Rings out;
  for (const Polyline& ring : rings) {
    Polyline fine = cleanRing(thinRing(ring, kOutlineSimplifyFineMm), 1e-9);
    if (fine.size() < 3) continue;
    points += fine.size();
    out.push_back(std::move(fine));
  }
  return out;
}

bool isValidRun(const Polyline& run) {
  if (run.size() < 2) return false;
  double len = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (!std::isfinite(run[i].x) || !std::isfinite(run[i].y)) return false;
    if (i > 0) len += distance(run[i - 1], run[i]);
  }
  return len > kShortestRunMm;
}

void reverseRuns(Runs& runs) {
  std::reverse(runs.begin(), runs.end());
  for (Polyline& run : runs) std::reverse(run.begin(), run.end());
}

bool guidePattern(FillPattern p) {
  return p == FillPattern::kStandard || p == FillPattern::kBrick || p == FillPattern::kDiagonal;
}

RingsRef grownRings(const FillOutline& outline, double z) {
  if (z == 0) return outline.rings;
  return std::make_shared<const Rings>(offsetRings(*outline.rings, outline.holes, z));
}

// A construction tried under its guard: a failure counts as no result.
std::optional<Runs> tryConstruction(const ConstructionRequest& request) {
  Result<Runs> runs = runConstruction(request);
  if (runs.isError() || runs.value().empty()) return std::nullopt;
  return runs.releaseValue();
}

struct CoverResult {
  Runs runs;
  bool clean = false;   // cleaned with L and F
  bool satinSplit = false;
};

struct Goals {
  std::optional<Point> start;
  std::optional<Point> end;
  double trimMm = kDefaultTrimMm;
};

// Gaps longer than the trim distance (or the caller's count), plus one for
// each goal the runs miss; an empty list scores infinity.
double scoreOf(const Runs& runs, const Goals& goals, const FillOptions& options) {
  if (runs.empty()) return std::numeric_limits<double>::infinity();
  double score = 0;
  if (options.score) {
    score = options.score(runs);
  } else {
    for (std::size_t i = 1; i < runs.size(); ++i) {
      score += distance(runs[i - 1].back(), runs[i].front()) > goals.trimMm;
    }
  }
  if (goals.end && distance(runs.back().back(), *goals.end) > goals.trimMm) score += 1;
  if (goals.start && distance(runs.front().front(), *goals.start) > goals.trimMm) score += 1;
  return score;
}

// Fewer gaps, or as few in fewer runs.
bool better(double score, const Runs& runs, double than, const Runs& other) {
  return score < than || (score == than && runs.size() < other.size());
}

// One island's cover as the constructions see it: the outline, the
// parameters, the gradient's domain, the pull compensation z (mm) and p
// (percent), the endpoint goals and the corridors travel may pass under.
struct CoverRequest {
  const FillOutline& outline;
  const FillParams& params;
  bool gradient = false;  // a two-colour gradient splits the rows
  const Rings& domain;
  double z = 0;
  double p = 0;
  const Goals& goals;
  const FillOptions& options;
  const std::vector<Rings>& corridors;
};

// The rows that follow a guide curve, lines across it or angle lines, the
// first that yields runs; none when none applies or gives runs.
std::optional<CoverResult> curvedRowCover(const CoverRequest& r) {
  const FillParams& params = r.params;
  const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
  ConstructionRequest base{.rings = r.outline.rings, .holes = r.outline.holes, .params = &params,
                           .pullCompMm = r.z, .pullCompPct = r.p, .angleDeg = params.angleDeg,
                           .spacingMm = params.spacingMm, .stitchLenMm = L,
                           .offset = rowOffsetPattern(params),
                           .fanDensity = params.fanDensity.value_or("normal"),
                           .startNear = r.goals.start, .endNear = r.goals.end, .corridors = &r.corridors,
                           .walkThroughCorridors = r.options.walkThroughCorridors};
  const bool guide = params.guideCurve.size() >= 2 && guidePattern(params.pattern);
  // With a gradient the curved rows are split between the two parts: angle
  // lines by their projection, guide-curve rows by their own length.
  auto angleRows = [&](Construction kind) -> std::optional<Runs> {
    ConstructionRequest request = base;
    request.kind = kind;
    if (!r.gradient) return tryConstruction(request);
    Result<std::optional<Runs>> runs = gradientAngleLineFill(request, r.domain);
    if (runs.isError()) return std::nullopt;
    return runs.releaseValue();
  };
  if (guide && params.guideAcross) {
    if (auto runs = angleRows(Construction::kGuideAcross)) return CoverResult{std::move(*runs), true};
  }
  if (guide) {
    ConstructionRequest curve = base;
    curve.kind = Construction::kGuideCurve;
    if (auto runs = tryConstruction(curve)) {
      const RingsRef grown = grownRings(r.outline, r.z);
      *runs = r.gradient ? gradientGuideRows(*runs, params, r.domain, grown, L) : edgeWalkJoin(*runs, *grown, L);
      return CoverResult{std::move(*runs), false};
    }
  }
  if (params.pattern == FillPattern::kStandard && params.fillAngleLines.size() >= 2) {
    if (auto runs = angleRows(Construction::kAngleLines)) return CoverResult{std::move(*runs), true};
  }
  return std::nullopt;
}

struct ScoredRuns {
  Runs runs;
  double score = 0;
};

// The component row fill's best result over its first components and
// orders, and with the end section kept last where the end goal is missed;
// empty when every attempt fails.
ScoredRuns bestComponentFill(const CoverRequest& r) {
  const FillParams& params = r.params;
  const Goals& goals = r.goals;
  // Travel of the component construction may pass through the corridors,
  // but not along the outline's largest ring, where it would show. One walk
  // serves every attempt, so its grid is built once.
  CorridorWalk walk;
  if (r.options.walkThroughCorridors && !r.corridors.empty() && !r.outline.rings->empty()) {
    const auto largest = std::max_element(r.outline.rings->begin(), r.outline.rings->end(),
                                          [](const Polyline& a, const Polyline& b) {
                                            return std::fabs(ringArea(a)) < std::fabs(ringArea(b));
                                          });
    const std::vector<Polyline> guarded{*largest};
    walk = corridorWalk(r.corridors, kFillCorridorLimitMm, &guarded);
  }
  // A failing attempt counts as no result.
  auto component = [&](ComponentOptions o) {
    o.offset = rowOffsetPattern(params);
    o.pullCompMm = r.z;
    o.pullCompPct = r.p;
    o.startNear = goals.start;
    o.endNear = goals.end;
    o.corridor = walk;
    Result<Runs> attempt = componentRowFill(r.outline.rings, params.angleDeg, params.spacingMm, params.maxStitchLenMm, o);
    return attempt.isError() ? Runs{} : attempt.releaseValue();
  };
  ComponentInfo info;
  Runs best = component({.info = &info});
  double bestScore = scoreOf(best, goals, r.options);
  ComponentOptions bestChoice;
  // Other first components and the coarse order, while there are few
  // components and the default has gaps.
  if (info.comps > 1 && info.comps <= kMaxComponentAlternatives && bestScore > 0) {
    std::vector<std::optional<int>> firsts{std::nullopt};
    if (!goals.start) {
      for (int first = 1; first < info.comps; ++first) firsts.push_back(first);
    }
    for (const std::optional<int>& first : firsts) {
      for (const bool coarse : {true, false}) {
        if (!first && !coarse) continue;  // the default, already computed
        const ComponentOptions choice{.firstComp = first, .coarseOrder = coarse};
        Runs other = component(choice);
        const double otherScore = scoreOf(other, goals, r.options);
        if (better(otherScore, other, bestScore, best)) {
          bestScore = otherScore;
          best = std::move(other);
          bestChoice = choice;
        }
      }
    }
  }
  // Missing the end goal: the same choice with the end section kept last.
  if (goals.end && !best.empty() && distance(best.back().back(), *goals.end) > goals.trimMm) {
    ComponentOptions reserved = bestChoice;
    reserved.reserveEnd = true;
    Runs other = component(reserved);
    const double otherScore = scoreOf(other, goals, r.options);
    if (otherScore < bestScore) {
      bestScore = otherScore;
      best = std::move(other);
    }
  }
  return {std::move(best), bestScore};
}

Result<CoverResult> rowPatternCover(const CoverRequest& r) {
  if (std::optional<CoverResult> curved = curvedRowCover(r)) return std::move(*curved);
  const FillParams& params = r.params;
  if (r.gradient) {
    Runs runs = TSR_TRY(gradientRowFill(r.outline.rings, params, r.domain, rowOffsetPattern(params)));
    return CoverResult{std::move(runs), false};
  }
  // One segment index of the rows' work frame serves the rows and every
  // attempt of the component construction while it is held here.
  const RowTableRef rowTable =
      TSR_TRY(rowTableFor(r.outline.rings, rowKeyOf(params.angleDeg, params.spacingMm, r.z, r.p)));
  const std::shared_ptr<const geometry::SegmentIndex> workIndex = rowTable->workIndex();
  Runs runs = TSR_TRY(rowFill(r.outline.rings, params.angleDeg, params.spacingMm, params.maxStitchLenMm,
                              {.offset = rowOffsetPattern(params), .pullCompMm = r.z, .pullCompPct = r.p}));
  const double rowScore = scoreOf(runs, r.goals, r.options);
  if (runs.size() == 1 && rowScore == 0) return CoverResult{std::move(runs), true};
  // The component construction replaces the rows when it has fewer gaps,
  // or as few in fewer runs.
  ScoredRuns best = bestComponentFill(r);
  if (!best.runs.empty() && better(best.score, best.runs, rowScore, runs)) runs = std::move(best.runs);
  return CoverResult{std::move(runs), true};
}

// The cover runs of one island by pattern; all construction choices live
// in this one place.
Result<CoverResult> coverRuns(const CoverRequest& r) {
  const FillOutline& outline = r.outline;
  const FillParams& params = r.params;
  switch (params.pattern) {
    case FillPattern::kMeander:
    case FillPattern::kChevron: {
      Runs runs = TSR_TRY(meanderFill(outline.rings, outline.holes, params, r.gradient ? &r.domain : nullptr));
      const double Lm = params.pattern == FillPattern::kChevron
                            ? std::max(kMinStitchLenMm, params.maxStitchLenMm)
                            : kMeanderStitchMm;
      auto index = segmentIndexFor(outline.rings);
      return CoverResult{internal::cleanRuns(runs, *index, Lm, r.z), false};
    }
    case FillPattern::kCrosshatch:
      return CoverResult{TSR_TRY(crosshatchFill(outline.rings, params)), true};
    case FillPattern::kSatin: {
      Runs runs = TSR_TRY(satinPatternFill(outline.rings, params, r.options.maxSatinStitchMm));
      return CoverResult{std::move(runs), false, true};
    }
    case FillPattern::kContour: {
      const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
      ConstructionRequest contour{.kind = Construction::kContour, .rings = grownRings(outline, r.z),
                                  .holes = outline.holes, .params = &params, .pullCompMm = r.z,
                                  .pullCompPct = r.p, .angleDeg = params.angleDeg,
                                  .spacingMm = params.spacingMm, .stitchLenMm = L,
                                  .corridors = &r.corridors};
      return CoverResult{TSR_TRY(runConstruction(contour)), false};
    }
    default:
      return rowPatternCover(r);
  }
}

Rings domainRings(const FillOptions& options, const FillOutline& outline) {
  if (!options.gradientDomain) return *outline.rings;
  Result<FillOutlineRef> domain = fillOutline(options.gradientDomain);
  if (domain.isError() || !domain.value()->rings) return *outline.rings;
  return *domain.value()->rings;
}

// The path flattened at 0.02 mm, which the underlay keeps off: the cover's
// border lies on the path itself, not on the 0.1 mm outline.
RingsRef underlayGuardRings(const PathRef& path, const FillOutline& outline) {
  Rings rings;
  std::size_t points = 0;
  for (const Polyline& ring : *pathPolylines(path, kUnderlayGuardFlattenMm)) {
    Polyline cleaned = cleanRing(ring, 1e-9);
    points += cleaned.size();
    if (cleaned.size() >= 3) rings.push_back(std::move(cleaned));
  }
  if (points > kSimplifyOutlineAbove) rings = simplifiedRings(rings, points);
  // Too fine to index: the fill outline guards the underlay instead.
  if (points > kMaxFillOutlinePoints) return outline.rings;
  return std::make_shared<const Rings>(std::move(rings));
}

Result<ShapeFill> fillShapeParts(const PathRef& path, const FillParams& input, const std::vector<Rings>& corridors,
                                 const FillOptions& options) {
  const FillOutlineRef outline = TSR_TRY(fillOutline(path));
  if (!outline->rings || outline->rings->empty()) return ShapeFill{};
  FillParams params = input;
  const bool gradientSet = params.gradient.has_value();
  const bool gradient = gradientSet && !gradientIgnoredBy(params.pattern);
  const bool part2 = gradientSet && params.gradient->part == 2;
  // An inapplicable gradient: the part-1 object fills the area alone.
  if (gradientSet && !gradient) {
    if (part2) return ShapeFill{};
    params.gradient.reset();
  }
  const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
  const bool withUnderlay = params.underlay != FillUnderlay::kNone && !part2;

  std::optional<Runs> startUnderlay;
  if (options.startNear && !gradient && withUnderlay) {
    Runs planned = TSR_TRY(plannedFillUnderlay(outline->rings, outline->holes, params, *options.startNear));
    reverseRuns(planned);
    startUnderlay = std::move(planned);
  }

  const double z = std::max(0.0, params.pullCompMm);
  const double p = std::max(0.0, params.pullCompPct);
  if (z > kMaxPullCompMm) {
    return fillFailure("fill pull compensation above " + std::to_string(static_cast<int>(kMaxPullCompMm)) + " mm");
  }
  const double F = z + std::max(outline->box.maxX - outline->box.minX,
                                outline->box.maxY - outline->box.minY) * p / 200;
  Goals goals;
  goals.trimMm = options.trimMm;
  if (!gradient) {
    goals.start = startUnderlay ? std::nullopt : options.startNear;
    goals.end = options.endNear;
  }
  const Rings domain = domainRings(options, *outline);
  CoverResult cover = TSR_TRY(coverRuns({.outline = *outline, .params = params, .gradient = gradient, .domain = domain,
                                         .z = z, .p = p, .goals = goals, .options = options, .corridors = corridors}));
  auto index = segmentIndexFor(outline->rings);
  if (cover.clean) cover.runs = internal::cleanRuns(cover.runs, *index, L, F);
  if (params.edgeContour && !cover.runs.empty()) {
    const RingsRef grown = grownRings(*outline, z);
    edgeContourRun(cover.runs, *grown, ringHoleFlags(*grown), L);
  }
  if (cover.satinSplit) {
    if (auto Ls = satinSplitLength(params, options.maxSatinStitchMm)) cover.runs = splitLongStitches(cover.runs, *Ls);
  }
  std::erase_if(cover.runs, [](const Polyline& run) { return !isValidRun(run); });

  ShapeFill out;
  out.cover = std::move(cover.runs);
  if (!withUnderlay) return out;
  if (out.cover.empty()) {
    out.underlay = TSR_TRY(fillUnderlay(outline->rings, outline->holes, params));
    return out;
  }
  Runs underlay;
  if (startUnderlay) {
    underlay = std::move(*startUnderlay);
  } else {
    underlay = TSR_TRY(plannedFillUnderlay(outline->rings, outline->holes, params, out.cover.front().front()));
  }
  if (options.startNear) {
    // The lead-in may walk along the outline a little inside.
    const internal::WalkRings walk =
        internal::walkRingsOf(offsetRings(*outline->rings, outline->holes, -kWalkInsetMm));
    underlay = underlayLeadIn(*options.startNear, std::move(underlay), *index, &walk, L);
  }
  UnderlayIntoCover laid = underlayIntoCover(std::move(underlay), out.cover, path, *outline, params, corridors,
                                             options.underlayGuardCorridors.value_or(corridors));
  out.underlay = std::move(laid.underlay);
  out.joined = std::move(laid.runs);
  return out;
}

Runs joined(const ShapeFill& fill) {
  if (fill.joined) return *fill.joined;
  Runs runs = fill.underlay;
  runs.insert(runs.end(), fill.cover.begin(), fill.cover.end());
  return runs;
}

}  // namespace

Result<FillOutlineRef> fillOutline(const PathRef& path) {
  static const NamedIdentityCache<Path, FillOutlineRef> cache(
      "fill.outline", [](const FillOutlineRef& outline) {
        return outline ? sizeof(FillOutline) + cacheWeight(outline->rings) + outline->holes.size() / 8 : 0;
      });
  if (path) {
    if (FillOutlineRef* hit = cache.find(path)) return *hit;
  }
  auto outline = std::make_shared<FillOutline>();
  Rings rings;
  double points = 0;
  if (path) {
    for (const Polyline& line : *pathPolylines(path, kFillFlattenMm)) {
      Polyline ring = cleanRing(line, 1e-9);
      if (ring.size() < 3) continue;
      points += static_cast<double>(ring.size());
      for (Point p : ring) extendBox(outline->box, p);
      rings.push_back(std::move(ring));
    }
  }
  if (points > static_cast<double>(kSimplifyOutlineAbove)) {
    std::size_t kept = 0;
    rings = simplifiedRings(rings, kept);
    points = static_cast<double>(kept);
  }
  if (points > static_cast<double>(kMaxFillOutlinePoints)) {
    return fillFailure("fill outline too complex: " + std::to_string(static_cast<long long>(points)) +
                       " points");
  }
  if (static_cast<double>(rings.size()) * points > kMaxHoleTestWork) {
    return fillFailure("fill outline too complex: " + std::to_string(rings.size()) + " rings");
  }
  outline->holes = ringHoleFlags(rings);
  outline->rings = std::make_shared<const Rings>(std::move(rings));
  FillOutlineRef result = outline;
  if (path) cache.emplace(path) = result;
  return result;
}

UnderlayIntoCover underlayIntoCover(Runs underlay, const Runs& cover, const PathRef& path,
                                    const FillOutline& outline, const FillParams& params,
                                    const std::vector<Rings>& corridors, const std::vector<Rings>& guards) {
  const double L = std::max(kMinStitchLenMm, params.maxStitchLenMm);
  UnderlayIntoCover out{.underlay = {}, .runs = cover};
  if (!outline.rings || outline.rings->empty()) return out;
  const geometry::TravelRouter router = innerTravelRouter(*outline.rings, corridors);
  underlay = connectRunsInside(underlay, *outline.rings, L, kUnderlayTravelLimitMm, router);
  const RingsRef fine = underlayGuardRings(path, outline);
  underlay = finishUnderlay(underlay, outline.rings, fine, params, guards);
  std::erase_if(underlay, [](const Polyline& run) { return !isValidRun(run); });
  out.runs = joinUnderlayToCover(underlay, cover, *safeRouterFor(*fine, guards));
  out.underlay = std::move(underlay);
  return out;
}

Result<Runs> fillShape(const PathRef& path, const FillParams& params, const std::vector<Rings>& corridors,
                       const FillOptions& options) {
  ShapeFill fill = TSR_TRY(fillShapeParts(path, params, corridors, options));
  if (options.captureCover) options.captureCover(fill.cover);
  if (options.captureUnderlay) options.captureUnderlay(fill.underlay);
  return joined(fill);
}

Result<Runs> fillPath(const PathRef& path, const FillParams& params, const std::vector<Rings>& corridors,
                      const FillOptions& options) {
  if (!path) return Runs{};
  std::vector<Path> parts = splitIntoIslands(*path);
  if (parts.size() < 2) return fillShape(path, params, corridors, options);
  FillOptions islandOptions = options;
  islandOptions.gradientDomain = options.gradientDomain ? options.gradientDomain : path;
  islandOptions.captureCover = nullptr;
  islandOptions.captureUnderlay = nullptr;
  auto fillIsland = [&](const PathRef& part, const FillOptions& o) -> Result<FillIsland> {
    ShapeFill fill = TSR_TRY(fillShapeParts(part, params, corridors, o));
    return FillIsland{part, joined(fill), fill.cover, fill.underlay};
  };
  std::vector<FillIsland> islands;
  for (Path& part : parts) {
    auto ref = std::make_shared<const Path>(std::move(part));
    islands.push_back(TSR_TRY(fillIsland(ref, islandOptions)));
  }
  geometry::IslandOrderOptions order{options.startNear, options.endNear, options.trimMm, options.lockFirst};
  geometry::ReplanIsland replan = [&](const FillIsland& island, const geometry::IslandOrderOptions& at) {
    FillOptions o = islandOptions;
    o.startNear = at.startNear;
    o.endNear = at.endNear;
    Result<FillIsland> again = fillIsland(island.path, o);
    return again.isError() ? FillIsland{island.path} : again.releaseValue();
  };
  std::vector<FillIsland> planned = planFillIslands(islands, order, replan);
  Runs runs, cover, underlay;
  for (const FillIsland& island : planned) {
    runs.insert(runs.end(), island.runs.begin(), island.runs.end());
    cover.insert(cover.end(), island.cover.begin(), island.cover.end());
    underlay.insert(underlay.end(), island.underlay.begin(), island.underlay.end());
  }
  if (options.captureCover) options.captureCover(cover);
  if (options.captureUnderlay) options.captureUnderlay(underlay);
  return runs;
}

}  // namespace tsr::fill
