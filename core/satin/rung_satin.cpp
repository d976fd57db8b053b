// Satin between two open rails whose positions are pinned by rungs: two
// open subpaths drawn as the sides of a column, or the sides of a ribbon.
#include "satin/rails.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/js_round.h"
#include "geometry/polyline.h"
#include "satin/internal/measured_line.h"
#include "satin/internal/ring_queries.h"
#include "satin/satin_underlay.h"

namespace tsr::satin {

using geometry::Closure;
using geometry::Path;
using geometry::Point;
using geometry::Polyline;
using internal::LinePosition;
using internal::MeasuredLine;

namespace {

constexpr double kOpenRailFlattenMm = 0.05;
constexpr double kShortestRailMm = 1;
constexpr double kSecondRailShare = 0.25;
constexpr double kBandWidestMm = 12;
constexpr double kBandShareOfRail = 0.8;
constexpr int kBandChecks = 8;
constexpr double kRungReachMm = 1;
constexpr double kSpacingFloorMm = 0.1;
constexpr int kMaxRungSteps = 20000;
constexpr double kSmallestAdvance = 0.0001;
constexpr double kMaxMiddleSteps = 100000;
// Rails without rungs are paired by cross-section at this step along rail
// a (at most this many samples), the samples smoothed this often.
constexpr double kCrossSectionStepMm = 0.5;
constexpr double kMaxCrossSections = 2000;
constexpr int kCrossSectionSmoothing = 3;
// Cross-sections that stay this near the share of length change nothing:
// parallel rails of equal length keep the plain mapping exactly.
constexpr double kCrossSectionAgreeMm = 0.05;

// The mapping from a share along rail a to one along rail b: linear
// between (0, 0), the pins in order and (1, 1).
class RungMapping {
 public:
  explicit RungMapping(const std::vector<RungPin>& pins) {
    m_knots.push_back({0, 0});
    m_knots.insert(m_knots.end(), pins.begin(), pins.end());
    m_knots.push_back({1, 1});
  }

  double operator()(double ta) const {
    const std::size_t k = segmentAt(ta);
    if (k + 1 >= m_knots.size()) return m_knots[k].tb;
    const RungPin& p = m_knots[k];
    const RungPin& q = m_knots[k + 1];
    return p.tb + (q.tb - p.tb) * (ta - p.ta) / (q.ta - p.ta);
  }

  // The slope of the segment at ta; past the last knot, of the one before.
  double slope(double ta) const {
    std::size_t k = segmentAt(ta);
    while (k > 0 && (k + 1 >= m_knots.size() || !(m_knots[k + 1].ta > m_knots[k].ta))) --k;
    const RungPin& p = m_knots[k];
    const RungPin& q = m_knots[k + 1];
    return q.ta > p.ta ? (q.tb - p.tb) / (q.ta - p.ta) : 1;
  }

 private:
  // The last knot at or before ta that starts a segment of some width, or
  // the last knot at or before ta when none does.
  std::size_t segmentAt(double ta) const {
    std::size_t k = 0;
    for (std::size_t i = 0; i < m_knots.size(); ++i) {
      if (m_knots[i].ta <= ta) k = i;
    }
    return k;
  }

  std::vector<RungPin> m_knots;
};

struct PairedRails {
  MeasuredLine a;
  MeasuredLine b;
  RungMapping map;

  explicit PairedRails(const RungPair& pair)
      : a(pair.a, Closure::kOpen), b(pair.b, Closure::kOpen), map(pair.rungs) {}
  Point atA(double ta) const { return a.at(ta); }
  Point atB(double ta) const { return b.at(map(ta)); }
};

double meanBandWidth(const PairedRails& rails) {
  double sum = 0;
  for (int k = 0; k <= kBandChecks; ++k) {
    const double p = static_cast<double>(k) / kBandChecks;
    sum += geometry::distance(rails.atA(p), rails.atB(p));
  }
  return sum / (kBandChecks + 1);
}

// The rung an open line gives between the rails: its ends projected onto
// both, the better of the two pairings, and none when the ends lie farther
// off the rails than the rung is long.
std::optional<RungPin> rungOfLine(const Polyline& line, const MeasuredLine& a, const MeasuredLine& b) {
  const LinePosition a0 = a.nearest(line.front());
  const LinePosition b1 = b.nearest(line.back());
  const LinePosition a1 = a.nearest(line.back());
  const LinePosition b0 = b.nearest(line.front());
  const bool straight = a0.distance + b1.distance <= a1.distance + b0.distance;
  const LinePosition& onA = straight ? a0 : a1;
  const LinePosition& onB = straight ? b1 : b0;
  const double off = onA.distance + onB.distance;
  if (off > std::max(kRungReachMm, geometry::distance(onA.point, onB.point) / 2)) return std::nullopt;
  return RungPin{onA.t, onB.t};
}

// Every open subpath at 0.05 mm with two points or more, by path order.
std::vector<Polyline> openLines(const Path& path) {
  std::vector<Polyline> lines;
  for (const geometry::FlatPolyline& flat : geometry::flattenPath(path, kOpenRailFlattenMm)) {
    if (!flat.closed && flat.points.size() >= 2) lines.push_back(flat.points);
  }
  return lines;
}

// Light smoothing with the ends kept, so that a kink of a rail does not
// fan the stitches on the other one.
void smoothShares(std::vector<double>& tb) {
  for (int pass = 0; pass < kCrossSectionSmoothing && tb.size() >= 3; ++pass) {
    std::vector<double> out = tb;
    for (std::size_t k = 1; k + 1 < tb.size(); ++k) out[k] = (tb[k - 1] + 2 * tb[k] + tb[k + 1]) / 4;
    tb = std::move(out);
  }
}

// Without rungs, a share along rail a maps to the nearest point of rail b,
// so that each stitch is a cross-section of the column: by share of
// length, the rails of a bend (the outer longer than the inner) would slant
// every stitch. The mapping never runs back along b.
std::vector<RungPin> crossSectionPins(const MeasuredLine& a, const MeasuredLine& b) {
  const double samples = std::min(kMaxCrossSections, std::max(8.0, jsRound(a.length() / kCrossSectionStepMm)));
  if (!std::isfinite(samples) || !(b.length() > 0)) return {};
  const int n = static_cast<int>(samples);
  std::vector<double> ta(static_cast<std::size_t>(n) + 1), tb(ta.size());
  for (int k = 0; k <= n; ++k) {
    ta[k] = static_cast<double>(k) / n;
    tb[k] = b.nearest(a.at(ta[k])).t;
  }
  smoothShares(tb);
  double reached = 0, departs = 0;
  for (double& t : tb) t = reached = std::clamp(std::max(reached, t), 0.0, 1.0);
  for (std::size_t k = 0; k < ta.size(); ++k) departs = std::max(departs, std::abs(tb[k] - ta[k]));
  if (departs * b.length() <= kCrossSectionAgreeMm) return {};
  std::vector<RungPin> pins;
  for (std::size_t k = 1; k + 1 < ta.size(); ++k) pins.push_back({ta[k], tb[k]});
  return pins;
}

}  // namespace

std::optional<RungPair> openRailPair(const Path& path) {
  const std::vector<Polyline> lines = openLines(path);
  std::vector<std::pair<double, std::size_t>> rails;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double length = geometry::polylineLength(lines[i]);
    if (length >= kShortestRailMm && std::isfinite(length)) rails.push_back({length, i});
  }
  if (rails.size() < 2) return std::nullopt;
  std::stable_sort(rails.begin(), rails.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  if (rails[1].first < kSecondRailShare * rails[0].first) return std::nullopt;

  RungPair pair{lines[rails[0].second], lines[rails[1].second], {}};
  const double along = geometry::distance(pair.a.front(), pair.b.front()) + geometry::distance(pair.a.back(), pair.b.back());
  const double across = geometry::distance(pair.a.front(), pair.b.back()) + geometry::distance(pair.a.back(), pair.b.front());
  if (across < along) std::reverse(pair.b.begin(), pair.b.end());

  const MeasuredLine a(pair.a, Closure::kOpen);
  const MeasuredLine b(pair.b, Closure::kOpen);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == rails[0].second || i == rails[1].second) continue;
    if (std::optional<RungPin> rung = rungOfLine(lines[i], a, b)) pair.rungs.push_back(*rung);
  }
  std::stable_sort(pair.rungs.begin(), pair.rungs.end(), [](const RungPin& x, const RungPin& y) { return x.ta < y.ta; });

  const double width = meanBandWidth(PairedRails(pair));
  if (!(width <= kBandWidestMm) || !(width <= kBandShareOfRail * std::min(a.length(), b.length()))) return std::nullopt;
  if (pair.rungs.empty()) pair.rungs = crossSectionPins(a, b);
  return pair;
}

RailResult rungSatin(const RungPair& pair, double spacingMm, AsColumn asColumn, StitchLayer layer,
                     PlannerContext* context) {
  if (pair.a.empty() || pair.b.empty()) return {};
  const PairedRails rails(pair);
  const double lengthA = rails.a.length();
  const double lengthB = rails.b.length();
  if (!(lengthA > 0) && !(lengthB > 0)) return {};
  if (!std::isfinite(lengthA) || !std::isfinite(lengthB)) return {};
  const double spacing = std::max(kSpacingFloorMm, spacingMm);
  const bool column = asColumn == AsColumn::kYes;
  std::shared_ptr<const geometry::SegmentIndex> band;
  if (column) {
    Polyline outline = pair.a;
    outline.insert(outline.end(), pair.b.rbegin(), pair.b.rend());
    band = internal::ringIndex({outline});
  }

  RailResult result;
  result.minWidthMm = std::numeric_limits<double>::infinity();
  std::vector<Rung> rungs;
  double ta = 0;
  for (int step = 0; step < kMaxRungSteps; ++step) {
    Rung rung{rails.atA(ta), rails.atB(ta)};
    const double length = geometry::distance(rung.a, rung.b);
    result.maxWidthMm = std::max(result.maxWidthMm, length);
    result.minWidthMm = std::min(result.minWidthMm, length);
    if (column) {
      rung.widthMm = std::min(length, 2 * band->distance(geometry::lerp(rung.a, rung.b, 0.5)));
      rungs.push_back(rung);
    } else {
      result.run.push_back(step % 2 == 0 ? rung.a : rung.b);
    }
    if (ta >= 1) break;
    const double reach = std::max(lengthA, lengthB * rails.map.slope(ta));
    ta = std::min(1.0, ta + std::max(kSmallestAdvance, spacing / reach));
  }
  // The column ends on the rails' ends even when the walk stopped short.
  const std::size_t count = column ? rungs.size() : result.run.size();
  const bool lastOnA = (count - 1) % 2 == 0;
  const Point end = lastOnA ? pair.a.back() : pair.b.back();
  if (column) {
    (lastOnA ? rungs.back().a : rungs.back().b) = end;
    result.run = narrowColumnRun(rungs, Closure::kOpen, layer, context);
  } else {
    result.run.back() = end;
  }
  return result;
}

Polyline rungMiddleLine(const RungPair& pair, double stepMm) {
  if (pair.a.empty() || pair.b.empty()) return {};
  const PairedRails rails(pair);
  const double steps = std::min(
      kMaxMiddleSteps, std::max(2.0, jsRound(std::max(rails.a.length(), rails.b.length()) / std::max(0.5, stepMm))));
  if (!std::isfinite(steps)) return {};
  const int n = static_cast<int>(steps);
  Polyline middle;
  middle.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double p = static_cast<double>(k) / n;
    middle.push_back(geometry::lerp(rails.atA(p), rails.atB(p), 0.5));
  }
  return middle;
}

}  // namespace tsr::satin
