// The checks that walk the whole plan: thread piled up in one place and
// series of stitches too short for the machine to form.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/js_number.h"
#include "common/js_round.h"
#include "plan/internal/design_check_support.h"

namespace tsr::plan::internal {

using geometry::Point;

namespace {

constexpr double kPiecePerMm = 0.5;       // thread is credited in pieces of at most this
// Compared with a block's average, so a pile needs more than 108 mm of thread within its 9 mm².
constexpr double kPileThreshold = 12;     // mm of thread per mm² in a 3 × 3 mm block
constexpr double kNormalFillDensity = 4.2;
constexpr double kHotspotSeparation = 5;  // cells of 1 mm
constexpr std::size_t kMaxHotspots = 15;
constexpr std::size_t kPileGroupsReported = 3;
constexpr double kMicroStitchMm = 0.3;
constexpr int kMicroSeriesMinimum = 8;
constexpr std::size_t kMicroSeriesReported = 3;

// Packs both cell numbers into one key, the column in the upper half and the row in the lower. The
// mask stops a negative row from spilling into the column: column 1 and row -1 give
// 0x00000001ffffffff. Keys are unique as long as both numbers fit in 32 bits.
std::int64_t cellKey(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }

// The thread total includes pieces without an owner, so it can exceed the sum of the credits.
struct PileCell {
  std::int64_t cx = 0, cy = 0;
  double thread = 0;
  std::vector<std::pair<int, double>> credits{};  // object index, thread
};

// Cells in the order thread first reached them, so that equal densities
// are taken in a stable order.
class PileGrid {
 public:
  void add(double x, double y, double thread, int owner) {
    // Rounding to the nearest millimetre puts a cell's centre on whole coordinates, which is why
    // cell numbers can be reported as positions.
    const auto cx = static_cast<std::int64_t>(jsRound(x)), cy = static_cast<std::int64_t>(jsRound(y));
    // The index stored is the slot the new cell is about to take, so the push has to follow at
    // once. The reference is fetched only afterwards, because the push may move the cells.
    auto [it, added] = m_index.try_emplace(cellKey(cx, cy), m_cells.size());
    if (added) m_cells.push_back({cx, cy});
    PileCell& cell = m_cells[it->second];
    cell.thread += thread;
    // Unowned thread still counts towards density; it just gives nobody credit.
    if (owner < 0) return;
    auto credit = std::find_if(cell.credits.begin(), cell.credits.end(), [&](auto& c) { return c.first == owner; });
    if (credit == cell.credits.end()) cell.credits.push_back({owner, thread});
    else credit->second += thread;
  }
  // Returns null for a cell that thread never reached. The pointer is valid only until the next
  // add.
  const PileCell* at(std::int64_t cx, std::int64_t cy) const {
    auto it = m_index.find(cellKey(cx, cy));
    return it == m_index.end() ? nullptr : &m_cells[it->second];
  }
  const std::vector<PileCell>& cells() const { return m_cells; }

  double blockDensity(std::int64_t cx, std::int64_t cy) const {
    double sum = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (const PileCell* cell = at(cx + dx, cy + dy)) sum += cell->thread;
      }
    }
    // Nine cells of 1 mm² each, so the sum becomes millimetres of thread per mm². Cells without
    // thread count as zero.
    return sum / 9;
  }

  // The object with the most thread credited in the 3 × 3 block, the first
  // in the list on ties; -1 without credits.
  int blockOwner(std::int64_t cx, std::int64_t cy, std::size_t objectCount) const {
    // Every credited owner is used as an index here, so objectCount must cover the object list the
    // owners were taken from.
    std::vector<double> thread(objectCount, 0);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (const PileCell* cell = at(cx + dx, cy + dy)) {
          for (const auto& [owner, t] : cell->credits) thread[static_cast<std::size_t>(owner)] += t;
        }
      }
    }
    int best = -1;
    for (std::size_t i = 0; i < objectCount; ++i) {
      if (thread[i] > 0 && (best < 0 || thread[i] > thread[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
    }
    return best;
  }

 private:
  std::unordered_map<std::int64_t, std::size_t> m_index;
  std::vector<PileCell> m_cells;
};

struct Hotspot {
  std::int64_t cx = 0, cy = 0;
  double density = 0;
  int owner = -1;
};

// Spreads the thread of each stitch over the cells it crosses. Only a segment between two
// successive stitch commands lays thread; one that starts or ends at another command is skipped.
// The piece is credited to the owner of the command at its end, so owners needs an entry for each
// command.
PileGrid depositThread(const StitchPlan& plan, const std::vector<int>& owners) {
  PileGrid grid;
  const auto& s = plan.stitches;
  for (std::size_t k = 1; k < s.size(); ++k) {
    if (s[k].cmd != StitchCmd::kStitch || s[k - 1].cmd != StitchCmd::kStitch) continue;
    const double dx = s[k].x - s[k - 1].x, dy = s[k].y - s[k - 1].y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A stitch of 1.3 mm makes 3 pieces of about 0.43 mm, placed at 1/6, 1/2 and 5/6 of its
    // length. At least one piece is made, which avoids dividing by zero for a stitch of no length.
    const double n = std::max(1.0, std::ceil(length / kPiecePerMm));
    for (double i = 0; i < n; ++i) {
      const double t = (i + 0.5) / n;
      grid.add(s[k - 1].x + dx * t, s[k - 1].y + dy * t, length / n, owners[k]);
    }
  }
  return grid;
}

constexpr std::pair<int, int> kCellThenNeighbours[] = {{0, 0},  {-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                       {0, 1},  {1, -1},  {1, 0},  {1, 1}};

// Picks the densest blocks that lie well apart. Neighbours of a threaded cell are tried as centres
// too, since the densest block may be centred on a cell holding no thread itself.
std::vector<Hotspot> chooseHotspots(const PileGrid& grid) {
  std::vector<Hotspot> candidates;
  std::unordered_set<std::int64_t> seen;
  for (const PileCell& cell : grid.cells()) {
    if (!(cell.thread > 0)) continue;
    // The cell itself first: of equal blocks around a pile, the one centred
    // on thread marks the spot.
    for (auto [dx, dy] : kCellThenNeighbours) {
      const std::int64_t cx = cell.cx + dx, cy = cell.cy + dy;
      // Neighbouring cells share most of their candidate centres, so each centre is evaluated only
      // the first time it turns up.
      if (!seen.insert(cellKey(cx, cy)).second) continue;
      const double density = grid.blockDensity(cx, cy);
      if (density > kPileThreshold) candidates.push_back({cx, cy, density});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Hotspot& a, const Hotspot& b) { return a.density > b.density; });
  std::vector<Hotspot> chosen;
  // Taking the candidates densest first means a spot can only be displaced by one at least as
  // dense. A centre 3 and 4 cells away is at distance 5 and is dropped, one 6 cells away is kept.
  for (const Hotspot& c : candidates) {
    if (chosen.size() >= kMaxHotspots) break;
    const bool near = std::any_of(chosen.begin(), chosen.end(), [&](const Hotspot& h) {
      const double dx = static_cast<double>(h.cx - c.cx), dy = static_cast<double>(h.cy - c.cy);
      return std::sqrt(dx * dx + dy * dy) <= kHotspotSeparation;
    });
    if (!near) chosen.push_back(c);
  }
  return chosen;
}

std::string cellText(std::int64_t c) { return toFixedText(static_cast<double>(c), 0); }

}  // namespace

// Prints the value once with 60 extra digits to see whether it sits exactly on a half, then prints
// it for real. With no decimals, 2.5 is a true half and gives 3. With two decimals 1.005 gives
// 1.00, because its binary value is slightly below the half.
std::string toFixedText(double value, int decimals) {
  if (!std::isfinite(value)) return formatNumber(value);
  // The exact expansion tells a true half, which printf would round to even.
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.*f", decimals + 60, std::fabs(value));
  std::string digits(exact);
  const std::size_t point = digits.find('.');
  const std::size_t cut = point + 1 + static_cast<std::size_t>(decimals);
  const bool half = digits[cut] == '5' && digits.find_first_not_of('0', cut + 1) == std::string::npos;
  // A quarter of the last place pushes a true half clearly upwards without reaching the next step:
  // 2.5 becomes 2.75 and prints as 3.
  const double magnitude = half ? std::fabs(value) + std::pow(10.0, -decimals) / 4 : std::fabs(value);
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, magnitude);
  // The sign comes from the value and not from the rounded digits, so -0.4 without decimals gives
  // -0, whereas a negative zero gives 0.
  return (value < 0 ? "-" : "") + std::string(text);
}

// Squared distances are enough for comparing. The test with <= is what lets a later object take
// over on a tie.
int nearestVisibleObject(const std::vector<CheckedObject>& objects, Point point) {
  int best = -1;
  double bestD = INFINITY;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i].view->visible()) continue;
    for (const Point& p : objects[i].stitches) {
      const double d = (p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y);
      if (d <= bestD) bestD = d, best = static_cast<int>(i);
    }
  }
  return best;
}

// Hidden objects never enter the lookup, so their commands keep -1. Should an id occur twice, the
// first visible object holds it.
std::vector<int> visibleOwnerPerCommand(const StitchPlan& plan, const std::vector<OwnerRange>& ranges,
                                        const std::vector<CheckedObject>& objects) {
  std::unordered_map<std::string, int> byId;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].view->visible()) byId.try_emplace(objects[i].view->id(), static_cast<int>(i));
  }
  std::vector<int> owners(plan.stitches.size(), -1);
  for (const OwnerRange& range : ranges) {
    auto it = byId.find(range.objectId);
    if (it == byId.end()) continue;
    // Ranges are clipped to the plan at both ends, so one that reaches beyond it cannot write
    // outside the list.
    const int end = std::min(range.end, static_cast<int>(owners.size()));
    for (int k = std::max(0, range.start); k < end; ++k) owners[static_cast<std::size_t>(k)] = it->second;
  }
  return owners;
}

// Reports piles grouped by the object that causes them, at most three objects. The hotspots come
// densest first and keep that order, so the groups are ranked by their worst spot and the first
// spot of a group is its worst.
void appendThreadPileChecks(const StitchPlan& plan, const std::vector<int>& owners,
                            const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out) {
  const PileGrid grid = depositThread(plan, owners);
  std::vector<Hotspot> hotspots = chooseHotspots(grid);
  std::vector<int> groupOrder;
  for (Hotspot& h : hotspots) {
    h.owner = grid.blockOwner(h.cx, h.cy, objects.size());
    // A block made up of unowned thread goes to the nearest visible object. If there is none, the
    // owner stays -1 and the spot is not reported.
    if (h.owner < 0) {
      h.owner = nearestVisibleObject(objects, {static_cast<double>(h.cx), static_cast<double>(h.cy)});
    }
    if (h.owner >= 0 && std::find(groupOrder.begin(), groupOrder.end(), h.owner) == groupOrder.end()) {
      groupOrder.push_back(h.owner);
    }
  }
  if (groupOrder.size() > kPileGroupsReported) groupOrder.resize(kPileGroupsReported);
  for (int owner : groupOrder) {
    std::vector<const Hotspot*> group;
    for (const Hotspot& h : hotspots) {
      if (h.owner == owner) group.push_back(&h);
    }
    const CheckedObject& object = objects[static_cast<std::size_t>(owner)];
    const Hotspot& top = *group.front();
    // Tells how many times denser than a normal fill the worst spot is: 14 / 4.2 is 3.33 and is
    // shown as 3.
    const std::string mult = formatNumber(jsRound(top.density / kNormalFillDensity));
    const Point at{static_cast<double>(top.cx), static_cast<double>(top.cy)};
    if (group.size() == 1) {
      out.push_back({object.view->id(), CheckSeverity::kError, "check.threadPile",
                     {{"name", object.view->name()}, {"x", cellText(top.cx)}, {"y", cellText(top.cy)}, {"mult", mult}},
                     at});
      continue;
    }
    std::string places;
    // Joins the cells into one text such as 12/7, 20/-3, in order of falling density.
    for (const Hotspot* h : group) places += (places.empty() ? "" : ", ") + cellText(h->cx) + "/" + cellText(h->cy);
    out.push_back({object.view->id(), CheckSeverity::kError, "check.threadPileGroup",
                   {{"name", object.view->name()},
                    {"n", formatNumber(static_cast<double>(group.size()))},
                    {"orte", places},
                    {"mult", mult}},
                   at});
  }
}

// Walks the commands once and collects unbroken series of short steps, then reports the longest.
// The length counts steps and not points, so the minimum of 8 needs nine stitches close together.
// The reported place is the last point of the series.
void appendMicroSeriesChecks(const StitchPlan& plan, const std::vector<CheckedObject>& objects,
                             std::vector<CheckMessage>& out) {
  struct Series {
    int length = 0;
    Point at{};
  };
  std::vector<Series> found;
  std::optional<Point> previous;
  Series current;
  // Keeps the running series if it is long enough and starts afresh either way, so calling it with
  // nothing collected does no harm.
  auto close = [&] {
    if (current.length >= kMicroSeriesMinimum) found.push_back(current);
    current = {};
  };
  for (const StitchCommand& c : plan.stitches) {
    if (c.cmd == StitchCmd::kStitch) {
      const Point p{c.x, c.y};
      if (previous && std::sqrt((p.x - previous->x) * (p.x - previous->x) + (p.y - previous->y) * (p.y - previous->y)) <
                          kMicroStitchMm) {
        ++current.length, current.at = p;
      } else {
        // A longer step ends the series, but its end point still becomes the start for measuring
        // the next one.
        close();
      }
      previous = p;
    } else if (c.cmd == StitchCmd::kTrim || c.cmd == StitchCmd::kColorChange || c.cmd == StitchCmd::kEnd) {
      close();
      // Forgetting the last point keeps the first stitch after a trim from being measured against
      // the one before it. Commands not named here leave both the series and the last point as
      // they are.
      previous.reset();
    }
  }
  // Catches a series that is still running when the commands run out.
  close();
  // Longest first; series of equal length stay in sewing order because the sort is stable.
  std::stable_sort(found.begin(), found.end(), [](const Series& a, const Series& b) { return a.length > b.length; });
  if (found.size() > kMicroSeriesReported) found.resize(kMicroSeriesReported);
  for (const Series& series : found) {
    const int owner = nearestVisibleObject(objects, series.at);
    if (owner < 0) continue;
    const model::ObjectView& object = *objects[static_cast<std::size_t>(owner)].view;
    out.push_back({object.id(), CheckSeverity::kError, "check.microSeries",
                   {{"name", object.name()},
                    {"n", formatNumber(series.length)},
                    {"x", toFixedText(series.at.x, 0)},
                    {"y", toFixedText(series.at.y, 0)}},
                   series.at});
  }
}

}  // namespace tsr::plan::internal
