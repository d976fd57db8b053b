// The skeleton, centre-line, travel-routing and order-search operations the
// interface calls by name. Geometry crosses as points {x, y}, polylines as
// lists of points and ring sets as lists of polylines; every reader checks
// types and sizes before any work.
#include <array>
#include <cmath>
#include <unordered_map>

#include "geometry/centerline.h"
#include "geometry/fill_islands.h"
#include "geometry/item_order.h"
#include "geometry/order_search.h"
#include "geometry/path_json.h"
#include "geometry/polygon_ops.h"
#include "geometry/run_order.h"
#include "geometry/safe_travel.h"
#include "geometry/skeleton.h"
#include "geometry/travel_chain.h"
#include "geometry/travel_routers.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using geometry::Cost;
using geometry::OrderRun;
using geometry::Path;
using geometry::pathFromJson;
using geometry::Point;
using geometry::Polyline;
using geometry::RunOrderOptions;
using geometry::SafeTravelRouter;
using internal::pointJson;
using internal::pointListsJson;
using internal::pointsJson;

namespace {

// Points one call may carry in all its arguments together.
constexpr std::size_t kMaxCallPoints = 2'000'000;
// Items of one order search: a table of their costs holds (n + 1)² pairs.
constexpr std::size_t kMaxOrderItems = 2000;

// Converts implicitly to any Result<T>, so a handler can return it directly. Errors built here
// carry the stage "routing"; errors passed on from other readers keep their own.
Error failure(std::string message) { return Error{.message = std::move(message), .stage = "routing"}; }



// Whether a reader refuses coordinates beyond the booleans' bound.
enum class CoordinateBound {
  kNone,      // any finite coordinates
  kBooleans,  // |x|, |y| at most kMaxBooleanCoordinateMm: beyond it distances
              // overflow and the routers' grids outgrow the memory
};

// Reads geometry out of the arguments, counting points against the bound.
class Reader {
 public:
  // Use one Reader for all the geometry of a call: the point count lives in the object, so a
  // second Reader would start again at zero and the limit would no longer cover the arguments
  // together. The bound is fixed here for the Reader's whole life.
  explicit Reader(CoordinateBound bound = CoordinateBound::kNone) : m_bound(bound) {}

  // Every coordinate a Reader takes in passes through here, so the type check, the count and the
  // range check sit in one place. Integers are accepted and become doubles; extra members beside x
  // and y are ignored.
  Result<Point> point(const Json& value, const char* what) {
    if (!value.is_object()) return failure(std::string(what) + ": every point must be {x, y} with numbers");
    auto x = value.find("x"), y = value.find("y");
    if (x == value.end() || y == value.end() || !x->is_number() || !y->is_number()) {
      return failure(std::string(what) + ": every point must be {x, y} with numbers");
    }
    // Counts before comparing: the 2,000,000th point passes and the next one fails.
    if (++m_points > kMaxCallPoints) return tooMany();
    const Point p{x->get<double>(), y->get<double>()};
    // Written as "not within" rather than "greater than" so that a NaN, for which every comparison
    // is false, would be refused as well. A value exactly on the limit passes.
    if (m_bound == CoordinateBound::kBooleans &&
        !(std::abs(p.x) <= geometry::kMaxBooleanCoordinateMm && std::abs(p.y) <= geometry::kMaxBooleanCoordinateMm)) {
      return failure("polygon coordinates out of range");
    }
    return p;
  }

  // Null is a successful answer holding no point and adds nothing to the count; a value that is
  // present but malformed is still an error.
  Result<std::optional<Point>> optionalPoint(const Json& value, const char* what) {
    if (value.is_null()) return std::optional<Point>();
    Result<Point> p = point(value, what);
    if (p.isError()) return p.releaseError();
    return std::optional<Point>(p.value());
  }

  // An empty list is valid and gives an empty polyline. The first bad point ends the read, and
  // nothing read so far is returned.
  Result<Polyline> polyline(const Json& value, const char* what) {
    if (!value.is_array()) return failure(std::string(what) + " must be a list of points");
    Polyline out;
    // The reservation is capped because the list's length comes from the caller: a list of fifty
    // million entries reserves room for two million, and the loop then fails at the point past the
    // limit.
    out.reserve(std::min(value.size(), kMaxCallPoints));
    for (const Json& p : value) {
      Result<Point> read = point(p, what);
      if (read.isError()) return read.releaseError();
      out.push_back(read.value());
    }
    return out;
  }

  // Empty lines are kept, so line k of the result is line k of the argument. The point count runs
  // on from line to line.
  Result<std::vector<Polyline>> polylines(const Json& value, const char* what) {
    if (!value.is_array()) return failure(std::string(what) + " must be a list of point lists");
    std::vector<Polyline> out;
    for (const Json& line : value) {
      Result<Polyline> read = polyline(line, what);
      if (read.isError()) return read.releaseError();
      out.push_back(read.releaseValue());
    }
    return out;
  }

  // One level deeper than polylines, with the same rules: order and empty sets are kept, and the
  // first error ends the read.
  Result<std::vector<std::vector<Polyline>>> ringSets(const Json& value, const char* what) {
    if (!value.is_array()) return failure(std::string(what) + " must be a list of ring lists");
    std::vector<std::vector<Polyline>> out;
    for (const Json& set : value) {
      Result<std::vector<Polyline>> read = polylines(set, what);
      if (read.isError()) return read.releaseError();
      out.push_back(read.releaseValue());
    }
    return out;
  }

 private:
  static Error tooMany() {
    return failure("too many points: at most " + std::to_string(kMaxCallPoints) + " in one call");
  }
  // Points taken so far over the life of the Reader; it is never reset, not even after an error.
  std::size_t m_points = 0;
  CoordinateBound m_bound;
};

// A value of the wrong type counts as not given: "5" as a string yields the fallback, not an
// error. No range is checked, so zero and negative numbers go through to the caller.
double numberOr(const Json& value, double fallback) {
  return value.is_number() ? value.get<double>() : fallback;
}

// The same [trims, distance] layout that readCost accepts, so answers of travelCost can be put
// straight into a table for searchRunOrder.
Json costJson(Cost c) { return Json::array({c.trims, c.distance}); }

// ---- skeleton and centre lines -------------------------------------------

Result<Json> runRasterSkeleton(const CallArgs& a, OperationContext&) {
  Reader read;
  Result<std::vector<Polyline>> rings = read.polylines(arg(a, 0), "rings");
  if (rings.isError()) return rings.releaseError();
  geometry::SkeletonOptions options;
  // If the argument is not an object, the options keep the defaults of SkeletonOptions. Within an
  // object each value falls back on its own, so giving only pxPerMm leaves pruneMinMm at its
  // constant.
  if (const Json& o = arg(a, 1); o.is_object()) {
    options.pxPerMm = numberOr(o.value("pxPerMm", Json()), geometry::kSkeletonPxPerMm);
    options.pruneMinMm = numberOr(o.value("pruneMinMm", Json()), geometry::kSkeletonPruneMinMm);
  }
  // The rings are moved into shared, constant storage, so after this line the local Result no
  // longer holds them.
  const geometry::SkeletonRef branches =
      rasterSkeleton(std::make_shared<const std::vector<Polyline>>(rings.releaseValue()), options);
  Json out = Json::array();
  for (const geometry::SkeletonBranch& b : *branches) {
    out.push_back(Json{{"points", pointsJson(b.points)}, {"widths", b.widths}, {"closed", b.closed}});
  }
  return out;
}

Result<Json> runCenterlineRoutes(const CallArgs& a, OperationContext&) {
  Result<Path> path = pathFromJson(arg(a, 0));
  if (path.isError()) return path.releaseError();
  // Routing can fail even for a path that parsed, so this second Result needs its own check; the
  // error goes out unchanged.
  Result<std::vector<geometry::FlatPolyline>> routes = centerlineRoutes(path.value());
  if (routes.isError()) return routes.releaseError();
  Json out = Json::array();
  for (const geometry::FlatPolyline& route : routes.value()) {
    out.push_back(Json{{"points", pointsJson(route.points)}, {"closed", route.closed}});
  }
  return out;
}

// ---- order search ----------------------------------------------------------

// JSON numbers are finite; the packed table's cells are held to the same.
Result<Cost> costOf(double trims, double distance) {
  if (!std::isfinite(trims) || !std::isfinite(distance)) return failure("a cost must be [trims, distance]");
  // The clamp must come before the cast, as converting a double outside int's range is undefined
  // behaviour. 5e12 trims become 1,000,000,000, which fits a 32-bit int, and a fraction is cut
  // towards zero, so 1.7 becomes 1. The distance is kept as given.
  return Cost{static_cast<int>(std::clamp(trims, -1e9, 1e9)), distance};
}

// Requires exactly two numbers, so a longer array is refused rather than cut short. The element
// types are checked before get<double>(), which throws on a value that is not a number.
Result<Cost> readCost(const Json& value) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
    return failure("a cost must be [trims, distance]");
  }
  return costOf(value[0].get<double>(), value[1].get<double>());
}

// costs[from + 1][to + 1], index 0 standing for the start (as from) and the
// end (as to): either a JSON table of [trims, distance] pairs or, for long
// orders, {size, cells} with cells a Float64Array of size * size pairs in
// the same order (a 2,000-item table is four million pairs, which as JSON
// takes seconds to read against the search's milliseconds).
Result<std::vector<Cost>> costTable(const Json& table, OperationContext& c, std::size_t& size) {
  // Both forms end as one flat row-by-row vector of size * size costs. The size reference is set
  // along the way and is meaningful to the caller only on success.
  const std::string shape = "costs must be a square table of [trims, distance]";
  if (table.is_object() && table.contains("cells")) {
    const Json& count = table["size"];
    // The limit is one above the item count because row and column 0 belong to the start and the
    // end. Checking it first also bounds the product below: at most 2 * 2001 * 2001 = 8,008,002
    // doubles. A negative or fractional size is refused here too.
    if (!count.is_number_unsigned() || count.get<std::size_t>() > kMaxOrderItems + 1) {
      return failure("too many items to order: at most " + std::to_string(kMaxOrderItems));
    }
    size = count.get<std::size_t>();
    // The length is compared before the cells are taken, so a buffer that does not fit the
    // declared size is refused first. For example, size 8 needs 128 doubles, and a buffer made for
    // size 7 holds 98.
    if (TSR_TRY(c.buffers.length<double>(table["cells"], "cost cells")) != 2 * size * size) return failure(shape);
    const std::vector<double> cells = TSR_TRY(c.buffers.take<double>(table["cells"], "cost cells"));
    std::vector<Cost> costs;
    costs.reserve(size * size);
    // Stepping by two cannot run past the end, since the length was just shown to be twice a
    // square. The pair for row r and column k begins at 2 * (r * size + k).
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      costs.push_back(TSR_TRY(costOf(cells[i], cells[i + 1])));
    }
    return costs;
  }
  if (!table.is_array()) return failure(shape);
  size = table.size();
  // Checked before the reservation, whose size grows with the square of the row count.
  if (size > kMaxOrderItems + 1) {
    return failure("too many items to order: at most " + std::to_string(kMaxOrderItems));
  }
  std::vector<Cost> costs;
  costs.reserve(size * size);
  for (const Json& row : table) {
    // Every row must be as long as the table is high; the lookup by from * size + to relies on
    // this. An empty table passes and gives no costs.
    if (!row.is_array() || row.size() != size) return failure(shape);
    for (const Json& cell : row) costs.push_back(TSR_TRY(readCost(cell)));
  }
  return costs;
}

Result<Json> runSearchRunOrder(const CallArgs& a, OperationContext& c) {
  std::size_t size = 0;
  const std::vector<Cost> costs = TSR_TRY(costTable(arg(a, 0), c, size));
  // A table of size s describes s - 1 items. Size 0 is handled apart so that n becomes 0 and not
  // -1; sizes 0 and 1 both mean nothing to order.
  const int n = size == 0 ? 0 : static_cast<int>(size) - 1;
  // The search numbers items from 0 and uses -1 for the start or the end, hence the shift by one.
  // In a table of size 7, going from item 2 to the end reads 3 * 7 + 0 = 21. The lambda refers to
  // the local costs and size, so it must not outlive this call.
  const geometry::OrderCost cost = [&](int from, int to) { return costs[(from + 1) * size + (to + 1)]; };
  // Only a JSON true locks; 1 or "true" leaves the order free.
  const geometry::LockFirst lock =
      arg(a, 1).is_boolean() && arg(a, 1).get<bool>() ? geometry::LockFirst::kYes : geometry::LockFirst::kNo;
  return Json(searchRunOrder(n, cost, lock));
}

// Comparing a Json value with a string is simply false for other types, so null, numbers and
// unknown words all give kNone without an error.
geometry::TrimMark trimMark(const Json& value) {
  if (value == "trim") return geometry::TrimMark::kTrim;
  if (value == "jump") return geometry::TrimMark::kJump;
  return geometry::TrimMark::kNone;
}

// Takes the caller's Reader so that startNear and endNear fall under the same point count and
// coordinate bound as the rest of the call. An argument that is not an object gives the default
// options. lockFirst is not read here; handlers that support it read it themselves.
Result<RunOrderOptions> readRunOptions(Reader& read, const Json& o) {
  RunOrderOptions options;
  if (!o.is_object()) return options;
  Result<std::optional<Point>> start = read.optionalPoint(o.value("startNear", Json()), "startNear");
  if (start.isError()) return start.releaseError();
  Result<std::optional<Point>> end = read.optionalPoint(o.value("endNear", Json()), "endNear");
  if (end.isError()) return end.releaseError();
  options.startNear = start.value();
  options.endNear = end.value();
  // This fallback suits runs. Islands have a different one, so runOrderIslandsByEnds reads trimMm
  // again instead of using this field.
  options.trimMm = numberOr(o.value("trimMm", Json()), geometry::kRunTrimMm);
  options.previousTrimAfter = trimMark(o.value("previousTrimAfter", Json()));
  return options;
}

Result<OrderRun> readRun(Reader& read, const Json& value) {
  if (!value.is_object()) return failure("a run must be {points, reverse?, seams?}");
  // A run without points fails here, because the null put in its place is not a list.
  // runTravelCost adds an empty list beforehand to get past this.
  Result<Polyline> points = read.polyline(value.value("points", Json()), "run points");
  if (points.isError()) return points.releaseError();
  OrderRun run;
  run.points = points.releaseValue();
  // Flags are compared with true rather than converted, so an absent or mistyped flag counts as
  // false and cannot throw.
  run.reverse = value.value("reverse", Json()) == true;
  if (const Json seams = value.value("seams", Json()); seams.is_array()) {
    for (const Json& k : seams) {
      // -1 stands for an entry that is not a number, and the range check below then drops it.
      const double v = numberOr(k, -1);
      // Seams are indexes into run.points, so the points must be read first. Unusable entries are
      // skipped without an error: with 5 points, [0, 2.5, 5, "x", 4] keeps 0 and 4. The range
      // check also ensures that the cast gets a value that exists as an index.
      if (v >= 0 && v < static_cast<double>(run.points.size()) && v == std::trunc(v)) {
        run.seams.push_back(static_cast<int>(v));
      }
    }
  }
  run.forceTrimBefore = value.value("forceTrimBefore", Json()) == true;
  run.trimBefore = value.value("trimBefore", Json()) == true;
  run.trimAfter = trimMark(value.value("trimAfter", Json()));
  return run;
}

Result<Json> runOrderRunsAndSeams(const CallArgs& a, OperationContext&) {
  // One Reader serves all the runs and the options, so the point limit covers them together.
  Reader read;
  if (!arg(a, 0).is_array()) return failure("runs must be a list of runs");
  std::vector<OrderRun> runs;
  for (const Json& r : arg(a, 0)) {
    Result<OrderRun> run = readRun(read, r);
    if (run.isError()) return run.releaseError();
    runs.push_back(run.releaseValue());
  }
  Result<RunOrderOptions> options = readRunOptions(read, arg(a, 1));
  if (options.isError()) return options.releaseError();
  return pointListsJson(orderRunsAndSeams(runs, options.value()));
}

Result<Json> runTravelCost(const CallArgs& a, OperationContext&) {
  Reader read(CoordinateBound::kBooleans);
  Result<Point> from = read.point(arg(a, 0), "from");
  if (from.isError()) return from.releaseError();
  Result<Point> to = read.point(arg(a, 1), "to");
  if (to.isError()) return to.releaseError();
  Result<RunOrderOptions> options = readRunOptions(read, arg(a, 2));
  if (options.isError()) return options.releaseError();
  std::optional<OrderRun> previous, next;
  // Arguments 3 and 4 are optional and are read alike; slot points at the matching local above.
  // One that stays null leaves its optional empty and reaches travelCost as a null pointer.
  for (auto [index, slot] : {std::pair{3, &previous}, std::pair{4, &next}}) {
    const Json& value = arg(a, index);
    if (value.is_null()) continue;
    Json withPoints = value;
    // Lets a caller pass only the marks, such as {trimAfter: "trim"}, without inventing points.
    // The copy is needed because the argument is const. A value that is not an object is left
    // alone and refused by readRun.
    if (withPoints.is_object() && !withPoints.contains("points")) withPoints["points"] = Json::array();
    Result<OrderRun> run = readRun(read, withPoints);
    if (run.isError()) return run.releaseError();
    *slot = run.releaseValue();
  }
  // The pointers lead into the two local optionals, which live until the call has returned.
  return costJson(travelCost(from.value(), to.value(), options.value(), previous ? &*previous : nullptr,
                             next ? &*next : nullptr));
}

// items: [{start, end, forceTrimBefore?, trimBefore?, trimAfter?}]; the
// options as orderRunsAndSeams takes them, with lockFirst. Answers the order
// searchRunOrder gives for the table of travelCost between the items.
Result<Json> runSearchItemOrder(const CallArgs& a, OperationContext&) {
  const std::string shape = "items must be a list of {start, end}";
  if (!arg(a, 0).is_array()) return failure(shape);
  // Refused before a single item is read, as the cost table grows with the square of this count.
  if (arg(a, 0).size() > kMaxOrderItems) {
    return failure("too many items to order: at most " + std::to_string(kMaxOrderItems));
  }
  Reader read(CoordinateBound::kBooleans);
  std::vector<geometry::OrderItem> items;
  items.reserve(arg(a, 0).size());
  for (const Json& value : arg(a, 0)) {
    if (!value.is_object()) return failure(shape);
    geometry::OrderItem item;
    // An item without a start reads as null and fails with the "item start" message; unlike
    // startNear in the options, an item's ends are required.
    item.start = TSR_TRY(read.point(value.value("start", Json()), "item start"));
    item.end = TSR_TRY(read.point(value.value("end", Json()), "item end"));
    item.forceTrimBefore = value.value("forceTrimBefore", Json()) == true;
    item.trimBefore = value.value("trimBefore", Json()) == true;
    item.trimAfter = trimMark(value.value("trimAfter", Json()));
    items.push_back(item);
  }
  const RunOrderOptions options = TSR_TRY(readRunOptions(read, arg(a, 1)));
  // The object check must come first, since value() throws on other JSON types. lockFirst is read
  // here because RunOrderOptions is shared with calls that have no such option.
  const bool lock = arg(a, 1).is_object() && arg(a, 1).value("lockFirst", Json()) == true;
  return Json(searchItemOrder(items, options, lock ? geometry::LockFirst::kYes : geometry::LockFirst::kNo));
}

// ---- routers ---------------------------------------------------------------

Result<Json> runTravelRoute(const CallArgs& a, OperationContext&) {
  // The geometry is read before the kind is looked at, so a bad point is reported even when the
  // router's name is unknown too. Rings must be a valid list for every kind, including "cover",
  // which does not use them.
  Reader read(CoordinateBound::kBooleans);
  const Json& kind = arg(a, 0);
  Result<std::vector<Polyline>> rings = read.polylines(arg(a, 1), "rings");
  if (rings.isError()) return rings.releaseError();
  Result<Point> from = read.point(arg(a, 2), "from");
  if (from.isError()) return from.releaseError();
  Result<Point> to = read.point(arg(a, 3), "to");
  if (to.isError()) return to.releaseError();
  std::vector<geometry::RingPolygon> cover;
  // Null means no cover: the routers that take one then receive an empty list.
  if (!arg(a, 4).is_null()) {
    Result<std::vector<std::vector<Polyline>>> sets = read.ringSets(arg(a, 4), "cover polygons");
    if (sets.isError()) return sets.releaseError();
    cover = sets.releaseValue();
  }
  geometry::TravelRouter router;
  if (kind == "visibility") {
    router = visibilityRouter(rings.value());
  } else if (kind == "skeleton") {
    router = skeletonRouter(rings.value(), 8);
  } else if (kind == "inside") {
    router = insideRouter(rings.value());
  } else if (kind == "inner") {
    router = innerTravelRouter(rings.value(), cover);
  } else if (kind == "cover") {
    router = coverRouter(cover);
  } else if (kind == "safe") {
    const std::shared_ptr<const SafeTravelRouter> safe = safeRouterFor(rings.value(), cover);
    // The lambda holds its own shared pointer, which keeps the router alive after the local
    // variable of this branch is gone. Capturing it by reference would leave it dangling when
    // router is called below.
    router = [safe](Point p, Point q) { return safe->connect(p, q); };
  } else {
    return failure("unknown router: inside, visibility, skeleton, inner, cover or safe");
  }
  const std::optional<Polyline> path = router(from.value(), to.value());
  // Finding no way is a normal answer, given as null, and not an error; callers must tell the two
  // apart.
  return path ? pointsJson(*path) : Json();
}

Result<Json> runShapeWidth(const CallArgs& a, OperationContext&) {
  Reader read(CoordinateBound::kBooleans);
  Result<std::vector<Polyline>> rings = read.polylines(arg(a, 0), "rings");
  if (rings.isError()) return rings.releaseError();
  const double w = shapeWidth(rings.value());
  // JSON has no infinity or NaN, so a width that is not finite is answered as null.
  return std::isfinite(w) ? Json(w) : Json();
}

Result<Json> runChainPolylines(const CallArgs& a, OperationContext&) {
  Reader read;
  Result<std::vector<Polyline>> lines = read.polylines(arg(a, 0), "lines");
  if (lines.isError()) return lines.releaseError();
  // Without a numeric second argument the join tolerance is the geometry module's default.
  return pointListsJson(chainPolylines(lines.value(), numberOr(arg(a, 1), geometry::kChainToleranceMm)));
}

Result<Json> runConnectRunsInside(const CallArgs& a, OperationContext&) {
  Reader read;
  Result<std::vector<Polyline>> runs = read.polylines(arg(a, 0), "runs");
  if (runs.isError()) return runs.releaseError();
  Result<std::vector<Polyline>> rings = read.polylines(arg(a, 1), "rings");
  if (rings.isError()) return rings.releaseError();
  const geometry::KeepOrder keep = arg(a, 4) == true ? geometry::KeepOrder::kYes : geometry::KeepOrder::kNo;
  // Arguments 2 and 3 fall back to 3 and 0 when they are not numbers. The std::nullopt fills a
  // parameter that callers of this operation cannot set.
  return pointListsJson(connectRunsInside(runs.value(), rings.value(), numberOr(arg(a, 2), 3),
                                         numberOr(arg(a, 3), 0), std::nullopt, keep));
}

Result<Json> runSafeTravelKeep(const CallArgs& a, OperationContext&) {
  Reader read;
  Result<std::vector<std::vector<Polyline>>> sets = read.ringSets(arg(a, 0), "ring sets");
  if (sets.isError()) return sets.releaseError();
  Result<std::vector<Polyline>> runs = read.polylines(arg(a, 1), "runs");
  if (runs.isError()) return runs.releaseError();
  // Built anew for this call from ring sets, unlike the joining operation below, which gets its
  // router from safeRouterFor and a single list of rings. sets is declared earlier and so outlives
  // the router.
  const SafeTravelRouter router(sets.value());
  return pointListsJson(router.keep(runs.value(), numberOr(arg(a, 2), 4)));
}

Result<Json> runJoinUnderlayToCover(const CallArgs& a, OperationContext&) {
  // The underlay, the cover runs and the rings share one point limit, and a coordinate out of
  // range in one of them refuses the whole call.
  Reader read(CoordinateBound::kBooleans);
  Result<std::vector<Polyline>> underlay = read.polylines(arg(a, 0), "underlay runs");
  if (underlay.isError()) return underlay.releaseError();
  Result<std::vector<Polyline>> cover = read.polylines(arg(a, 1), "cover runs");
  if (cover.isError()) return cover.releaseError();
  Result<std::vector<Polyline>> rings = read.polylines(arg(a, 2), "rings");
  if (rings.isError()) return rings.releaseError();
  // Keeping the shared pointer in a local holds the router alive while joinUnderlayToCover uses it
  // by reference.
  const std::shared_ptr<const SafeTravelRouter> router = safeRouterFor(rings.value());
  return pointListsJson(
      joinUnderlayToCover(underlay.value(), cover.value(), *router, numberOr(arg(a, 3), 4)));
}

// ---- islands ---------------------------------------------------------------

Result<Json> runSplitIntoIslands(const CallArgs& a, OperationContext&) {
  Result<Path> path = pathFromJson(arg(a, 0));
  if (path.isError()) return path.releaseError();
  Json out = Json::array();
  // Each island is written as a complete path of its own, so the answer can be passed on to
  // operations that read paths.
  for (const Path& island : splitIntoIslands(path.value())) out.push_back(pathToJson(island));
  return out;
}

// islands: [{path, runs}]; answers the indexes of the islands in order.
Result<Json> runOrderIslandsByEnds(const CallArgs& a, OperationContext&) {
  Reader read;
  if (!arg(a, 0).is_array()) return failure("islands must be a list of {path, runs}");
  std::vector<geometry::FillIsland> islands;
  for (const Json& value : arg(a, 0)) {
    if (!value.is_object()) return failure("islands must be a list of {path, runs}");
    Result<Path> path = pathFromJson(value.value("path", Json()));
    if (path.isError()) return path.releaseError();
    Result<std::vector<Polyline>> runs = read.polylines(value.value("runs", Json()), "island runs");
    if (runs.isError()) return runs.releaseError();
    // The path's address serves as the island's identity further down, so each island gets its own
    // shared object. Two islands with equal geometry still have different addresses.
    islands.push_back({std::make_shared<const Path>(path.releaseValue()), runs.releaseValue()});
  }
  geometry::IslandOrderOptions options;
  if (const Json& o = arg(a, 1); o.is_object()) {
    Result<RunOrderOptions> ends = readRunOptions(read, o);
    if (ends.isError()) return ends.releaseError();
    options.startNear = ends.value().startNear;
    options.endNear = ends.value().endNear;
    // Read again from the argument: ends.trimMm already holds the fallback for runs when none was
    // given, and islands need theirs.
    options.trimMm = numberOr(o.value("trimMm", Json()), geometry::kIslandTrimMm);
    options.lockFirst = o.value("lockFirst", Json()) == true ? geometry::LockFirst::kYes : geometry::LockFirst::kNo;
  }
  // Maps each path's address to its position in the argument, so that the ordered islands can be
  // traced back to the indexes the caller knows.
  std::unordered_map<const Path*, std::size_t> indexOf;
  for (std::size_t k = 0; k < islands.size(); ++k) indexOf.emplace(islands[k].path.get(), k);
  Json out = Json::array();
  for (const geometry::FillIsland& island : orderIslandsByEnds(islands, options)) {
    // Relies on orderIslandsByEnds handing back islands with the same path pointers; a copied path
    // would not be found and at() would throw. An answer of [1,0] means the second island comes
    // first.
    out.push_back(indexOf.at(island.path.get()));
  }
  return out;
}

constexpr std::array kOperations{
    Operation{"rasterSkeleton", runRasterSkeleton},
    Operation{"centerlineRoutes", runCenterlineRoutes},
    Operation{"searchRunOrder", runSearchRunOrder},
    Operation{"searchItemOrder", runSearchItemOrder},
    Operation{"orderRunsAndSeams", runOrderRunsAndSeams},
    Operation{"travelCost", runTravelCost},
    Operation{"travelRoute", runTravelRoute},
    Operation{"shapeWidth", runShapeWidth},
    Operation{"chainPolylines", runChainPolylines},
    Operation{"connectRunsInside", runConnectRunsInside},
    Operation{"safeTravelKeep", runSafeTravelKeep},
    Operation{"joinUnderlayToCover", runJoinUnderlayToCover},
    Operation{"splitIntoIslands", runSplitIntoIslands},
    Operation{"orderIslandsByEnds", runOrderIslandsByEnds},
};

}  // namespace

// The span only views kOperations, which has static storage, so it stays valid for the whole run
// and the caller owns nothing. A new operation becomes reachable by being added to that array.
std::span<const Operation> routingOperations() { return kOperations; }

}  // namespace tsr::wasm
