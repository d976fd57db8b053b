// Where the editor's arrangements put things: grids of copies inside the
// hoop, rows and columns of copies, moves kept near the working area,
// alignment and even spacing of units, and spreading units apart from their
// common centre. Everything here works on boxes; the editor says which
// objects make a unit and applies the moves.
//
//   std::optional<GridLayout> grid = gridDuplicateLayout(bounds, {5, 2}, {100, 100});
//   Point move = clampTranslation(selection, area, 100, {500, 0});
//   std::vector<Point> moves = distributeOffsets(units, Axis::kX, Spacing::kGaps);
#pragma once

#include <optional>
#include <vector>

#include "geometry/point.h"

namespace tsr::geometry {

struct HoopSize {
  double width = 0;
  double height = 0;
};

struct GridRequest {
  double count = 1;
  double spacingMm = 0;
};

struct GridLayout {
  // The cells laid out: the request rounded and held to what fits.
  int count = 0;
  // The cells the hoop holds at most with this size and spacing.
  int maxCount = 0;
  int cols = 0;
  int rows = 0;
  // The extent of the whole grid, from the first cell's edge to the last's.
  double widthMm = 0;
  double heightMm = 0;
  // Per cell, row by row: the move from the bounds to the cell.
  std::vector<Point> offsets;
};

// The grid of `count` cells of the bounds' size, `spacingMm` apart, that
// fits the hoop and is closest to its proportions (a later column count
// wins a tie), centred on the hoop centre; none when not one cell fits.
std::optional<GridLayout> gridDuplicateLayout(const Box& bounds, const GridRequest& request, const HoopSize& hoop);

struct LinearRequest {
  double countX = 2;
  double countY = 1;
  double gapX = 0;
  double gapY = 0;
};

inline constexpr int kMaxLinearCells = 500;
inline constexpr double kMaxLinearGapMm = 1000;

struct LinearLayout {
  // Per cell, columns first within a row; the first is (0, 0).
  std::vector<Point> offsets;
  double width = 0;
  double height = 0;
};

// Rows and columns of the bounds' size with the gaps between them, laid out
// in the frame of a view turned by `quarterTurns`; none when the counts are
// not whole numbers 1 … 500 with at most 500 cells, a gap is outside 0 …
// 1000 mm, or the bounds are a point.
std::optional<LinearLayout> linearLayout(const Box& bounds, const LinearRequest& request, int quarterTurns);

// The union of boxes; an empty box when there are none.
Box unionOf(const std::vector<Box>& boxes);

// The move clamped so that `selection` ends at most `reach` beyond `area`.
Point clampTranslation(const Box& selection, const Box& area, double reach, Point move);

enum class AlignEdge { kLeft, kCenterH, kRight, kTop, kMiddle, kBottom };
enum class Axis { kX, kY };
enum class Spacing {
  kCenters,  // the centres evenly apart
  kGaps,     // the gaps between the units equal
};

// Per unit, its move onto the edge or centre line of the units' union.
std::vector<Point> alignOffsets(const std::vector<Box>& units, AlignEdge edge);
// Per unit (in the given order), its move along the axis so that the units,
// sorted by their centres, are evenly spaced between the first and the
// last, which stay; all zero for fewer than 3 units.
std::vector<Point> distributeOffsets(const std::vector<Box>& units, Axis axis, Spacing spacing);

inline constexpr int kMaxSpreadPercent = 500;

struct SpreadLimit {
  Point center{};
  int maxPercent = 0;
};

// The common centre of the units and the largest percentage by which they
// may move apart, each unit staying within `reach` of the rest of the
// design: the hoop (centred on the origin), the other units, `outside` (the
// boxes of everything not spread) and `frames` (free hoops).
SpreadLimit spreadLimit(const std::vector<Box>& units, const std::vector<Box>& outside,
                        const std::vector<Box>& frames, const HoopSize& hoop);

// Per unit, its move by (unit centre − centre) × percent / 100, the percent
// rounded and clamped to 0 … maxPercent; all zero for fewer than 2 units.
std::vector<Point> spreadDeltas(const std::vector<Box>& units, const SpreadLimit& limit, double percent);

}  // namespace tsr::geometry
