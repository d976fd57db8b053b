/*
 * Turns a layout too big for one hoop into a list of objects per hoop. Cells come from
 * multiHoopGrid or manualHoopCells, splitIntoHoops hands stitched objects to them whole or cut,
 * and frameToHoop then moves one cell's objects into that hoop's coordinates. Whole placement
 * tests the full cells through bestCell, while cutting uses cells shrunk at their seams by
 * clipBox. Inside splitIntoHoops the cells, clip boxes, frames and first indices share one index
 * until the final sort, so none of them may be reordered alone. The Json overloads build views and
 * forward to the typed functions.
 */
#include "plan/multi_hoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "geometry/boolean.h"
#include "geometry/path.h"
#include "geometry/path_json.h"
#include "model/object_view.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Path;
using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::ObjectViewRef;
using model::StitchMode;

namespace {

// Slack for rounding, so that a box ending at 130.0000005 still fits a cell ending at 130.
constexpr double kContainTolerance = 0.000001;
constexpr double kClipFlattenMm = 0.1;

Box cellBox(const HoopCell& c) { return {c.x, c.y, c.x + c.w, c.y + c.h}; }
Point centre(const Box& b) { return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}; }
// Zero width or height passes, so a straight horizontal or vertical line counts as having a box.
// What fails is an inverted box, with a minimum above its maximum.
bool hasArea(const Box& b) { return b.minX <= b.maxX && b.minY <= b.maxY; }

bool contains(const Box& outer, const Box& inner) {
  return inner.minX >= outer.minX - kContainTolerance && inner.maxX <= outer.maxX + kContainTolerance &&
         inner.minY >= outer.minY - kContainTolerance && inner.maxY <= outer.maxY + kContainTolerance;
}

// Boxes that share just an edge or a corner already touch.
bool touches(const Box& a, const Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool containsPoint(const Box& b, Point p) { return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY; }

Box unite(const Box& a, const Box& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// The views of the records in the order a loop over the JSON meets them.
std::vector<ObjectViewRef> viewsOf(const Json& objects) {
  std::vector<ObjectViewRef> out;
  for (const Json& o : objects) out.push_back(ObjectView::borrow(o));
  return out;
}

Box objectBounds(const ObjectView& o) { return geometry::pathBox(o.path(), kClipFlattenMm); }

bool isStitched(const ObjectView& o) { return o.visible() && o.mode() != StitchMode::kNone; }
bool isRegistration(const ObjectView& o) { return o.flags().registration; }
bool counts(const ObjectView& o) { return isStitched(o) && !isRegistration(o); }

// Among the cells that hold the whole box, picks the one whose centre is nearest to the box's
// centre. The strict comparison below keeps the lower index on a tie, and the result is empty when
// no cell holds the box.
std::optional<std::size_t> bestCell(const std::vector<HoopCell>& cells, const Box& box) {
  std::optional<std::size_t> best;
  double nearest = std::numeric_limits<double>::infinity();
  const Point c = centre(box);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Box cb = cellBox(cells[i]);
    if (!contains(cb, box)) continue;
    const Point cc = centre(cb);
    const double d = std::hypot(cc.x - c.x, cc.y - c.y);
    if (d < nearest) nearest = d, best = i;
  }
  return best;
}

bool neighbours(const HoopCell& a, const HoopCell& b, int dCol, int dRow) { return b.col == a.col + dCol && b.row == a.row + dRow; }

// The cell shrunk towards each neighbour, so that neighbouring clip boxes
// overlap by the stitch overlap, centred in the hoop overlap.
Box clipBox(const std::vector<HoopCell>& cells, std::size_t i, double shrink) {
  // With a hoop overlap of 12 and a stitch overlap of 4 the shrink is 4: cells 0..130 and 118..248
  // become 0..126 and 122..248, which share the 4 mm around the middle of the seam at 124.
  Box b = cellBox(cells[i]);
  for (const HoopCell& other : cells) {
    // Each edge is computed from the untouched cell, so a second cell with the same col and row
    // does not shrink it twice. A side without a neighbour keeps the full cell edge.
    if (neighbours(cells[i], other, -1, 0)) b.minX = cellBox(cells[i]).minX + shrink;
    if (neighbours(cells[i], other, 1, 0)) b.maxX = cellBox(cells[i]).maxX - shrink;
    if (neighbours(cells[i], other, 0, -1)) b.minY = cellBox(cells[i]).minY + shrink;
    if (neighbours(cells[i], other, 0, 1)) b.maxY = cellBox(cells[i]).maxY - shrink;
  }
  return b;
}

// Decides how clippedPiece cuts an object: area objects are intersected as shapes, the others are
// cut as open lines. A satin counts as an area when its style is contour.
bool isAreaObject(const ObjectView& o) {
  if (o.mode() == StitchMode::kFill || o.mode() == StitchMode::kApplique) return true;
  const model::SatinParams* satin = o.params().as<model::SatinParams>();
  return satin && satin->style == model::SatinStyle::kContour;
}

// Liang–Barsky: the part of segment a→b inside the box, as parameters.
std::optional<std::pair<double, double>> clipSegment(Point a, Point b, const Box& box) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Each k stands for one box edge (min x, max x, min y, max y), and the point at t is on the
  // inner side while t * p[k] <= q[k].
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this edge: it lies wholly outside, or the edge sets no limit.
    // This also avoids the division by zero below.
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p enters across the edge and raises t0, a positive one leaves and lowers t1. From
    // (0,5) to (20,5) in a box with x 5..15 and y 0..10 the result is 0.25 and 0.75.
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return std::make_pair(t0, t1);
}

Point pointAt(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The flattened lines inside the box as open polylines of at least 2 points.
std::vector<Polyline> clipLines(const Path& path, const Box& box) {
  std::vector<Polyline> out;
  for (const geometry::FlatPolyline& line : geometry::flattenPath(path, kClipFlattenMm)) {
    Polyline points = line.points;
    // Repeating the first point makes the closing edge an ordinary segment, otherwise that side of
    // a closed shape would be lost.
    if (line.closed && !points.empty()) points.push_back(points.front());
    Polyline current;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const auto part = clipSegment(points[i - 1], points[i], box);
      if (!part) {
        if (current.size() >= 2) out.push_back(std::move(current));
        current.clear();
        continue;
      }
      const Point from = pointAt(points[i - 1], points[i], part->first);
      const Point to = pointAt(points[i - 1], points[i], part->second);
      // A segment that starts where the last one ended extends the current run. Any other start
      // closes that run and opens a new one, so a line that re-enters the box gives separate
      // polylines.
      if (current.empty() || current.back() != from) {
        if (current.size() >= 2) out.push_back(current);
        current = {from};
      }
      current.push_back(to);
      // An end parameter below 1 means the line left the box within this segment, so the run ends
      // at the edge.
      if (part->second < 1) {
        if (current.size() >= 2) out.push_back(std::move(current));
        current.clear();
      }
    }
    if (current.size() >= 2) out.push_back(std::move(current));
  }
  return out;
}

Path rectanglePath(const Box& b) {
  return geometry::ringsPath({{{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}}});
}

// The object's piece inside the clip box, a copy with a new id; none when nothing is inside.
Result<std::optional<Json>> clippedPiece(const ObjectView& object, const Box& clip, UuidSource& uuids) {
  const PathRef& path = object.path();
  std::optional<Path> piece;
  // Intersecting with the clip rectangle keeps a fill a shape with an outline of its own. Cutting
  // it as lines would leave open strokes with nothing to fill.
  if (isAreaObject(object)) {
    piece = TSR_TRY(geometry::booleanPathOp(geometry::BooleanOp::kIntersect, {path, std::make_shared<const Path>(rectanglePath(clip))}));
  } else {
    Path lines;
    for (const Polyline& line : clipLines(*path, clip)) {
      geometry::Subpath sub{.closed = false};
      for (Point p : line) sub.anchors.push_back({.p = p});
      lines.subpaths.push_back(std::move(sub));
    }
    if (!lines.subpaths.empty()) piece = std::move(lines);
  }
  if (!piece) return std::optional<Json>();
  // The piece keeps the record's other members, such as its params, and gets a new id because one
  // object may leave pieces in several cells.
  Json copy = object.raw();
  copy["id"] = uuids.next();
  copy["path"] = geometry::pathToJson(*piece);
  return std::optional<Json>(std::move(copy));
}

// Makes the cell's centre the origin. With rot 90 a point 10 to the right of the centre, (10, 0),
// lands on (0, 10); without a rot, or with 0, the point is just shifted.
Point mapPoint(Point p, const HoopCell& cell) {
  const Point c = centre(cellBox(cell));
  const Point d{p.x - c.x, p.y - c.y};
  if (cell.rot && *cell.rot == 90) return {-d.y, d.x};
  return d;
}

Json mapPointJson(const Json& p, const HoopCell& cell) {
  // A value that is not an object with numeric x and y passes through unchanged. Extra members of
  // a valid point are kept as well.
  if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() || !p["y"].is_number()) return p;
  const Point q = mapPoint({p["x"].get<double>(), p["y"].get<double>()}, cell);
  Json out = p;
  out["x"] = q.x;
  out["y"] = q.y;
  return out;
}

}  // namespace

int hoopsAlong(double size, double hoop, double overlap) {
  if (size <= hoop) return 1;
  // The first hoop covers its full length and each further one adds hoop - overlap. For 250 mm
  // with hoop 130 and overlap 12 this is 238 / 118, rounded up to 3. The floor of 1 keeps the
  // divisor positive when the overlap reaches the hoop size.
  return static_cast<int>(std::ceil((size - overlap) / std::max(1.0, hoop - overlap)));
}

std::vector<HoopCell> multiHoopGrid(const Box& bounds, double hoopW, double hoopH, double overlap, Point offset) {
  const double bw = bounds.maxX - bounds.minX, bh = bounds.maxY - bounds.minY;
  const int cols = hoopsAlong(bw, hoopW, overlap), rows = hoopsAlong(bh, hoopH, overlap);
  // The step must have the same floor of 1 as in hoopsAlong, or count and spacing would disagree.
  const double px = std::max(1.0, hoopW - overlap), py = std::max(1.0, hoopH - overlap);
  const double totalW = hoopW + (cols - 1) * px, totalH = hoopH + (rows - 1) * py;
  // Half the spare length on each axis: three hoops of 130 at a step of 118 span 366, so a 250 mm
  // design lets the offset run from -58 to 58. The floor of 0 keeps the lower bound of std::clamp
  // from passing the upper one.
  const double sx = std::max(0.0, (totalW - bw) / 2), sy = std::max(0.0, (totalH - bh) / 2);
  const Point c = centre(bounds);
  const double left = c.x - totalW / 2 + std::clamp(offset.x, -sx, sx);
  const double top = c.y - totalH / 2 + std::clamp(offset.y, -sy, sy);
  std::vector<HoopCell> cells;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) cells.push_back({left + col * px, top + row * py, hoopW, hoopH, col, row, std::nullopt});
  return cells;
}

std::optional<Box> layoutBounds(model::ObjectViews objects) {
  std::optional<Box> out;
  for (const ObjectViewRef& o : objects) {
    if (!counts(*o)) continue;
    const Box b = objectBounds(*o);
    // An inverted box is left out, since its coordinates would distort the union.
    if (hasArea(b)) out = out ? unite(*out, b) : b;
  }
  return out;
}

std::vector<HoopCell> manualHoopCells(const Json& manualHoops) {
  std::vector<HoopCell> cells;
  if (!manualHoops.is_array()) return cells;
  int index = 0;
  for (const Json& h : manualHoops) {
    if (auto cell = hoopCellFromJson(h)) {
      HoopCell c = cell.value();
      // The stored col and row are replaced by the list position. Skipped entries still count, so
      // with an invalid second entry the cells get col 0 and 2.
      c.col = index, c.row = 0;
      cells.push_back(c);
    }
    ++index;
  }
  return cells;
}

Result<std::vector<MultiHoopFrame>> splitIntoHoops(model::ObjectViews views, const std::vector<HoopCell>& cells,
                                                   const SplitOptions& options, UuidSource& uuids) {
  std::vector<MultiHoopFrame> frames;
  // One visible in-the-hoop object is enough to return an empty list. This is a success and not an
  // error, so callers must expect no frames even when there are cells.
  for (const ObjectViewRef& o : views)
    if (isStitched(*o) && o->mode() == StitchMode::kIth) return frames;
  // Half of the difference is taken from each side of a seam. A stitch overlap larger than the
  // hoop overlap gives 0, so clip boxes never grow past their cells.
  const double shrink = std::max(0.0, (options.hoopOverlapMm - options.stitchOverlapMm) / 2);
  std::vector<Box> clips;
  for (std::size_t i = 0; i < cells.size(); ++i) clips.push_back(clipBox(cells, i, shrink));
  for (const HoopCell& cell : cells) frames.push_back({cell, Json::array()});
  // The maximum marks a cell that has received nothing yet, which also puts empty cells last in
  // the final sort.
  std::vector<std::size_t> firstIndex(cells.size(), std::numeric_limits<std::size_t>::max());
  const auto give = [&](std::size_t cell, Json object, std::size_t order) {
    frames[cell].objects.push_back(std::move(object));
    firstIndex[cell] = std::min(firstIndex[cell], order);
  };

  std::map<std::string, std::size_t> groupCell;
  // The group boxes must be complete before the first object is placed, because a later member can
  // change which cell holds the group. Hidden objects and registration marks do not stretch the
  // box.
  if (options.groupsWhole == GroupsWhole::kYes) {
    std::map<std::string, Box> groupBounds;
    for (const ObjectViewRef& o : views) {
      if (!counts(*o) || !o->groupId()) continue;
      const std::string& g = *o->groupId();
      const Box b = objectBounds(*o);
      groupBounds[g] = groupBounds.contains(g) ? unite(groupBounds[g], b) : b;
    }
    // A group that fits no cell gets no entry, so its members are later placed one by one like
    // ungrouped objects.
    for (const auto& [g, b] : groupBounds)
      if (auto best = bestCell(cells, b)) groupCell[g] = *best;
  }

  for (std::size_t order = 0; order < views.size(); ++order) {
    const ObjectView& o = *views[order];
    if (!isStitched(o)) continue;
    const Box b = objectBounds(o);
    if (!hasArea(b)) continue;
    const std::optional<std::size_t> best = bestCell(cells, b);
    // This comes before the group and keepWhole rules: an object with a stitch source is never
    // cut, and it goes by its own box even inside a group.
    if (o.hasStitchSource()) {
      if (!best) return Error{.message = "fonts.hoopWhole", .stage = "font", .objectIndex = static_cast<int>(order)};
      give(*best, o.raw(), order);
      continue;
    }
    // A mark is tested by its centre against the full cells, not the clip boxes, so one lying in
    // an overlap goes to each hoop that covers it.
    if (isRegistration(o)) {
      for (std::size_t i = 0; i < cells.size(); ++i)
        if (containsPoint(cellBox(cells[i]), centre(b))) give(i, o.raw(), order);
      continue;
    }
    if (o.groupId()) {
      if (auto it = groupCell.find(*o.groupId()); it != groupCell.end()) {
        give(it->second, o.raw(), order);
        continue;
      }
    }
    // An object that no single cell holds falls through to the cutting below even with keepWhole
    // set.
    if (options.keepWhole == KeepWhole::kYes && best) {
      give(*best, o.raw(), order);
      continue;
    }
    // Every clip box the object reaches gets its own part, so neighbouring pieces both cover the
    // stitch overlap. An object wholly inside a clip box is passed on uncut and keeps its id.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (!touches(clips[i], b)) continue;
      if (contains(clips[i], b)) {
        give(i, o.raw(), order);
        continue;
      }
      std::optional<Json> piece = TSR_TRY(clippedPiece(o, clips[i], uuids));
      if (piece) give(i, std::move(*piece), order);
    }
  }

  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices instead of frames because firstIndex is looked up by the original cell number.
  // First indices 3, none and 0 give the order 2, 0, 1; the stable sort leaves empty cells in cell
  // order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return firstIndex[a] < firstIndex[b]; });
  std::vector<MultiHoopFrame> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(frames[i]));
  return sorted;
}

Json frameToHoop(model::ObjectViews objects, const HoopCell& cell) {
  Json out = Json::array();
  for (const ObjectViewRef& o : objects) {
    Json moved = o->raw();
    const PathRef& path = o->path();
    moved["path"] = geometry::pathToJson(geometry::mapPath(*path, [&](Point p) { return mapPoint(p, cell); }));
    Json& params = moved["params"];
    // The params hold geometry in design coordinates too. If it stayed behind while the path
    // moved, the fill direction would no longer match the shape.
    if (params.is_object() && params.contains("guideCurve") && params["guideCurve"].is_array()) {
      for (Json& p : params["guideCurve"]) p = mapPointJson(p, cell);
    }
    if (params.is_object() && params.contains("fillAngleLines") && params["fillAngleLines"].is_array()) {
      for (Json& line : params["fillAngleLines"]) {
        if (!line.is_object()) continue;
        if (line.contains("start")) line["start"] = mapPointJson(line["start"], cell);
        if (line.contains("end")) line["end"] = mapPointJson(line["end"], cell);
      }
    }
    out.push_back(std::move(moved));
  }
  return out;
}

int countObjectsOutsideHoops(model::ObjectViews objects, const std::vector<HoopCell>& cells) {
  if (cells.size() <= 1) return 0;
  int outside = 0;
  for (const ObjectViewRef& o : objects) {
    if (!counts(*o)) continue;
    const Box b = objectBounds(*o);
    // This is the same test that splitIntoHoops uses for whole placement, made against the full
    // cells and not the clip boxes.
    if (hasArea(b) && !bestCell(cells, b)) ++outside;
  }
  return outside;
}

std::optional<Box> layoutBounds(const Json& objects) { return layoutBounds(viewsOf(objects)); }

Result<std::vector<MultiHoopFrame>> splitIntoHoops(const Json& objects, const std::vector<HoopCell>& cells,
                                                   const SplitOptions& options, UuidSource& uuids) {
  return splitIntoHoops(viewsOf(objects), cells, options, uuids);
}

Json frameToHoop(const Json& objects, const HoopCell& cell) { return frameToHoop(viewsOf(objects), cell); }

int countObjectsOutsideHoops(const Json& objects, const std::vector<HoopCell>& cells) {
  return countObjectsOutsideHoops(viewsOf(objects), cells);
}

Json registrationMark(Point at, const std::string& colorId, const std::string& id, double size) {
  const double h = size / 2;
  Path cross;
  geometry::Subpath sub{.closed = false};
  // One open subpath visits left, right, min y and max y, so a diagonal joins the two bars. With
  // size 6 at the origin the points are (-3,0), (3,0), (0,-3) and (0,3).
  for (Point p : {Point{at.x - h, at.y}, Point{at.x + h, at.y}, Point{at.x, at.y - h}, Point{at.x, at.y + h}}) sub.anchors.push_back({.p = p});
  cross.subpaths.push_back(std::move(sub));
  Json mark = jsonRecord(8);
  mark["id"] = id;
  mark["name"] = "Passmarke";
  mark["path"] = geometry::pathToJson(cross);
  mark["colorId"] = colorId;
  Json params = jsonRecord(2);
  params["mode"] = "running";
  params["stitchLenMm"] = 2;
  mark["params"] = std::move(params);
  mark["visible"] = true;
  mark["locked"] = false;
  // The flag keeps the mark out of layoutBounds and lets splitIntoHoops repeat it in each hoop
  // that contains its centre.
  mark["registration"] = true;
  return mark;
}

Json hoopCellToJson(const HoopCell& cell) {
  Json out = jsonRecord(7);
  out["x"] = cell.x;
  out["y"] = cell.y;
  out["w"] = cell.w;
  out["h"] = cell.h;
  out["col"] = cell.col;
  out["row"] = cell.row;
  // The key is written just when a rotation is set, so an unset one stays unset when read back.
  if (cell.rot) out["rot"] = *cell.rot;
  return out;
}

Result<HoopCell> hoopCellFromJson(const Json& value) {
  // Missing, non-numeric and non-finite values all come back as empty, so the checks below need a
  // single test per key.
  const auto number = [&](const char* key) -> std::optional<double> {
    if (!value.is_object() || !value.contains(key) || !value[key].is_number()) return std::nullopt;
    const double v = value[key].get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  };
  const auto x = number("x"), y = number("y"), w = number("w"), h = number("h");
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return Error{.message = "a hoop cell needs finite x, y and positive w, h", .stage = "multiHoop"};
  // A missing col or row becomes 0, and a fraction is cut off by the cast.
  HoopCell cell{*x, *y, *w, *h, static_cast<int>(number("col").value_or(0)), static_cast<int>(number("row").value_or(0)), std::nullopt};
  // Any other angle, such as 45, is dropped without an error, and the cell then counts as
  // unturned.
  if (const auto rot = number("rot"); rot && (*rot == 0 || *rot == 90)) cell.rot = static_cast<int>(*rot);
  return cell;
}

}  // namespace tsr::plan
