/*
 * Turns pull zones into moves of single points and checks that these moves do not deform the
 * fabric too far. zoneShift gives the pull of one zone, weakened by distance and by dampingFactor;
 * CompensationMap chains it over its zones, limits the total and counts the work. checkFold
 * samples that map around a point. compensationSettings validates the values that the shifts are
 * worked out with.
 */
#include "plan/position_compensation.h"

#include <algorithm>
#include <cmath>

#include "common/calculation_error.h"
#include "model/project.h"

namespace tsr::plan {

using geometry::Point;

namespace {

// Compared with a squared distance, so it stands for 1e-8 mm from the centre; it keeps the
// division by c in zoneShift away from 0.
constexpr double kNoShiftBelow = 1e-16;
constexpr double kAcrossShare = 0.05;
constexpr double kSmallestHalfExtent = 0.01;
constexpr double kMinStretch = 0.5;
constexpr double kMaxStretch = 1.5;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double q) { return q * q * (3 - 2 * q); }
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

bool isCompensationEnabled(const model::ProjectView& project) {
  const Json* record = project.member("positionCompensation");
  if (!record || !record->is_object()) return false;
  auto enabled = record->find("enabled");
  return enabled != record->end() && *enabled == true;
}

std::optional<std::string> compensationRefusal(const model::ProjectView&, bool multiHoop) {
  if (multiHoop) return std::string("position.error.multihoop");
  return std::nullopt;
}

Result<CompensationSettings> compensationSettings(const model::ProjectView& project) {
  const Json* record = project.member("positionCompensation");
  Json valid = TSR_TRY(model::validatePositionCompensation(record ? *record : model::defaultPositionCompensation()));
  CompensationSettings out;
  out.strengthPct = valid.value("strengthPct", out.strengthPct);
  out.rangeMm = valid.value("rangeMm", out.rangeMm);
  out.maxShiftMm = valid.value("maxShiftMm", out.maxShiftMm);
  out.record = std::move(valid);
  return out;
}

// The resistance slides from the middle value t[1] to that of the end on the side of s. With {1,
// 0.5, 3}, s = -1 and a half-extent of 2, k is 0.5 and the factor is 1 / (1 + 0.5 + 0.5 × 0.5) = 1
// / 1.75.
double dampingFactor(const std::optional<ResistanceTriple>& triple, double s, double halfExtent) {
  if (!triple) return 1;
  const ResistanceTriple& t = *triple;
  const double k = smoothstep(clamp01(std::fabs(s) / std::max(kSmallestHalfExtent, halfExtent)));
  const double end = s < 0 ? t[0] : t[2];
  return 1 / (1 + t[1] + (end - t[1]) * k);
}

Point zoneShift(const PullZone& zone, Point p, const CompensationSettings& settings) {
  const Point cross{-zone.axis.y, zone.axis.x};
  const Point d = subtract(p, zone.center);
  const double i = dot(d, zone.axis), j = dot(d, cross);
  const double c = i * i + j * j;
  // Written as a negation so that a NaN distance also gives no move.
  if (!(c >= kNoShiftBelow)) return {0, 0};
  const double outAlong = std::max(0.0, std::fabs(i) - zone.halfSpan);
  const double outAcross = std::max(0.0, std::fabs(j) - zone.halfAcross);
  // Beyond the range the falloff is exactly 0: most zones of a large
  // design are that far from most points.
  if (outAlong >= settings.rangeMm || outAcross >= settings.rangeMm) return {0, 0};
  // sqrt rather than hypot: it rounds alike in every C library.
  const double a = std::sqrt(outAlong * outAlong + outAcross * outAcross);
  const double falloff = 1 - smoothstep(clamp01(a / settings.rangeMm));
  const double h = settings.strengthPct / 100 * std::clamp(zone.density, 0.0, 2.0) * falloff;
  std::optional<ResistanceTriple> along, across;
  if (zone.resistance) {
    along = zone.resistance->along;
    across = zone.resistance->across;
  }
  const double acrossLimit = std::min(zone.halfAcross, zone.halfSpan);
  // The factor i² / c is the squared cosine of the angle to the axis, so a point straight across
  // gets no pull along it; at i = 3, j = 4 it is 9 / 25 = 0.36.
  const double alongShift = finiteOrZero(-std::clamp(i, -zone.halfSpan, zone.halfSpan) * h * i * i / c *
                                         dampingFactor(along, i, zone.halfSpan));
  const double acrossShift = finiteOrZero(-kAcrossShare * std::clamp(j, -acrossLimit, acrossLimit) * h *
                                          dampingFactor(across, j, zone.halfAcross));
  return add(scale(zone.axis, alongShift), scale(cross, acrossShift));
}

Result<Point> CompensationMap::operator()(Point p) const {
  if (m_zones.empty()) return p;
  TSR_TRY(m_work->add(static_cast<double>(m_zones.size())));
  Point q = p;
  // Each zone sees the point as the zones before it left it, so their order matters. The limit
  // below applies to the sum and keeps its direction.
  for (const PullZone& zone : m_zones) q = add(q, zoneShift(zone, q, *m_settings));
  const Point moved = subtract(q, p);
  const double shift = length(moved);
  if (shift > m_settings->maxShiftMm) return add(p, scale(moved, m_settings->maxShiftMm / shift));
  return q;
}

Result<void> checkFold(const CompensationMap& map, Point p) {
  const double h = kFoldStepMm;
  const Point xPlus = TSR_TRY(map({p.x + h, p.y})), xMinus = TSR_TRY(map({p.x - h, p.y}));
  const Point yPlus = TSR_TRY(map({p.x, p.y + h})), yMinus = TSR_TRY(map({p.x, p.y - h}));
  const double a = (xPlus.x - xMinus.x) / (2 * h), b = (yPlus.x - yMinus.x) / (2 * h);
  const double c = (xPlus.y - xMinus.y) / (2 * h), d = (yPlus.y - yMinus.y) / (2 * h);
  const Error folds{.message = "position.error.deformation"};
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return folds;
  const double det = a * d - b * c;
  // s is the sum of the squared singular values and det their product, so root is the difference
  // of their squares. With a = 0.9, d = 1 and b = c = 0: s = 1.81, root = 0.19, least = 0.9, most
  // = 1.
  const double s = a * a + b * b + c * c + d * d;
  const double root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
  const double least = std::sqrt(std::max(0.0, (s - root) / 2));
  const double most = std::sqrt((s + root) / 2);
  // A flipped map has a negative det, which least and most cannot show because they use only its
  // square.
  if (!(det > 0) || least < kMinStretch || most > kMaxStretch) return folds;
  return {};
}

}  // namespace tsr::plan
