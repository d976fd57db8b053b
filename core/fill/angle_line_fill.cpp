/*
 * Fills a shape with stitched rows whose direction follows a set of angle lines. The rings are
 * cleaned and the lines turned to agree, then the internal helpers cut the shape into groups of
 * rows. Those rows become serpentine blocks, which RowChain joins into as few breaks as its
 * connection tests allow. Last, each run is snapped and thinned, using the row ends that RowChain
 * recorded while stitching, so the chain must have stitched before its row ends are read.
 */
#include "fill/angle_line_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "common/js_math.h"
#include "fill/internal/angle_regions.h"
#include "fill/internal/angle_rows.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

using internal::AngleRow;
using internal::AngleShape;
using internal::RowKind;

// The fill's lengths after their floors.
struct AngleLengths {
  double spacing = 0;
  double stitch = 0;
  double split = 0;
  double pullMm = 0;
  double pullPct = 0;
};

AngleLengths lengthsOf(const AngleLineFillParams& params) {
  AngleLengths out;
  out.spacing = atLeast(params.spacing, kMinSpacingMm);
  out.stitch = atLeast(params.stitchLength, kMinStitchLenMm);
  // A split length that is zero, negative or not finite means no separate split, and the floored
  // stitch length takes its place.
  out.split = std::isfinite(params.splitLength) && params.splitLength > 0
                  ? std::max(kMinStitchLenMm, params.splitLength)
                  : out.stitch;
  out.pullMm = atLeast(params.pullCompMm, 0.0);
  out.pullPct = atLeast(params.pullCompPct, 0.0);
  return out;
}

// The lines with finite ends apart, each pointing the way of the one
// before.
std::vector<AngleLine> orientedLines(const std::vector<AngleLine>& input) {
  std::vector<AngleLine> lines;
  for (const AngleLine& line : input) {
    const bool finite = std::isfinite(line.start.x) && std::isfinite(line.start.y) &&
                        std::isfinite(line.end.x) && std::isfinite(line.end.y);
    if (finite && distance(line.start, line.end) > 1e-9) lines.push_back(line);
  }
  // Each line is compared with its predecessor after that one may have been turned, so the first
  // line sets the sense for all. With directions of 0, 170 and 20 degrees, the second turns to 350
  // and the third, 30 degrees from it, stays.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (dot(internal::lineDir(lines[k]), internal::lineDir(lines[k - 1])) < 0) {
      std::swap(lines[k].start, lines[k].end);
    }
  }
  return lines;
}

// One row interval of a serpentine block.
struct Interval {
  // Negative for parallels on a line's far side.
  int row = 0;
  // A point of the row is p + dir × t, with t running from t0 to t1.
  Point p, dir;
  double t0 = 0, t1 = 0;
  bool fan = false;
  // Read only when fan is set, to choose which way the row runs.
  Point pivot{};
};

struct Block {
  std::vector<Interval> rows;
};

// Each system's rows of every group grouped into serpentine blocks, in the
// order the systems first appear.
std::vector<Block> serpentineBlocks(const std::vector<std::vector<AngleRow>>& groups) {
  std::vector<Block> blocks;
  for (const std::vector<AngleRow>& rows : groups) {
    std::unordered_map<int, std::vector<const AngleRow*>> bySystem;
    std::vector<int> systems;
    for (const AngleRow& row : rows) {
      // The order of first appearance is kept apart because iterating the unordered map would give
      // the blocks an unspecified order, and with it the stitching.
      if (!bySystem.count(row.system)) systems.push_back(row.system);
      bySystem[row.system].push_back(&row);
    }
    for (int system : systems) {
      std::vector<const AngleRow*>& list = bySystem[system];
      std::stable_sort(list.begin(), list.end(), [](const AngleRow* a, const AngleRow* b) { return a->index < b->index; });
      std::vector<std::vector<RowSegment>> input;
      std::unordered_map<int, const AngleRow*> byIndex;
      for (const AngleRow* row : list) {
        std::vector<RowSegment> spans;
        // The positions t0 and t1 pass through rowBlocks as x0 and x1; the row index later brings
        // back the origin, direction and pivot that the spans do not carry.
        for (auto [t0, t1] : row->intervals) spans.push_back({row->index, 0, t0, t1});
        byIndex[row->index] = row;
        input.push_back(std::move(spans));
      }
      for (const std::vector<RowSegment>& block : rowBlocks(input)) {
        Block b;
        for (const RowSegment& span : block) {
          const AngleRow* row = byIndex[span.row];
          b.rows.push_back({span.row, row->p, row->dir, span.x0, span.x1, row->kind == RowKind::kFan, row->pivot});
        }
        // stitch reads the first and last row of each block, so an empty block must not get
        // through.
        if (!b.rows.empty()) blocks.push_back(std::move(b));
      }
    }
  }
  return blocks;
}

// Points closer than the snap distance to an earlier point of the run take
// its place; repeated points go. Returns per kept point whether a row end
// landed on it.
std::vector<bool> snapAndDedupe(Polyline& run, double radius, const std::set<std::pair<double, double>>& rowEnds) {
  // Grid cells are one snap distance wide and the caller's radius is no larger, so a point within
  // the radius lies in the same cell or one of its eight neighbours.
  std::unordered_map<long long, std::vector<std::size_t>> cells;
  // Different cells may share a key; the distance test below still decides whether a point
  // matches.
  auto key = [](long long i, long long j) { return i * 4000037LL + j; };
  Polyline out;
  std::vector<bool> ends;
  for (Point p : run) {
    // Row ends are matched by exact coordinates, so this must be asked before snapping moves the
    // point.
    const bool end = rowEnds.count({p.x, p.y}) > 0;
    const long long ci = static_cast<long long>(std::floor(p.x / kAnglePointSnapMm));
    const long long cj = static_cast<long long>(std::floor(p.y / kAnglePointSnapMm));
    std::optional<Point> snap;
    for (long long dj = -1; dj <= 1 && !snap; ++dj) {
      for (long long di = -1; di <= 1 && !snap; ++di) {
        const auto found = cells.find(key(ci + di, cj + dj));
        if (found == cells.end()) continue;
        for (std::size_t k : found->second) {
          if (distance(out[k], p) < radius) {
            snap = out[k];
            break;
          }
        }
      }
    }
    const Point q = snap.value_or(p);
    if (!out.empty() && out.back() == q) {
      // The dropped repeat hands its mark to the kept point; otherwise thinning could remove a row
      // end.
      ends.back() = ends.back() || end;
      continue;
    }
    // Only points that stayed in place enter the grid. A snapped point repeats a position that is
    // already there.
    if (!snap) cells[key(ci, cj)].push_back(out.size());
    out.push_back(q);
    ends.push_back(end);
  }
  run = std::move(out);
  return ends;
}

// The rows of the blocks stitched into runs: blocks taken by the nearest
// end, rows alternating within a block, each row continuing the current
// run directly, through a straight connector or through waypoints where
// the shape and the stitches laid allow.
class RowChain {
 public:
  // The index and the offset are held by reference and must outlive the chain. The tolerance grows
  // by the fixed pull compensation, because needles pushes row ends that far past the outline and
  // connectors start from there.
  RowChain(const SegmentIndex& index, const AngleLengths& lengths, const RowOffset& offset,
           std::vector<AngleGradientRow>* gradientRows)
      : m_index(index), m_len(lengths), m_offset(offset), m_gradientRows(gradientRows),
        m_tolerance(kInsideToleranceMm + lengths.pullMm) {}

  std::vector<Polyline> stitch(const std::vector<Block>& blocks);
  const std::set<std::pair<double, double>>& rowEnds() const { return m_rowEnds; }

 private:
  Polyline needles(const Interval& iv) const;
  bool clearLeg(Point a, Point b);
  std::optional<Polyline> viaWaypoints(Point q);
  void addRow(Polyline pts, int row, bool mayDetour);
  void stitchBlock(const Block& block, bool fromLast, bool startAtEnd);

  const SegmentIndex& m_index;
  AngleLengths m_len;
  const RowOffset& m_offset;
  // Null when the caller does not want the rows.
  std::vector<AngleGradientRow>* m_gradientRows;
  double m_tolerance;
  std::vector<Polyline> m_runs;
  Polyline m_current;
  // Bound to m_current by address, so addRow resets it whenever it replaces the run, though not
  // when it appends to it.
  CellGrid m_laid{&m_current};
  std::set<std::pair<double, double>> m_rowEnds;
  std::vector<Point> m_waypoints;  // sampled row ends of the block at hand
};

// Needle points of one interval, its ends widened by the pull compensation.
Polyline RowChain::needles(const Interval& iv) const {
  // The percentage covers the whole row, hence 200 for one end: a 10 mm row with 0.2 mm and 5 %
  // gains 0.2 + 0.25 = 0.45 mm at each end and becomes 10.9 mm long.
  const double z = m_len.pullMm + (iv.t1 - iv.t0) * m_len.pullPct / 200;
  // Parallels on a line's far side have negative indexes; their needle
  // points are not jittered.
  const std::optional<RowJitter> jitter = iv.row >= 0 ? m_offset.jitterOf(iv.row) : std::nullopt;
  Polyline pts;
  for (double t : splitRowStitches(iv.t0 - z, iv.t1 + z, m_len.split, m_offset.at(iv.row, m_len.split), jitter)) {
    pts.push_back(add(iv.p, scale(iv.dir, t)));
  }
  return pts;
}

// A leg from the current run's end that stays inside and crosses none of
// its stitches.
bool RowChain::clearLeg(Point a, Point b) {
  if (!segmentInside(a, b, m_index, m_tolerance)) return false;
  return distance(a, b) < kCrossingSkipBelowMm || !m_laid.crosses(a, b);
}

// The cheapest way from the current run's end to q through one or two
// waypoints.
std::optional<Polyline> RowChain::viaWaypoints(Point q) {
  const Point end = m_current.back();
  // A detour must cost less than this. With a stitch of 3 mm, a gap of 2 mm allows 12 mm and a gap
  // of 10 mm allows 35 mm.
  const double limit = std::max(4 * m_len.stitch, 3.5 * distance(end, q));
  std::optional<Polyline> best;
  double bestCost = limit;
  std::vector<Point> sample;
  // At most 24 waypoints are tried. The step rounds down, so the cap can cut the tail: 100
  // waypoints give a step of 4 and the picks 0, 4 and so on up to 92.
  const std::size_t every = std::max<std::size_t>(1, m_waypoints.size() / 24);
  for (std::size_t k = 0; k < m_waypoints.size() && sample.size() < 24; k += every) sample.push_back(m_waypoints[k]);
  for (Point w : sample) {
    // The cost is compared first, so the geometric tests run only for a waypoint that would
    // improve on the best.
    const double cost = distance(end, w) + distance(w, q);
    if (cost < bestCost && clearLeg(end, w) && clearLeg(w, q)) bestCost = cost, best = Polyline{w};
  }
  // Any route through one waypoint wins here, even if two waypoints would be shorter; the pairs
  // below start again from the full limit.
  if (best) return best;
  auto nearest = [&](Point to) {
    std::vector<Point> byDistance = sample;
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [&](Point a, Point b) { return distance(a, to) < distance(b, to); });
    // Six candidates at each end keep the search to 36 pairs instead of up to 576.
    if (byDistance.size() > 6) byDistance.resize(6);
    return byDistance;
  };
  for (Point w1 : nearest(end)) {
    for (Point w2 : nearest(q)) {
      const double cost = distance(end, w1) + distance(w1, w2) + distance(w2, q);
      if (cost < bestCost && clearLeg(end, w1) && clearLeg(w1, w2) && clearLeg(w2, q)) {
        bestCost = cost;
        best = Polyline{w1, w2};
      }
    }
  }
  return best;
}

// Tries the ways of joining from the plainest on: sharing the end point, a straight connector, a
// detour, and finally a new run. Rows with fewer than two needle points are dropped and leave no
// trace in the gradient rows or the row ends.
void RowChain::addRow(Polyline pts, int row, bool mayDetour) {
  if (pts.size() < 2) return;
  // Rows are recorded before pts is moved away, so the caller gets them with their pull
  // compensation but before snapping and thinning.
  if (m_gradientRows) m_gradientRows->push_back({row, pts});
  m_rowEnds.insert({pts.front().x, pts.front().y});
  m_rowEnds.insert({pts.back().x, pts.back().y});
  if (m_current.empty()) {
    m_current = std::move(pts);
    m_laid.reset(&m_current);
    return;
  }
  const double L = m_len.stitch;
  const Point end = m_current.back();
  const double gap = distance(end, pts.front());
  // The row's first needle is left out because the run already ends next to it. The second
  // condition keeps the stitch that then spans from the run's end to pts[1] within the longer of
  // the two lengths.
  if (gap < kAnglePointSnapMm && distance(end, pts[1]) <= std::max(L, m_len.split) + kAnglePointSnapMm) {
    m_current.insert(m_current.end(), pts.begin() + 1, pts.end());
    return;
  }
  // A gap this short skips the crossing test, as in clearLeg.
  const bool crosses = gap >= kCrossingSkipBelowMm && m_laid.crosses(end, pts.front());
  if (gap <= 2 * L && !crosses && segmentInside(end, pts.front(), m_index, m_tolerance)) {
    const Polyline connector = connectorPoints(end, pts.front(), L);
    m_current.insert(m_current.end(), connector.begin(), connector.end());
    m_current.insert(m_current.end(), pts.begin(), pts.end());
    return;
  }
  if (mayDetour) {
    if (std::optional<Polyline> via = viaWaypoints(pts.front())) {
      Point from = end;
      for (Point w : *via) {
        const Polyline leg = connectorPoints(from, w, L);
        m_current.insert(m_current.end(), leg.begin(), leg.end());
        m_current.push_back(w);
        from = w;
      }
      const Polyline leg = connectorPoints(from, pts.front(), L);
      m_current.insert(m_current.end(), leg.begin(), leg.end());
      m_current.insert(m_current.end(), pts.begin(), pts.end());
      return;
    }
  }
  // No join was possible, so the current run is closed and this row starts the next one. The grid
  // must then forget the old run's stitches.
  m_runs.push_back(std::move(m_current));
  m_current = std::move(pts);
  m_laid.reset(&m_current);
}

void RowChain::stitchBlock(const Block& block, bool fromLast, bool startAtEnd) {
  std::vector<Interval> order = block.rows;
  if (fromLast) std::reverse(order.begin(), order.end());
  // Detours for this block may use only its own row ends, taken without the pull compensation, so
  // they lie at the original interval ends.
  m_waypoints.clear();
  for (const Interval& iv : order) {
    m_waypoints.push_back(add(iv.p, scale(iv.dir, iv.t0)));
    m_waypoints.push_back(add(iv.p, scale(iv.dir, iv.t1)));
  }
  for (std::size_t r = 0; r < order.size(); ++r) {
    Polyline pts = needles(order[r]);
    // Rows alternate from the chosen end: with startAtEnd the first row is reversed and the second
    // is not, without it the other way round.
    bool reverse = (r % 2 == 1) != startAtEnd;
    // Fan rows ignore the entry end and go by their row index, so a row's direction does not
    // depend on where the block was entered.
    if (order[r].fan) {
      // Even rows run towards the pivot, odd rows away from it.
      const bool towards = distance(pts.back(), order[r].pivot) < distance(pts.front(), order[r].pivot);
      reverse = (order[r].row % 2 == 0) != towards;
    }
    if (reverse) std::reverse(pts.begin(), pts.end());
    // Detours are tried between blocks and inside fan blocks.
    addRow(std::move(pts), order[r].row, r == 0 || order[r].fan);
  }
}

std::vector<Polyline> RowChain::stitch(const std::vector<Block>& blocks) {
  std::vector<bool> used(blocks.size(), false);
  // Empty until something is stitched. The distances are then replaced by b × 4 + e, which picks
  // the first block and its t0 end.
  std::optional<Point> at;
  for (std::size_t taken = 0; taken < blocks.size(); ++taken) {
    std::size_t pick = 0;
    bool fromLast = false, startAtEnd = false;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      if (used[b]) continue;
      const Interval& first = blocks[b].rows.front();
      const Interval& last = blocks[b].rows.back();
      const Point ends[4] = {add(first.p, scale(first.dir, first.t0)), add(first.p, scale(first.dir, first.t1)),
                             add(last.p, scale(last.dir, last.t0)), add(last.p, scale(last.dir, last.t1))};
      for (int e = 0; e < 4; ++e) {
        const double d = at ? distance(*at, ends[e]) : static_cast<double>(b * 4 + e);
        // Ends 0 and 1 belong to the first row, 2 and 3 to the last, and odd numbers are the t1
        // ends: e = 3 enters by the last row at its t1 end.
        if (d < best) best = d, pick = b, fromLast = e >= 2, startAtEnd = e % 2 == 1;
      }
    }
    used[pick] = true;
    stitchBlock(blocks[pick], fromLast, startAtEnd);
    if (!m_current.empty()) at = m_current.back();
  }
  if (m_current.size() >= 2) m_runs.push_back(std::move(m_current));
  // The runs are moved out of the member, so a chain serves for one call.
  return std::move(m_runs);
}

}  // namespace

// Input that cannot be filled, such as fewer than two usable lines or no rings, gives an empty
// list, not an error. Errors come from too many lines or from groupRows. The line limit counts
// only the lines that orientedLines kept.
Result<std::vector<Polyline>> angleLineFill(const std::vector<Polyline>& ringsIn,
                                            const std::vector<AngleLine>& linesIn,
                                            const AngleLineFillParams& params,
                                            std::vector<AngleGradientRow>* gradientRows) {
  std::vector<Polyline> rings = cleanFillRings(ringsIn);
  const std::vector<AngleLine> lines = orientedLines(linesIn);
  if (lines.size() > kAngleMaxLines) return fillLimitError("too many angle lines");
  if (lines.size() < 2 || rings.empty()) return std::vector<Polyline>{};
  const std::optional<AngleShape> shape = internal::angleShape(std::move(rings));
  if (!shape) return std::vector<Polyline>{};
  const AngleLengths lengths = lengthsOf(params);
  const std::optional<internal::AngleRegions> regions = internal::angleRegions(shape->rings, lines);
  if (!regions) return std::vector<Polyline>{};
  const SegmentIndex index(shape->rings);
  const std::vector<std::vector<AngleRow>> groups = TSR_TRY(
      internal::groupRows(*shape, lines, *regions, index,
                          {.spacing = lengths.spacing, .split = lengths.split, .fanDensity = params.fanDensity}));
  RowChain chain(index, lengths, params.offset, gradientRows);
  std::vector<Polyline> runs = chain.stitch(serpentineBlocks(groups));
  // Snapping comes before thinning, so the row end marks match the points of the run that
  // thinnedRun receives.
  for (Polyline& run : runs) {
    // Rows closer than the snap distance must not fold onto each other.
    const std::vector<bool> ends =
        snapAndDedupe(run, std::min(kAnglePointSnapMm, lengths.spacing / 2), chain.rowEnds());
    // Row ends are the turns of the serpentine: thinning keeps them so the
    // fill reaches its outline.
    run = thinnedRun(run, index, lengths.stitch, &ends);
  }
  // Snapping can merge a very short run into one point, which makes no stitch.
  std::erase_if(runs, [](const Polyline& run) { return run.size() < 2; });
  return runs;
}

}  // namespace tsr::fill
