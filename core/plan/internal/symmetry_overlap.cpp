// Symmetric counterparts that lie on one another: the copies stitch the
// same fabric twice, which a mirrored design almost never means.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/path.h"
#include "geometry/region.h"
#include "plan/internal/design_check_support.h"

namespace tsr::plan::internal {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using model::StitchMode;

namespace {

constexpr double kBoxSlackMm = 0.005;
constexpr double kMinOverlapAreaMm2 = 0.02;
constexpr double kOutlineToleranceMm = 0.05;
constexpr double kMinSegmentMm = 0.05;
constexpr double kParallelSine = 0.0001;
constexpr double kOnLineMm = 0.005;
constexpr double kMinSharedMm = 0.15;
constexpr int kMaxPairTests = 100000;
constexpr int kMaxSegmentTestsPerPair = 50000;
constexpr std::size_t kMaxFindings = 30;

// Holds a pointer into the caller's objects, so it must not outlive them. The box is computed once
// here because the pair loop reads it many times.
struct Counterpart {
  const CheckedObject* object = nullptr;
  std::string linkId;
  double variant = 0;
  Box box{};
};

// Nothing for an object that is hidden or sews no stitches, or whose symmetry entry lacks a string
// linkId or a numeric variant; such objects take no part in the check.
std::optional<Counterpart> counterpartOf(const CheckedObject& object) {
  const model::ObjectView& view = *object.view;
  if (!view.visible() || view.mode() == StitchMode::kNone) return std::nullopt;
  const Json& raw = view.raw();
  auto symmetry = raw.find("symmetry");
  if (symmetry == raw.end() || !symmetry->is_object()) return std::nullopt;
  auto link = symmetry->find("linkId");
  auto variant = symmetry->find("variant");
  if (link == symmetry->end() || !link->is_string() || variant == symmetry->end() || !variant->is_number()) {
    return std::nullopt;
  }
  return Counterpart{&object, link->get<std::string>(), variant->get<double>(), geometry::pathBox(view.path())};
}

// One open subpath is enough to make the object count as an outline. The test for empty is needed
// because all_of answers true for no subpaths.
bool isArea(const model::ObjectView& view) {
  const StitchMode mode = view.mode();
  if (mode != StitchMode::kFill && mode != StitchMode::kQuilt && mode != StitchMode::kApplique) return false;
  const auto& subpaths = view.path()->subpaths;
  return !subpaths.empty() && std::all_of(subpaths.begin(), subpaths.end(), [](auto& s) { return s.closed; });
}

// A failed intersection or region counts as no overlap, so it raises no warning. Areas that merely
// touch along an edge share no area and stay below the limit.
bool areasOverlap(const model::ObjectView& a, const model::ObjectView& b) {
  auto shared = geometry::intersectRings(*geometry::pathPolylines(a.path()), *geometry::pathPolylines(b.path()));
  if (!shared) return false;
  Result<geometry::Region> region = geometry::ringsRegion(*shared);
  return !region.isError() && geometry::regionArea(region.value()) > kMinOverlapAreaMm2;
}

struct Segment {
  Point a, b;
  double length = 0;
};

std::vector<Segment> outlineSegments(const model::ObjectView& view) {
  std::vector<Segment> out;
  for (const geometry::FlatPolyline& line : geometry::flattenPath(*view.path(), kOutlineToleranceMm)) {
    Polyline points = line.points;
    // Adds the closing edge. If the points already end where they began, that edge has length zero
    // and the length test below drops it, which also keeps zero out of the divisions in
    // collinearOverlap.
    if (line.closed && points.size() > 2) points.push_back(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
      const double length = std::sqrt(dx * dx + dy * dy);
      if (length >= kMinSegmentMm) out.push_back({points[i - 1], points[i], length});
    }
  }
  return out;
}

// The cross product of the two unit vectors is the sine of their angle, and its absolute value
// lets opposite directions match. Both ends of t are then projected onto s: for s from (0,0) to
// (10,0) and t from (12,0) to (8,0), ta is 12 and tb is 8, so they share 10 − 8 = 2 mm. Segments
// that only meet at an end share 0.
bool collinearOverlap(const Segment& s, const Segment& t) {
  const double ux = (s.b.x - s.a.x) / s.length, uy = (s.b.y - s.a.y) / s.length;
  const double vx = (t.b.x - t.a.x) / t.length, vy = (t.b.y - t.a.y) / t.length;
  if (std::fabs(ux * vy - uy * vx) > kParallelSine) return false;
  auto offLine = [&](Point p) { return std::fabs((p.x - s.a.x) * uy - (p.y - s.a.y) * ux); };
  if (offLine(t.a) > kOnLineMm || offLine(t.b) > kOnLineMm) return false;
  const double ta = (t.a.x - s.a.x) * ux + (t.a.y - s.a.y) * uy;
  const double tb = (t.b.x - s.a.x) * ux + (t.b.y - s.a.y) * uy;
  return std::min(s.length, std::max(ta, tb)) - std::max(0.0, std::min(ta, tb)) > kMinSharedMm;
}

bool outlinesOverlap(const model::ObjectView& a, const model::ObjectView& b) {
  const std::vector<Segment> first = outlineSegments(a), second = outlineSegments(b);
  int tests = 0;
  for (const Segment& s : first) {
    for (const Segment& t : second) {
      // Past the limit the pair counts as not overlapping; 250 by 200 segments still fit exactly.
      if (++tests > kMaxSegmentTestsPerPair) return false;
      if (collinearOverlap(s, t)) return true;
    }
  }
  return false;
}

}  // namespace

void appendSymmetryOverlapChecks(const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out) {
  std::vector<Counterpart> parts;
  for (const CheckedObject& object : objects) {
    if (auto part = counterpartOf(object); part && !geometry::isEmptyBox(part->box)) parts.push_back(*part);
  }
  // The break in the pair loop relies on this order: once one box starts right of a, so do the
  // later ones. Boxes with equal minX keep the order of the objects.
  std::stable_sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.box.minX < b.box.minX; });
  int pairTests = 0;
  std::size_t findings = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const Counterpart &a = parts[i], &b = parts[j];
      if (b.box.minX > a.box.maxX + kBoxSlackMm) break;
      // Either limit ends the whole check and keeps the findings so far. Pairs are counted before
      // their links are compared, so unrelated neighbours use up the limit too.
      if (++pairTests > kMaxPairTests || findings >= kMaxFindings) return;
      if (a.linkId != b.linkId || a.variant == b.variant) continue;
      if (b.box.minY > a.box.maxY + kBoxSlackMm || a.box.minY > b.box.maxY + kBoxSlackMm) continue;
      const model::ObjectView &va = *a.object->view, &vb = *b.object->view;
      const bool overlap = isArea(va) && isArea(vb) ? areasOverlap(va, vb) : outlinesOverlap(va, vb);
      if (!overlap) continue;
      // The middle of what the two boxes share, not of the stitches themselves: x ranges 0 to 10
      // and 6 to 20 give (6 + 10) / 2 = 8.
      const Point at{(std::max(a.box.minX, b.box.minX) + std::min(a.box.maxX, b.box.maxX)) / 2,
                     (std::max(a.box.minY, b.box.minY) + std::min(a.box.maxY, b.box.maxY)) / 2};
      // Only b is named, the one whose box starts further right, or the later object when both
      // start level.
      out.push_back({vb.id(), CheckSeverity::kWarn, "symmetry.overlap", {}, at});
      ++findings;
    }
  }
}

}  // namespace tsr::plan::internal
