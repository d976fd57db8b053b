// Designs larger than the hoop, stitched in several hoopings: where the hoop
// positions ("cells") lie — a regular grid over the design, or free hoops
// the user placed — which objects each hooping stitches (whole, or clipped
// at a seam inside the overlap), the registration marks that line the
// hoopings up, and each cell's objects moved into that hoop's own frame.
//
//   auto cells = multiHoopGrid(bounds, 130, 180, 12, {0, 0});   // 3 × 1 for 250 × 120 mm
//   auto frames = TSR_TRY(splitIntoHoops(objects, cells, {.hoopOverlapMm = 12, .stitchOverlapMm = 4}, uuids));
//   Json inHoop = frameToHoop(frames[1].objects, frames[1].cell);
//
// The objects are read through their typed views (model/object_view.h); the
// JSON forms, as the interface sends them, make the views once and call them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"
#include "geometry/point.h"
#include "model/object_view.h"

namespace tsr::plan {

struct HoopCell {
  double x = 0;  // top-left corner, design millimetres
  double y = 0;
  double w = 0;
  double h = 0;
  int col = 0;
  int row = 0;
  std::optional<int> rot;  // 0 or 90, free hoops only
};

struct MultiHoopFrame {
  HoopCell cell;
  Json objects = Json::array();  // copies; clipped pieces have new ids
};

// Hoopings along one axis: one while the design fits, else enough hoops
// stepping by hoop − overlap.
int hoopsAlong(double size, double hoop, double overlap);

// The grid over `bounds`, centred on it and shifted by `offset` as far as
// the grid still covers the design; cells row by row.
std::vector<HoopCell> multiHoopGrid(const geometry::Box& bounds, double hoopW, double hoopH, double overlap, geometry::Point offset);

// The bounds (flattened at 0.1 mm) of the visible, stitched objects that
// are no registration marks; none when there are none.
std::optional<geometry::Box> layoutBounds(model::ObjectViews objects);
std::optional<geometry::Box> layoutBounds(const Json& objects);

// Free hoops {x, y, w, h, rot?} as cells in stored order.
std::vector<HoopCell> manualHoopCells(const Json& manualHoops);

enum class KeepWhole {
  kNo,   // objects crossing a seam are clipped at it
  kYes,  // an object that fits one hoop goes whole into the nearest one holding it
};

enum class GroupsWhole {
  kNo,
  kYes,  // a group goes whole into the hoop nearest the group's bounds
};

struct SplitOptions {
  double hoopOverlapMm = 12;
  double stitchOverlapMm = 4;
  KeepWhole keepWhole = KeepWhole::kYes;
  GroupsWhole groupsWhole = GroupsWhole::kNo;
};

// The frames of the cells, ordered by the first object each stitches. An
// in-the-hoop design gives none; a stitch-font letter that fits no single
// hoop fails with "fonts.hoopWhole".
Result<std::vector<MultiHoopFrame>> splitIntoHoops(model::ObjectViews objects, const std::vector<HoopCell>& cells,
                                                   const SplitOptions& options, UuidSource& uuids);
Result<std::vector<MultiHoopFrame>> splitIntoHoops(const Json& objects, const std::vector<HoopCell>& cells,
                                                   const SplitOptions& options, UuidSource& uuids);

// The objects moved so the cell's centre is the origin (and turned by the
// cell's `rot`); fill guide curves and angle lines move with them.
Json frameToHoop(model::ObjectViews objects, const HoopCell& cell);
Json frameToHoop(const Json& objects, const HoopCell& cell);

// Visible, stitched, non-registration objects whose bounds lie in no single
// cell; 0 for at most one cell.
int countObjectsOutsideHoops(model::ObjectViews objects, const std::vector<HoopCell>& cells);
int countObjectsOutsideHoops(const Json& objects, const std::vector<HoopCell>& cells);

// A running cross "Passmarke" of `size` mm at `at`.
Json registrationMark(geometry::Point at, const std::string& colorId, const std::string& id, double size = 6);

Json hoopCellToJson(const HoopCell& cell);
Result<HoopCell> hoopCellFromJson(const Json& value);

}  // namespace tsr::plan
