/*
 * Turns a quilt's network into runs of needle points and, when a pin is given, starts sewing near
 * it. Each island network is routed as a list of steps over its sections, each section gets its
 * stitches once, and the steps string those together into one run. Finished runs are cached per
 * geometry, before any turn to the pin. A cached or fresh copy is then turned, so moving the pin
 * costs no new route.
 */
#include "quilt/quilt_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/cache_registry.h"
#include "geometry/polyline.h"
#include "quilt/quilt_error.h"
#include "quilt/quilt_network.h"
#include "quilt/quilt_route.h"
#include "quilt/ring_clipper.h"

namespace tsr::quilt {

using geometry::Closure;
using geometry::Point;
using geometry::Polyline;
using line::RedworkSection;

namespace {

constexpr double kEps = 1e-7;

// The upper limit is applied first and the lower one last, so the result is never below
// kMinQuiltStitchMm.
double stitchLength(const model::QuiltParams& params) {
  return std::max(kMinQuiltStitchMm, std::min(kMaxQuiltStitchMm, params.stitchLenMm));
}

// No stitch longer than x: long ones split into equal steps.
Polyline subdivided(const Polyline& points, double x) {
  Polyline out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const double len = distance(points[i - 1], points[i]);
      if (len > x) {
        // A length of 5 with x = 2 gives 3 equal steps. The 1e-9 keeps rounding noise from adding
        // a step: 4.0000000001 still gives 2.
        const int steps = static_cast<int>(std::ceil((len - 1e-9) / x));
        for (int k = 1; k < steps; ++k) out.push_back(lerp(points[i - 1], points[i], static_cast<double>(k) / steps));
      }
    }
    out.push_back(points[i]);
  }
  return out;
}

double piecesLength(const std::vector<Polyline>& pieces) {
  double total = 0;
  for (const Polyline& piece : pieces) total += geometry::polylineLength(piece);
  return total;
}

// The needle points of one section: resampled with its corners kept, or
// its own points where resampling would cut across the outside.
Polyline sectionStitches(const RedworkSection& section, double x, const RingClipper& shape) {
  const Polyline& own = section.points;
  Polyline stitches;
  if (section.from == section.to) {
    // A section that starts and ends at one node is a loop. Its repeated closing point is dropped
    // because closed resampling supplies the closing side itself.
    Polyline ring(own.begin(), own.end() - (own.size() > 1 && distance(own.front(), own.back()) <= kEps ? 1 : 0));
    const double len = geometry::polylineLength(ring, Closure::kClosed);
    // Capping the step at a third of the length keeps a small loop from collapsing: a length of 3
    // with x = 2.5 uses a step of 1.
    stitches = geometry::resamplePolyline(ring, std::min(x, len / 3), Closure::kClosed);
  } else {
    stitches = geometry::resampleWithCorners(own, section.corners, x, Closure::kOpen);
  }
  // Clipping the stitches to the shape loses length exactly where they run outside, so a
  // difference from their full length shows that a chord cuts a corner of the outline.
  if (stitches.size() < 2 ||
      std::abs(piecesLength(shape.pieces(stitches)) - geometry::polylineLength(stitches)) > kEps) {
    stitches = own;
  }
  // Sections meeting at a node must end on exactly the same point, because networkRun drops the
  // first point of each later step. Moving the ends can lengthen a stitch, which is why the
  // splitting comes last.
  stitches.front() = own.front();
  stitches.back() = own.back();
  return subdivided(stitches, x);
}

Result<QuiltRun> networkRun(const QuiltNetwork& network, const model::QuiltParams& params, bool pinned,
                            const RingClipper& shape, RouteBudget& budget) {
  const double x = stitchLength(params);
  const Doubling doubling = params.style == model::QuiltStyle::kDouble ? Doubling::kTwice : Doubling::kOnce;
  const Pinned pin = pinned ? Pinned::kYes : Pinned::kNo;
  // The preferred walk has a budget of its own, so running out of it still
  // leaves the fallback and the needle points theirs.
  RouteBudget preferred;
  std::optional<std::vector<RouteStep>> steps = TSR_TRY(quiltEulerRoute(network, doubling, pin, preferred));
  if (!steps) steps = TSR_TRY(quiltFallbackRoute(network, doubling, pin, budget));
  std::vector<Polyline> stitches;
  // Stitches are made once per section, so repeated passes hit the same needle points. Their
  // number is charged to the budget shared by all islands.
  for (const RedworkSection& section : network.sections) {
    stitches.push_back(sectionStitches(section, x, shape));
    TSR_TRY(budget.take(stitches.back().size()));
  }
  QuiltRun run;
  for (const RouteStep& step : *steps) {
    Polyline points = stitches[step.section];
    if (step.reversed) std::reverse(points.begin(), points.end());
    // Only first passes get the bean stitch; a travel pass goes over the section in plain
    // stitches.
    if (params.style == model::QuiltStyle::kBean && !step.travel) points = geometry::beanStitch(points);
    // A seam is the index of the point where the step begins, which is the run's current last
    // point: with 10 points it is 9, and for an empty run 0.
    if (step.entryBoundary) run.seams.push_back(std::max(0, static_cast<int>(run.points.size()) - 1));
    const std::size_t from = run.points.empty() ? 0 : 1;
    // Checked before inserting, so a run never grows past the limit.
    if (run.points.size() + points.size() > kMaxQuiltPoints) return quiltError(kTooLarge);
    run.points.insert(run.points.end(), points.begin() + static_cast<std::ptrdiff_t>(from), points.end());
  }
  return run;
}

constexpr std::size_t kRoutesPerGeometry = 8;

// Style, clamped stitch length and whether there is a pin identify an entry. Pattern, size and
// angle are already settled by the geometry the entries belong to.
struct RouteEntry {
  model::QuiltStyle style;
  double stitchLength = 0;
  bool pinned = false;
  std::vector<QuiltRun> runs;  // before the turn to the pin
};

// The routes of one quilt geometry, most recent last.
struct RouteEntries {
  std::vector<RouteEntry> entries;
};

std::size_t routesWeight(const RouteEntries& routes) {
  std::size_t weight = sizeof(routes);
  for (const RouteEntry& entry : routes.entries) {
    for (const QuiltRun& run : entry.runs) weight += 32 * run.points.size() + 4 * run.seams.size();
  }
  return weight;
}

Result<std::vector<QuiltRun>> routedRuns(const QuiltGeometry& geometry, const model::QuiltParams& params,
                                         bool pinned) {
  const RingClipper shape(geometry.rings);
  RouteBudget budget;
  std::vector<QuiltRun> runs;
  for (const QuiltNetwork& network : geometry.networks) {
    QuiltRun run = TSR_TRY(networkRun(network, params, pinned, shape, budget));
    // Runs of fewer than two points are dropped, so startAtPin can read the first and last point
    // of each run it gets.
    if (run.points.size() >= 2) runs.push_back(std::move(run));
  }
  return runs;
}

// The run holding the needle point nearest the pin starts there, closed
// again at that point, and goes first.
void startAtPin(std::vector<QuiltRun>& runs, Point pin) {
  std::size_t bestRun = 0, bestPoint = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Polyline& points = runs[r].points;
    const bool closed = distance(points.front(), points.back()) <= kEps;
    // The last point of a closed run repeats the first and is left out. The strict comparison
    // below keeps the earliest of equally near points.
    for (std::size_t i = 0; i + (closed ? 1 : 0) < points.size(); ++i) {
      const double d = distance(points[i], pin);
      if (d < best) {
        best = d;
        bestRun = r;
        bestPoint = i;
      }
    }
  }
  QuiltRun& run = runs[bestRun];
  const Polyline& points = run.points;
  // An open run keeps its own order, as does one already starting at the nearest point; such a run
  // only moves to the front.
  if (bestPoint > 0 && distance(points.front(), points.back()) <= kEps) {
    const std::size_t n = points.size() - 1;  // without the closing point
    Polyline turned;
    // With n = 4 and bestPoint = 1 the points come as 1, 2, 3, 0, 1, closed again at the new
    // start.
    for (std::size_t i = 0; i <= n; ++i) turned.push_back(points[(bestPoint + i) % n]);
    std::vector<int> seams{0};
    for (int seam : run.seams) {
      // Seams shift with the points: for n = 4 and bestPoint = 1, seam 3 becomes 2. Seam 1 becomes
      // 0, which the list already holds.
      const int moved = static_cast<int>((static_cast<std::size_t>(seam) + n - bestPoint) % n);
      if (moved != 0) seams.push_back(moved);
    }
    std::sort(seams.begin(), seams.end());
    run.points = std::move(turned);
    run.seams = std::move(seams);
  }
  // Brings the chosen run to the front and keeps the others in order: with run 2 chosen, 0, 1, 2
  // becomes 2, 0, 1.
  std::rotate(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(bestRun),
              runs.begin() + static_cast<std::ptrdiff_t>(bestRun + 1));
}

}  // namespace

Result<std::vector<QuiltRun>> quiltPath(const geometry::PathRef& path, const model::QuiltParams& params,
                                        std::optional<Point> pin) {
  const QuiltGeometryRef geometry = TSR_TRY(quiltNetwork(path, params));
  const double x = stitchLength(params);
  // A cheap estimate that refuses an oversized quilt before any routing; networkRun still checks
  // the real count.
  if (geometry->sourceLengthMm / x > static_cast<double>(kMaxQuiltPoints)) return quiltError(kTooLarge);
  // Routes are kept with the geometry they were made from, which the
  // network cache keeps per path record and parameters.
  static const NamedIdentityCache<QuiltGeometry, RouteEntries> cache("quilt.routes", &routesWeight);
  RouteEntries* entries = cache.find(geometry);
  if (entries) {
    for (const RouteEntry& entry : entries->entries) {
      // Only the presence of a pin matters here, since the routing is told no more than that; its
      // position is applied to the copy.
      if (entry.style == params.style && entry.stitchLength == x && entry.pinned == pin.has_value()) {
        std::vector<QuiltRun> runs = entry.runs;
        if (pin && !runs.empty()) startAtPin(runs, *pin);
        return runs;
      }
    }
  }
  std::vector<QuiltRun> runs = TSR_TRY(routedRuns(*geometry, params, pin.has_value()));
  // The entry handed out last stays while other caches fill.
  if (!entries) entries = &cache.emplace(geometry);
  if (entries->entries.size() >= kRoutesPerGeometry) entries->entries.erase(entries->entries.begin());
  // Stored before startAtPin changes runs, so the entry serves any later pin position.
  entries->entries.push_back(RouteEntry{params.style, x, pin.has_value(), runs});
  if (pin && !runs.empty()) startAtPin(runs, *pin);
  return runs;
}

}  // namespace tsr::quilt
