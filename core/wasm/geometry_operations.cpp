// The polygon boolean, offset and curve-fitting operations the interface
// calls by name, over JSON arguments.
//
// Shapes cross in their document forms: a Path as the model stores it, a
// point as {x, y}, a ring or line as a list of points, and a region as the
// boolean operations give it (polygons of rings of [x, y] pairs, each ring
// closed on its first pair). Everything here is outside input, so each
// reader checks its types and sizes before any work starts.
//
// Bulk shapes cross as attachments instead (buffers.h): flattenPath answers
// {closed: Uint8Array, counts: Uint32Array, coords: Float64Array}, one flag
// and count per polyline and x0, y0, x1, y1, ... of them all; the packed
// region operations take and answer a region as {rings, points, coords}:
// rings[i] the number of rings of polygon i (outer ring first), points[j]
// the number of points of ring j (each ring closed on its first point),
// coords the x and y of every point in order. For 2,000 discs JSON cost
// ten times the union itself.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/boolean.h"
#include "geometry/contour.h"
#include "geometry/cubic.h"
#include "geometry/curve_fit.h"
#include "geometry/freehand.h"
#include "geometry/pressure_profile.h"
#include "geometry/miter_offset.h"
#include "geometry/offset.h"
#include "geometry/path_corners.h"
#include "geometry/path_json.h"
#include "geometry/path_key.h"
#include "geometry/polygon_ops.h"
#include "geometry/region.h"
#include "geometry/region_stroke.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::kDiscVertices;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using geometry::Region;
using geometry::RegionPolygon;
using internal::pointJson;
using internal::pointListsJson;
using internal::pointsJson;

namespace {

// Points one call may bring or flatten to, over all its shapes; the boolean
// operations take no more.
constexpr std::size_t kMaxCallPoints = geometry::kMaxBooleanPoints;
// Curve fitting costs up to points × 2048 steps on hostile input.
constexpr std::size_t kMaxFitPoints = 200'000;


// Gives the errors built here one stage name; runFlattenPath is the exception and reports its bad
// tolerance under its own name.
Error failure(std::string message) { return Error{.message = std::move(message), .stage = "geometry"}; }


// Counts points against the call's budget as shapes are read.
class PointBudget {
 public:
  // The message is kept as a bare pointer, so it must outlive the budget. The default and the one
  // fitPointsOf passes are both string literals, which do.
  explicit PointBudget(std::size_t limit, const char* message = "too many points for polygon operations")
      : m_left(limit), m_message(message) {}
  // Compares before it subtracts, because an unsigned m_left would wrap to a huge allowance
  // otherwise. A refused take leaves the budget as it was: from 10, taking 6 leaves 4, and taking
  // 5 then fails with 4 still left.
  Result<void> take(std::size_t count) {
    if (count > m_left) return failure(m_message);
    m_left -= count;
    return {};
  }

 private:
  // What remains for the whole call. One budget is handed by reference through every reader of an
  // operation, so the limit holds for the sum of its shapes and not for each of them.
  std::size_t m_left;
  const char* m_message;
};

// Checks the type only. An operation that needs a range, such as a width above 0, tests it after
// this returns.
Result<double> numberArg(const CallArgs& args, std::size_t i, const char* name) {
  const Json& value = arg(args, i);
  if (!value.is_number()) return failure(std::string(name) + " must be a number");
  return value.get<double>();
}

// Only null stands for "use the fallback". A string or a boolean in this place is still an error,
// so a mistyped argument does not quietly turn into the default.
Result<double> optionalNumber(const CallArgs& args, std::size_t i, const char* name, double fallback) {
  if (arg(args, i).is_null()) return fallback;
  return numberArg(args, i, name);
}

// For tolerances that steer flattening. It is stricter than fitToleranceArg, which lets zero and
// negative numbers through.
Result<double> toleranceArg(const CallArgs& args, std::size_t i, double fallback) {
  const double tolerance = TSR_TRY(optionalNumber(args, i, "tolerance", fallback));
  // At zero every curve would subdivide to the depth bound.
  if (!(std::isfinite(tolerance) && tolerance > 0)) {
    return failure("tolerance must be a finite number greater than 0");
  }
  return tolerance;
}

// The fits take any tolerance, fitting at max(1e-4, tolerance).
Result<double> fitToleranceArg(const CallArgs& args, std::size_t i) {
  // Only a non-finite tolerance has to be refused: max(1e-4, tolerance) turns 0 or -1 into 1e-4,
  // but would keep infinity as it is.
  const double tolerance = TSR_TRY(optionalNumber(args, i, "tolerance", 0.25));
  if (!std::isfinite(tolerance)) return failure("tolerance must be a finite number");
  return tolerance;
}

// Beyond the booleans' bound the products of the fits and of areas overflow
// to infinity and NaN: such coordinates are refused as the booleans refuse
// them.
Result<void> checkInBooleanRange(const Polyline& points) {
  for (Point p : points) {
    // Written as a negated "within bounds" so that NaN, for which every comparison is false, is
    // refused as well. The bound itself is still allowed.
    if (!(std::abs(p.x) <= geometry::kMaxBooleanCoordinateMm && std::abs(p.y) <= geometry::kMaxBooleanCoordinateMm)) {
      return failure("polygon coordinates out of range");
    }
  }
  return {};
}

// Only a literal true counts. Null, 1 and "true" all read as false without an error, so a flag
// read this way is off by default; freehandOptionsArg handles the one argument that is on by
// default.
bool flagArg(const CallArgs& args, std::size_t i) { return arg(args, i).is_boolean() && arg(args, i).get<bool>(); }

// Flattening walks every segment and keeps none of them, so a path with
// far-flung handles fails here instead of filling the memory.
Result<void> takeFlattenedPoints(const Path& path, double tolerance, PointBudget& budget) {
  // One buffer is reused for all segments, so at most a single flattened segment is held at a time
  // while the budget counts the total.
  Polyline scratch;
  for (const geometry::Subpath& subpath : path.subpaths) {
    const std::size_t n = subpath.anchors.size();
    TSR_TRY(budget.take(n));
    // A closed subpath has one segment more, from the last anchor back to the first: 4 anchors
    // make 4 segments closed and 3 open. The test for 0 keeps n - 1 from wrapping on an open
    // subpath without anchors.
    const std::size_t segments = subpath.closed ? n : (n == 0 ? 0 : n - 1);
    for (std::size_t i = 0; i < segments; ++i) {
      const geometry::Anchor& from = subpath.anchors[i];
      // The modulo matters for the closing segment only: with 4 anchors, segment 3 runs from
      // anchor 3 to anchor 0. With no anchors the loop does not run, so there is no division by
      // zero.
      const geometry::Anchor& to = subpath.anchors[(i + 1) % n];
      // Without a handle on either side the segment is straight and adds no points beyond its
      // anchors, which are already counted above.
      if (!from.hOut && !to.hIn) continue;
      scratch.clear();
      // A missing handle falls back to its own anchor, so a segment with one handle is still
      // subdivided as a cubic.
      subdivideCubic(from.p, from.hOut.value_or(from.p), to.hIn.value_or(to.p), to.p, tolerance, scratch);
      TSR_TRY(budget.take(scratch.size()));
    }
  }
  return {};
}

// The budget is charged with the points the path flattens to, not just its anchors. That count
// depends on the tolerance, so an operation that flattens at its own tolerance has to pass it
// here, as runPathRegion does.
Result<PathRef> pathOf(const Json& value, PointBudget& budget, double tolerance = geometry::kRegionTolerance) {
  if (!value.is_object()) return failure("a path must be a record with subpaths");
  Path path = TSR_TRY(geometry::pathFromJson(value));
  TSR_TRY(takeFlattenedPoints(path, tolerance, budget));
  return std::make_shared<const Path>(std::move(path));
}

// All paths of the list draw on the caller's budget, and the first one that cannot be read ends
// the call. The name serves only to tell the lists apart in the message.
Result<std::vector<PathRef>> pathsOf(const Json& value, PointBudget& budget, const char* name) {
  if (!value.is_array()) return failure(std::string(name) + " must be a list of paths");
  std::vector<PathRef> paths;
  for (const Json& item : value) paths.push_back(TSR_TRY(pathOf(item, budget)));
  return paths;
}

Result<double> coordinate(const Json& value) {
  if (!value.is_number()) return failure("coordinates must be finite numbers");
  const double number = value.get<double>();
  if (!std::isfinite(number)) return failure("coordinates must be finite numbers");
  return number;
}

// Also reads the tangent directions of runFitCubics, which cross in the same {x, y} form. Further
// keys in the record are ignored.
Result<Point> pointOf(const Json& value) {
  if (value.is_object() && value.contains("x") && value.contains("y")) {
    return Point{TSR_TRY(coordinate(value["x"])), TSR_TRY(coordinate(value["y"]))};
  }
  return failure("a point must be a record {x, y}");
}

Result<Polyline> pointsOf(const Json& value, PointBudget& budget) {
  if (!value.is_array()) return failure("points must be a list of {x, y} records");
  // The budget is charged before the reserve, so an oversized list is refused before memory is set
  // aside or any of its points is read.
  TSR_TRY(budget.take(value.size()));
  Polyline points;
  points.reserve(value.size());
  for (const Json& item : value) points.push_back(TSR_TRY(pointOf(item)));
  return points;
}

Result<std::vector<Polyline>> pointListsOf(const Json& value, PointBudget& budget, const char* name) {
  // Null reads as no lists at all, so rings or lines can be left out of a call. contourSourceOf
  // relies on this for a source that lacks one of its keys.
  if (value.is_null()) return std::vector<Polyline>{};
  if (!value.is_array()) return failure(std::string(name) + " must be a list of point lists");
  std::vector<Polyline> lists;
  for (const Json& item : value) lists.push_back(TSR_TRY(pointsOf(item, budget)));
  return lists;
}

Result<Polyline> regionRingOf(const Json& value, PointBudget& budget) {
  if (!value.is_array()) return failure("a region ring must be a list of [x, y] pairs");
  TSR_TRY(budget.take(value.size()));
  Polyline ring;
  ring.reserve(value.size());
  for (const Json& pair : value) {
    // Size and type are tested before the pair is indexed; a third coordinate is an error and is
    // not dropped.
    if (!pair.is_array() || pair.size() != 2) return failure("a region ring must be a list of [x, y] pairs");
    ring.push_back({TSR_TRY(coordinate(pair[0])), TSR_TRY(coordinate(pair[1]))});
  }
  return ring;
}

// Shared by regionOf and polygonsOf, which differ only in whether the polygons end up in one
// region or in a region each.
Result<RegionPolygon> regionPolygonOf(const Json& value, PointBudget& budget) {
  if (!value.is_array()) return failure("a region polygon must be a list of rings");
  RegionPolygon polygon;
  for (const Json& ring : value) polygon.push_back(TSR_TRY(regionRingOf(ring, budget)));
  return polygon;
}

// Nests list by list down to the pairs. A 4 by 4 square is one polygon with one ring of five
// pairs, the first repeated as the last, and takes 5 from the budget.
Result<Region> regionOf(const Json& value, PointBudget& budget) {
  if (!value.is_array()) return failure("a region must be a list of polygons");
  Region region;
  for (const Json& polygon : value) region.push_back(TSR_TRY(regionPolygonOf(polygon, budget)));
  return region;
}

// Writes the form regionOf reads, so one operation's answer can be the next one's argument. Each
// level starts as an explicit array because a default Json is null: an empty region comes out as
// an empty list.
Json regionJson(const Region& region) {
  Json out = Json::array();
  for (const RegionPolygon& polygon : region) {
    Json rings = Json::array();
    for (const Polyline& ring : polygon) {
      Json pairs = Json::array();
      for (Point p : ring) pairs.push_back(Json::array({p.x, p.y}));
      rings.push_back(std::move(pairs));
    }
    out.push_back(std::move(rings));
  }
  return out;
}

// Turns "no path" into null, which callers have to tell apart from a path record.
Json optionalPathJson(const std::optional<Path>& path) { return path ? Json(pathToJson(*path)) : Json(); }

// Wraps the subpath in a path of its own and takes the only entry back out, so that a lone subpath
// is written by the same code as those inside a path.
Json subpathJson(const geometry::Subpath& subpath) { return pathToJson(Path{{subpath}})["subpaths"][0]; }

// Comparing a Json of another type with a string is simply false, so numbers and null drop through
// to the error too. The names are case sensitive.
Result<geometry::BooleanOp> booleanOpOf(const Json& value) {
  if (value == "union") return geometry::BooleanOp::kUnion;
  if (value == "intersect") return geometry::BooleanOp::kIntersect;
  if (value == "exclude") return geometry::BooleanOp::kExclude;
  if (value == "difference") return geometry::BooleanOp::kDifference;
  return failure("op must be \"union\", \"intersect\", \"exclude\" or \"difference\"");
}

geometry::UnionBalance balanceArg(const CallArgs& args, std::size_t i) {
  return flagArg(args, i) ? geometry::UnionBalance::kBatched : geometry::UnionBalance::kOneByOne;
}

// {preserve?, minAreaMm2?, smooth?}; preserve absent means the caller's default.
struct ConvertOptions {
  // Absent and empty are different answers: an empty list says to preserve nothing, while absence
  // leaves the choice to the operation. runBooleanPathOp hands the distinction on; runRegionToPath
  // takes absence as an empty list.
  std::optional<std::vector<PathRef>> preserve;
  double minAreaMm2 = geometry::kMinRingAreaMm2;
  bool smooth = false;
};

// The preserved paths draw on the same budget as the shapes of the operation, so callers read both
// with one PointBudget.
Result<ConvertOptions> convertOptionsOf(const Json& value, PointBudget& budget) {
  ConvertOptions options;
  if (value.is_null()) return options;
  if (!value.is_object()) return failure("options must be a record");
  // A key set to null counts as missing here, and likewise for minAreaMm2 below.
  if (auto preserve = value.find("preserve"); preserve != value.end() && !preserve->is_null()) {
    options.preserve = TSR_TRY(pathsOf(*preserve, budget, "preserve"));
  }
  if (auto area = value.find("minAreaMm2"); area != value.end() && !area->is_null()) {
    if (!area->is_number()) return failure("minAreaMm2 must be a number");
    options.minAreaMm2 = area->get<double>();
  }
  // Unlike the area, a value of the wrong type is no error here: whatever is not a literal true
  // means false.
  if (auto smooth = value.find("smooth"); smooth != value.end()) options.smooth = smooth->is_boolean() && smooth->get<bool>();
  return options;
}

Result<Json> runBooleanPathOp(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  // The operation name is checked first, so a wrong one fails before any path is parsed or
  // flattened.
  const geometry::BooleanOp op = TSR_TRY(booleanOpOf(arg(a, 0)));
  const std::vector<PathRef> paths = TSR_TRY(pathsOf(arg(a, 1), budget, "paths"));
  const ConvertOptions options = TSR_TRY(convertOptionsOf(arg(a, 2), budget));
  std::optional<Path> result =
      TSR_TRY(booleanPathOp(op, paths, {options.preserve, options.minAreaMm2, options.smooth}));
  return optionalPathJson(result);
}

Result<Json> runPathRegion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  // Read ahead of argument 0 because pathOf needs it: the budget must count the points at the
  // tolerance pathRegion then flattens with.
  const double tolerance = TSR_TRY(toleranceArg(a, 1, geometry::kRegionTolerance));
  const PathRef path = TSR_TRY(pathOf(arg(a, 0), budget, tolerance));
  return regionJson(TSR_TRY(pathRegion(path, tolerance)));
}

Result<Json> runRegionToPath(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const Region region = TSR_TRY(regionOf(arg(a, 0), budget));
  const ConvertOptions options = TSR_TRY(convertOptionsOf(arg(a, 1), budget));
  // There are no source paths to fall back on here, only a region, so an absent preserve becomes
  // an empty list.
  return optionalPathJson(
      regionToPath(region, {options.preserve.value_or(std::vector<PathRef>{}), options.minAreaMm2, options.smooth}));
}

Result<Json> runRegionArea(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const Region region = TSR_TRY(regionOf(arg(a, 0), budget));
  // Has to come before regionArea, which gives a plain number and has no way to report coordinates
  // too large to multiply.
  if (!regionInRange(region)) return failure("polygon coordinates out of range");
  return Json(regionArea(region));
}

Result<std::vector<Region>> polygonsOf(const Json& value, PointBudget& budget) {
  if (!value.is_array()) return failure("polygons must be a list of polygons (lists of rings)");
  std::vector<Region> polygons;
  // Each polygon becomes a region of its own, since the unions take a list of operands: three
  // polygons give three regions of one polygon, not one region of three.
  for (const Json& polygon : value) polygons.push_back({TSR_TRY(regionPolygonOf(polygon, budget))});
  return polygons;
}

Result<Json> runRobustUnion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  return regionJson(robustUnion(TSR_TRY(polygonsOf(arg(a, 0), budget))));
}

// Reads and answers exactly as runRobustUnion does; only the union called differs.
Result<Json> runBatchedUnion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  return regionJson(batchedUnion(TSR_TRY(polygonsOf(arg(a, 0), budget))));
}

Result<Json> runIntersectRings(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> left = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  // The second list draws on what the first has left of the budget. Null then means that
  // intersectRings gave no result, which is not the same as an empty list of rings.
  const std::vector<Polyline> right = TSR_TRY(pointListsOf(arg(a, 1), budget, "rings"));
  const auto rings = intersectRings(left, right);
  return rings ? pointListsJson(*rings) : Json();
}

Result<Json> runStrokeRegion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> rings = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  const std::vector<Polyline> lines = TSR_TRY(pointListsOf(arg(a, 1), budget, "lines"));
  const double d = TSR_TRY(numberArg(a, 2, "d"));
  // Each ring point becomes an edge and an arc, each line point a disc.
  std::size_t pieces = 0;
  // Estimates what the input grows to, as the input budget sees only the points that came in. A
  // ring of 5 points and a line of 3 count as 5 × (2 + kDiscVertices / 2) + 3 × (kDiscVertices +
  // 4).
  for (const Polyline& ring : rings) pieces += ring.size() * (2 + kDiscVertices / 2);
  for (const Polyline& line : lines) pieces += line.size() * (kDiscVertices + 4);
  // A fresh budget, as the first is already partly spent on reading. It is charged before
  // strokeRegion starts, so the growth is refused without doing the work.
  PointBudget grown(kMaxCallPoints);
  TSR_TRY(grown.take(pieces));
  return optionalPathJson(strokeRegion(rings, lines, d, balanceArg(a, 3)));
}

// Erosion and closing add a band and a disc per ring point.
Result<void> takeBandPoints(const Region& region) {
  // Counts every stored point, the repeated closing one included: two rings of 5 points come to 10
  // × (kDiscVertices + 4). The JSON and the packed forms of erosion and closing both pass through
  // here before their geometry call.
  std::size_t points = 0;
  for (const RegionPolygon& polygon : region) {
    for (const Polyline& ring : polygon) points += ring.size() * (kDiscVertices + 4);
  }
  PointBudget bands(kMaxCallPoints);
  return bands.take(points);
}

Result<Json> runCloseRegion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const Region region = TSR_TRY(regionOf(arg(a, 0), budget));
  TSR_TRY(takeBandPoints(region));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  // closeRegion can fail and its error is passed on, whereas erodeRegion below gives its region
  // directly.
  return regionJson(TSR_TRY(closeRegion(region, d, balanceArg(a, 2))));
}

Result<Json> runErodeRegion(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const Region region = TSR_TRY(regionOf(arg(a, 0), budget));
  TSR_TRY(takeBandPoints(region));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  return regionJson(erodeRegion(region, d, balanceArg(a, 2)));
}

Result<Json> runErodePathCached(const CallArgs& a, OperationContext&) {
  // Divides the limit where takeBandPoints multiplies the count. The path is flattened only for
  // counting at this stage, and n points within limit / (kDiscVertices + 4) keep n ×
  // (kDiscVertices + 4) within the limit.
  PointBudget budget(kMaxCallPoints / (kDiscVertices + 4));
  const PathRef path = TSR_TRY(pathOf(arg(a, 0), budget));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  return regionJson(*erodePathCached(path, d));
}

Result<Json> runCoveredPart(const CallArgs& a, OperationContext&) {
  // Every other path is eroded, adding a band and a disc per point.
  PointBudget budget(kMaxCallPoints / (kDiscVertices + 4));
  // The path itself is charged to the same reduced budget as the others, so the bound covers all
  // of them together.
  const PathRef path = TSR_TRY(pathOf(arg(a, 0), budget));
  const std::vector<PathRef> others = TSR_TRY(pathsOf(arg(a, 1), budget, "otherPaths"));
  const Json& widths = arg(a, 2);
  std::optional<geometry::CoveredPart> parts;
  if (widths.is_number()) {
    parts = coveredPart(path, others, widths.get<double>());
  } else if (widths.is_array()) {
    std::vector<double> list;
    // An entry that is not a number becomes 0 and is not skipped, so the list keeps its length and
    // each width its position.
    for (const Json& w : widths) list.push_back(w.is_number() ? w.get<double>() : 0);
    parts = coveredPart(path, others, list);
  } else {
    return failure("widths must be a number or a list of numbers");
  }
  // Null for the whole answer is one case; a record in which thin or rest is null is another, so
  // callers check both levels.
  if (!parts) return Json();
  Json out = jsonRecord(2);
  out["thin"] = optionalPathJson(parts->thin);
  out["rest"] = optionalPathJson(parts->rest);
  return out;
}

Result<Json> runMiterOffsetRing(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const Polyline ring = TSR_TRY(pointsOf(arg(a, 0), budget));
  // Null tells the caller that there is no offset ring for this d, as opposed to a ring without
  // points.
  const auto moved = miterOffsetRing(ring, TSR_TRY(numberArg(a, 1, "d")));
  return moved ? pointsJson(*moved) : Json();
}

Result<std::vector<bool>> holeFlagsOf(const Json& value, std::size_t count) {
  // Flags belong to rings by position, so a list that is shorter or longer than the rings is
  // refused before offsetRings can pair them. An entry other than true marks a ring as no hole.
  if (!value.is_array() || value.size() != count) return failure("holeFlags must be a list of booleans, one per ring");
  std::vector<bool> flags;
  for (const Json& flag : value) flags.push_back(flag.is_boolean() && flag.get<bool>());
  return flags;
}

// Sorting rings into holes tests points of each ring against every other
// ring: rings × points steps.
constexpr double kMaxNestingSteps = 1e8;

Result<void> checkNesting(const std::vector<Polyline>& rings) {
  // Summed and multiplied as doubles because std::size_t has 32 bits on wasm32: 70,000 rings with
  // 70,000 points make 4.9e9 steps, which would wrap past 4,294,967,295 and look small.
  double points = 0;
  for (const Polyline& ring : rings) points += static_cast<double>(ring.size());
  // 1,000 rings of 100 points make 1,000 × 100,000 = 1e8 steps and just pass; 1,001 such rings
  // make 100,200,100 and are refused.
  if (static_cast<double>(rings.size()) * points > kMaxNestingSteps) {
    return failure("too many rings to sort into holes");
  }
  return {};
}

Result<Json> runOffsetRings(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> rings = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  // Sorting rings into holes can be slow well within the point budget, so the product of rings and
  // points is bounded separately before offsetRings runs.
  TSR_TRY(checkNesting(rings));
  const std::vector<bool> holes = TSR_TRY(holeFlagsOf(arg(a, 1), rings.size()));
  return pointListsJson(offsetRings(rings, holes, TSR_TRY(numberArg(a, 2, "d"))));
}

// Answers a list of booleans in ring order, the form runOffsetRings takes as its second argument.
Result<Json> runRingHoleFlags(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> rings = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  TSR_TRY(checkNesting(rings));
  Json out = Json::array();
  for (bool hole : ringHoleFlags(rings)) out.push_back(hole);
  return out;
}

Result<Polyline> fitPointsOf(const Json& value) {
  // A lower limit than for the polygon operations, with a message of its own. The number in that
  // text is written out, so it has to change together with kMaxFitPoints.
  PointBudget budget(kMaxFitPoints, "too many points to fit curves to (at most 200000)");
  Polyline points = TSR_TRY(pointsOf(value, budget));
  TSR_TRY(checkInBooleanRange(points));
  return points;
}

// Takes (points, closed, tolerance = 0.25, cornerDeg = 42, fixed tangents = false). Both flags go
// through flagArg, so leaving them out gives an open path with fitted tangents.
Result<Json> runFitSmoothPath(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(fitPointsOf(arg(a, 0)));
  const geometry::Closure closure = flagArg(a, 1) ? geometry::Closure::kClosed : geometry::Closure::kOpen;
  const double tolerance = TSR_TRY(fitToleranceArg(a, 2));
  const double cornerDeg = TSR_TRY(optionalNumber(a, 3, "cornerDeg", 42));
  const geometry::CutTangents tangents = flagArg(a, 4) ? geometry::CutTangents::kFixed : geometry::CutTangents::kFitted;
  return subpathJson(fitSmoothPath(points, closure, tolerance, cornerDeg, tangents));
}

Result<geometry::FreehandOptions> freehandOptionsArg(const CallArgs& a) {
  const double smoothing = TSR_TRY(optionalNumber(a, 1, "smoothing", 0.1));
  // Closing is on unless told otherwise, and flagArg alone would read an absent argument as false.
  // Null and true therefore give true; false, and also a value such as 1, give false.
  return geometry::FreehandOptions{smoothing, arg(a, 2).is_null() || flagArg(a, 2)};
}

Result<Json> runSmoothFreehand(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(fitPointsOf(arg(a, 0)));
  const geometry::FreehandOptions options = TSR_TRY(freehandOptionsArg(a));
  const std::optional<geometry::Subpath> path = geometry::smoothFreehand(points, options);
  return path ? subpathJson(*path) : Json();
}

// Takes the same arguments as runSmoothFreehand through the same readers, but answers the smoothed
// points where that one answers a curve.
Result<Json> runSmoothFreehandPoints(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(fitPointsOf(arg(a, 0)));
  const geometry::FreehandOptions options = TSR_TRY(freehandOptionsArg(a));
  const std::optional<geometry::SmoothedStroke> stroke = geometry::smoothFreehandPoints(points, options);
  if (!stroke) return Json();
  Json out{{"pts", pointsJson(stroke->points)}, {"closed", stroke->closed}};
  // An open stroke has no seam, so the key is left out; readers look at closed first.
  if (stroke->closed) out["smoothSeam"] = stroke->smoothSeam;
  return out;
}

// {smoothing = 0.1, autoClose = true, snapMm = 0, closeOpenEnds = false}.
Result<geometry::RegionStrokeOptions> regionStrokeOptionsArg(const Json& raw) {
  if (!raw.is_object()) return failure("region stroke options must be a record");
  // The defaults apply to missing keys only. A key that is present but null keeps its null and
  // fails the type checks below, unlike a null argument in optionalNumber.
  const Json smoothing = raw.value("smoothing", Json(0.1)), snapMm = raw.value("snapMm", Json(0));
  const Json autoClose = raw.value("autoClose", Json(true)), closeOpenEnds = raw.value("closeOpenEnds", Json(false));
  // The order matters: get<double>() throws on a value that is not a number, so is_number is
  // tested first and short-circuits. The negated comparison also catches NaN, and isfinite then
  // catches infinity.
  if (!smoothing.is_number() || !snapMm.is_number() || !(snapMm.get<double>() >= 0) ||
      !std::isfinite(snapMm.get<double>()) || !autoClose.is_boolean() || !closeOpenEnds.is_boolean()) {
    return failure("region stroke options are {smoothing, autoClose, snapMm of at least 0, closeOpenEnds}");
  }
  return geometry::RegionStrokeOptions{
      .freehand = {smoothing.get<double>(), autoClose.get<bool>()},
      .snapMm = snapMm.get<double>(),
      .openEnds = closeOpenEnds.get<bool>() ? geometry::OpenEnds::kCloseThroughRegion : geometry::OpenEnds::kKeep};
}

// (points, axis, sector, options) → path or null.
Result<Json> runStrokeToRegionShape(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(fitPointsOf(arg(a, 0)));
  const geometry::SymmetryAxis axis = TSR_TRY(internal::axisArg(arg(a, 1)));
  const int sector = TSR_TRY(internal::joinedSectorArg(arg(a, 2)));
  const geometry::RegionStrokeOptions options = TSR_TRY(regionStrokeOptionsArg(arg(a, 3)));
  return optionalPathJson(TSR_TRY(geometry::strokeToRegionShape(points, axis, sector, options)));
}

// (path, axis, sector) → path or null.
Result<Json> runCloseLineThroughRegion(const CallArgs& a, OperationContext&) {
  // The limit of the fits, applied here to the points the path flattens to at the default
  // tolerance.
  PointBudget budget(kMaxFitPoints);
  const PathRef path = TSR_TRY(pathOf(arg(a, 0), budget));
  return optionalPathJson(TSR_TRY(geometry::closeLineThroughRegion(
      *path, TSR_TRY(internal::axisArg(arg(a, 1))), TSR_TRY(internal::joinedSectorArg(arg(a, 2))))));
}

// A pen stroke's record holds at most 8192 samples; a little more is let through.
constexpr std::size_t kMaxPressureSamples = 20'000;

Result<Json> runPressureWidthProfile(const CallArgs& a, OperationContext&) {
  const Json& list = arg(a, 0);
  if (!list.is_array()) return failure("samples must be a list of {p, pressure} records");
  // Tested before any sample is read. The number in the message is written out and has to follow
  // kMaxPressureSamples.
  if (list.size() > kMaxPressureSamples) return failure("too many pressure samples (at most 20000)");
  std::vector<geometry::PressureSample> samples;
  for (const Json& item : list) {
    // Each contains comes before its subscript, because indexing a const Json with a key it lacks
    // is undefined behaviour and not an error.
    if (!item.is_object() || !item.contains("p") || !item["p"].is_object() || !item.contains("pressure") || !item["pressure"].is_number()) {
      return failure("a pressure sample must be a record {p, pressure}");
    }
    // A pressure outside 0 to 1 is pulled in and not refused, so 1.3 counts as 1 and -0.2 as 0. A
    // coordinate that is not a finite number still fails the call.
    samples.push_back({TSR_TRY(pointOf(item["p"])), std::clamp(item["pressure"].get<double>(), 0.0, 1.0)});
  }
  const double width = TSR_TRY(numberArg(a, 1, "widthMm"));
  // Zero is refused and the upper bound is allowed. The message spells that bound out, so it must
  // change along with kMaxProfileWidthMm.
  if (!(std::isfinite(width) && width > 0 && width <= geometry::kMaxProfileWidthMm)) return failure("widthMm must be above 0 and at most 8");
  const std::optional<geometry::WidthProfile> profile = geometry::pressureWidthProfile(samples, width);
  if (!profile) return Json();
  Json out = Json::array();
  for (const geometry::WidthProfilePoint& point : *profile) out.push_back(Json{{"position", point.position}, {"widthMm", point.widthMm}});
  return out;
}

Result<Json> runFitCubics(const CallArgs& a, OperationContext&) {
  const Polyline points = TSR_TRY(fitPointsOf(arg(a, 0)));
  const double tolerance = TSR_TRY(fitToleranceArg(a, 1));
  std::optional<geometry::FitTangents> tangents;
  if (const Json& given = arg(a, 2); !given.is_null()) {
    // Tangents come as a pair or not at all: null leaves both ends to the fit, while a record with
    // only one of them is an error.
    if (!given.is_object() || !given.contains("start") || !given.contains("end")) {
      return failure("tangents must be a record {start, end} of directions");
    }
    tangents = geometry::FitTangents{TSR_TRY(pointOf(given["start"])), TSR_TRY(pointOf(given["end"]))};
    // The directions enter the same products as the points, so they are held to the same range
    // even though they are not positions.
    TSR_TRY(checkInBooleanRange({tangents->start, tangents->end}));
  }
  Json out = Json::array();
  for (const geometry::CubicPoints& cubic : fitCubics(points, tolerance, tangents)) {
    Json controls = Json::array();
    for (Point p : cubic) controls.push_back(pointJson(p));
    out.push_back(std::move(controls));
  }
  return out;
}

// ---- paths and packed regions ----

Result<Json> runFlattenPath(const CallArgs& a, OperationContext& c) {
  // A missing or wrongly typed tolerance becomes NaN, so the one check below covers these cases
  // together with infinity, zero and negatives.
  const double tolerance = arg(a, 1).is_number() ? arg(a, 1).get<double>() : NAN;
  // A tolerance of zero or below would subdivide every curve to the depth
  // bound (65,536 points a segment); no caller means that.
  if (!(std::isfinite(tolerance) && tolerance > 0)) {
    return Error{.message = "tolerance must be a finite number greater than 0", .stage = "flattenPath"};
  }
  // A path record is parsed once, however often it is flattened.
  const PathRef path = TSR_TRY(a.path(0));
  std::vector<std::uint8_t> closed;
  std::vector<std::uint32_t> counts;
  std::vector<double> coords;
  for (const geometry::FlatPolyline& polyline : flattenPath(*path, tolerance)) {
    // The three lists grow in step. A closed polyline of 3 points followed by an open one of 2
    // gives closed 1, 0, counts 3, 2 and ten coordinates, the second polyline starting at coords
    // index 6.
    closed.push_back(polyline.closed ? 1 : 0);
    counts.push_back(static_cast<std::uint32_t>(polyline.points.size()));
    for (Point p : polyline.points) {
      coords.push_back(p.x);
      coords.push_back(p.y);
    }
  }
  Json out = jsonRecord(3);
  // The vectors are moved into the attachments and must not be read afterwards; the record holds
  // only what attach gives back for each.
  out["closed"] = c.buffers.attach(std::move(closed));
  out["counts"] = c.buffers.attach(std::move(counts));
  out["coords"] = c.buffers.attach(std::move(coords));
  return out;
}

// Cached per path record, so a record asked again answers at once.
Result<Json> runPathKey(const CallArgs& a, OperationContext&) { return Json(pathKey(TSR_TRY(a.path(0)))); }

// Turns the three flat arrays back into nested rings. Rings 2, 1 with points 5, 4, 4 need 26
// coordinates: polygon 0 gets the rings of 5 and 4 points, polygon 1 the last, whose coordinates
// start at index 18.
Result<Region> packedRegionOf(const Json& packed, CallBuffers& buffers) {
  if (!packed.is_object() || !packed.contains("rings") || !packed.contains("points") || !packed.contains("coords")) {
    return failure("a packed region is {rings, points, coords}");
  }
  const auto rings = TSR_TRY(buffers.take<std::uint32_t>(packed["rings"], "rings"));
  const auto points = TSR_TRY(buffers.take<std::uint32_t>(packed["points"], "points"));
  // The totals are 64 bits wide so that the counts cannot wrap into a plausible sum: in 32 bits,
  // 4,294,967,295 + 2 would come out as 1.
  std::uint64_t ringTotal = 0;
  for (std::uint32_t count : rings) ringTotal += count;
  std::uint64_t pointTotal = 0;
  for (std::uint32_t count : points) pointTotal += count;
  // The loops below index points by a running ring number without testing it, so the ring counts
  // must add up to exactly the length of points.
  if (ringTotal != points.size()) return failure("packed region: ring counts do not match the rings");
  // Checked before the coordinates are taken, so an oversized region is refused on its counts
  // alone.
  if (pointTotal > geometry::kMaxBooleanPoints) return failure("too many points for polygon operations");
  const auto coords = TSR_TRY(buffers.take<double>(packed["coords"], "coords"));
  // Makes coords[at] and coords[at + 1] valid for every point the counts promise, and leaves no
  // coordinate unread.
  if (coords.size() != 2 * pointTotal) return failure("packed region: point counts do not match the coordinates");
  Region region;
  region.reserve(rings.size());
  // Both positions run on across polygons and are not reset per polygon, since points and coords
  // are one continuous list each.
  std::size_t ring = 0;
  std::size_t at = 0;
  for (std::uint32_t ringCount : rings) {
    RegionPolygon& polygon = region.emplace_back();
    for (std::uint32_t r = 0; r < ringCount; ++r, ++ring) {
      Polyline& out = polygon.emplace_back();
      out.reserve(points[ring]);
      for (std::uint32_t k = 0; k < points[ring]; ++k, at += 2) {
        if (!std::isfinite(coords[at]) || !std::isfinite(coords[at + 1])) {
          return failure("coordinates must be finite numbers");
        }
        out.push_back({coords[at], coords[at + 1]});
      }
    }
  }
  return region;
}

// The reverse of packedRegionOf, in the same order of polygons, rings and points. An empty region
// gives three empty arrays, and a polygon without rings still leaves its 0 in rings.
Json packedRegionJson(const Region& region, CallBuffers& buffers) {
  std::vector<std::uint32_t> rings;
  std::vector<std::uint32_t> points;
  std::vector<double> coords;
  for (const RegionPolygon& polygon : region) {
    rings.push_back(static_cast<std::uint32_t>(polygon.size()));
    for (const Polyline& ring : polygon) {
      points.push_back(static_cast<std::uint32_t>(ring.size()));
      for (Point p : ring) {
        coords.push_back(p.x);
        coords.push_back(p.y);
      }
    }
  }
  Json out = jsonRecord(3);
  out["rings"] = buffers.attach(std::move(rings));
  out["points"] = buffers.attach(std::move(points));
  out["coords"] = buffers.attach(std::move(coords));
  return out;
}

// (region, batched)
Result<Json> runUnionPackedRegion(const CallArgs& a, OperationContext& c) {
  // Not const, because its polygons are moved out below; after that loop the region must not be
  // read again.
  Region region = TSR_TRY(packedRegionOf(arg(a, 0), c.buffers));
  std::vector<Region> polygons;
  polygons.reserve(region.size());
  // One region per polygon, as polygonsOf builds them for the JSON form of the unions.
  for (RegionPolygon& polygon : region) polygons.push_back({std::move(polygon)});
  return packedRegionJson(flagArg(a, 1) ? batchedUnion(polygons) : robustUnion(polygons), c.buffers);
}

// (region, d, batched)
Result<Json> runErodePackedRegion(const CallArgs& a, OperationContext& c) {
  const Region region = TSR_TRY(packedRegionOf(arg(a, 0), c.buffers));
  // Reading bounded only the points that came in; this bounds what they grow to, and so has to
  // precede the geometry call.
  TSR_TRY(takeBandPoints(region));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  return packedRegionJson(erodeRegion(region, d, balanceArg(a, 2)), c.buffers);
}

// Like runErodePackedRegion in arguments and checks, but closeRegion can fail, so its error is
// passed on before anything is packed.
Result<Json> runClosePackedRegion(const CallArgs& a, OperationContext& c) {
  const Region region = TSR_TRY(packedRegionOf(arg(a, 0), c.buffers));
  TSR_TRY(takeBandPoints(region));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  return packedRegionJson(TSR_TRY(closeRegion(region, d, balanceArg(a, 2))), c.buffers);
}

// Contours: a source is {rings, lines} as contourSource answers it.
Result<geometry::ContourSource> contourSourceOf(const Json& value, PointBudget& budget) {
  if (!value.is_object()) return failure("a contour source must be a record {rings, lines}");
  geometry::ContourSource source;
  // A key that is missing becomes null and so an empty list, which lets a source consist of rings
  // alone or lines alone.
  source.rings = TSR_TRY(pointListsOf(value.value("rings", Json()), budget, "rings"));
  source.lines = TSR_TRY(pointListsOf(value.value("lines", Json()), budget, "lines"));
  // Each ring point becomes an edge and an arc, each line point a disc.
  std::size_t pieces = 0;
  // The same estimate as in runStrokeRegion; a change to how either kind of point grows belongs in
  // both places.
  for (const Polyline& ring : source.rings) pieces += ring.size() * (2 + kDiscVertices / 2);
  for (const Polyline& line : source.lines) pieces += line.size() * (kDiscVertices + 4);
  PointBudget grown(kMaxCallPoints);
  TSR_TRY(grown.take(pieces));
  return source;
}

// What this writes comes back as the first argument of contourOffset and contourPath, so the two
// keys must match those contourSourceOf reads.
Json contourSourceJson(const geometry::ContourSource& source) {
  Json out = jsonRecord(2);
  out["rings"] = pointListsJson(source.rings);
  out["lines"] = pointListsJson(source.lines);
  return out;
}

// (paths)
Result<Json> runContourSource(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  std::vector<Path> paths;
  // The shared path records are copied here, since contourSource takes a list of plain paths.
  for (const PathRef& path : TSR_TRY(pathsOf(arg(a, 0), budget, "paths"))) paths.push_back(*path);
  return contourSourceJson(geometry::contourSource(paths));
}

// (source, d, smoothing = 0, balanced = false, minArea = 5)
Result<Json> runContourOffset(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const geometry::ContourSource source = TSR_TRY(contourSourceOf(arg(a, 0), budget));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  const double smoothing = TSR_TRY(optionalNumber(a, 2, "smoothing", 0));
  // Reads argument 4 ahead of argument 3, which balanceArg picks up in the call below; the
  // positions follow the argument list above, not the order of reading.
  const double minArea = TSR_TRY(optionalNumber(a, 4, "minArea", geometry::kContourMinRingAreaMm2));
  const auto rings = geometry::contourOffset(source, d, smoothing, balanceArg(a, 3), minArea);
  // Null, for no result, is kept apart from an empty list of rings.
  return rings ? pointListsJson(*rings) : Json();
}

// (source, d, smoothing = 0, balanced = false)
Result<Json> runContourPath(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const geometry::ContourSource source = TSR_TRY(contourSourceOf(arg(a, 0), budget));
  const double d = TSR_TRY(numberArg(a, 1, "d"));
  const double smoothing = TSR_TRY(optionalNumber(a, 2, "smoothing", 0));
  // Takes no minimum area, unlike runContourOffset, and answers a path where that one answers
  // rings; null stands for no path.
  return optionalPathJson(geometry::contourPath(source, d, smoothing, balanceArg(a, 3)));
}

// (ring, closed, handleFactor = 0.2, maxTurnDeg = 60)
Result<Json> runSmoothCornerPath(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  // Only counts the points and checks that they are finite; the coordinate range that fitPointsOf
  // imposes is not applied to this ring.
  const Polyline ring = TSR_TRY(pointsOf(arg(a, 0), budget));
  const double factor = TSR_TRY(optionalNumber(a, 2, "handleFactor", 0.2));
  const double maxTurn = TSR_TRY(optionalNumber(a, 3, "maxTurnDeg", 60));
  const auto closure = flagArg(a, 1) ? geometry::Closure::kClosed : geometry::Closure::kOpen;
  return subpathJson(geometry::smoothCornerPath(ring, closure, factor, maxTurn));
}

Result<Json> runRingsSelfIntersect(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> rings = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  // The plain boolean is the answer and a failed test is an error, so callers never see false for
  // rings that could not be tested.
  return Json(TSR_TRY(geometry::ringsSelfIntersect(rings)));
}

Result<Json> runRingNestingDepth(const CallArgs& a, OperationContext&) {
  PointBudget budget(kMaxCallPoints);
  const std::vector<Polyline> rings = TSR_TRY(pointListsOf(arg(a, 0), budget, "rings"));
  Json out = Json::array();
  // Answers the depths as a flat list of integers in the order ringNestingDepth gives them; no
  // rings give an empty list and not null.
  for (int depth : TSR_TRY(geometry::ringNestingDepth(rings))) out.push_back(depth);
  return out;
}

// (path) → whether the flattened path turns sharply somewhere.
Result<Json> runHasPathCorners(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  return Json(geometry::hasPathCorners(*path));
}

// (path, d) → {rings} or {rings: [], error: "invalid" | "limit"}; the
// path's preparation is kept by its record.
Result<Json> runAllowanceOutline(const CallArgs& a, OperationContext&) {
  const PathRef path = TSR_TRY(a.path(0));
  // A d that is not a number is passed on as NaN and not refused here, so the outline code decides
  // on it and the answer keeps the form described above.
  const double d = arg(a, 1).is_number() ? arg(a, 1).get<double>() : std::nan("");
  const geometry::AllowanceResult result = geometry::allowanceOutline(path, d);
  Json out = jsonRecord(2);
  out["rings"] = pointListsJson(result.rings);
  // The key is present only when there is an error, and the operation itself still succeeds, so
  // callers must look for the key and not rely on the call failing.
  if (result.error) out["error"] = *result.error;
  return out;
}

// Binds each name the interface calls to its function; an operation missing from this table cannot
// be reached through geometryOperations. The array's length is deduced, so a new entry needs no
// count adjusted.
const std::array kOperations = {
    Operation{"flattenPath", runFlattenPath},
    Operation{"pathKey", runPathKey},
    Operation{"unionPackedRegion", runUnionPackedRegion},
    Operation{"erodePackedRegion", runErodePackedRegion},
    Operation{"closePackedRegion", runClosePackedRegion},
    Operation{"booleanPathOp", runBooleanPathOp},
    Operation{"pathRegion", runPathRegion},
    Operation{"regionToPath", runRegionToPath},
    Operation{"regionArea", runRegionArea},
    Operation{"robustUnion", runRobustUnion},
    Operation{"batchedUnion", runBatchedUnion},
    Operation{"intersectRings", runIntersectRings},
    Operation{"strokeRegion", runStrokeRegion},
    Operation{"closeRegion", runCloseRegion},
    Operation{"erodeRegion", runErodeRegion},
    Operation{"erodePathCached", runErodePathCached},
    Operation{"coveredPart", runCoveredPart},
    Operation{"miterOffsetRing", runMiterOffsetRing},
    Operation{"offsetRings", runOffsetRings},
    Operation{"ringHoleFlags", runRingHoleFlags},
    Operation{"fitSmoothPath", runFitSmoothPath},
    Operation{"fitCubics", runFitCubics},
    Operation{"smoothFreehand", runSmoothFreehand},
    Operation{"smoothFreehandPoints", runSmoothFreehandPoints},
    Operation{"pressureWidthProfile", runPressureWidthProfile},
    Operation{"contourSource", runContourSource},
    Operation{"contourOffset", runContourOffset},
    Operation{"contourPath", runContourPath},
    Operation{"smoothCornerPath", runSmoothCornerPath},
    Operation{"ringsSelfIntersect", runRingsSelfIntersect},
    Operation{"ringNestingDepth", runRingNestingDepth},
    Operation{"allowanceOutline", runAllowanceOutline},
    Operation{"hasPathCorners", runHasPathCorners},
    Operation{"strokeToRegionShape", runStrokeToRegionShape},
    Operation{"closeLineThroughRegion", runCloseLineThroughRegion},
};

}  // namespace

// The span only views kOperations, which has static storage, so it stays valid after the return
// and nothing is copied.
std::span<const Operation> geometryOperations() { return kOperations; }

}  // namespace tsr::wasm
