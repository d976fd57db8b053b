// Travel through areas that later objects will cover.
//
// A fill often lies partly under objects stitched later; travel between its
// pieces may run through those areas, where the later stitching hides it.
// corridorWalk finds such paths over a grid of the corridor regions: an A*
// search that keeps to the middle of the corridors, string-pulled into few
// straight stretches, refused when it leaves the corridors or runs along a
// guarded outline.
//
//   CorridorWalk walk = corridorWalk(coverRings, 90, &outline);
//   if (std::optional<Polyline> path = walk({0, 0}, {30, 4})) travelAlong(*path);
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "common/js_json.h"
#include "geometry/path.h"
#include "geometry/symmetry.h"
#include "model/object_view.h"

namespace tsr::fill {

inline constexpr double kCorridorMinCellMm = 0.25;
inline constexpr double kCorridorCellsPerSide = 900;
inline constexpr double kCorridorBoxMarginMm = 1;
inline constexpr double kCorridorClearance = 2;   // cells of distance a path keeps
inline constexpr double kCorridorWindowMm = 14;
inline constexpr double kCorridorCostFactor = 1.6;
inline constexpr double kCorridorSampleMm = 0.3;
inline constexpr double kCorridorEndFreeMm = 0.6;
inline constexpr double kCorridorGuardMm = 0.7;
inline constexpr double kCorridorGuardRunMm = 12;
inline constexpr double kFillCorridorLimitMm = 90;
inline constexpr double kIslandCorridorLimitMm = 160;

// A path from a to b (both included) through the corridors, or none.
using CorridorWalk = std::function<std::optional<geometry::Polyline>(geometry::Point a, geometry::Point b)>;

// The walk over the corridor ring lists (each even-odd); paths longer than
// limit are refused. With guarded rings, a path that runs 12 mm within
// 0.7 mm of them is refused too. The grid is built on the first query.
CorridorWalk corridorWalk(std::vector<std::vector<geometry::Polyline>> corridors, double limit,
                          const std::vector<geometry::Polyline>* guarded = nullptr);

inline constexpr double kSparseFillSpacingMm = 1.2;
inline constexpr double kHiddenTravelSampleMm = 0.3;
inline constexpr double kHiddenTravelEndFreeMm = 0.6;
inline constexpr double kHiddenTravelLongestMm = 90;
inline constexpr double kHiddenTravelOutlineMm = 0.25;
inline constexpr double kCoverRegionMm = 0.2;
inline constexpr double kSatinBandFlattenMm = 0.15;

// Cover regions and signatures read design objects through their views;
// `later` lists the objects stitched after the object, in order.

// Whether the object covers area when stitched later: visible, not a
// registration mark, and a fill, an appliqué or a satin wider than 0.1 mm
// with a subpath of two anchors.
bool coversArea(const model::ObjectView& object);
// Both fills, the first with a gradient and a generator id that the second
// shares.
bool sameGradientGroup(const model::ObjectView& first, const model::ObjectView& second);
bool isSparseFill(const model::ObjectView& object);

// The band of an active satin width profile; the satin part of the program
// supplies it. Without one a profiled satin counts with its plain band.
using ProfiledBand = std::function<std::optional<geometry::Path>(const model::ObjectView& object)>;

// The area an object covers: the path of a fill or appliqué, the band of
// a satin; none (null) for other objects, invisible ones and registration
// marks. A fill's region is its very path record, so the path caches answer.
geometry::PathRef coverRegionPath(const model::ObjectView& object, const ProfiledBand& profiledBand = {});

// The flattened cover regions of the later objects that count as cover for
// the object (not its gradient partner, not sparse fills).
std::vector<std::vector<geometry::Polyline>> coverRegions(const model::ObjectView& object, model::ObjectViews later,
                                                          double tolerance = kCoverRegionMm,
                                                          const ProfiledBand& profiledBand = {});

// Texts that change whenever a later cover that matters changes.
std::string coverSignature(model::ObjectViews objects);
std::string hiddenTravelSignature(const model::ObjectView& object, model::ObjectViews later);

// A route from a to b through one hiding region, its ends snapped to inside
// points within 1 mm and its points pushed inside (the travel routers of
// the program).
using RegionRouter = std::function<std::optional<geometry::Polyline>(const std::vector<geometry::Polyline>& region,
                                                                     geometry::Point a, geometry::Point b)>;

inline constexpr std::size_t kHiddenRegionMaxPoints = 140;

struct HiddenTravelRouters {
  RegionRouter skeleton{};  // the region's skeleton router at 4 pixels per mm
  RegionRouter inside{};    // the inside router, given the region simplified to 140 points
};

// Consecutive runs of a fill joined by travel through areas later objects
// will cover (a straight line, a route through one region, or the corridor
// walk over all of them); runs that cannot be joined stay apart. Without
// routers only the straight line and the corridor walk are tried. The input comes back
// unchanged when nothing is joined.
std::vector<geometry::Polyline> hiddenTravelJoin(const std::vector<geometry::Polyline>& runs,
                                                 const model::ObjectView& object, model::ObjectViews later,
                                                 double stitchLength, const HiddenTravelRouters& routers = {});

// A hidden path from a to b (both included), or none.
std::optional<geometry::Polyline> hiddenTravelBetween(geometry::Point a, geometry::Point b,
                                                      const model::ObjectView& object, model::ObjectViews later,
                                                      double stitchLength, const HiddenTravelRouters& routers = {});

inline constexpr double kCoverThinMinMarginMm = 0.75;
inline constexpr double kCoverThinMarginSpacings = 1.5;
inline constexpr double kCoverThinSliverMm = 0.85;  // 4 × area / perimeter
inline constexpr double kCoverThinHiddenFlattenMm = 0.15;
inline constexpr std::size_t kCoverThinAttachTries = 8;
inline constexpr double kCoverThinSamplesPerRun = 80;

inline constexpr double kUnderlayGuardFlattenMm = 0.02;

// How a cover-thin area is handed to the fill driver.
struct CoverThinFillRequest {
  const geometry::Path* area = nullptr;
  const std::vector<std::vector<geometry::Polyline>>* corridors = nullptr;
  // Regions the underlay travel may use (the corridors at 0.02 mm); empty
  // without underlay.
  const std::vector<std::vector<geometry::Polyline>>* underlayGuards = nullptr;
  bool walkThroughCorridors = false;
  bool withUnderlay = false;
};

// The fill driver's fillPath for the cover-thin road: the object's params
// on the request's area. Returns the runs (underlay first).
using CoverThinFillFn = std::function<std::vector<geometry::Polyline>(const CoverThinFillRequest& request)>;

struct CoverThinResult {
  std::vector<geometry::Polyline> runs;   // what the object stitches
  std::vector<geometry::Polyline> cover;  // its cover runs (for captureCover)
  // The kept islands, which the underlay of the cover-thin road plans over;
  // empty when the plain fill was used.
  std::vector<geometry::Path> islands;
};

// The cover-thin road for one object: with coverThin the part that later
// dense covers hide stays unfilled, the visible rest is filled island by
// island and spliced into one base through corridor walks. Without
// coverThin, or with no hidden part, the plain fill with the corridors.
// The underlay of thinned islands is left to the caller (it is planned over
// `islands` to end at the cover's first point). A compound path is filled
// island by island, ordered by the island planner (the first kept first for
// `startLocked`).
// The later objects' cover regions (coverRegions at its two tolerances)
// when the caller has them already; what is missing is worked out here.
struct KnownCoverRegions {
  const std::vector<std::vector<geometry::Polyline>>* corridors = nullptr;
  const std::vector<std::vector<geometry::Polyline>>* underlayGuards = nullptr;
};

CoverThinResult coverThinFill(const model::ObjectView& object, model::ObjectViews later,
                              const CoverThinFillFn& fill, double stitchLength,
                              const KnownCoverRegions& known = {});

// Moves a design object by an affine transform: path, params and the rest.
// The symmetry transforms' transformObject is the default below.
using TransformObjectFn = std::function<Json(const Json& object, const std::array<double, 6>& transform)>;

inline constexpr std::size_t kLocalFramePlacementsPerObject = 32;

// A symmetric copy (an object with stitchPlacement) in its own frame: moved
// by the inverse placement, without stitchPlacement, symmetry and
// patternPose, carrying its symmetry source's id, every number of path and
// params rounded to 1e-9. Objects without a placement come back as they are.
Json localFrameObject(const Json& object, const TransformObjectFn& transform = geometry::transformObject);

// For a fill copy, the later objects moved into the copy's frame the same
// way (rounded alike); for other modes or objects without a placement none.
std::optional<std::vector<Json>> localFrameLater(const Json& object, const std::vector<Json>& later,
                                                 const TransformObjectFn& transform = geometry::transformObject);
// The same over views: each later record's moved view is made once per
// placement and kept while the record lives.
std::optional<std::vector<model::ObjectViewRef>> localFrameLater(
    const model::ObjectView& object, model::ObjectViews later,
    const TransformObjectFn& transform = geometry::transformObject);

}  // namespace tsr::fill
