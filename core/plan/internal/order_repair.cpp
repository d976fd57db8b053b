/*
 * Turns a proposed sewing order into one that keeps the pairs whose order matters. The constraints
 * are worked out once, from stops and from stitch extents that touch; a touching pair is released
 * only if a separate test proves it isolated, and for closed fills that test measures outlines and
 * planned stitches. The returned function starts at the current order, moves objects forward
 * towards the proposal one by one and takes back a move that breaks a constraint. Work limits
 * apply throughout, and reaching one leans towards the existing order.
 */
#include "plan/internal/order_repair.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/closest_points.h"
#include "geometry/path.h"
#include "geometry/ring.h"
#include "geometry/width_profile.h"
#include "model/line_params.h"

namespace tsr::plan::internal {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

namespace {

constexpr double kExtentMarginMm = 0.1;
constexpr double kCapReach = 1.3;
constexpr double kStyleWidthDefaultMm = 2;
constexpr int kMaxFillPairTests = 4096;
constexpr double kFillMarginMm = 0.3;
constexpr double kStitchClearanceMm = 0.2;
constexpr double kStitchPathsApartMm = 0.5;
constexpr long long kMaxPairChecks = 2000000;
constexpr std::size_t kMaxConstraints = 200000;
constexpr long long kMaxConstraintChecks = 2000000;

Box grown(Box box, double by) { return {box.minX - by, box.minY - by, box.maxX + by, box.maxY + by}; }

double largerSide(const Box& box) { return std::max(box.maxX - box.minX, box.maxY - box.minY); }

// The percentage is taken of the larger side and used in all directions, so the estimate errs on
// the large side. With 0.2 mm and 5 percent, a box of 30 by 10 gives 0.2 + 1.5 = 1.7 mm. Negative
// settings count as zero.
double fillReach(const model::FillParams& fill, const Box& box) {
  return std::max(0.0, fill.pullCompMm) + largerSide(box) * std::max(0.0, fill.pullCompPct) / 100;
}

// Half the greatest width, stretched by 1.3 when an end cap applies. That takes a valid width
// profile and a named cap, with neither foam nor tilt. A width of 4 mm reaches 2 mm, or 2.6 mm
// with a cap.
double satinReachOf(const model::SatinParams& satin) {
  const geometry::SatinProfileParams& p = satin.profile;
  const bool capped = p.widthProfile && geometry::isValidWidthProfile(*p.widthProfile) && !p.cap.empty() &&
                      p.cap != "none" && !p.foam && !p.tiltDeg;
  return geometry::maxSatinWidth(p) / 2 * (capped ? kCapReach : 1);
}

// Boxes that merely share an edge count as touching, which keeps the order in the borderline case.
bool extentsTouch(const Box& a, const Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// An object without subpaths is not closed; the explicit test is needed because all_of is true for
// an empty list.
bool closedOnly(const ObjectView& object) {
  const auto& subpaths = object.path()->subpaths;
  return !subpaths.empty() && std::all_of(subpaths.begin(), subpaths.end(), [](auto& s) { return s.closed; });
}

// Objects that fail this neither form overlap constraints nor count as stops. They are still held
// on their side of the stops of others.
bool takesPart(const ObjectView& object) {
  return object.visible() && object.mode() != StitchMode::kNone && !object.flags().registration;
}

// An object's stitches as the plan lays them: every run of consecutive
// stitch commands in its owner ranges.
std::unordered_map<std::string, std::vector<Polyline>> stitchPathsOf(const std::shared_ptr<const StitchPlan>& plan) {
  std::unordered_map<std::string, std::vector<Polyline>> out;
  for (const OwnerRange& range : ownerRanges(plan)) {
    std::vector<Polyline>& runs = out[range.objectId];
    // Resetting this for each range keeps two ranges of the same object from being joined into one
    // run. A run is only created together with its first point, so no run is empty and runStarts
    // can read the front.
    bool open = false;
    for (int k = range.start; k < range.end; ++k) {
      const StitchCommand& c = plan->stitches[static_cast<std::size_t>(k)];
      if (c.cmd != StitchCmd::kStitch) {
        open = false;
        continue;
      }
      if (!open) runs.emplace_back();
      runs.back().push_back({c.x, c.y});
      open = true;
    }
  }
  return out;
}

geometry::OutlineTreeRef treeOf(const std::vector<Polyline>& runs) {
  std::vector<geometry::OutlineSegment> segments;
  for (const Polyline& run : runs) {
    // A run of one point has no segment, so it is entered as one of zero length; otherwise that
    // stitch would be missing from the distance search.
    if (run.size() == 1) segments.push_back({run[0], run[0]});
    for (std::size_t i = 1; i < run.size(); ++i) segments.push_back({run[i - 1], run[i]});
  }
  return geometry::outlineTreeOf(std::move(segments));
}

// Farther apart than `gap` by a search that ran to its end.
bool apart(const geometry::OutlineTreeRef& a, const geometry::OutlineTreeRef& b, double gap) {
  // A missing tree or an unfinished search counts as not apart, so doubt keeps the pair in order.
  if (!a || !b) return false;
  const geometry::ClosestPointsResult r = geometry::closestPoints(*a, *b);
  return r.complete && r.distance > gap;
}

// Complements the distance tests: an object lying wholly inside another can be far from its
// outline. One start per path is enough because it is asked after the outline was found to be at a
// distance, so no path crosses it.
bool startsInside(const std::vector<Point>& starts, const ObjectView& other) {
  const std::vector<Polyline> rings = geometry::pathPolylines(*other.path(), geometry::kOutlineFlattenTolerance);
  return std::any_of(starts.begin(), starts.end(), [&](Point p) { return geometry::pointInRings(p, rings); });
}

std::vector<Point> subpathStarts(const ObjectView& object) {
  std::vector<Point> out;
  for (const auto& subpath : object.path()->subpaths) {
    if (!subpath.anchors.empty()) out.push_back(subpath.anchors.front().p);
  }
  return out;
}

std::vector<Point> runStarts(const std::vector<Polyline>& runs) {
  std::vector<Point> out;
  for (const Polyline& run : runs) out.push_back(run.front());
  return out;
}

}  // namespace

// Estimates how far an object's stitches can reach beyond its path, from the parameters alone. An
// empty box is returned unchanged, so that growing it cannot make it look like a real area.
Box stitchExtent(const ObjectView& object) {
  const Box box = geometry::pathBox(object.path());
  if (geometry::isEmptyBox(box)) return box;
  double reach = kExtentMarginMm;
  const model::StitchParams& params = object.params();
  if (const auto* satin = params.as<model::SatinParams>()) reach += satinReachOf(*satin);
  if (const auto* applique = params.as<model::AppliqueParams>()) {
    if (applique->coverStitch == model::AppliqueCover::kSatin) reach += applique->coverWidthMm / 2;
  }
  if (const auto* running = params.as<model::RunningParams>()) {
    const model::RunningStyle s = running->style;
    if (s == model::RunningStyle::kChain || s == model::RunningStyle::kRope || s == model::RunningStyle::kCross) {
      reach += running->styleWidthMm.value_or(kStyleWidthDefaultMm) / 2;
    }
  }
  if (const auto* fill = params.as<model::FillParams>()) reach += fillReach(*fill, box);
  return grown(box, reach);
}

// Builds a test that says whether two fills can swap places without affecting each other. It
// answers true only when each step proves it; unsuitable types, open paths, missing stitches and
// unfinished searches all give false.
PairIsolated fillPairIsolated(const std::shared_ptr<const StitchPlan>& plan, const std::vector<ObjectViewRef>&) {
  auto paths = std::make_shared<std::unordered_map<std::string, std::vector<Polyline>>>(stitchPathsOf(plan));
  // The counter and the stitch paths are shared, so copies of the returned function use one
  // budget. Once it is spent each further pair is refused.
  auto calls = std::make_shared<int>(0);
  return [paths, calls](const ObjectView& a, const ObjectView& b) {
    if (++*calls > kMaxFillPairTests) return false;
    const auto* fa = a.params().as<model::FillParams>();
    const auto* fb = b.params().as<model::FillParams>();
    if (!fa || !fb || a.isStitchGlyph() || b.isStitchGlyph() || !closedOnly(a) || !closedOnly(b)) return false;
    // Each margin is the fixed distance plus the fill's own reach. With reaches of 0.5 and 0.2 mm
    // the margins are 0.8 and 0.5, so the outlines must be more than 1.3 mm apart.
    const double ma = kFillMarginMm + fillReach(*fa, geometry::pathBox(a.path()));
    const double mb = kFillMarginMm + fillReach(*fb, geometry::pathBox(b.path()));
    const auto outlines = geometry::pathsClosestPoints(a.path(), b.path());
    if (!outlines || !outlines->complete || !(outlines->distance > ma + mb)) return false;
    if (startsInside(subpathStarts(a), b) || startsInside(subpathStarts(b), a)) return false;
    auto sa = paths->find(a.id()), sb = paths->find(b.id());
    if (sa == paths->end() || sb == paths->end() || sa->second.empty() || sb->second.empty()) return false;
    const auto treeA = treeOf(sa->second), treeB = treeOf(sb->second);
    // The planned stitches may stray from the outline, so they are measured too: those of one
    // object must keep clear of the other's outline and must not start inside it. The second test
    // below does the same the other way round.
    if (!apart(treeA, geometry::pathOutlineTree(b.path()), mb + kStitchClearanceMm) ||
        startsInside(runStarts(sa->second), b)) {
      return false;
    }
    if (!apart(treeB, geometry::pathOutlineTree(a.path()), ma + kStitchClearanceMm) ||
        startsInside(runStarts(sb->second), a)) {
      return false;
    }
    return apart(treeA, treeB, kStitchPathsApartMm);
  };
}

// Prepares the constraints and returns the function that applies them. The fixed flags and keys
// need an entry for each object, while the list of stitch boxes may be shorter or hold empty
// boxes.
OrderRepair orderRepairer(const std::vector<ObjectViewRef>& objects, const std::vector<bool>& fixed,
                          const std::vector<Box>& stitchBoxes, const std::vector<std::string>& keys,
                          const PairIsolated& isolated) {
  const std::size_t n = objects.size();
  std::vector<std::string> current;
  std::unordered_map<std::string, std::size_t> indexOf;
  for (std::size_t i = 0; i < n; ++i) current.push_back(objects[i]->id()), indexOf.emplace(objects[i]->id(), i);
  std::vector<Box> boxes(n);
  std::vector<int> stopSegment(n, 0);
  int stops = 0;
  for (std::size_t i = 0; i < n; ++i) {
    boxes[i] = stitchExtent(*objects[i]);
    if (i < stitchBoxes.size() && !geometry::isEmptyBox(stitchBoxes[i])) {
      const Box s = grown(stitchBoxes[i], kExtentMarginMm);
      // The estimate and the measured stitch box are united, so a pair counts as touching if
      // either of them says so.
      boxes[i] = geometry::isEmptyBox(boxes[i])
                     ? s
                     : Box{std::min(boxes[i].minX, s.minX), std::min(boxes[i].minY, s.minY),
                           std::max(boxes[i].maxX, s.maxX), std::max(boxes[i].maxY, s.maxY)};
    }
    // An object with a stop still belongs to the segment it ends, as the counter rises only
    // afterwards. For A, B with a stop, and C the segments are 0, 0 and 1.
    stopSegment[i] = stops;
    if (takesPart(*objects[i]) && objects[i]->flags().stopAfter) ++stops;
  }
  // Constraints by object index: before[o] lists every a that must stay before o.
  auto before = std::make_shared<std::vector<std::vector<std::size_t>>>(n);
  auto after = std::make_shared<std::vector<std::vector<std::size_t>>>(n);
  // Comparing all pairs is given up beyond 2000 objects. The returned function then answers with
  // the current order.
  bool overBudget = static_cast<long long>(n) * static_cast<long long>(n) / 2 > kMaxPairChecks;
  std::size_t count = 0;
  for (std::size_t o = 0; o < n && !overBudget; ++o) {
    const bool po = takesPart(*objects[o]);
    for (std::size_t a = 0; a < o && !overBudget; ++a) {
      const bool pa = takesPart(*objects[a]);
      // Objects in different stop segments keep their order, and everything before a stopping
      // object stays before it. Without the second part an object of the same segment could slip
      // behind the stop.
      bool keep = stopSegment[a] != stopSegment[o] || (po && objects[o]->flags().stopAfter);
      // The isolation test is the expensive part and has a budget of its own, so it is asked only
      // for pairs whose boxes touch.
      if (!keep && pa && po && extentsTouch(boxes[a], boxes[o])) keep = !isolated(*objects[a], *objects[o]);
      if (!keep) continue;
      (*before)[o].push_back(a), (*after)[a].push_back(o);
      overBudget = ++count > kMaxConstraints;
    }
  }
  // Captures by value, so the function owns copies of the lists and can outlive this call. The
  // constraint lists are shared between its copies.
  return [=](const std::vector<std::string>& proposal) -> std::vector<std::string> {
    if (overBudget || proposal.size() != n) return current;
    std::vector<std::size_t> order;
    std::vector<bool> seen(n, false);
    for (const std::string& id : proposal) {
      auto it = indexOf.find(id);
      // An unknown or repeated id means the proposal is no permutation of the objects, and the
      // current order is returned whole.
      if (it == indexOf.end() || seen[it->second]) return current;
      seen[it->second] = true;
      order.push_back(it->second);
    }
    // The two arrays are inverses of each other, object by position and position by object, and
    // must be changed together.
    std::vector<std::size_t> now(n), pos(n);
    for (std::size_t i = 0; i < n; ++i) now[i] = pos[i] = i;
    long long checks = 0;
    // Checks an object against both its predecessors and successors, so testing just the objects
    // that moved covers each constraint a move can break. Running out of budget counts as a
    // violation, which takes the unproven move back.
    auto holds = [&](std::size_t x) {
      for (std::size_t a : (*before)[x]) {
        if (++checks > kMaxConstraintChecks || pos[a] > pos[x]) return false;
      }
      for (std::size_t o : (*after)[x]) {
        if (++checks > kMaxConstraintChecks || pos[x] > pos[o]) return false;
      }
      return true;
    };
    for (std::size_t h = 0; h < n && checks <= kMaxConstraintChecks; ++h) {
      const std::size_t f = order[h];
      const std::size_t w = pos[f];
      // Objects only move forward, and only onto a place held by an unfixed object with the same
      // key. The sequence of keys along the order therefore never changes.
      if (w <= h || fixed[f] || fixed[now[h]] || keys[f] != keys[now[h]]) continue;
      // Places held by fixed objects or other keys are left out and keep their occupants. Moving C
      // to the front of A, B, C gives C, A, B; if B is fixed, the slots are 0 and 2 and the result
      // is C, B, A.
      std::vector<std::size_t> slots;
      for (std::size_t p = h; p <= w; ++p) {
        if (!fixed[now[p]] && keys[now[p]] == keys[f]) slots.push_back(p);
      }
      std::vector<std::size_t> moved;
      for (std::size_t p : slots) moved.push_back(now[p]);
      // f takes the first slot; the others each move one slot later.
      std::vector<std::size_t> shifted{f};
      for (std::size_t x : moved) {
        if (x != f) shifted.push_back(x);
      }
      for (std::size_t k = 0; k < slots.size(); ++k) now[slots[k]] = shifted[k], pos[shifted[k]] = slots[k];
      const bool ok = std::all_of(shifted.begin(), shifted.end(), holds);
      // Restores both arrays from the saved occupants, so the order satisfies the constraints
      // again before the next target is tried.
      if (!ok) {
        for (std::size_t k = 0; k < slots.size(); ++k) now[slots[k]] = moved[k], pos[moved[k]] = slots[k];
      }
    }
    std::vector<std::string> out;
    for (std::size_t i : now) out.push_back(objects[i]->id());
    return out;
  };
}

}  // namespace tsr::plan::internal
