/*
 * Answers whether a line end lies free, that is, with no open line of another object close by. The
 * open lines of visible, stitched objects are cut into short pieces and filed in a square grid,
 * and the returned function searches only the cells around the asked point. A signature over the
 * contributing objects comes with it, so two indexes can be compared without their geometry.
 */
#include "plan/free_end_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "common/js_json.h"
#include "geometry/path.h"
#include "geometry/path_key.h"

namespace tsr::plan {

using geometry::Point;

namespace {

constexpr double kFlattenMm = 0.4;
// Pieces no longer than a cell touch at most two cells along each axis, which keeps the box filing
// in Grid::add tight.
constexpr double kPieceMm = 4;
constexpr double kCellMm = 4;
constexpr double kMinRadiusMm = 0.8;

struct Piece {
  Point a, b;
  std::string owner;
};

// Puts cx in the upper and cy in the lower 32 bits. The mask stops a negative cy from spilling its
// sign bits into cx.
std::int64_t cellKey(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }

// Rounds down, not towards zero: -0.5 belongs to cell -1, while a plain cast would merge it with
// cell 0.
std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCellMm)); }

double distanceToPiece(Point p, const Piece& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double lengthSq = dx * dx + dy * dy;
  // A piece of zero length is treated as the point a, which avoids dividing by zero.
  double t = lengthSq > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / lengthSq : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s.a.x + dx * t - p.x, ey = s.a.y + dy * t - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

struct Grid {
  std::vector<Piece> pieces;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells;

  // Files the piece in every cell its bounding box touches. From (1, 1) to (5, 1) these are cells
  // 0 and 1 in x and cell 0 in y.
  void add(Piece piece) {
    const std::size_t index = pieces.size();
    for (std::int64_t cx = cellOf(std::min(piece.a.x, piece.b.x)); cx <= cellOf(std::max(piece.a.x, piece.b.x)); ++cx) {
      for (std::int64_t cy = cellOf(std::min(piece.a.y, piece.b.y)); cy <= cellOf(std::max(piece.a.y, piece.b.y));
           ++cy) {
        cells[cellKey(cx, cy)].push_back(index);
      }
    }
    pieces.push_back(std::move(piece));
  }
};

bool stitches(const model::ObjectView& object) {
  return object.visible() && object.mode() != model::StitchMode::kNone;
}

}  // namespace

FreeEndIndex capFreeEndIndex(model::ObjectViews objects) {
  auto grid = std::make_shared<Grid>();
  std::uint32_t fnv = 2166136261u, djb = 5381u;
  for (const model::ObjectViewRef& object : objects) {
    if (!stitches(*object)) continue;
    std::vector<geometry::Polyline> open;
    for (geometry::FlatPolyline& line : geometry::flattenPath(*object->path(), kFlattenMm)) {
      // Closed outlines have no ends to meet and are left out.
      if (!line.closed && line.points.size() >= 2) open.push_back(std::move(line.points));
    }
    if (open.empty()) continue;
    // Objects without open lines were skipped above, so changing them leaves the signature alone.
    // The order of the objects does count. Both hashes rely on unsigned wrap-around.
    for (unsigned char c : toJsonText(Json(object->id())) + ":" + geometry::pathKey(object->path()) + "|") {
      fnv = (fnv ^ c) * 16777619u;
      djb = (djb * 33u) ^ c;
    }
    for (const geometry::Polyline& line : open) {
      for (std::size_t i = 1; i < line.size(); ++i) {
        const Point a = line[i - 1], b = line[i];
        const double length = geometry::distance(a, b);
        // A 10 mm segment gives 3 pieces of about 3.33 mm; a segment of zero length still gives
        // one.
        const int n = std::max(1, static_cast<int>(std::ceil(length / kPieceMm)));
        for (int k = 0; k < n; ++k) {
          const double t0 = static_cast<double>(k) / n, t1 = static_cast<double>(k + 1) / n;
          grid->add({{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
                     {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1},
                     object->id()});
        }
      }
    }
  }
  FreeEndIndex index;
  index.signature = std::to_string(fnv) + ":" + std::to_string(djb);
  // The closure shares ownership of the grid, which therefore lives as long as the function does.
  index.isFreeEnd = [grid](Point p, double widthMm, const std::string& owner) {
    // A width of 3 mm gives a radius of 6 mm and a reach of 2 cells; a width of 0.3 mm is raised
    // to the 0.8 mm minimum.
    const double r = std::max(kMinRadiusMm, 2 * widthMm);
    const auto reach = static_cast<std::int64_t>(std::ceil(r / kCellMm));
    const std::int64_t px = cellOf(p.x), py = cellOf(p.y);
    for (std::int64_t cx = px - reach; cx <= px + reach; ++cx) {
      for (std::int64_t cy = py - reach; cy <= py + reach; ++cy) {
        auto cell = grid->cells.find(cellKey(cx, cy));
        if (cell == grid->cells.end()) continue;
        for (std::size_t i : cell->second) {
          const Piece& piece = grid->pieces[i];
          // The asking object's own pieces never count, and a piece at exactly the radius already
          // makes the end not free.
          if (piece.owner != owner && distanceToPiece(p, piece) <= r) return false;
        }
      }
    }
    return true;
  };
  return index;
}

bool asksFreeEnds(model::ObjectViews objects) {
  return std::any_of(objects.begin(), objects.end(), [](const model::ObjectViewRef& o) {
    const auto* satin = o->params().as<model::SatinParams>();
    return o->visible() && satin && satin->profile.cap == "auto";
  });
}

// Builds the grid only when some visible satin asks for automatic caps. All objects are then
// passed on, since lines of any stitched object can lie at an end.
FreeEndIndex freeEndIndexOf(model::ObjectViews objects) {
  return asksFreeEnds(objects) ? capFreeEndIndex(objects) : FreeEndIndex{};
}

}  // namespace tsr::plan
