#include "fill/row_core_hooks.h"

#include <algorithm>
#include <array>
#include <memory>

#include "common/cache_registry.h"
#include "fill/fill_driver.h"
#include "fill/fill_underlay.h"
#include "fill/row_fill.h"
#include "geometry/miter_offset.h"
#include "geometry/ring.h"
#include "geometry/segment_index.h"

namespace tsr {
namespace {

// The constructions pass plain ring lists, usually the same list for every
// connector of one call. The segment index of a list is kept with a copy
// of the list and reused only while the rings are equal point for point:
// a list at the same address may hold another shape in the next call.
const SegmentIndex& indexFor(const std::vector<Polyline>& rings) {
  struct Entry {
    std::vector<Polyline> rings;
    std::shared_ptr<const SegmentIndex> index;
  };
  constexpr std::size_t kEntries = 4;
  struct Entries {
    std::array<Entry, kEntries> entries;
    std::size_t next = 0;
  };
  static const NamedTable<Entries> indexes("fill.connectorIndex", [](const Entries& all) {
    std::size_t weight = sizeof(Entries);
    for (const Entry& e : all.entries) weight += cacheWeight(e.rings) + (e.index ? e.index->dataBytes() : 0);
    return weight;
  });
  auto& [entries, next] = indexes.instance();
  for (const Entry& e : entries) {
    if (e.index && e.rings == rings) return *e.index;
  }
  Entry& slot = entries[next];
  next = (next + 1) % kEntries;
  slot.rings = rings;
  slot.index = std::make_shared<const SegmentIndex>(rings);
  return *slot.index;
}

bool segmentInsideRings(Point a, Point b, const std::vector<Polyline>& rings, double tolerance) {
  // A connector with no interior sample always passes; the index is not
  // needed for it.
  if (distance(a, b) <= fill::kInsideSampleStepMm) return true;
  return fill::segmentInside(a, b, indexFor(rings), tolerance);
}

std::vector<double> splitStitches(double x0, double x1, double stitchLen, double offset,
                                  int jitterRow, double jitterMm) {
  std::optional<fill::RowJitter> jitter;
  if (jitterRow >= 0 && jitterMm > 0) jitter = fill::RowJitter{jitterRow, jitterMm};
  return fill::splitRowStitches(x0, x1, stitchLen, offset, jitter);
}

RowSegmentSpan spanOf(const fill::RowSegment& s) { return {s.row, s.y, s.x0, s.x1}; }
fill::RowSegment segmentOf(const RowSegmentSpan& s) { return {s.row, s.y, s.x0, s.x1}; }

std::vector<std::vector<RowSegmentSpan>> spansOf(const std::vector<std::vector<fill::RowSegment>>& lists) {
  std::vector<std::vector<RowSegmentSpan>> out(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    out[i].reserve(lists[i].size());
    for (const fill::RowSegment& s : lists[i]) out[i].push_back(spanOf(s));
  }
  return out;
}

Result<std::vector<std::vector<RowSegmentSpan>>> workRows(const std::vector<Polyline>& workRings,
                                                          double spacing) {
  Box box;
  for (const Polyline& ring : workRings) {
    for (Point p : ring) extendBox(box, p);
  }
  std::vector<std::vector<fill::RowSegment>> rows =
      TSR_TRY(fill::rowSegments(workRings, box, spacing));
  return spansOf(rows);
}

std::vector<std::vector<RowSegmentSpan>> blocksOf(const std::vector<std::vector<RowSegmentSpan>>& rows) {
  std::vector<std::vector<fill::RowSegment>> input(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    input[i].reserve(rows[i].size());
    for (const RowSegmentSpan& s : rows[i]) input[i].push_back(segmentOf(s));
  }
  return spansOf(fill::rowBlocks(input));
}

// The crossing grid indexes a run as it grows. It is kept for the run last
// asked about and started afresh when the caller's run is another one: a
// different object or buffer, a shorter run, or other points where the
// grid already looked.
bool crossesGrowingRun(const Polyline& run, Point a, Point b) {
  struct Tracked {
    const Polyline* run = nullptr;
    const Point* data = nullptr;
    std::size_t size = 0;
    Point first{};
    Point last{};
    fill::CellGrid grid{nullptr};
  };
  static const NamedTable<Tracked> growing("fill.growingRunGrid");
  Tracked& tracked = growing.instance();
  const bool same = tracked.run == &run && tracked.data == run.data() && run.size() >= tracked.size &&
                    tracked.size > 0 && run.front() == tracked.first &&
                    run[tracked.size - 1] == tracked.last;
  if (!same) tracked.grid.reset(&run);
  tracked.run = &run;
  tracked.data = run.data();
  tracked.size = run.size();
  if (!run.empty()) tracked.first = run.front(), tracked.last = run.back();
  return tracked.grid.crosses(a, b);
}

Polyline thinnedRun(const Polyline& run, const std::vector<Polyline>& rings, double stitchLen,
                    const std::vector<bool>* keep) {
  const auto inside = [&rings](Point a, Point b) {
    return segmentInsideRings(a, b, rings, fill::kInsideToleranceMm);
  };
  return fill::thinUnderlayRun(run, inside, std::max(fill::kMinStitchLenMm, stitchLen), keep);
}

double hashOf(int a, int b) { return fill::rowHash(a, b); }

void outlineRun(std::vector<Polyline>& runs, const std::vector<Polyline>& rings, double stitchLen) {
  fill::edgeContourRun(runs, rings, ringHoleFlags(rings), stitchLen);
}

}  // namespace

RowCoreHooks rowCoreHooks() {
  RowCoreHooks hooks;
  hooks.segmentInside = segmentInsideRings;
  hooks.splitRowStitches = splitStitches;
  hooks.rowSegments = workRows;
  hooks.rowBlocks = blocksOf;
  hooks.crossesRun = crossesGrowingRun;
  hooks.rowHash = hashOf;
  hooks.edgeContourRun = outlineRun;
  hooks.thinRun = thinnedRun;
  return hooks;
}

}  // namespace tsr
