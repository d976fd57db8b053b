/*
 * Cuts an outline into parallel rows and links their needle points into runs. The fill normalises
 * its arguments into a key, takes the cached rows for it, widens and filters copies of them,
 * groups these into blocks and visits the blocks by nearest neighbour. Each row is then split into
 * needle points and either appended to the current run, if the connector passes the inside and
 * crossing tests, or used to start a new one. This happens in a work frame where rows are
 * horizontal, and a last step rotates the points back. Row tables are shared between fills, so
 * their rows are copied before being changed, while the crossing grid follows one growing run and
 * must be reset when that run restarts.
 */
#include "fill/row_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <unordered_map>

#include "common/cache_registry.h"
#include "common/js_number.h"
#include "fill/fill_error.h"
#include "fill/internal/work_frame.h"
#include "geometry/travel_routers.h"

namespace tsr::fill {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

// Absorbs rounding when positions in millimetres are compared, so that a grid point falling on a
// row end does not become a second needle point there.
constexpr double kEps = 1e-9;
// Needle points one row fill may place; beyond, the shape is far larger
// than any hoop and the fill fails instead of exhausting memory.
constexpr double kMaxRowStitches = 8'000'000;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

// Returns the index while some caller still holds it and builds a new one otherwise. The caller
// must keep the returned pointer for as long as it queries the index, because the table's own
// reference is weak.
std::shared_ptr<const SegmentIndex> RowTable::workIndex() const {
  std::shared_ptr<const SegmentIndex> index = m_workIndex.lock();
  if (!index) {
    index = std::make_shared<const SegmentIndex>(frame.workRings);
    m_workIndex = index;
  }
  return index;
}

// Brings the arguments into range before they serve as a cache key, so a spacing of 0.01 and one
// of 0.05 share a table. The angle is not reduced to one turn: 0 and 360 degrees make different
// keys.
RowKey rowKeyOf(double angleDeg, double spacingMm, double pullCompMm, double pullCompPct) {
  return {.angleDeg = std::isfinite(angleDeg) ? angleDeg : 0,
          .spacing = std::max(kMinSpacingMm, std::isfinite(spacingMm) ? spacingMm : kMinSpacingMm),
          .pullMm = std::max(0.0, std::isfinite(pullCompMm) ? pullCompMm : 0),
          .pullPct = std::max(0.0, std::isfinite(pullCompPct) ? pullCompPct : 0)};
}

// Looks up by the identity of the ring list first, then by the text key. A null ring list is
// treated as an empty one and is never cached, as there is no identity to file it under.
Result<RowTableRef> rowTableFor(const RingsRef& rings, const RowKey& rowKey) {
  using Tables = std::unordered_map<std::string, RowTableRef>;
  static const NamedIdentityCache<Rings, Tables> cache("fill.rowTable", [](const Tables& tables) {
    // The weight follows the table pointers to the rows and rings they own. The segment index is
    // left out because a table does not keep it alive.
    std::size_t weight = cacheWeight(tables);
    for (const auto& [key, table] : tables) {
      weight += cacheWeight(table->rowsRaw) + cacheWeight(table->frame.workRings);
    }
    return weight;
  });
  const double angleDeg = rowKey.angleDeg, spacing = rowKey.spacing;
  const std::string key = formatNumber(angleDeg) + "|" + formatNumber(spacing) + "|" +
                          formatNumber(rowKey.pullMm) + "|" + formatNumber(rowKey.pullPct);
  auto* entries = rings ? cache.find(rings) : nullptr;
  if (entries) {
    if (auto hit = entries->find(key); hit != entries->end()) return hit->second;
  }
  auto table = std::make_shared<RowTable>();
  // Without a frame the table stays empty and is cached like any other, which the row fill answers
  // with no runs. A failure in rowSegments returns before the table reaches the cache.
  std::optional<RowFrame> frame = rowFrame(rings ? *rings : Rings{}, angleDeg);
  if (frame) {
    table->frame = std::move(*frame);
    table->rowsRaw = TSR_TRY(rowSegments(table->frame.workRings, table->frame.workBox, spacing));
  }
  RowTableRef result = table;
  if (rings) cache.emplace(rings)[key] = result;
  return result;
}

namespace {

// Strict comparison: segments 0 to 5 and 5 to 9 merely touch and do not overlap, so they do not
// link two rows into one block.
bool overlapsOpen(const RowSegment& a, const RowSegment& b) { return a.x0 < b.x1 && b.x0 < a.x1; }

Point midpointOf(const RowSegment& s) { return {(s.x0 + s.x1) / 2, s.y}; }

// A block's place in the stitching order. When reversed, its rows are visited from last to first;
// the direction along each row is chosen later, when the needle points are known.
struct PlacedBlock {
  std::size_t index;
  bool reversed;
};

// Nearest-neighbour order of the blocks: ties keep the earlier block and
// its start.
std::vector<PlacedBlock> orderBlocks(const std::vector<std::vector<RowSegment>>& blocks) {
  std::vector<PlacedBlock> order;
  if (blocks.empty()) return order;
  std::vector<bool> used(blocks.size(), false);
  order.push_back({0, false});
  used[0] = true;
  // Distances are taken between midpoints of end rows, since the needle's real position depends on
  // row directions not yet decided.
  Point at = midpointOf(blocks[0].back());
  for (std::size_t step = 1; step < blocks.size(); ++step) {
    double best = std::numeric_limits<double>::infinity();
    PlacedBlock pick{0, false};
    bool found = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      if (used[b]) continue;
      const double ds = distance(at, midpointOf(blocks[b].front()));
      if (ds < best) best = ds, pick = {b, false}, found = true;
      const double de = distance(at, midpointOf(blocks[b].back()));
      if (de < best) best = de, pick = {b, true}, found = true;
    }
    // Distances that are not finite never beat best. Stopping here keeps the default pick, block
    // 0, from being placed a second time.
    if (!found) break;
    used[pick.index] = true;
    order.push_back(pick);
    at = midpointOf(pick.reversed ? blocks[pick.index].front() : blocks[pick.index].back());
  }
  return order;
}

// The needle points of the connector from p to q without its ends.
void appendConnector(Polyline& run, Point p, Point q, double L) {
  const double d = distance(p, q);
  // Equal steps no longer than L: 5 mm at L = 4 gives two steps and one point at 2.5 mm, while a
  // distance up to L gives no points at all.
  const int steps = static_cast<int>(std::ceil(d / L));
  for (int i = 1; i < steps; ++i) run.push_back(lerp(p, q, static_cast<double>(i) / steps));
}

}  // namespace

RowOffset standardRowOffset() {
  // The double modulo keeps the phase non-negative for negative rows: at L = 4, rows 0 to 3 start
  // at 0, 1, 2 and 3 mm, and row -1 at 3 mm like row 3.
  return {[](int row, double L) { return static_cast<double>(((row % 4) + 4) % 4) / 4 * L; }, 0};
}

RowOffset constantRowOffset(double phase) {
  return {[phase](int, double) { return phase; }, 0};
}

// Mixes both numbers in unsigned 32-bit arithmetic, where overflow wraps by definition, so the
// same pair gives the same result on each call. Adding 1 to the inputs keeps the pair (0, 0) from
// hashing to 0, which the shifts and multiplications below would leave at 0.
double rowHash(double a, double b) {
  auto toU32 = [](double v) {
    if (!std::isfinite(v)) return std::uint32_t{0};
    // The remainder is taken before the integer conversion so that large values fit; a negative
    // one wraps, with -1 becoming 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(std::trunc(v), 4294967296.0)));
  };
  std::uint32_t h = (toU32(a + 1) * 2654435761u) ^ (toU32(b + 1) * 2246822507u);
  h ^= h >> 15;
  h *= 739982445u;
  h ^= h >> 12;
  h *= 695872825u;
  h ^= h >> 15;
  return static_cast<double>(h) / 4294967296.0;
}

std::vector<double> splitRowStitches(double x0, double x1, double L, double offset,
                                     std::optional<RowJitter> jitter) {
  // A segment that one stitch can span gets its two ends and no grid point, whatever the phase.
  if (x1 - x0 <= L + kEps) return {x0, x1};
  // Jitter moves each point forward by less than c on a grid tightened to L - c, so neighbouring
  // points stay at most L apart. Capping c at L / 2 keeps them in order: at L = 4 and c = 1 the
  // gaps lie between 2 and 4 mm.
  const double c = jitter ? std::min(jitter->amountMm, L / 2) : 0;
  const double a = L - c;
  // The grid point at or below x0. It has to be tried as well, because jitter can push it past x0
  // into the row.
  const double start = std::floor((x0 - offset) / a) * a + offset;
  std::vector<double> kept;
  for (long long k = 0;; ++k) {
    const double u = start + static_cast<double>(k) * a;
    if (!(u < x1 - kEps)) break;
    const double position = jitter ? u + rowHash(jitter->row, static_cast<double>(k)) * c : u;
    if (position > x0 + kEps && position < x1 - kEps) kept.push_back(position);
  }
  // A stitch shorter than h at either end loses its inner point, and a gap that then exceeds L is
  // halved. Row 0 to 9 with L = 4 and offset 0.5 has grid points 0.5, 4.5 and 8.5; 0.5 becomes
  // 2.25 and 8.5 becomes 6.75, giving 0, 2.25, 4.5, 6.75, 9.
  const double h = std::min(1.0, L / 3);
  if (!kept.empty() && shorterThan(kept.front() - x0, h)) {
    kept.erase(kept.begin());
    const double next = kept.empty() ? x1 : kept.front();
    if (next - x0 > L + kEps) kept.insert(kept.begin(), (x0 + next) / 2);
  }
  // Mirrors the repair at the far end. It works on the list as the first repair left it, so an
  // inserted midpoint counts as the previous point here.
  if (!kept.empty() && shorterThan(x1 - kept.back(), h)) {
    kept.pop_back();
    const double previous = kept.empty() ? x0 : kept.back();
    if (x1 - previous > L + kEps) kept.push_back((previous + x1) / 2);
  }
  std::vector<double> out;
  out.reserve(kept.size() + 2);
  out.push_back(x0);
  out.insert(out.end(), kept.begin(), kept.end());
  out.push_back(x1);
  return out;
}

std::optional<RowFrame> rowFrame(const Rings& rings, double angleDeg) {
  std::optional<internal::WorkFrame> frame = internal::workFrame(rings, angleDeg, internal::FramePolicy::kCleanedRings);
  if (!frame) return std::nullopt;
  return RowFrame{std::move(frame->rings), frame->box, frame->centre};
}

Result<std::vector<std::vector<RowSegment>>> rowSegments(const Rings& workRings, const Box& workBox,
                                                         double spacing) {
  std::vector<std::vector<RowSegment>> rows;
  if (!(spacing > 0) || isEmptyBox(workBox)) return rows;
  // Rows sit in the middle of their spacing bands: a box 2 mm high at 0.4 mm spacing gets five
  // rows, at 0.2, 0.6, 1.0, 1.4 and 1.8 mm above its bottom.
  const double yFirst = workBox.minY + spacing / 2;
  int count = 0;
  while (count < kMaxRows && yFirst + count * spacing < workBox.maxY - kEps) ++count;
  if (count == 0) return rows;
  // Edges bucketed by the rows they may cross (a compressed table: a count
  // pass, then the fill), so each row tests only its own edges.
  struct Edge {
    Point a, b;
  };
  std::vector<Edge> edges;
  std::vector<std::pair<int, int>> spans;
  long long total = 0;
  for (const Polyline& ring : workRings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      Point a = ring[i];
      Point b = ring[(i + 1) % ring.size()];
      // A horizontal edge can never pass the crossing test below, and its zero height would be a
      // divisor in the intersection.
      if (a.y == b.y) continue;
      const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
      // Rounding outwards may register an edge with a neighbouring row it does not reach, which
      // costs one more test. Rounding inwards could lose a real crossing and upset the pairing of
      // the row's crossings.
      const int lo = static_cast<int>(std::max(0.0, std::floor((ymin - yFirst) / spacing)));
      const int hi = static_cast<int>(std::min<double>(count - 1, std::ceil((ymax - yFirst) / spacing)));
      if (hi < lo) continue;
      edges.push_back({a, b});
      spans.emplace_back(lo, hi);
      total += hi - lo + 1;
      // Checked while counting, before the table of this size is allocated.
      if (total > kMaxRowCrossings) {
        return fillFailure("fill outline too complex: more than " +
                           std::to_string(kMaxRowCrossings) + " row crossings");
      }
    }
  }
  // Counts are stored one place ahead, so the running sum turns them into slice starts: rows with
  // 2, 0 and 3 edges give 0, 2, 2, 5, and row r owns the entries from start[r] up to start[r + 1].
  std::vector<std::size_t> start(static_cast<std::size_t>(count) + 1, 0);
  for (auto [lo, hi] : spans) {
    for (int r = lo; r <= hi; ++r) ++start[static_cast<std::size_t>(r) + 1];
  }
  for (int r = 0; r < count; ++r) start[r + 1] += start[r];
  std::vector<int> bucket(static_cast<std::size_t>(total));
  // A separate write position per row, since start is still needed unchanged to read the slices.
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (std::size_t e = 0; e < spans.size(); ++e) {
    for (int r = spans[e].first; r <= spans[e].second; ++r) bucket[fill[r]++] = static_cast<int>(e);
  }
  rows.resize(static_cast<std::size_t>(count));
  std::vector<double> xs;
  for (int r = 0; r < count; ++r) {
    const double y = yFirst + r * spacing;
    xs.clear();
    for (std::size_t k = start[r]; k < start[r + 1]; ++k) {
      const Edge& e = edges[static_cast<std::size_t>(bucket[k])];
      // Each edge includes its lower end and excludes its upper one. A row through a vertex
      // between two rising edges thus meets one of them, and a row through a peak or valley meets
      // none or both, so a closed ring gives an even number of crossings.
      const bool spans = (e.a.y <= y && y < e.b.y) || (e.b.y <= y && y < e.a.y);
      if (!spans) continue;
      xs.push_back(e.a.x + (y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Even-odd pairing: crossings at 0, 3, 5 and 9 fill 0 to 3 and 5 to 9, leaving the hole
    // between them.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      if (xs[i + 1] - xs[i] < kShortestRowSegmentMm) continue;
      rows[r].push_back({r, y, xs[i], xs[i + 1]});
    }
  }
  return rows;
}

// A segment continues a block only when each overlaps just the other. Where an area forks or
// merges, new blocks start: a bar with two arms above it gives three blocks. The sweep needs each
// row's segments in order of x0.
std::vector<std::vector<RowSegment>> rowBlocks(const std::vector<std::vector<RowSegment>>& rows) {
  std::vector<std::vector<RowSegment>> blocks;
  std::vector<std::size_t> open;  // blocks whose last segment lies in the previous row
  int previousRow = -2;
  for (const std::vector<RowSegment>& row : rows) {
    if (row.empty()) continue;
    const int r = row.front().row;
    // A row without segments, whether outside the shape or emptied by a filter, ends the open
    // blocks, so a block never jumps over a row.
    if (r != previousRow + 1) open.clear();
    previousRow = r;
    std::vector<int> segHits(row.size(), 0), blockHits(open.size(), 0);
    std::vector<std::size_t> segBlock(row.size(), 0);
    for (std::size_t i = 0, j = 0; i < row.size() && j < open.size();) {
      const RowSegment& s = row[i];
      const RowSegment& o = blocks[open[j]].back();
      if (overlapsOpen(s, o)) {
        ++segHits[i];
        ++blockHits[j];
        // Holds the last block hit, which is the right one when there was a single hit; other
        // segments start a new block and do not use it.
        segBlock[i] = j;
      }
      // Whichever segment ends first can meet nothing further along the other row, so it is the
      // one to step past.
      if (s.x1 < o.x1) ++i; else ++j;
    }
    std::vector<std::size_t> next;
    next.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (segHits[i] == 1 && blockHits[segBlock[i]] == 1) {
        blocks[open[segBlock[i]]].push_back(row[i]);
        next.push_back(open[segBlock[i]]);
      } else {
        blocks.push_back({row[i]});
        next.push_back(blocks.size() - 1);
      }
    }
    open = std::move(next);
  }
  return blocks;
}

bool segmentInside(Point a, Point b, const SegmentIndex& index, double tol) {
  return segmentInsideIndex(a, b, index, tol);
}

bool segmentInside(Point a, Point b, const RingsRef& rings, double tol) {
  // Shorter connectors pass untested, which also spares building or looking up the index.
  if (distance(a, b) <= kInsideSampleStepMm) return true;
  return segmentInside(a, b, *segmentIndexFor(rings), tol);
}

namespace {

double outsideDistance(const SegmentIndex& index, Point p) { return index.contains(p) ? 0 : index.distance(p); }

// Whether every point between p and q (outside the rings by dp and dq)
// lies within reach of them. The distance to the rings changes by at most
// the distance moved, so no point of the piece lies farther than
// (dp + dq + |pq|) / 2; a piece that bound does not clear is halved, and one
// shorter than a sample step that does not clear it is refused.
bool pieceWithin(const SegmentIndex& index, Point p, double dp, Point q, double dq, double reach) {
  const double length = distance(p, q);
  // At a reach of 0.05, a piece 0.08 long with both ends on the rings passes at once, as its bound
  // is 0.04; one 0.12 long gives 0.06 and is halved.
  if ((dp + dq + length) / 2 <= reach) return true;
  // Bounds the recursion as well: each halving shortens the piece until it either clears the bound
  // or ends here.
  if (length < kStitchSampleMm) return false;
  const Point m = lerp(p, q, 0.5);
  const double dm = outsideDistance(index, m);
  if (dm > reach) return false;
  return pieceWithin(index, p, dp, m, dm, reach) && pieceWithin(index, m, dm, q, dq, reach);
}

}  // namespace

bool stitchInside(Point a, Point b, const SegmentIndex& index, double tol) {
  const double reach = std::max(tol, kInsideToleranceMm);
  const double length = distance(a, b);
  if (!std::isfinite(length)) return false;
  if (!(length > 0)) return true;
  // The cuts split the stitch where it meets the rings, so each piece lies wholly on one side and
  // its midpoint decides for all of it.
  const std::vector<double> cuts = index.segmentCuts(a, b);
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    const double u0 = cuts[k - 1], u1 = cuts[k];
    if (index.contains(lerp(a, b, (u0 + u1) / 2))) continue;
    // Inner cuts lie on the rings; the stitch's own ends may lie off them.
    const Point p = lerp(a, b, u0), q = lerp(a, b, u1);
    const double dp = k == 1 ? outsideDistance(index, a) : 0;
    const double dq = k + 1 == cuts.size() ? outsideDistance(index, b) : 0;
    if (dp > reach || dq > reach || !pieceWithin(index, p, dp, q, dq, reach)) return false;
  }
  return true;
}

// Touching does not count as crossing. The diagonals of a square cross, but a segment ending on
// the middle of a diagonal has one zero orientation and is let through, as are collinear overlaps.
bool properlyCross(Point a, Point b, Point c, Point d) {
  auto orient = [](Point p, Point q, Point r) {
    const double v = cross(subtract(q, p), subtract(r, p));
    return (v > 0) - (v < 0);
  };
  const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  return o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0 && o1 != o2 && o3 != o4;
}

namespace {

// Must hold before a box is turned into cell numbers: it rules out infinite, undefined and huge
// coordinates that would not convert to integers.
bool cellIndexable(const Box& box) {
  constexpr double kSafe = 9007199254740991.0;
  return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
         std::isfinite(box.maxY) && std::abs(box.minX / kCellSizeMm) < kSafe &&
         std::abs(box.maxX / kCellSizeMm) < kSafe && std::abs(box.minY / kCellSizeMm) < kSafe &&
         std::abs(box.maxY / kCellSizeMm) < kSafe;
}

// Counted in floating point and capped before the conversion, so a vast box cannot overflow. A box
// from x = 7 to 9 within one cell row spans two cells.
long long cellSpan(const Box& box) {
  const double w = std::floor(box.maxX / kCellSizeMm) - std::floor(box.minX / kCellSizeMm) + 1;
  const double h = std::floor(box.maxY / kCellSizeMm) - std::floor(box.minY / kCellSizeMm) + 1;
  const double cells = w * h;
  return cells > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(cells);
}

// Different cells may share a key. That only adds candidates to a query, since each candidate is
// still tested against its real coordinates.
long long cellKey(long long gx, long long gy) {
  return (gx * 73856093LL) ^ (gy * 19349663LL) ^ (gx << 32);
}

bool cellBoxesOverlap(const Box& a, const Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

}  // namespace

// Needed whenever the run is replaced, even at the same address, because the index would otherwise
// still describe the old points.
void CellGrid::reset(const Polyline* run) {
  m_run = run;
  m_boxes.clear();
  m_wide.clear();
  m_cells.clear();
}

void CellGrid::indexUpTo(std::size_t segments) {
  // The number of stored boxes doubles as the count of segments indexed, so each call adds just
  // the new ones. This relies on the run growing at its end and its earlier points staying put.
  for (std::size_t i = m_boxes.size(); i < segments; ++i) {
    Box box;
    extendBox(box, (*m_run)[i]);
    extendBox(box, (*m_run)[i + 1]);
    m_boxes.push_back(box);
    // Long segments go into a list that each cell query scans, instead of into hundreds of cells:
    // a diagonal from (0, 0) to (200, 200) would cover 26 by 26 cells, above the limit of 256.
    if (!cellIndexable(box) || cellSpan(box) > kMaxCellsPerBox) {
      m_wide.push_back(i);
      continue;
    }
    const long long gx0 = static_cast<long long>(std::floor(box.minX / kCellSizeMm));
    const long long gx1 = static_cast<long long>(std::floor(box.maxX / kCellSizeMm));
    const long long gy0 = static_cast<long long>(std::floor(box.minY / kCellSizeMm));
    const long long gy1 = static_cast<long long>(std::floor(box.maxY / kCellSizeMm));
    for (long long gx = gx0; gx <= gx1; ++gx) {
      for (long long gy = gy0; gy <= gy1; ++gy) m_cells[cellKey(gx, gy)].push_back(i);
    }
  }
}

bool CellGrid::testSegment(std::size_t i, Point a, Point b, const Box& query) const {
  if (!cellBoxesOverlap(m_boxes[i], query)) return false;
  return properlyCross(a, b, (*m_run)[i], (*m_run)[i + 1]);
}

bool CellGrid::crosses(Point a, Point b) {
  if (!m_run || m_run->size() < 3) return false;
  // The last segment ends where a new connector begins, so it is left out. A run of five points
  // has four segments, of which the first three are tested.
  const std::size_t segments = m_run->size() - 2;  // all but the last one
  indexUpTo(segments);
  Box query;
  extendBox(query, a);
  extendBox(query, b);
  // A query too large for the cells goes through all segments in turn, with the same answer.
  if (!cellIndexable(query) || cellSpan(query) > kMaxCellsPerBox) {
    for (std::size_t i = 0; i < segments; ++i) {
      if (testSegment(i, a, b, query)) return true;
    }
    return false;
  }
  for (std::size_t i : m_wide) {
    if (i < segments && testSegment(i, a, b, query)) return true;
  }
  const long long gx0 = static_cast<long long>(std::floor(query.minX / kCellSizeMm));
  const long long gx1 = static_cast<long long>(std::floor(query.maxX / kCellSizeMm));
  const long long gy0 = static_cast<long long>(std::floor(query.minY / kCellSizeMm));
  const long long gy1 = static_cast<long long>(std::floor(query.maxY / kCellSizeMm));
  for (long long gx = gx0; gx <= gx1; ++gx) {
    for (long long gy = gy0; gy <= gy1; ++gy) {
      auto found = m_cells.find(cellKey(gx, gy));
      if (found == m_cells.end()) continue;
      for (std::size_t i : found->second) {
        if (i < segments && testSegment(i, a, b, query)) return true;
      }
    }
  }
  return false;
}

Result<Runs> rowFill(const RingsRef& rings, double angleDeg, double spacingMm, double stitchLenMm,
                     const RowFillOptions& options) {
  const RowKey key = rowKeyOf(angleDeg, spacingMm, options.pullCompMm, options.pullCompPct);
  const double L = std::max(kMinStitchLenMm, std::isfinite(stitchLenMm) ? stitchLenMm : kMinStitchLenMm);
  const double spacing = key.spacing, pullMm = key.pullMm, pullPct = key.pullPct, angle = key.angleDeg;
  // The split length spaces needle points along the rows, while L governs the connectors between
  // them; they differ only when the caller sets a split length.
  double split = options.splitLenMm.value_or(L);
  if (!std::isfinite(split) || split <= 0) split = L;
  // Split lengths below the stitch floor come only from crosshatch's grid
  // step at the smallest spacings; the stitch bound below keeps them finite.
  split = std::max(split, kMinSpacingMm);
  RowTableRef table = TSR_TRY(rowTableFor(rings, key));
  if (table->rowsRaw.empty()) return Runs{};
  const RowFrame& frame = table->frame;

  // Pull compensation and the row filter, on copies of the cached rows.
  double zmax = 0;
  double stitchEstimate = 0;
  std::vector<std::vector<RowSegment>> rows(table->rowsRaw.size());
  for (std::size_t r = 0; r < table->rowsRaw.size(); ++r) {
    for (RowSegment s : table->rowsRaw[r]) {
      // The percentage applies to the whole row and half goes to each end, hence 200. A 10 mm row
      // with 0.2 mm and 10 % grows by 0.7 mm at each end, to 11.4 mm.
      const double z = pullMm + (s.x1 - s.x0) * pullPct / 200;
      zmax = std::max(zmax, z);
      s.x0 -= z;
      s.x1 += z;
      if (options.rowFilter) {
        for (const RowPiece& piece : options.rowFilter(s, frame.workBox, frame.centre)) {
          if (piece.x1 - piece.x0 > kShortestRowSegmentMm) rows[r].push_back({s.row, s.y, piece.x0, piece.x1});
        }
      } else {
        rows[r].push_back(s);
      }
    }
    // A filter may return pieces in any order and widening can reorder neighbours, while rowBlocks
    // depends on the order.
    std::sort(rows[r].begin(), rows[r].end(),
              [](const RowSegment& a, const RowSegment& b) { return a.x0 < b.x0; });
    // Counts stitches of half the split length plus the two ends, so 10 mm at 4 mm counts as 7.
    // The total is checked before any needle point is allocated.
    for (const RowSegment& s : rows[r]) stitchEstimate += (s.x1 - s.x0) / (split / 2) + 2;
  }
  if (stitchEstimate > kMaxRowStitches) {
    return fillFailure("fill too large: more than " + std::to_string(static_cast<long long>(kMaxRowStitches)) +
                       " stitches");
  }
  std::vector<std::vector<RowSegment>> blocks = rowBlocks(rows);
  if (blocks.size() > kMaxRowBlocks) {
    return fillFailure("fill outline too complex: more than " + std::to_string(kMaxRowBlocks) +
                       " row blocks");
  }

  // Filled by the first join that needs it and held until the fill returns, so the table's weak
  // reference stays valid and later joins reuse the same index.
  std::shared_ptr<const SegmentIndex> index;
  // Widened row ends lie up to zmax outside the outline, so connectors between them must be
  // allowed that much more.
  const double insideTol = zmax + kInsideToleranceMm;
  // Tests run from cheap to costly, and the crossing test comes last because it extends the grid.
  // Connectors shorter than kCrossingSkipBelowMm skip it.
  auto canJoin = [&](const Polyline& run, CellGrid& grid, Point p, Point q) {
    const double d = distance(p, q);
    if (d > 2 * L) return false;
    if (!index) index = table->workIndex();
    if (d > kInsideSampleStepMm && !segmentInside(p, q, *index, insideTol)) return false;
    if (!stitchInside(p, q, *index, insideTol)) return false;
    if (d >= kCrossingSkipBelowMm && grid.crosses(p, q)) return false;
    (void)run;
    return true;
  };

  Runs runs;
  Polyline current;
  CellGrid grid(&current);
  std::optional<Point> endPoint;
  for (const PlacedBlock& placed : orderBlocks(blocks)) {
    const std::vector<RowSegment>& block = blocks[placed.index];
    for (std::size_t k = 0; k < block.size(); ++k) {
      const RowSegment& s = block[placed.reversed ? block.size() - 1 - k : k];
      std::vector<double> xs =
          splitRowStitches(s.x0, s.x1, split, options.offset.at(s.row, split), options.offset.jitterOf(s.row));
      Polyline points;
      points.reserve(xs.size());
      for (double x : xs) points.push_back({x, s.y});
      // Starting each row at the end nearer to the last needle point produces the back-and-forth
      // path. A tie keeps left to right, as does the first row.
      if (endPoint && distance(points.back(), *endPoint) < distance(points.front(), *endPoint)) {
        std::reverse(points.begin(), points.end());
      }
      if (current.empty()) {
        current = std::move(points);
      } else if (canJoin(current, grid, current.back(), points.front())) {
        const Point p = current.back();
        appendConnector(current, p, points.front(), L);
        // Where the row starts on the run's last point, that point is skipped so the needle does
        // not enter twice at one spot.
        const bool same = distance(p, points.front()) < kEps;
        current.insert(current.end(), points.begin() + (same ? 1 : 0), points.end());
      } else {
        if (current.size() >= 2) runs.push_back(std::move(current));
        current = std::move(points);
        // The grid still points at the same variable, but its boxes belong to the run just
        // finished.
        grid.reset(&current);
      }
      endPoint = current.back();
    }
  }
  if (current.size() >= 2) runs.push_back(std::move(current));

  if (options.postProcess) runs = options.postProcess(std::move(runs));
  // Undoes the work frame's rotation, so it must use the same angle and centre, and comes after
  // postProcess, which works on horizontal rows.
  const double theta = radians(angle);
  for (Polyline& run : runs) {
    for (Point& p : run) p = rotate(p, -theta, frame.centre);
  }
  return runs;
}

}  // namespace tsr::fill
