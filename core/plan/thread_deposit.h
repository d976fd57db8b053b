// The thread a design has laid so far, as a grid of 2 mm cells, and the
// pull zones that position compensation derives from dense stitching.
//
// Every stitch segment deposits its length into the cells it crosses as a
// direction tensor, so a cell knows how much thread lies there and which
// way it runs. The resistance of the fabric at a point against a pull in
// one direction is read back from the cells around it; a pull zone is
// frozen with the resistance around it when it is made, so later deposits
// do not change how it damps.
//
//   WorkCounter work;
//   ThreadDepositGrid grid(&work);
//   TSR_TRY(grid.addRuns(runs));
//   PullZone frozen = TSR_TRY(grid.freeze(zone, 20));
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "geometry/point.h"

namespace tsr::plan {

// The work one compile may spend on deposits, resistance probes and map
// evaluations; beyond it the design is refused as too large.
inline constexpr double kCompensationWorkLimit = 80000000;
inline constexpr double kDepositCellMm = 2;
inline constexpr std::size_t kMaxDepositCells = 65536;

class WorkCounter {
 public:
  Result<void> add(double units);
  double total() const { return m_total; }

 private:
  double m_total = 0;
};

// Resistance at the negative end, the middle and the positive end of one
// axis of a zone, each from 0 to 3.
using ResistanceTriple = std::array<double, 3>;

struct ZoneResistance {
  ResistanceTriple along{};
  ResistanceTriple across{};
};

struct PullZone {
  geometry::Point center{};
  geometry::Point axis{1, 0};  // unit vector of the stitch direction
  double halfSpan = 0;         // mm along the axis
  double halfAcross = 0;       // mm across it
  double density = 0;
  std::optional<ZoneResistance> resistance{};
};

struct ThreadTensor {
  double xx = 0;
  double xy = 0;
  double yy = 0;
};

class ThreadDepositGrid {
 public:
  explicit ThreadDepositGrid(WorkCounter* work) : m_work(work) {}

  Result<void> addRuns(const std::vector<std::vector<geometry::Point>>& runs);
  Result<void> addSegment(geometry::Point p, geometry::Point q);

  // The runs deposited while the action runs and taken away again after it
  // (whether it failed or not); the action's answer is returned.
  template <typename Action>
  auto withUnderlay(const std::vector<std::vector<geometry::Point>>& runs, Action&& action) -> decltype(action()) {
    TSR_TRY(beginUnderlay(runs));
    auto answer = action();
    endUnderlay();
    return answer;
  }

  // The thread's resistance against a pull along `direction` (a unit
  // vector) around the point, within `radiusMm`; never negative.
  Result<double> resistance(geometry::Point point, geometry::Point direction, double radiusMm);

  // The zone with the resistance of the thread around it; unchanged while
  // the grid is empty or nothing around it resists.
  Result<PullZone> freeze(const PullZone& zone, double rangeMm);

  std::size_t cellCount() const { return m_cells.size(); }

 private:
  Result<void> beginUnderlay(const std::vector<std::vector<geometry::Point>>& runs);
  void endUnderlay();
  Result<void> deposit(double gx, double gy, double weight, const ThreadTensor& direction);
  Result<void> depositShare(std::int64_t ix, std::int64_t iy, double share, const ThreadTensor& direction);
  Result<ResistanceTriple> triple(const PullZone& zone, geometry::Point axis, geometry::Point cross, double extent,
                                  double crossExtent, double probeMm);

  WorkCounter* m_work;
  std::unordered_map<std::uint64_t, ThreadTensor> m_cells;
  // While an underlay lies in the grid: every cell it touched, with what the
  // cell held before (none for a cell it made).
  std::optional<std::unordered_map<std::uint64_t, std::optional<ThreadTensor>>> m_rollback;
};

}  // namespace tsr::plan
