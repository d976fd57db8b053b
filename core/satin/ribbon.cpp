// A ribbon: one closed band outline with two cap ends, whose long sides
// become the rails of a rung pair.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>

#include "common/cache_registry.h"
#include "common/js_math.h"
#include "common/js_round.h"
#include "geometry/path_key.h"
#include "satin/internal/measured_line.h"
#include "satin/rails.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using internal::MeasuredLine;

namespace {

constexpr double kRibbonFlattenMm = 0.05;
constexpr std::size_t kRibbonMinPoints = 8;
constexpr double kSampleStepMm = 0.4;
constexpr double kMinSamples = 240;
constexpr double kMaxSamples = 720;
constexpr double kFarShare = 0.15;
// cos 150°: a cap turns the outline round by 150 degrees or more.
constexpr double kCapTurnCos = -0.8660254037844386;
constexpr double kLooseDropShare = 0.4;
constexpr int kMismatchSamples = 199;
constexpr double kShortestSideShare = 0.2;
constexpr int kRefineRounds = 3;
constexpr int kRefineOffsets = 8;
constexpr double kCornerTurnRad = std::numbers::pi / 4;
constexpr double kEndShare = 0.05;
constexpr double kKeptRungLow = 0.02;
constexpr double kKeptRungHigh = 0.98;
constexpr double kMergeShare = 0.015;

double wrapShare(double t) {
  double r = std::fmod(t, 1.0);
  if (r < 0) r += 1;
  return r;
}

// The share from t to u going forwards round the ring.
double forwardShare(double t, double u) { return wrapShare(u - t); }

double circularGap(double t, double u) {
  const double d = forwardShare(t, u);
  return std::min(d, 1 - d);
}

struct Outline {
  MeasuredLine ring;
  double length = 0;
  std::vector<Point> samples{};
  double width = 0;
};

// The band width: the median over the samples of the nearest sample more
// than 0.15 of the perimeter away round the ring. Samples are scanned in
// order along the longer side of their box outwards from each one, until
// the gap along it alone exceeds the nearest found: across a band lying
// along that side the scan stops after the few samples beside it.
double bandWidth(const std::vector<Point>& samples) {
  const std::size_t m = samples.size();
  const double far = kFarShare * static_cast<double>(m);
  geometry::Box box;
  for (Point p : samples) geometry::extendBox(box, p);
  const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
  std::vector<double> key(m);
  for (std::size_t i = 0; i < m; ++i) key[i] = alongX ? samples[i].x : samples[i].y;
  std::vector<std::size_t> order(m);
  for (std::size_t i = 0; i < m; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
  std::vector<std::size_t> rank(m);
  for (std::size_t r = 0; r < m; ++r) rank[order[r]] = r;
  std::vector<double> widths(m, std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < m; ++i) {
    double& best = widths[i];
    const auto consider = [&](std::size_t j) {
      const std::size_t apart = i > j ? i - j : j - i;
      if (static_cast<double>(std::min(apart, m - apart)) <= far) return;
      best = std::min(best, geometry::distance(samples[i], samples[j]));
    };
    for (std::size_t r = rank[i] + 1; r < m && key[order[r]] - key[i] <= best; ++r) consider(order[r]);
    for (std::size_t r = rank[i]; r-- > 0 && key[i] - key[order[r]] <= best;) consider(order[r]);
  }
  std::sort(widths.begin(), widths.end());
  return widths[m / 2];
}

Point tangentAt(const MeasuredLine& ring, double s, double half) {
  return geometry::normalize(geometry::subtract(ring.atLength(s + half), ring.atLength(s - half)));
}

// The runs of consecutive cap samples round the ring, as sample indexes.
std::vector<std::vector<std::size_t>> capRuns(const Outline& outline) {
  const std::size_t m = outline.samples.size();
  const double step = outline.length / static_cast<double>(m);
  const double half = std::min(0.2, step / 2);
  const double window = std::max(2.5 * outline.width, 3 * step);
  std::vector<bool> cap(m);
  for (std::size_t k = 0; k < m; ++k) {
    const double s = static_cast<double>(k) * step;
    const Point before = tangentAt(outline.ring, s - window / 2, half);
    const Point after = tangentAt(outline.ring, s + window / 2, half);
    cap[k] = geometry::dot(before, after) <= kCapTurnCos && geometry::length(before) > 0 && geometry::length(after) > 0;
  }
  // Start the walk after a sample that is no cap, so no run is cut in two
  // where the ring closes.
  std::size_t start = 0;
  while (start < m && cap[start]) ++start;
  if (start == m) return {};
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t i = 1; i <= m; ++i) {
    const std::size_t k = (start + i) % m;
    if (!cap[k]) continue;
    if (runs.empty() || !cap[(k + m - 1) % m]) runs.emplace_back();
    runs.back().push_back(k);
  }
  return runs;
}

double circularMean(const std::vector<std::size_t>& run, std::size_t m) {
  double sx = 0;
  double sy = 0;
  for (std::size_t k : run) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(m);
    sx += jsCos(angle);
    sy += jsSin(angle);
  }
  return wrapShare(jsAtan2(sy, sx) / (2 * std::numbers::pi));
}

// The largest distance between the points at the same share of both sides
// between the caps; +∞ when a side is under a fifth of the ring. The walk
// stops once the mismatch reaches `beat`: such caps lose anyway.
double widthMismatch(const Outline& outline, double first, double second,
                     double beat = std::numeric_limits<double>::infinity()) {
  const double shareA = forwardShare(first, second);
  if (shareA < kShortestSideShare || 1 - shareA < kShortestSideShare) return std::numeric_limits<double>::infinity();
  const double start = first * outline.length;
  const double lengthA = shareA * outline.length;
  const double lengthB = outline.length - lengthA;
  double worst = 0;
  for (int k = 0; k < kMismatchSamples; ++k) {
    const double q = static_cast<double>(k) / (kMismatchSamples - 1);
    worst = std::max(worst, geometry::distance(outline.ring.atLength(start + q * lengthA),
                                               outline.ring.atLength(start - q * lengthB)));
    if (worst >= beat) break;
  }
  return worst;
}

// Moves each cap in three ever finer rounds where that lowers the width
// mismatch, so the sides split where the band really ends.
std::optional<std::array<double, 2>> refineCaps(const Outline& outline, std::array<double, 2> caps) {
  double best = widthMismatch(outline, caps[0], caps[1]);
  double unit = std::min(outline.width, 0.05 * outline.length);
  for (int round = 0; round < kRefineRounds; ++round, unit /= 2) {
    for (std::size_t c = 0; c < 2; ++c) {
      const double base = caps[c];
      for (int m = -kRefineOffsets; m <= kRefineOffsets; ++m) {
        std::array<double, 2> tried = caps;
        tried[c] = wrapShare(base + m * unit / kRefineOffsets / outline.length);
        const double mismatch = widthMismatch(outline, tried[0], tried[1], best);
        if (mismatch < best) {
          best = mismatch;
          caps = tried;
        }
      }
    }
  }
  if (!std::isfinite(best)) return std::nullopt;
  return caps;
}

// The side from the first cap to the second, forwards round the ring or
// backwards, with the ring's vertices in between.
Polyline sideBetween(const Outline& outline, double first, double second, bool forwards) {
  const double start = first * outline.length;
  const double reach = (forwards ? forwardShare(first, second) : forwardShare(second, first)) * outline.length;
  const Polyline& points = outline.ring.points();
  std::vector<std::pair<double, Point>> between;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double d = std::fmod(outline.ring.arcOf(i) - start, outline.length);
    if (d < 0) d += outline.length;
    if (!forwards) d = d > 0 ? outline.length - d : 0;
    if (d > 1e-9 && d < reach - 1e-9) between.push_back({d, points[i]});
  }
  std::stable_sort(between.begin(), between.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  Polyline side{outline.ring.atLength(start)};
  for (const auto& entry : between) side.push_back(entry.second);
  side.push_back(outline.ring.atLength(second * outline.length));
  return geometry::dedupePolyline(side);
}

struct SideCorner {
  double s = 0;  // arc length along its side
  double turn = 0;
};

// Where a side turns by 45 degrees or more over the window, strongest
// first and one per window.
std::vector<SideCorner> sideCorners(const MeasuredLine& side, double window) {
  std::vector<SideCorner> found;
  const Polyline& points = side.points();
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const double s = side.arcOf(i);
    const Point in = geometry::normalize(geometry::subtract(points[i], side.atLength(s - window / 2)));
    const Point out = geometry::normalize(geometry::subtract(side.atLength(s + window / 2), points[i]));
    if (geometry::length(in) == 0 || geometry::length(out) == 0) continue;
    const double turn = std::abs(jsAtan2(geometry::cross(in, out), geometry::dot(in, out)));
    if (turn >= kCornerTurnRad) found.push_back({s, turn});
  }
  std::stable_sort(found.begin(), found.end(), [](const SideCorner& x, const SideCorner& y) { return x.turn > y.turn; });
  std::vector<SideCorner> kept;
  std::set<double> taken;
  for (const SideCorner& corner : found) {
    const auto after = taken.lower_bound(corner.s);
    if (after != taken.end() && *after - corner.s < window) continue;
    if (after != taken.begin() && corner.s - *std::prev(after) < window) continue;
    taken.insert(corner.s);
    kept.push_back(corner);
  }
  return kept;
}

// Two rungs around each corner of a side that lies near the other side,
// so the stitches fan round the inside of a bend instead of sliding.
void addCornerRungs(const MeasuredLine& side, const MeasuredLine& other, bool sideIsA, double width,
                    std::vector<RungPin>& rungs) {
  const double window = std::max(0.4 * width, 0.3);
  for (const SideCorner& corner : sideCorners(side, window)) {
    const double share = corner.s / side.length();
    if (share < kEndShare || share > 1 - kEndShare) continue;
    const internal::LinePosition across = other.nearest(side.atLength(corner.s));
    if (across.distance > 2 * width + 0.3) continue;
    const bool near = across.distance < 1.2 * width;
    const double own = (near ? width / 2 : width) / side.length();
    const double far = (near ? width : width / 2) / other.length();
    // A corner facing a square corner of the other side lies equally near
    // both of its edges: the rungs fan round that corner, between them.
    const double facing = (across.t + across.lastT) / 2;
    for (int sign : {-1, 1}) {
      const double onSide = share + sign * own;
      const double onOther = facing + sign * far;
      rungs.push_back(sideIsA ? RungPin{onSide, onOther} : RungPin{onOther, onSide});
    }
  }
}

std::vector<RungPin> cornerRungs(const RungPair& pair, double width) {
  const MeasuredLine a(pair.a, Closure::kOpen);
  const MeasuredLine b(pair.b, Closure::kOpen);
  std::vector<RungPin> rungs;
  addCornerRungs(a, b, true, width, rungs);
  addCornerRungs(b, a, false, width, rungs);
  const auto outside = [](double t) { return t <= kKeptRungLow || t >= kKeptRungHigh; };
  std::erase_if(rungs, [&](const RungPin& r) { return outside(r.ta) || outside(r.tb); });
  std::stable_sort(rungs.begin(), rungs.end(), [](const RungPin& x, const RungPin& y) { return x.ta < y.ta; });
  std::vector<RungPin> merged;
  for (const RungPin& rung : rungs) {
    if (!merged.empty() && rung.ta - merged.back().ta < kMergeShare) {
      merged.back() = {(merged.back().ta + rung.ta) / 2, (merged.back().tb + rung.tb) / 2};
    } else {
      merged.push_back(rung);
    }
  }
  std::vector<RungPin> kept;
  for (const RungPin& rung : merged) {
    if (kept.empty() || rung.tb > kept.back().tb) kept.push_back(rung);
  }
  return kept;
}

std::optional<Outline> ribbonOutline(const Path& path) {
  if (path.subpaths.size() != 1 || !path.subpaths[0].closed) return std::nullopt;
  const std::vector<geometry::FlatPolyline> flat = geometry::flattenPath(path, kRibbonFlattenMm);
  if (flat.size() != 1 || !flat[0].closed || flat[0].points.size() < kRibbonMinPoints) return std::nullopt;
  Outline outline{MeasuredLine(flat[0].points, Closure::kClosed)};
  outline.length = outline.ring.length();
  if (!(outline.length > 0) || !std::isfinite(outline.length)) return std::nullopt;
  const double m = std::clamp(jsRound(outline.length / kSampleStepMm), kMinSamples, kMaxSamples);
  for (int k = 0; k < static_cast<int>(m); ++k) outline.samples.push_back(outline.ring.at(k / m));
  outline.width = bandWidth(outline.samples);
  if (!(outline.width > 0) || !std::isfinite(outline.width)) return std::nullopt;
  return outline;
}

std::optional<Ribbon> computeRibbon(const Path& path, RibbonMode mode) {
  const std::optional<Outline> outline = ribbonOutline(path);
  if (!outline) return std::nullopt;
  std::vector<std::vector<std::size_t>> runs = capRuns(*outline);
  if (mode == RibbonMode::kLoose && runs.size() == 3) {
    std::size_t longest = 0;
    for (const auto& run : runs) longest = std::max(longest, run.size());
    std::erase_if(runs, [&](const auto& run) { return static_cast<double>(run.size()) < kLooseDropShare * longest; });
  }
  if (runs.size() != 2) return std::nullopt;
  const std::size_t m = outline->samples.size();
  std::array<double, 2> caps{circularMean(runs[0], m), circularMean(runs[1], m)};
  if (circularGap(caps[0], caps[1]) < kFarShare) return std::nullopt;
  const std::optional<std::array<double, 2>> refined = refineCaps(*outline, caps);
  if (!refined) return std::nullopt;

  Ribbon ribbon;
  ribbon.pair.a = sideBetween(*outline, (*refined)[0], (*refined)[1], true);
  ribbon.pair.b = sideBetween(*outline, (*refined)[0], (*refined)[1], false);
  if (ribbon.pair.a.size() < 2 || ribbon.pair.b.size() < 2) return std::nullopt;
  ribbon.pair.rungs = cornerRungs(ribbon.pair, outline->width);
  ribbon.bandWidthMm = outline->width;
  return ribbon;
}

std::size_t ribbonWeight(const std::optional<Ribbon>& ribbon) {
  if (!ribbon) return sizeof(ribbon);
  return sizeof(ribbon) + (ribbon->pair.a.size() + ribbon->pair.b.size()) * sizeof(Point) +
         ribbon->pair.rungs.size() * sizeof(RungPin);
}

}  // namespace

// The driver, the planner and the column decomposition all ask whether a
// ring is a ribbon, the decomposition again for each piece it tries.
std::optional<Ribbon> ribbonRails(const Path& path, RibbonMode mode) {
  static const NamedLruCache<std::shared_ptr<const std::optional<Ribbon>>> cache(
      "satin.ribbonRails", kLruDefaultMaxEntries, kLruDefaultMaxWeight);
  const std::string key = (mode == RibbonMode::kLoose ? "l" : "s") + geometry::pathKey(path);
  if (auto hit = cache.get(key)) return **hit;
  auto ribbon = std::make_shared<const std::optional<Ribbon>>(computeRibbon(path, mode));
  cache.set(key, ribbon, ribbonWeight(*ribbon) + key.size());
  return *ribbon;
}

}  // namespace tsr::satin
