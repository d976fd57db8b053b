/*
 * Spreads sewn segments over a sparse grid of direction tensors and turns the thread around a pull
 * zone into damping values. addRuns feeds addSegment, which cuts a segment at the cell lines and
 * deposits each piece on the surrounding grid points; freeze samples those points again through
 * triple and resistance. Both sides charge the shared WorkCounter before their loops, so an
 * oversized design ends in an error instead of a long computation. A failed addRuns keeps what it
 * had deposited, unless it ran as an underlay, whose rollback record restores the cells.
 */
#include "plan/thread_deposit.h"

#include <algorithm>
#include <cmath>

namespace tsr::plan {

using geometry::Point;

namespace {

constexpr double kShortestSegmentMm = 1e-8;
// A fraction of the segment, not a length in mm.
constexpr double kShortestPiece = 1e-12;
constexpr double kPieceWork = 12;
// Beyond this many cells from the origin a cell number leaves 32 bits;
// no hoop comes near it.
constexpr double kFarthestCell = 1e9;
// A cell of 4 mm² holding 10 mm of thread resists with 1.
constexpr double kResistanceScale = 4 * 2.5;
constexpr double kMaxResistance = 3;

Error tooLarge() { return Error{.message = "position.error.tooLarge"}; }
Error deformation() { return Error{.message = "position.error.deformation"}; }

// Each index passes through 32 unsigned bits, so a negative iy cannot spill its sign into the half
// that holds ix: (0, -1) becomes 0x00000000FFFFFFFF. Different cells get different keys only while
// the indices fit 32 bits, which the kFarthestCell checks ensure.
std::uint64_t cellKey(std::int64_t ix, std::int64_t iy) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) |
         static_cast<std::uint32_t>(iy);
}

double clampResistance(double value) { return std::clamp(value, 0.0, kMaxResistance); }

// The parameters in (0, 1) at which a - b crosses an integer line of one axis.
void addCrossings(double a, double b, std::vector<double>& out) {
  if (a == b) return;
  const double lo = std::min(a, b), hi = std::max(a, b);
  for (double line = std::floor(lo) + 1; line < hi; ++line) out.push_back((line - a) / (b - a));
}

}  // namespace

Result<void> WorkCounter::add(double units) {
  // The units stay in the total even when refused, so after the limit is passed further additions
  // fail too.
  m_total += units;
  if (m_total > kCompensationWorkLimit) return tooLarge();
  return {};
}

Result<void> ThreadDepositGrid::addRuns(const std::vector<std::vector<Point>>& runs) {
  for (const std::vector<Point>& run : runs) {
    for (std::size_t k = 1; k < run.size(); ++k) TSR_TRY(addSegment(run[k - 1], run[k]));
  }
  return {};
}

Result<void> ThreadDepositGrid::addSegment(Point p, Point q) {
  const double length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
  if (!std::isfinite(length)) return deformation();
  if (length < kShortestSegmentMm) return {};
  const double ax = p.x / kDepositCellMm, ay = p.y / kDepositCellMm;
  const double bx = q.x / kDepositCellMm, by = q.y / kDepositCellMm;
  if (std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)}) > kFarthestCell) return tooLarge();
  // The charge is about the number of lines crossed and has to precede addCrossings, whose loop
  // and vector grow with it.
  TSR_TRY(m_work->add(std::fabs(std::floor(bx) - std::floor(ax)) + std::fabs(std::floor(by) - std::floor(ay))));
  std::vector<double> cuts{0};
  addCrossings(ax, bx, cuts);
  addCrossings(ay, by, cuts);
  cuts.push_back(1);
  std::sort(cuts.begin(), cuts.end());
  const double u = (q.x - p.x) / length, v = (q.y - p.y) / length;
  // Thread counts fully along its own direction and a quarter across it: a segment along x gives
  // xx 1, xy 0, yy 0.25. Sewing direction does not matter, as u and v enter only as products.
  const ThreadTensor direction{0.25 + 0.75 * u * u, 0.75 * u * v, 0.25 + 0.75 * v * v};
  auto at = [&](double s) { return Point{ax + (bx - ax) * s, ay + (by - ay) * s}; };
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    const double s0 = cuts[k - 1], s1 = cuts[k];
    // A segment through a cell corner yields the same cut from both axes; the empty piece between
    // the two is skipped.
    if (!(s1 - s0 > kShortestPiece)) continue;
    TSR_TRY(m_work->add(kPieceWork));
    // Simpson's rule over the piece: the tensor field is bilinear inside a
    // cell, so three samples spread the piece's length exactly.
    const double w = length * (s1 - s0) / 6;
    const Point start = at(s0), middle = at((s0 + s1) / 2), end = at(s1);
    TSR_TRY(deposit(start.x, start.y, w, direction));
    TSR_TRY(deposit(middle.x, middle.y, 4 * w, direction));
    TSR_TRY(deposit(end.x, end.y, w, direction));
  }
  return {};
}

// Splits the weight bilinearly over the four grid points around the position, in cell units. At
// (1.25, 3) the point (1, 3) receives 0.75 of it and (2, 3) the other 0.25.
Result<void> ThreadDepositGrid::deposit(double gx, double gy, double weight, const ThreadTensor& direction) {
  const double fx0 = std::floor(gx), fy0 = std::floor(gy);
  const double fx = gx - fx0, fy = gy - fy0;
  const auto ix = static_cast<std::int64_t>(fx0), iy = static_cast<std::int64_t>(fy0);
  TSR_TRY(depositShare(ix, iy, weight * (1 - fx) * (1 - fy), direction));
  TSR_TRY(depositShare(ix + 1, iy, weight * fx * (1 - fy), direction));
  TSR_TRY(depositShare(ix, iy + 1, weight * (1 - fx) * fy, direction));
  TSR_TRY(depositShare(ix + 1, iy + 1, weight * fx * fy, direction));
  return {};
}

Result<void> ThreadDepositGrid::depositShare(std::int64_t ix, std::int64_t iy, double share,
                                             const ThreadTensor& direction) {
  // A zero share must not create a cell, since each one counts towards kMaxDepositCells.
  if (!(share > 0)) return {};
  const std::uint64_t key = cellKey(ix, iy);
  auto cell = m_cells.find(key);
  if (cell == m_cells.end()) {
    if (m_cells.size() >= kMaxDepositCells) return tooLarge();
    cell = m_cells.emplace(key, ThreadTensor{}).first;
    if (m_rollback) m_rollback->try_emplace(key, std::nullopt);
  } else if (m_rollback) {
    // try_emplace keeps the first record, so however often the underlay touches a cell, the entry
    // still tells its state from before the underlay.
    m_rollback->try_emplace(key, cell->second);
  }
  cell->second.xx += share * direction.xx;
  cell->second.xy += share * direction.xy;
  cell->second.yy += share * direction.yy;
  return {};
}

// There is one rollback record, so an underlay inside another is refused. If the deposit fails
// halfway, the part already laid is taken away before the error is returned.
Result<void> ThreadDepositGrid::beginUnderlay(const std::vector<std::vector<Point>>& runs) {
  if (m_rollback) return deformation();
  m_rollback.emplace();
  Result<void> added = addRuns(runs);
  if (added.isError()) endUnderlay();
  return added;
}

void ThreadDepositGrid::endUnderlay() {
  if (!m_rollback) return;
  for (const auto& [key, before] : *m_rollback) {
    if (before) {
      // Writing the old value back restores the cell exactly, where subtracting the shares would
      // leave rounding residue.
      m_cells[key] = *before;
    } else {
      m_cells.erase(key);
    }
  }
  m_rollback.reset();
}

Result<double> ThreadDepositGrid::resistance(Point point, Point direction, double radiusMm) {
  const double gx = point.x / kDepositCellMm, gy = point.y / kDepositCellMm;
  const double radius = radiusMm / kDepositCellMm;
  const double x0 = std::ceil(gx - radius), x1 = std::floor(gx + radius);
  const double y0 = std::ceil(gy - radius), y1 = std::floor(gy + radius);
  // The sum is not finite as soon as one bound is infinite or NaN, so it tests all four at once,
  // before they are cast to integers or steer the loops.
  if (!std::isfinite(x0 + x1 + y0 + y1) || std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) >
                                               kFarthestCell) {
    return deformation();
  }
  TSR_TRY(m_work->add(std::max(0.0, x1 - x0 + 1) * std::max(0.0, y1 - y0 + 1)));
  double sum = 0, weights = 0;
  for (double x = x0; x <= x1; ++x) {
    for (double y = y0; y <= y1; ++y) {
      const double d = ((x - gx) * (x - gx) + (y - gy) * (y - gy)) / (radius * radius);
      if (!(d < 1)) continue;
      auto cell = m_cells.find(cellKey(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)));
      // Cells without thread add nothing to the weights either, so the result is an average over
      // threaded cells, not over the area. A single cell with 10 mm of thread along the direction
      // gives 1 at whatever distance inside the radius.
      if (cell == m_cells.end()) continue;
      const double w = (1 - d) * (1 - d);
      const ThreadTensor& t = cell->second;
      sum += w * (t.xx * direction.x * direction.x + 2 * t.xy * direction.x * direction.y +
                  t.yy * direction.y * direction.y);
      weights += w;
    }
  }
  return std::max(0.0, sum / ((weights > 0 ? weights : 1) * kResistanceScale));
}

// Averages probes inside the zone and in a row beyond each end of the axis. With extent 10 and
// probes of 4 mm, n is 5 and the inner probes lie at -8, -4, 0, 4 and 8; the end rows lie at -12
// and 12.
Result<ResistanceTriple> ThreadDepositGrid::triple(const PullZone& zone, Point axis, Point cross, double extent,
                                                   double crossExtent, double probeMm) {
  const double n = std::max(1.0, std::ceil(2 * extent / probeMm));
  const double m = std::max(1.0, std::ceil(2 * crossExtent / probeMm));
  TSR_TRY(m_work->add(n * m + 2 * m));
  auto probe = [&](double along, double across) {
    return resistance(add(zone.center, add(scale(axis, along), scale(cross, across))), axis, probeMm);
  };
  auto acrossAt = [&](double j) { return crossExtent * (2 * (j + 0.5) / m - 1); };
  double inner = 0, low = 0, high = 0;
  for (double i = 0; i < n; ++i) {
    for (double j = 0; j < m; ++j) inner += TSR_TRY(probe(extent * (2 * (i + 0.5) / n - 1), acrossAt(j)));
  }
  for (double j = 0; j < m; ++j) {
    low += TSR_TRY(probe(-extent - probeMm / 2, acrossAt(j)));
    high += TSR_TRY(probe(extent + probeMm / 2, acrossAt(j)));
  }
  inner /= n * m;
  low /= m;
  high /= m;
  // The weaker end counts for all three values. With inner 0.5, low 1 and high 2 they are 2.5, 3
  // and 3.5, the last clamped to 3.
  const double g = std::min(low, high);
  return ResistanceTriple{clampResistance(inner + low + g), clampResistance(inner + (low + high) / 2 + g),
                          clampResistance(inner + high + g)};
}

Result<PullZone> ThreadDepositGrid::freeze(const PullZone& zone, double rangeMm) {
  if (m_cells.empty()) return zone;
  // A range of 20 mm gives probes of 6 mm.
  const double probeMm = std::min(8.0, std::max(2.0, 0.3 * rangeMm));
  const Point cross{-zone.axis.y, zone.axis.x};
  ZoneResistance frozen;
  frozen.along = TSR_TRY(triple(zone, zone.axis, cross, zone.halfSpan, zone.halfAcross, probeMm));
  // The second call swaps both the axes and the extents, so each extent stays with its own
  // direction.
  frozen.across = TSR_TRY(triple(zone, cross, zone.axis, zone.halfAcross, zone.halfSpan, probeMm));
  PullZone out = zone;
  const bool resists = std::any_of(frozen.along.begin(), frozen.along.end(), [](double v) { return v != 0; }) ||
                       std::any_of(frozen.across.begin(), frozen.across.end(), [](double v) { return v != 0; });
  if (resists) out.resistance = frozen;
  return out;
}

}  // namespace tsr::plan
