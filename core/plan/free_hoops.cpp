/*
 * Proposes hoops for a design and the registration marks that tie successive hoopings together.
 * For free hoops, visible stitched objects become one box per group, overlapping boxes are merged,
 * and a hoop is centred on each result. Grid marks come from a short list of candidates on the
 * seams between neighbouring cells, whereas free hoops have their overlaps sampled and the sites
 * scored. Hoop order matters there: marks chosen for one hoop are counted when the next is
 * handled. Everything is computed from the arguments, with no state kept between calls.
 */
#include "plan/free_hoops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "geometry/path.h"
#include "model/object_queries.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;

namespace {

// Sizes within this of each other fit.
constexpr double kFitTolerance = 1e-6;
constexpr double kFlattenMm = 0.1;
// Grid marks sit this far outside the design and move by this step when taken.
constexpr double kOutsideMm = 5;
constexpr double kNudgeMm = 10;
// Bounds the search to 40 × 10 = 400 mm of travel, so it ends even when every position along the
// strip is taken.
constexpr int kMaxNudges = 40;
// Marks closer than this align the fabric poorly.
constexpr double kMarkSpacingMm = 40;
// One shared point fixes only the position of the next hooping; a second also fixes its rotation.
constexpr int kMarksPerSeam = 2;
// bestPair compares every site with every other, so 240 sites already mean 28,680 pairs.
constexpr std::size_t kMaxPairCandidates = 240;

bool holds(const HoopSize& hoop, double w, double h) { return w <= hoop.w + kFitTolerance && h <= hoop.h + kFitTolerance; }
double area(const HoopSize& s) { return s.w * s.h; }
Box united(const Box& a, const Box& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}
// The comparisons are strict, so boxes that merely share an edge do not overlap and keep separate
// hoops.
bool overlap(const Box& a, const Box& b) { return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY; }
bool shownStitched(const Json& o) {
  return model::objectVisible(o) && model::objectMode(o) != "none" && !model::objectFlag(o, "registration");
}

// The boxes of the design's groups in the order their first member comes.
std::vector<Box> groupBoxes(const Json& objects) {
  std::vector<Box> boxes;
  // Holds indices rather than pointers, because the vector of boxes may reallocate as it grows.
  std::map<std::string, std::size_t> slotOfGroup;
  for (const Json& o : objects) {
    if (!shownStitched(o)) continue;
    const Box box = geometry::pathBox(model::objectPath(o), kFlattenMm);
    if (geometry::isEmptyBox(box)) continue;
    const bool grouped = o.contains("groupId") && o["groupId"].is_string();
    if (grouped) {
      // The slot recorded for a new group is the one the push_back below is about to fill, so a
      // fresh entry must fall through to it. Empty boxes are skipped before this point, otherwise
      // the slot would belong to another box.
      auto [at, fresh] = slotOfGroup.try_emplace(o["groupId"].get<std::string>(), boxes.size());
      if (!fresh) {
        boxes[at->second] = united(boxes[at->second], box);
        continue;
      }
    }
    boxes.push_back(box);
  }
  return boxes;
}

// The first pair that overlaps and still fits together is replaced by its union at the end, until none is left.
void mergeOverlapping(std::vector<Box>& boxes, double maxW, double maxH) {
  // The scan restarts after each merge because the union may overlap boxes that neither part
  // touched. Every merge leaves one box fewer, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < boxes.size() && !merged; ++j) {
        const Box u = united(boxes[i], boxes[j]);
        if (!overlap(boxes[i], boxes[j]) || u.maxX - u.minX > maxW + kFitTolerance || u.maxY - u.minY > maxH + kFitTolerance) continue;
        // j is greater than i, so it is erased first; erasing i first would shift the box at j
        // down by one.
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        boxes.push_back(u);
        merged = true;
      }
    }
  }
}

// A possible mark position, the step that moves it back across the design when it is taken, and
// the strip it must stay in.
struct Candidate {
  Point at;
  Point step;
  Box strip;
};

// std::clamp is undefined when the upper bound is below the lower one; the inner max turns an
// inverted range into its minimum.
Point clampInto(Point p, const Box& b) { return {std::clamp(p.x, b.minX, std::max(b.minX, b.maxX)), std::clamp(p.y, b.minY, std::max(b.minY, b.maxY))}; }

// The overlap of two cells, inset by half a mark so the whole mark lies in both.
Box seamStrip(const HoopCell& a, const HoopCell& b, double half) {
  const Box o{std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.x + a.w, b.x + b.w), std::min(a.y + a.h, b.y + b.h)};
  Box inset{o.minX + half, o.minY + half, o.maxX - half, o.maxY - half};
  // A strip narrower than the mark keeps its middle.
  if (inset.minX > inset.maxX) inset.minX = inset.maxX = (o.minX + o.maxX) / 2;
  if (inset.minY > inset.maxY) inset.minY = inset.maxY = (o.minY + o.maxY) / 2;
  return inset;
}

// The order of the output is the order of preference. For each pair of neighbours the side with
// the larger coordinate comes first, then the opposite one. With seams centred on x = -59 and 59
// and a design from y = -60 to 60, this gives (-59, 65), (-59, -65), (59, 65), (59, -65), unless
// the strip ends sooner and clamping pulls a point in.
std::vector<Candidate> seamCandidates(const std::vector<HoopCell>& cells, const Box& design, double half) {
  std::vector<Candidate> out;
  for (const HoopCell& cell : cells) {
    for (const HoopCell& other : cells) {
      if (other.row == cell.row && other.col == cell.col + 1) {
        const Box s = seamStrip(cell, other, half);
        const double x = (s.minX + s.maxX) / 2;
        out.push_back({clampInto({x, design.maxY + kOutsideMm}, s), {0, -kNudgeMm}, s});
        out.push_back({clampInto({x, design.minY - kOutsideMm}, s), {0, kNudgeMm}, s});
      }
      if (other.col == cell.col && other.row == cell.row + 1) {
        const Box s = seamStrip(cell, other, half);
        const double y = (s.minY + s.maxY) / 2;
        out.push_back({clampInto({design.maxX + kOutsideMm, y}, s), {-kNudgeMm, 0}, s});
        out.push_back({clampInto({design.minX - kOutsideMm, y}, s), {kNudgeMm, 0}, s});
      }
    }
  }
  return out;
}

Box boxOf(const HoopCell& c) { return {c.x, c.y, c.x + c.w, c.y + c.h}; }
bool inBox(Point p, const Box& b) { return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY; }
double distanceToBox(Point p, const Box& b) {
  const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
  const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
  return std::hypot(dx, dy);
}
double gap(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Points across [from, to]: about one every 2 mm, 2 to 40 of them; one for a single point.
std::vector<double> steps(double from, double to) {
  const double length = to - from;
  if (length < 1e-9) return {(from + to) / 2};
  // A length of 34 mm gives 17 + 1 = 18 points, 2 mm apart; 94 mm would give 48 and is cut to 40,
  // about 2.4 mm apart. The minimum of 2 also keeps the divisor n - 1 from being zero.
  const int n = std::clamp(static_cast<int>(std::lround(length / 2)) + 1, 2, 40);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(from + length * i / (n - 1));
  return out;
}

struct MarkSite {
  Point at;
  double clearance;  // to the nearest obstacle, at most 10 mm counts
  int later;         // later hoops holding it too
};

// Samples the overlap of hoop k with each earlier hoop, inset by half a mark. Hoops covering x 0
// to 100 and 60 to 160, both 100 mm high, with 6 mm marks leave x 63 to 97 and y 3 to 97, which is
// 18 × 40 = 720 sites before obstacles are considered.
std::vector<MarkSite> markSites(const std::vector<HoopCell>& cells, std::size_t k, const std::vector<Box>& obstacles, double half) {
  std::vector<MarkSite> sites;
  const Box cell = boxOf(cells[k]);
  const auto holdsMark = [&](const Box& b, Point p) { return p.x - half >= b.minX && p.x + half <= b.maxX && p.y - half >= b.minY && p.y + half <= b.maxY; };
  for (std::size_t j = 0; j < k; ++j) {
    const Box earlier = boxOf(cells[j]);
    const Box o{std::max(cell.minX, earlier.minX) + half, std::max(cell.minY, earlier.minY) + half,
                std::min(cell.maxX, earlier.maxX) - half, std::min(cell.maxY, earlier.maxY) - half};
    if (o.minX > o.maxX || o.minY > o.maxY) continue;
    for (double y : steps(o.minY, o.maxY)) {
      for (double x : steps(o.minX, o.maxX)) {
        const Point p{x, y};
        // Adding and subtracting half can round differently, so a sample on the very edge is
        // tested again against both hoops.
        if (!holdsMark(cell, p) || !holdsMark(earlier, p)) continue;
        double clearance = std::numeric_limits<double>::infinity();
        for (const Box& b : obstacles) clearance = std::min(clearance, distanceToBox(p, b));
        // The distance is zero inside an obstacle, so those points drop out here too. Without
        // obstacles it stays infinite and is capped at 10 below, which keeps the scores finite.
        if (clearance < half) continue;
        int later = 0;
        for (std::size_t m = k + 1; m < cells.size(); ++m) later += inBox(p, boxOf(cells[m])) ? 1 : 0;
        sites.push_back({p, std::min(clearance, 10.0), later});
      }
    }
  }
  return sites;
}

// Far enough apart: everything the farthest pair reaches up to 40 mm, beyond it at least 40 mm and 70 % of it.
double spacingThreshold(double farthest) { return farthest <= kMarkSpacingMm ? farthest : std::max(kMarkSpacingMm, 0.7 * farthest); }

std::vector<MarkSite> thinned(std::vector<MarkSite> sites) {
  if (sites.size() <= kMaxPairCandidates) return sites;
  // Rounding the stride up keeps the result within the limit: 720 sites give a stride of 3 and 240
  // sites, 241 give a stride of 2 and 121.
  const std::size_t every = (sites.size() + kMaxPairCandidates - 1) / kMaxPairCandidates;
  std::vector<MarkSite> out;
  for (std::size_t i = 0; i < sites.size(); i += every) out.push_back(sites[i]);
  return out;
}

// Picks among pairs that pass the spacing threshold, which the farthest pair always does, so two
// sites are enough for a result; fewer give an empty one.
std::vector<Point> bestPair(const std::vector<MarkSite>& all) {
  const std::vector<MarkSite> sites = thinned(all);
  double farthest = 0;
  for (std::size_t i = 0; i < sites.size(); ++i)
    for (std::size_t j = i + 1; j < sites.size(); ++j) farthest = std::max(farthest, gap(sites[i].at, sites[j].at));
  const double threshold = spacingThreshold(farthest);
  double best = -1;
  std::vector<Point> out;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    for (std::size_t j = i + 1; j < sites.size(); ++j) {
      const double d = gap(sites[i].at, sites[j].at);
      if (d < threshold) continue;
      // The weights rank the criteria: being in one more later hoop outweighs any realistic
      // distance, and 1 mm of distance counts 100 while both clearances together add at most 20.
      // Equal scores keep the earlier pair.
      const double score = (sites[i].later + sites[j].later) * 1e6 + d * 100 + sites[i].clearance + sites[j].clearance;
      if (score > best) {
        best = score;
        out = {sites[i].at, sites[j].at};
      }
    }
  }
  return out;
}

// Chooses the site to go with a mark already shared, measuring each site by its nearest shared
// mark. The caller comes here only when exactly one mark is missing, so shared is not empty and
// the distances are finite.
std::vector<Point> bestSingle(const std::vector<MarkSite>& sites, const std::vector<Point>& shared) {
  const auto away = [&](Point p) {
    double d = std::numeric_limits<double>::infinity();
    for (Point s : shared) d = std::min(d, gap(p, s));
    return d;
  };
  double farthest = 0;
  for (const MarkSite& s : sites) farthest = std::max(farthest, away(s.at));
  const double threshold = spacingThreshold(farthest);
  double best = -1;
  std::vector<Point> out;
  for (const MarkSite& s : sites) {
    const double d = away(s.at);
    if (d < threshold) continue;
    const double score = s.later * 1e6 + d * 100 + s.clearance;
    if (score > best) {
      best = score;
      out = {s.at};
    }
  }
  return out;
}

std::vector<Point> sharedWithEarlier(const std::vector<HoopCell>& cells, std::size_t k, const std::vector<Point>& marks) {
  std::vector<Point> out;
  for (Point m : marks) {
    if (!inBox(m, boxOf(cells[k]))) continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (inBox(m, boxOf(cells[j]))) {
        out.push_back(m);
        // A mark lying in several earlier hoops must count once, or one mark could pass for two.
        break;
      }
    }
  }
  return out;
}

}  // namespace

HoopSize hoopSizeFor(const Box& bounds, const std::vector<HoopSize>& hoops, double margin) {
  const double w = bounds.maxX - bounds.minX + 2 * margin;
  const double h = bounds.maxY - bounds.minY + 2 * margin;
  const HoopSize* smallest = nullptr;
  const HoopSize* largest = nullptr;
  for (const HoopSize& hoop : hoops) {
    // Width is compared with width and height with height, so a hoop is not tried turned by 90
    // degrees. Bounds of 88 × 88 with a margin of 6 need exactly 100 × 100. Among equal areas the
    // first listed wins.
    if (holds(hoop, w, h) && (!smallest || area(hoop) < area(*smallest))) smallest = &hoop;
    if (!largest || area(hoop) > area(*largest)) largest = &hoop;
  }
  if (smallest) return *smallest;
  if (largest) return *largest;
  return {std::max(1.0, w), std::max(1.0, h)};
}

// Merging moves a union to the end of the list, so cell order, and with it col, can differ from
// object order.
std::vector<HoopCell> autoFreeHoops(const Json& objects, const std::vector<HoopSize>& hoops, double margin) {
  std::vector<Box> boxes = groupBoxes(objects);
  double maxW = 0;
  double maxH = 0;
  for (const HoopSize& hoop : hoops) {
    maxW = std::max(maxW, hoop.w);
    maxH = std::max(maxH, hoop.h);
  }
  mergeOverlapping(boxes, maxW, maxH);
  std::vector<HoopCell> cells;
  for (const Box& box : boxes) {
    const HoopSize size = hoopSizeFor(box, hoops, margin);
    const Point c{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    cells.push_back({.x = c.x - size.w / 2, .y = c.y - size.h / 2, .w = size.w, .h = size.h, .col = static_cast<int>(cells.size()), .row = 0, .rot = std::nullopt});
  }
  return cells;
}

std::optional<Point> gridRegistrationPoint(const std::vector<HoopCell>& cells, const std::vector<Point>& existing, const Box& design,
                                           double size) {
  const double half = size / 2;
  const std::vector<Candidate> candidates = seamCandidates(cells, design, half);
  if (candidates.empty()) return std::nullopt;
  // A position counts as taken when an existing mark's centre is less than half a mark away, 3 mm
  // for the default size.
  const auto free = [&](Point p) {
    return std::none_of(existing.begin(), existing.end(), [&](Point m) { return std::hypot(m.x - p.x, m.y - p.y) < half; });
  };
  for (const Candidate& c : candidates) {
    if (free(c.at)) return c.at;
  }
  const Candidate& first = candidates.front();
  Point at = first.at;
  // Reached only when all candidates are taken. From (-59, 65) the first step leads to (-59, 55);
  // clamping stops the walk at the end of the strip.
  for (int k = 0; k < kMaxNudges && !free(at); ++k) at = clampInto({at.x + first.step.x, at.y + first.step.y}, first.strip);
  return at;
}

}  // namespace tsr::plan

namespace tsr::plan {

MarkPlacement placeRegistrationMarks(const std::vector<HoopCell>& cells, const std::vector<Box>& obstacles,
                                     const std::vector<Point>& existing, double size) {
  MarkPlacement out;
  // Starts from the existing marks and grows with the new ones, so a mark placed for one hoop can
  // also serve later hoops.
  std::vector<Point> marks = existing;
  for (std::size_t k = 1; k < cells.size(); ++k) {
    const std::vector<Point> shared = sharedWithEarlier(cells, k, marks);
    const int needed = kMarksPerSeam - static_cast<int>(shared.size());
    // Two shared marks are enough here even if they lie close together; the second pass reports
    // their spacing.
    if (needed <= 0) continue;
    const std::vector<MarkSite> sites = markSites(cells, k, obstacles, size / 2);
    for (Point p : needed == 1 ? bestSingle(sites, shared) : bestPair(sites)) {
      marks.push_back(p);
      out.points.push_back(p);
    }
  }
  // The report waits until all marks are placed, because one added for a later hoop may also fall
  // into the overlap of an earlier one. A hoop is listed as unresolved or tight, not both. An
  // overlap of 16 × 16 mm leaves 10 × 10 mm for mark centres, at most about 14 mm apart, so it is
  // tight.
  for (std::size_t k = 1; k < cells.size(); ++k) {
    const std::vector<Point> shared = sharedWithEarlier(cells, k, marks);
    double farthest = 0;
    for (std::size_t i = 0; i < shared.size(); ++i)
      for (std::size_t j = i + 1; j < shared.size(); ++j) farthest = std::max(farthest, gap(shared[i], shared[j]));
    if (static_cast<int>(shared.size()) < kMarksPerSeam) out.unresolved.push_back(static_cast<int>(k) + 1);
    else if (farthest < kMarkSpacingMm) out.tight.push_back(static_cast<int>(k) + 1);
  }
  return out;
}

}  // namespace tsr::plan
