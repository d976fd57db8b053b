// The cover-thin road of cover_thin.h.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fill/construction_support.h"
#include "fill/cover_thin.h"
#include "geometry/fill_islands.h"
#include "geometry/offset.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr::fill {

using geometry::FillIsland;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;

namespace {

using model::ObjectView;
using model::ObjectViews;
using model::StitchMode;

const model::FillParams* fillOf(const ObjectView& object) { return object.params().as<model::FillParams>(); }

double spacingOf(const ObjectView& object) {
  const model::FillParams* fill = fillOf(object);
  return fill ? fill->spacingMm : 0;
}

bool hasUnderlay(const ObjectView& object) {
  const model::FillParams* fill = fillOf(object);
  return fill && fill->underlay != model::FillUnderlay::kNone;
}

std::vector<Polyline> ringsOf(const Path& path, double tolerance) {
  std::vector<Polyline> out;
  for (Polyline& ring : pathPolylines(path, tolerance)) {
    if (ring.size() >= 3) out.push_back(std::move(ring));
  }
  return out;
}

// The absolute value is taken of the sum, so ring areas of opposite sign cancel: an outline of 100
// with a hole of -16 gives 84.
double islandArea(const std::vector<Polyline>& rings) {
  double area = 0;
  for (const Polyline& ring : rings) area += ringArea(ring);
  return std::fabs(area);
}

double islandPerimeter(const std::vector<Polyline>& rings) {
  double total = 0;
  for (const Polyline& ring : rings) total += polylineLength(ring, geometry::Closure::kClosed);
  return total;
}

// Expects run to end at walk[0] already, so that point is not added again. A walk of fewer than
// two points adds nothing.
void appendWalk(Polyline& run, const Polyline& walk, double step) {
  for (std::size_t k = 1; k < walk.size(); ++k) {
    const Polyline inner = connectorPoints(walk[k - 1], walk[k], step);
    run.insert(run.end(), inner.begin(), inner.end());
    run.push_back(walk[k]);
  }
}

// Splices the island's runs into the base through corridor walks out and
// back; false when no attach point works.
bool spliceIsland(std::vector<Polyline>& base, const std::vector<Polyline>& island,
                  const CorridorWalk& walk, double step) {
  const Point start = island.front().front(), end = island.back().back();
  struct Candidate {
    double d;
    std::size_t run, point;
  };
  std::vector<Candidate> candidates;
  for (std::size_t r = 0; r < base.size(); ++r) {
    // Thins the attach points of a long run: 400 points give a stride of 5 and 80 candidates,
    // while a run under 160 points offers them all.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(
                                                           base[r].size() / kCoverThinSamplesPerRun)));
    for (std::size_t k = 0; k < base[r].size(); k += every) {
      const Point p = base[r][k];
      candidates.push_back({std::min(distance(p, start), distance(p, end)), r, k});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  std::size_t tried = 0;
  for (const Candidate& c : candidates) {
    // Candidates are sorted by distance, so the first one beyond 160 mm ends the search. Each try
    // can cost two corridor walks, which the cap of eight keeps in bounds.
    if (tried >= kCoverThinAttachTries || c.d > kIslandCorridorLimitMm) break;
    ++tried;
    const Point at = base[c.run][c.point];
    std::vector<Polyline> runs = island;
    // Enters the island by its nearer end. The order of the runs and the points in each are both
    // reversed, so the island is stitched exactly backwards.
    if (distance(at, end) < distance(at, start)) {
      std::reverse(runs.begin(), runs.end());
      for (Polyline& run : runs) std::reverse(run.begin(), run.end());
    }
    const std::optional<Polyline> out = walk(at, runs.front().front());
    if (!out) continue;
    const std::optional<Polyline> back = walk(runs.back().back(), at);
    if (!back) continue;
    // The attach point belongs to both halves, and each + 1 below drops a point that the piece
    // before it has already added. base stays untouched until both walks exist, so the candidates'
    // indices remain valid while tries fail.
    Polyline head(base[c.run].begin(), base[c.run].begin() + c.point + 1);
    Polyline tail(base[c.run].begin() + c.point, base[c.run].end());
    appendWalk(head, *out, step);
    std::vector<Polyline> middle;
    if (runs.size() == 1) {
      head.insert(head.end(), runs[0].begin() + 1, runs[0].end());
      appendWalk(head, *back, step);
      head.insert(head.end(), tail.begin() + 1, tail.end());
    } else {
      // Several runs split the base run. With the attach point at index 4 of 0 to 9, an island of
      // three runs gives: points 0 to 4, the walk out and run one; run two alone; run three, the
      // walk back and points 5 to 9. The breaks between island runs survive.
      head.insert(head.end(), runs.front().begin() + 1, runs.front().end());
      middle.assign(runs.begin() + 1, runs.end() - 1);
      Polyline last = runs.back();
      appendWalk(last, *back, step);
      last.insert(last.end(), tail.begin() + 1, tail.end());
      middle.push_back(std::move(last));
    }
    base[c.run] = std::move(head);
    base.insert(base.begin() + static_cast<std::ptrdiff_t>(c.run) + 1, middle.begin(), middle.end());
    return true;
  }
  return false;
}

struct CoverRegionsIn {
  const std::vector<std::vector<Polyline>>& corridors;
  const std::vector<std::vector<Polyline>>& guards;  // empty without underlay
};

// Fills the visible rest of one island. It falls back to plain() when the object is not
// cover-thin, when no later object counts as a cover, or when nothing is hidden. Only the thinned
// road sets result.islands, which is how coverThinFill knows the parts whose underlay is still to
// be planned.
CoverThinResult coverThinIsland(const ObjectView& object, const std::shared_ptr<const Path>& own,
                                ObjectViews later, const CoverThinFillFn& fill,
                                double stitchLength, const CoverRegionsIn& regions) {
  CoverThinResult result;
  const std::vector<std::vector<Polyline>>& corridors = regions.corridors;
  const std::vector<std::vector<Polyline>>& guards = regions.guards;
  const bool underlay = hasUnderlay(object);
  auto plain = [&] {
    result.runs = fill({own.get(), &corridors, &guards, false, underlay});
    result.cover = result.runs;
    return result;
  };
  if (!fillOf(object) || !fillOf(object)->coverThin) return plain();

  const double spacing = spacingOf(object);
  std::vector<PathRef> covers;
  std::vector<double> margins;
  for (const model::ObjectViewRef& other : later) {
    // sameGradientGroup looks for the gradient on its first argument only, so both orders are
    // asked.
    if (sameGradientGroup(object, *other) || sameGradientGroup(*other, object) ||
        other->mode() == StitchMode::kSatin || isSparseFill(*other) || !coversArea(*other)) {
      continue;
    }
    PathRef region = coverRegionPath(*other);
    if (!region) continue;
    // With an own spacing of 0.4 the margin is max(0.75, 0.6) = 0.75 mm; a covering fill spaced
    // 0.8 raises it to 1.2 mm. covers and margins are parallel lists, so an entry goes into both
    // or neither.
    double margin = std::max(kCoverThinMinMarginMm, kCoverThinMarginSpacings * spacing);
    if (other->mode() == StitchMode::kFill) margin = std::max(margin, kCoverThinMarginSpacings * spacingOf(*other));
    covers.push_back(std::move(region));
    margins.push_back(margin);
  }
  if (covers.empty()) return plain();
  const std::optional<geometry::CoveredPart> parts = coveredPart(own, covers, margins);
  if (!parts || !parts->thin) return plain();

  std::vector<std::pair<double, Path>> islands;
  if (parts->rest) {
    for (Path& island : splitIntoIslands(*parts->rest)) {
      const std::vector<Polyline> rings = ringsOf(island, geometry::kDefaultFlattenTolerance);
      if (!rings.empty()) islands.push_back({islandArea(rings), std::move(island)});
    }
  }
  // Largest first, because the first island that yields runs becomes the base for the others and
  // the sliver test below spares index 0.
  std::stable_sort(islands.begin(), islands.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Path> kept;
  for (std::size_t k = 0; k < islands.size(); ++k) {
    const std::vector<Polyline> rings = ringsOf(islands[k].second, geometry::kDefaultFlattenTolerance);
    const double perimeter = islandPerimeter(rings);
    // For a long strip 4 * area / perimeter is nearly twice its width: 20 by 0.4 mm gives 32 /
    // 40.8 = 0.78 and is dropped, 20 by 0.5 mm gives 40 / 41 = 0.98 and stays.
    if (k == 0 || (perimeter > 0 && 4 * islands[k].first / perimeter >= kCoverThinSliverMm)) {
      kept.push_back(std::move(islands[k].second));
    }
  }
  if (kept.empty()) return result;  // everything is hidden: no stitches at all

  // The part left unfilled serves as a corridor too, next to the later objects' regions, so travel
  // between islands may cross it.
  std::vector<std::vector<Polyline>> islandCorridors{ringsOf(*parts->thin, kCoverThinHiddenFlattenMm)};
  islandCorridors.insert(islandCorridors.end(), corridors.begin(), corridors.end());
  const CorridorWalk walk = corridorWalk(islandCorridors, kIslandCorridorLimitMm);
  // A stitch length that is not finite falls back to 0.4 mm, which is also the smallest step.
  const double step = std::max(0.4, std::isfinite(stitchLength) ? stitchLength : 0.4);
  std::vector<Polyline> base;
  for (const Path& island : kept) {
    std::vector<Polyline> runs = fill({&island, &islandCorridors, nullptr, true, false});
    // spliceIsland reads the first and last points of the runs, so empty runs have to go before it
    // is called.
    std::erase_if(runs, [](const Polyline& run) { return run.empty(); });
    if (runs.empty()) continue;
    if (base.empty()) {
      base = std::move(runs);
    } else if (!spliceIsland(base, runs, walk, step)) {
      // An island that no walk reaches keeps its own runs after the base, so it is still stitched.
      base.insert(base.end(), runs.begin(), runs.end());
    }
  }
  result.cover = base;
  result.runs = std::move(base);
  result.islands = std::move(kept);
  return result;
}

}  // namespace

CoverThinResult coverThinFill(const ObjectView& object, ObjectViews later, const CoverThinFillFn& fill,
                              double stitchLength, const KnownCoverRegions& known) {
  if (!fill || !object.raw().contains("path")) return {};
  const PathRef& own = object.path();
  // Every island reads the same regions: worked out once, if at all.
  std::vector<std::vector<Polyline>> corridors, guards;
  if (!known.corridors) corridors = coverRegions(object, later);
  const bool underlay = hasUnderlay(object);
  if (underlay && !known.underlayGuards) guards = coverRegions(object, later, kUnderlayGuardFlattenMm);
  static const std::vector<std::vector<Polyline>> kNone;
  // An object without underlay gets an empty guard list even if the caller passed one. regions
  // only refers to the lists, so they have to live until the last island is filled.
  const CoverRegionsIn regions{known.corridors ? *known.corridors : corridors,
                               !underlay ? kNone : known.underlayGuards ? *known.underlayGuards : guards};
  const std::vector<Path> parts = splitIntoIslands(*own);
  if (parts.size() < 2) return coverThinIsland(object, own, later, fill, stitchLength, regions);
  std::vector<FillIsland> islands;
  // The kept islands of each thinned part; a part filled plainly has its
  // underlay already and adds none.
  std::vector<std::pair<const Path*, std::vector<Path>>> thinned;
  for (const Path& part : parts) {
    const auto path = std::make_shared<const Path>(part);
    CoverThinResult one = coverThinIsland(object, path, later, fill, stitchLength, regions);
    // The key is the address of path, which islands keeps alive through its shared pointer. The
    // lookup after planning relies on the planned island carrying that same pointer.
    if (!one.islands.empty()) thinned.push_back({path.get(), std::move(one.islands)});
    islands.push_back({path, std::move(one.runs), std::move(one.cover), {}});
  }
  geometry::IslandOrderOptions options;
  if (object.flags().startLocked) options.lockFirst = geometry::LockFirst::kYes;
  // The cover-thin road has no start and end goals to re-plan towards.
  const geometry::ReplanIsland keep = [](const FillIsland& island, const geometry::IslandOrderOptions&) {
    return island;
  };
  CoverThinResult result;
  // Runs, cover and kept islands are all gathered in the planner's order, so the three lists agree
  // on the sequence of the parts.
  for (FillIsland& island : planFillIslands(islands, options, keep)) {
    result.runs.insert(result.runs.end(), island.runs.begin(), island.runs.end());
    result.cover.insert(result.cover.end(), island.cover.begin(), island.cover.end());
    for (const auto& [part, kept] : thinned) {
      if (part == island.path.get()) result.islands.insert(result.islands.end(), kept.begin(), kept.end());
    }
  }
  return result;
}

}  // namespace tsr::fill
