/*
 * Fills a shape with stitch rows that follow a guide curve at even distances, and separately
 * derives lines across such a curve. For the fill, a pixel grid holds each pixel's distance to the
 * extended curve; iso-lines of that grid become rows, which are clipped to the shape, ordered from
 * one side of the curve to the other, given needle points and joined into runs. guideCurveFill
 * puts a cache in front of this work. Input with nothing to fill gives an empty result, while
 * exceeding a size limit gives an error.
 */
#include "fill/guide_curve_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "common/js_math.h"
#include "common/js_number.h"
#include "common/cache_registry.h"
#include "fill/internal/marching_squares.h"
#include "geometry/path_key.h"
#include "geometry/curve_fit.h"
#include "geometry/polyline.h"
#include "geometry/segment_index.h"

namespace tsr::fill {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using geometry::SegmentIndex;

namespace {

// Lifts border and unreached pixels above the largest real distance, and so above every row level.
constexpr double kUnreachedExtra = 1000;

Box ringsBox(const std::vector<Polyline>& rings) {
  Box box;
  for (const Polyline& ring : rings) {
    for (Point p : ring) extendBox(box, p);
  }
  return box;
}

bool finiteBox(const Box& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) &&
         std::isfinite(b.maxY);
}

// Finite points with consecutive duplicates dropped.
Polyline usableCurve(const Polyline& curve) {
  Polyline out;
  for (Point p : curve) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!out.empty() && distance(out.back(), p) <= 1e-7) continue;
    out.push_back(p);
  }
  return out;
}

// The distance grid around the guide curve, stored row by row as j * w + i. Distances, samples and
// reach are in pixels; toMm and toPx convert between the grid and the shape's millimetres.
struct GuideField {
  int w = 0;
  int h = 0;
  double k = 0;  // pixels per mm
  Point origin;  // the point of pixel (0, 0)
  std::vector<double> distance;
  std::vector<int> nearest;  // index of the nearest curve sample, −1 unreached
  Polyline samples;          // in pixel coordinates
  double reach = 0;

  Point toMm(Point px) const { return {origin.x + px.x / k, origin.y + px.y / k}; }
  Point toPx(Point mm) const { return {(mm.x - origin.x) * k, (mm.y - origin.y) * k}; }
};

// The curve extended at both ends along its end directions and sampled
// every `step` mm, in millimetres.
Result<Polyline> sampledCurve(const Polyline& curve, double extension, double step) {
  // Needs at least two points, with the outermost segments not of zero length. The straight
  // extensions let rows run on past the curve's ends instead of bending round them inside the
  // shape.
  Polyline line;
  const Point d0 = normalize(subtract(curve[0], curve[1]));
  const Point d1 = normalize(subtract(curve.back(), curve[curve.size() - 2]));
  line.push_back(add(curve[0], scale(d0, extension)));
  line.insert(line.end(), curve.begin(), curve.end());
  line.push_back(add(curve.back(), scale(d1, extension)));
  const double total = polylineLength(line);
  if (!std::isfinite(total) || total / step > static_cast<double>(kGuideMaxCurveSamples)) {
    return fillLimitError("guide curve too long to sample");
  }
  Polyline out{line[0]};
  for (std::size_t s = 1; s < line.size(); ++s) {
    const double len = distance(line[s - 1], line[s]);
    // Each segment is divided on its own, so the curve's own points stay among the samples: 1.2 mm
    // at a step of 0.5 gives three pieces of 0.4.
    const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int i = 1; i <= n; ++i) out.push_back(lerp(line[s - 1], line[s], static_cast<double>(i) / n));
  }
  return out;
}

// Builds the distance grid by two sweeps that hand the nearest curve sample from pixel to pixel.
// An empty optional means no usable grid: too many cells even at the coarsest resolution, fewer
// than 8 pixels on a side, or no distance above zero.
Result<std::optional<GuideField>> buildField(const Box& shapeBox, const Polyline& curve) {
  // The curve may lie outside the shape, and the grid must hold it, because distances spread from
  // the pixels the curve passes through.
  Box box = shapeBox;
  for (Point p : curve) extendBox(box, p);
  box.minX -= kGuideFieldMarginMm;
  box.minY -= kGuideFieldMarginMm;
  box.maxX += kGuideFieldMarginMm;
  box.maxY += kGuideFieldMarginMm;
  const double bw = box.maxX - box.minX, bh = box.maxY - box.minY;
  double k = kGuideFieldPxPerMm;
  auto cells = [&](double res) { return (std::ceil(bw * res) + 1) * (std::ceil(bh * res) + 1); };
  while (k > kGuideMinPxPerMm && cells(k) > kGuideMaxCells) k -= 1;
  if (cells(k) > kGuideMaxCells) return std::optional<GuideField>{};
  GuideField field;
  field.k = k;
  field.w = static_cast<int>(std::ceil(bw * k)) + 1;
  field.h = static_cast<int>(std::ceil(bh * k)) + 1;
  if (field.w < 8 || field.h < 8) return std::optional<GuideField>{};
  field.origin = {box.minX, box.minY};
  // Extending by more than the box diagonal takes both ends of the curve beyond the box, wherever
  // in it they lie.
  const double diagonal = std::sqrt(bw * bw + bh * bh);
  Polyline mm = TSR_TRY(sampledCurve(curve, diagonal + kGuideCurveExtensionMm,
                                     kGuideCurveSamplingMm / k));
  field.samples.reserve(mm.size());
  for (Point p : mm) field.samples.push_back(field.toPx(p));

  const std::size_t n = static_cast<std::size_t>(field.w) * field.h;
  field.distance.assign(n, std::numeric_limits<double>::infinity());
  field.nearest.assign(n, -1);
  // The distance is measured anew to the sample itself, so no error adds up along the sweeps; on a
  // tie the sample offered first stays.
  auto offer = [&](int i, int j, int sample) {
    const std::size_t p = static_cast<std::size_t>(j) * field.w + i;
    const double d = distance(Point{static_cast<double>(i), static_cast<double>(j)},
                              field.samples[sample]);
    if (d < field.distance[p]) {
      field.distance[p] = d;
      field.nearest[p] = sample;
    }
  };
  // Seeds the pixel next to each sample; samples beyond the grid, as on the extensions, are
  // skipped.
  for (int s = 0; s < static_cast<int>(field.samples.size()); ++s) {
    const int i = static_cast<int>(std::lround(field.samples[s].x));
    const int j = static_cast<int>(std::lround(field.samples[s].y));
    if (i >= 0 && j >= 0 && i < field.w && j < field.h) offer(i, j, s);
  }
  auto pull = [&](int i, int j, int ni, int nj) {
    if (ni < 0 || nj < 0 || ni >= field.w || nj >= field.h) return;
    const int sample = field.nearest[static_cast<std::size_t>(nj) * field.w + ni];
    if (sample >= 0) offer(i, j, sample);
  };
  // Reads only neighbours this pass has already visited, to the left and in the row before, so a
  // sample can travel far across the grid in one pass. The next pass runs backwards for the other
  // directions; changing either loop's order would break this.
  for (int j = 0; j < field.h; ++j) {
    for (int i = 0; i < field.w; ++i) {
      pull(i, j, i - 1, j);
      pull(i, j, i - 1, j - 1);
      pull(i, j, i, j - 1);
      pull(i, j, i + 1, j - 1);
    }
  }
  for (int j = field.h - 1; j >= 0; --j) {
    for (int i = field.w - 1; i >= 0; --i) {
      pull(i, j, i + 1, j);
      pull(i, j, i + 1, j + 1);
      pull(i, j, i, j + 1);
      pull(i, j, i - 1, j + 1);
    }
  }
  for (std::size_t p = 0; p < n; ++p) {
    if (field.nearest[p] >= 0) field.reach = std::max(field.reach, field.distance[p]);
  }
  if (!(field.reach > 0)) return std::optional<GuideField>{};
  for (int j = 0; j < field.h; ++j) {
    for (int i = 0; i < field.w; ++i) {
      const std::size_t p = static_cast<std::size_t>(j) * field.w + i;
      // Raised values at the border make iso-lines close there. The nearest sample is left as it
      // was, for the side test in computeGuideCurveFill.
      const bool border = i < 2 || j < 2 || i >= field.w - 2 || j >= field.h - 2;
      if (border || field.nearest[p] < 0) field.distance[p] = field.reach + kUnreachedExtra;
    }
  }
  return std::optional<GuideField>{std::move(field)};
}

// The pieces of a closed ring inside the shape, split exactly at the
// shape's edges.
std::vector<Polyline> clipRing(const Polyline& ring, bool closed, const SegmentIndex& shape, const Box& box) {
  // Walks the edges and collects the spans whose midpoint is inside. An open line has no edge from
  // its last point to its first; the caller passes at least two points.
  std::vector<Polyline> pieces;
  Polyline current;
  bool firstInside = false;
  bool closedInside = false;
  const std::size_t n = ring.size();
  const std::size_t edges = closed ? n : n - 1;
  for (std::size_t e = 0; e < edges; ++e) {
    const Point a = ring[e], b = ring[(e + 1) % n];
    // Most of an iso-ring runs beyond the shape: such edges need no cuts.
    const bool away = std::max(a.x, b.x) < box.minX || std::min(a.x, b.x) > box.maxX ||
                      std::max(a.y, b.y) < box.minY || std::min(a.y, b.y) > box.maxY;
    const std::vector<double> cuts = away ? std::vector<double>{0, 1} : shape.segmentCuts(a, b);
    for (std::size_t c = 1; c < cuts.size(); ++c) {
      const Point from = lerp(a, b, cuts[c - 1]);
      const Point to = lerp(a, b, cuts[c]);
      const bool inside = !away && shape.contains(lerp(from, to, 0.5));
      if (e == 0 && c == 1) firstInside = inside;
      if (inside) {
        if (current.empty()) current.push_back(from);
        current.push_back(to);
        if (closed && e == n - 1 && c + 1 == cuts.size()) closedInside = true;
      } else if (!current.empty()) {
        pieces.push_back(std::move(current));
        current.clear();
      }
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  // A piece that runs through the ring's start is one piece.
  if (closedInside && firstInside && pieces.size() > 1) {
    // The last piece ends and the first begins at the ring's first point, so that point is skipped
    // once. A ring that is inside throughout is a single piece already and does not come here.
    Polyline merged = std::move(pieces.back());
    pieces.pop_back();
    merged.insert(merged.end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.front() = std::move(merged);
  }
  return pieces;
}

// The 25 / 50 / 75 % check: whole, dropped, or cut to its inside segments.
std::vector<Polyline> checkedPieces(Polyline piece, const SegmentIndex& shape) {
  const std::size_t segments = piece.size() - 1;
  auto midInside = [&](std::size_t s) { return shape.contains(lerp(piece[s], piece[s + 1], 0.5)); };
  int inside = 0;
  // The places are counted by segments, not by length: 9 points have 8 segments, and segments 2, 4
  // and 6 are tested.
  for (double f : {0.25, 0.5, 0.75}) {
    const std::size_t s = std::min(segments - 1, static_cast<std::size_t>(f * (piece.size() - 1)));
    if (midInside(s)) ++inside;
  }
  if (inside == 3) return {std::move(piece)};
  if (inside == 0) return {};
  std::vector<Polyline> out;
  Polyline current;
  for (std::size_t s = 0; s < segments; ++s) {
    if (midInside(s)) {
      if (current.empty()) current.push_back(piece[s]);
      current.push_back(piece[s + 1]);
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

struct GuidePiece {
  Polyline points;
  // Level plus one, negative on one side of the curve, so it is never 0 and sorting gives -2, -1,
  // 1, 2: from the far side across the curve to the other.
  long long key = 0;
  int sample = 0;
};

// arc holds the length up to each point and must match line in size. Positions before the start or
// past the end give the end points, and a zero-length segment gives its first point.
Point pointAtArc(const Polyline& line, const std::vector<double>& arc, double at) {
  const auto it = std::lower_bound(arc.begin(), arc.end(), at);
  if (it == arc.begin()) return line.front();
  if (it == arc.end()) return line.back();
  const std::size_t k = static_cast<std::size_t>(it - arc.begin());
  const double span = arc[k] - arc[k - 1];
  return lerp(line[k - 1], line[k], span > 0 ? (at - arc[k - 1]) / span : 0);
}

// The needle points of one row: the first stitch ends at the row's offset
// (when it lies between 0.1 mm and the row length), then equal steps of at
// most L.
Polyline rowNeedles(const Polyline& row, double L, double offset) {
  // For a 10 mm row with L 4 and offset 3, the first stitch ends at 3 and the remaining 7 take two
  // steps of 3.5: needles at 0, 3, 6.5 and 10.
  std::vector<double> arc{0};
  for (std::size_t k = 1; k < row.size(); ++k) arc.push_back(arc.back() + distance(row[k - 1], row[k]));
  const double total = arc.back();
  Polyline out{row.front()};
  double from = 0;
  if (offset > 0.1 && offset < total) {
    out.push_back(pointAtArc(row, arc, offset));
    from = offset;
  }
  const double rest = total - from;
  // The small allowance keeps a length that is a whole multiple of L, but for rounding, from
  // getting an extra stitch.
  const int n = std::max(1, static_cast<int>(std::ceil(rest / L - 1e-9)));
  for (int i = 1; i < n; ++i) out.push_back(pointAtArc(row, arc, from + rest * i / n));
  out.push_back(row.back());
  return out;
}

// Moves both end points outwards along their end segments. The percentage is shared between the
// ends: 20 mm with 0.2 mm and 5 % grows by 0.2 + 0.5 = 0.7 mm at each.
Polyline extendedRow(Polyline row, double pullMm, double pullPct) {
  const double len = polylineLength(row);
  const double e = pullMm + pullPct / 100 * len / 2;
  if (!(e > 0) || row.size() < 2) return row;
  const Point d0 = normalize(subtract(row[0], row[1]));
  const Point d1 = normalize(subtract(row.back(), row[row.size() - 2]));
  row.front() = add(row.front(), scale(d0, e));
  row.back() = add(row.back(), scale(d1, e));
  return row;
}

// Does the whole fill without caching. A shape without extent, a curve with fewer than two usable
// points or a missing grid gives an empty list, not an error.
Result<std::vector<Polyline>> computeGuideCurveFill(const std::vector<Polyline>& rings,
                                                    const Polyline& curveIn,
                                                    const GuideCurveFillParams& params) {
  const std::vector<Polyline> clean = cleanFillRings(rings);
  if (clean.empty()) return std::vector<Polyline>{};
  const Box shapeBox = ringsBox(clean);
  if (!finiteBox(shapeBox) || !(shapeBox.maxX > shapeBox.minX) || !(shapeBox.maxY > shapeBox.minY)) {
    return std::vector<Polyline>{};
  }
  const Polyline curve = usableCurve(curveIn);
  if (curve.size() < 2) return std::vector<Polyline>{};
  const double s = atLeast(params.spacing, kMinSpacingMm);
  const double L = atLeast(params.stitchLength, kMinStitchLenMm);
  const double pullMm = atLeast(params.pullCompMm, 0.0);
  const double pullPct = atLeast(params.pullCompPct, 0.0);

  std::optional<GuideField> built = TSR_TRY(buildField(shapeBox, curve));
  if (!built) return std::vector<Polyline>{};
  const GuideField& field = *built;
  const SegmentIndex shape(clean);

  // Levels are in pixels like the grid. The first row lies half a spacing from the curve, so the
  // two rows on either side of it are one spacing apart: 0.4 mm gives rows at 0.2, 0.6 and 1.0.
  const double first = s * field.k / 2;
  const double step = s * field.k;
  int levels = 0;
  while (levels < kGuideMaxLevels && first + levels * step <= field.reach) ++levels;
  // Rows matter only over the shape: cells beyond its box (and the border
  // that closes the iso-lines) are left out, so their lines end open there.
  const Point lo = field.toPx({shapeBox.minX, shapeBox.minY});
  const Point hi = field.toPx({shapeBox.maxX, shapeBox.maxY});
  const internal::CellWindow window{static_cast<int>(std::floor(lo.x)) - 2, static_cast<int>(std::floor(lo.y)) - 2,
                                    static_cast<int>(std::ceil(hi.x)) + 2, static_cast<int>(std::ceil(hi.y)) + 2};
  const std::vector<std::vector<std::uint32_t>> buckets =
      internal::bucketCellsByLevel(field.distance, field.w, field.h, first, step, levels, window);

  std::vector<GuidePiece> pieces;
  // Counts row points and estimated stitches over all pieces, so an excessive fill is stopped
  // before needles are made.
  std::size_t pointBudget = 0;
  for (int level = 0; level < levels; ++level) {
    const double v = first + level * step;
    for (const internal::IsoChain& chain : internal::isoChains(field.distance, field.w, field.h, v, &buckets[level])) {
      Polyline mm;
      mm.reserve(chain.points.size());
      for (Point p : chain.points) mm.push_back(field.toMm(p));
      if (mm.size() > 8) mm = chain.closed ? simplifyRing(mm, kGuideRingSimplifyMm) : simplifyPolyline(mm, kGuideRingSimplifyMm);
      if (mm.size() < 2) continue;
      for (Polyline& clipped : clipRing(mm, chain.closed, shape, shapeBox)) {
        if (clipped.size() < 2) continue;
        for (Polyline& piece : checkedPieces(std::move(clipped), shape)) {
          if (piece.size() < 2 || polylineLength(piece) < kGuideShortestRowMm) continue;
          pointBudget += piece.size() + static_cast<std::size_t>(polylineLength(piece) / L);
          if (pointBudget > kMaxConstructionPoints) {
            return fillLimitError("guide-curve fill needs more needle points than allowed");
          }
          // The row's middle decides which side of the curve it is on: its pixel names the nearest
          // sample, and the cross product with the chord through that sample's neighbours gives
          // the sign. The pixel is clamped because rounding may step off the grid.
          const Point middle = piece[piece.size() / 2];
          const Point px = field.toPx(middle);
          const int i = std::clamp(static_cast<int>(std::lround(px.x)), 0, field.w - 1);
          const int j = std::clamp(static_cast<int>(std::lround(px.y)), 0, field.h - 1);
          int sample = field.nearest[static_cast<std::size_t>(j) * field.w + i];
          if (sample < 0) sample = 0;
          const int last = static_cast<int>(field.samples.size()) - 1;
          const Point chord = subtract(field.samples[std::min(last, sample + 1)],
                                       field.samples[std::max(0, sample - 1)]);
          const double side = cross(chord, subtract(px, field.samples[sample])) >= 0 ? 1 : -1;
          pieces.push_back({std::move(piece), static_cast<long long>(side) * (level + 1), sample});
        }
      }
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const GuidePiece& a, const GuidePiece& b) {
    return a.key != b.key ? a.key < b.key : a.sample < b.sample;
  });
  // Within one key, greedily the piece with the nearest end to the exit of
  // the previous one.
  std::vector<Polyline> ordered;
  ordered.reserve(pieces.size());
  std::optional<Point> exit;
  for (std::size_t from = 0; from < pieces.size();) {
    std::size_t to = from;
    while (to < pieces.size() && pieces[to].key == pieces[from].key) ++to;
    std::vector<bool> used(to - from, false);
    for (std::size_t taken = 0; taken < to - from; ++taken) {
      std::size_t pick = 0;
      bool flip = false;
      if (exit) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < used.size(); ++c) {
          if (used[c]) continue;
          const Polyline& pts = pieces[from + c].points;
          const double ds = distance(pts.front(), *exit), de = distance(pts.back(), *exit);
          if (std::min(ds, de) < best) {
            best = std::min(ds, de);
            pick = c;
            flip = de < ds;
          }
        }
      }
      used[pick] = true;
      const Polyline& pts = pieces[from + pick].points;
      // The flip serves only to foresee where this row will end; the points are stored unturned
      // and the joining loop below picks the direction.
      exit = flip ? pts.front() : pts.back();
      ordered.push_back(pts);
    }
    from = to;
  }

  std::vector<Polyline> runs;
  Polyline current;
  std::optional<Point> previousEnd;
  const double joinDistance = std::max(kGuideRowJoinMm, 2.5 * s);
  for (std::size_t r = 0; r < ordered.size(); ++r) {
    Polyline row = std::move(ordered[r]);
    // Starts at the end nearer to the last needle; until a row has produced needles, the direction
    // alternates by index.
    const bool reverse = previousEnd ? distance(*previousEnd, row.back()) < distance(*previousEnd, row.front())
                                     : r % 2 == 1;
    if (reverse) std::reverse(row.begin(), row.end());
    // The row is turned first, then lengthened, then split, because the offset counts from the end
    // where stitching starts.
    row = extendedRow(std::move(row), pullMm, pullPct);
    Polyline needles = rowNeedles(row, L, params.offset.at(static_cast<int>(r), L));
    needles = thinnedRun(needles, shape, L);
    if (needles.empty()) continue;
    previousEnd = needles.back();
    // With a gradient each row stays a run of its own. Otherwise rows join only over a short gap
    // whose straight line stays inside the shape.
    const bool joins = !params.gradient && !current.empty() &&
                       distance(current.back(), needles.front()) <= joinDistance &&
                       segmentInside(current.back(), needles.front(), shape);
    if (joins) {
      const std::size_t skip = distance(current.back(), needles.front()) <= 1e-7 ? 1 : 0;
      const Polyline connector = connectorPoints(current.back(), needles.front(), L);
      current.insert(current.end(), connector.begin(), connector.end());
      current.insert(current.end(), needles.begin() + skip, needles.end());
    } else {
      if (current.size() >= 2) runs.push_back(std::move(current));
      current = std::move(needles);
    }
  }
  if (current.size() >= 2) runs.push_back(std::move(current));
  return runs;
}

}  // namespace

Result<std::vector<Polyline>> guideCurveFill(const std::vector<Polyline>& rings,
                                             const Polyline& curve,
                                             const GuideCurveFillParams& params) {
  // Results are kept by shape, curve and every parameter that shapes the
  // rows.
  std::string key = polylineKey(rings) + "#" + polylineKey(std::vector<Polyline>{curve});
  // The offset enters through its values at rows 0, 1 and 7 and its jitter. A new parameter that
  // changes the rows has to be added here, or calls differing only in it would share a result.
  for (double v : {params.spacing, params.stitchLength, params.pullCompMm, params.pullCompPct,
                   params.gradient ? 1.0 : 0.0, params.offset.at(0, params.stitchLength),
                   params.offset.at(1, params.stitchLength), params.offset.at(7, params.stitchLength),
                   params.offset.jitterMm, static_cast<double>(curve.size())}) {
    key += "|" + formatNumber(v);
  }
  using Stored = std::shared_ptr<const std::vector<Polyline>>;
  static const NamedLruCache<Stored> cache("fill.guideCurve", kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  if (std::optional<Stored> hit = cache.get(key)) return **hit;
  Result<std::vector<Polyline>> runs = computeGuideCurveFill(rings, curve, params);
  // Errors are not stored, so the same input is worked out again next time.
  if (runs.isError()) return runs;
  std::size_t points = 0;
  for (const Polyline& run : runs.value()) points += run.size();
  cache.set(key, std::make_shared<const std::vector<Polyline>>(runs.value()), points * sizeof(Point) + 64);
  return runs;
}

// Places a line across the curve at each lasting change of bend direction, at the last sample and
// halfway through each stretch that turns enough. A single even bend gets two, at its middle and
// its end; a nearly straight curve has only the end, and fewer than two lines give an empty
// result.
Result<std::vector<AngleLine>> guideAcrossLines(const Polyline& curveIn,
                                                const std::vector<Polyline>& rings) {
  const Polyline curve = usableCurve(curveIn);
  if (curve.size() < 2) return std::vector<AngleLine>{};
  const double total = polylineLength(curve);
  if (!std::isfinite(total) || total / kAcrossSamplingMm > static_cast<double>(kGuideMaxCurveSamples)) {
    return fillLimitError("guide curve too long to sample");
  }
  Polyline samples = resamplePolyline(curve, kAcrossSamplingMm);
  if (samples.size() < 2) samples = {curve.front(), curve.back()};
  const int n = static_cast<int>(samples.size());
  std::vector<Point> tangents(n);
  for (int i = 0; i < n; ++i) {
    tangents[i] = normalize(subtract(samples[std::min(n - 1, i + 1)], samples[std::max(0, i - 1)]));
  }
  std::vector<double> turn(n, 0);
  for (int i = 1; i < n; ++i) {
    turn[i] = jsAtan2(cross(tangents[i - 1], tangents[i]), dot(tangents[i - 1], tangents[i])) *
              180 / std::numbers::pi;
  }
  const int window = std::max(2, static_cast<int>(std::lround(kAcrossSmoothingMm / kAcrossSamplingMm)));
  std::vector<double> smooth(n, 0);
  for (int i = 0; i < n; ++i) {
    // A window of 4 covers two samples before and one after; at the curve's ends it shrinks, and
    // the mean divides by what is left.
    const int from = std::max(0, i - window / 2), to = std::min(n - 1, i + (window - 1) / 2);
    double sum = 0;
    for (int k = from; k <= to; ++k) sum += turn[k];
    smooth[i] = sum / (to - from + 1);
  }
  std::vector<int> splits;
  int lastSplit = 0;
  int sign = 0;
  int candidate = -1;
  // Turning against the current sign adds up here from the candidate on, and a return to the old
  // sign clears it, so a brief wobble makes no split.
  double opposite = 0;
  for (int i = 0; i < n; ++i) {
    const int here = smooth[i] > 0 ? 1 : smooth[i] < 0 ? -1 : 0;
    if (here == 0) continue;
    if (sign == 0) {
      sign = here;
      continue;
    }
    if (here == sign) {
      candidate = -1;
      opposite = 0;
      continue;
    }
    if (candidate < 0) candidate = i;
    opposite += std::fabs(smooth[i]);
    // The split is set back to where the opposite bend began, and must lie a full window after the
    // last split or the curve's start.
    if (opposite >= kAcrossInflectionDeg && candidate >= lastSplit + window) {
      splits.push_back(candidate);
      lastSplit = candidate;
      sign = here;
      candidate = -1;
      opposite = 0;
    }
  }
  // The end is added as a split below. Splits are at least a window apart, so at most one can be
  // too close to it.
  if (!splits.empty() && splits.back() > n - 1 - window) splits.pop_back();
  splits.push_back(n - 1);

  std::vector<int> positions = splits;
  int spanStart = 0;
  for (int split : splits) {
    double sum = 0;
    for (int k = spanStart + 1; k <= split; ++k) sum += std::fabs(turn[k]);
    if (sum >= kAcrossBendDeg) positions.push_back((spanStart + split) / 2);
    spanStart = split;
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // Thins the positions evenly by index, keeping the first and the last.
  if (static_cast<int>(positions.size()) > kAcrossMaxLines) {
    std::vector<int> even;
    for (int k = 0; k < kAcrossMaxLines; ++k) {
      even.push_back(positions[static_cast<std::size_t>(
          std::lround(static_cast<double>(k) * (positions.size() - 1) / (kAcrossMaxLines - 1)))]);
    }
    positions = std::move(even);
  }
  Box box = ringsBox(rings);
  for (Point p : curve) extendBox(box, p);
  // Longer than the diagonal of shape and curve together, so a line through any sample crosses the
  // whole box.
  const double half = std::sqrt((box.maxX - box.minX) * (box.maxX - box.minX) +
                                (box.maxY - box.minY) * (box.maxY - box.minY)) + 2;
  std::vector<AngleLine> lines;
  for (int at : positions) {
    const Point normal = perpendicular(tangents[at]);
    const AngleLine line{add(samples[at], scale(normal, -half)), add(samples[at], scale(normal, half))};
    if (!lines.empty() && distance(line.start, lines.back().start) <= kAcrossDuplicateMm &&
        distance(line.end, lines.back().end) <= kAcrossDuplicateMm) {
      continue;
    }
    lines.push_back(line);
  }
  if (lines.size() < 2) return std::vector<AngleLine>{};
  return lines;
}

}  // namespace tsr::fill
