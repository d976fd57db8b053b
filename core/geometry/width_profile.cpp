/*
 * Turns a centre line with a varying width into closed outline rings, and picks which width
 * profile applies to a path. Each subpath is flattened, resampled evenly and pushed out to both
 * sides by half the interpolated width; an open line becomes one ring with optional rounded ends,
 * a closed one gives a ring per side. The interpolation and the end slope divide by the steps
 * between positions, so profiles have to pass validation before they get there. Nothing is shared
 * between calls.
 */
#include "geometry/width_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "geometry/polyline.h"

namespace tsr::geometry {
namespace {

constexpr double kOutlineStepMm = 0.1;
constexpr double kOutlineTolerance = 0.02;
// An end narrower than this is treated as a point and gets no cap.
constexpr double kCapMinWidthMm = 0.05;

bool pointsInBounds(const WidthProfile& profile) {
  return std::all_of(profile.begin(), profile.end(), [](const WidthProfilePoint& point) {
    return std::isfinite(point.position) && std::isfinite(point.widthMm) && point.position >= 0 &&
           point.position <= 1 && point.widthMm >= 0 && point.widthMm <= kMaxProfileWidthMm;
  });
}

// Compared exactly, so a last position of 0.9999 fails. An empty profile must be ruled out before
// this call.
bool endsAtZeroAndOne(const WidthProfile& profile) {
  return profile.front().position == 0 && profile.back().position == 1;
}

bool risesBy(const WidthProfile& profile, double minStep) {
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const double step = profile[i].position - profile[i - 1].position;
    // With minStep 0 the rise must be strict: two equal positions would make a zero divisor in the
    // interpolation. A NaN step would pass both tests, so pointsInBounds has to run first.
    if (minStep > 0 ? step < minStep : step <= 0) return false;
  }
  return true;
}

// Tangents of the monotone cubic Hermite interpolation, in width per unit
// of position.
std::vector<double> hermiteTangents(const WidthProfile& profile) {
  // Needs two points or more; n - 1 would wrap around for an empty profile.
  const std::size_t n = profile.size();
  std::vector<double> h(n - 1);
  std::vector<double> secant(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = profile[k + 1].position - profile[k].position;
    secant[k] = (profile[k + 1].widthMm - profile[k].widthMm) / h[k];
  }
  std::vector<double> tangent(n);
  // The end tangents are the plain secants, the same slope profileEndSlope measures, so a cap
  // continues the curve without a kink.
  tangent[0] = secant[0];
  tangent[n - 1] = secant[n - 2];
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const double before = secant[k - 1];
    const double after = secant[k];
    // At a peak, a dip or beside a flat stretch the tangent stays 0; anything else would carry the
    // curve past the point.
    if (before == 0 || after == 0 || (before > 0) != (after > 0)) continue;
    const double w1 = 2 * h[k] + h[k - 1];
    const double w2 = h[k] + 2 * h[k - 1];
    // A weighted harmonic mean, which stays below three times the smaller secant and so keeps each
    // piece monotone. Equal steps with secants 2 and 6 give 3, not the average 4.
    tangent[k] = (w1 + w2) / (w1 / before + w2 / after);
  }
  return tangent;
}

// Both sides of a line, ordered so that right followed by left runs once around it.
struct SideOutline {
  Polyline right;
  Polyline left;  // from the end back to the start
  Point startTangent;
  Point endTangent;
};

SideOutline sideOutline(const Polyline& samples, Closure closure,
                        const std::function<double(double)>& width) {
  const std::vector<double> positions = normalizedArcLength(samples);
  const std::vector<TangentPoint> tangents = pointTangents(samples, closure);
  SideOutline sides;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Point t = tangents[i].tangent;
    // The tangent turned by a quarter, as long as half the width at this sample.
    const Point normal = scale(Point{-t.y, t.x}, width(positions[i]) / 2);
    sides.right.push_back(subtract(samples[i], normal));
    sides.left.push_back(add(samples[i], normal));
  }
  std::reverse(sides.left.begin(), sides.left.end());
  sides.startTangent = tangents.front().tangent;
  sides.endTangent = tangents.back().tangent;
  return sides;
}

// "auto" acts like "both"; "none", an empty string and unknown words give no cap.
bool wantsEndCap(const std::string& cap) { return cap == "both" || cap == "end" || cap == "auto"; }
bool wantsStartCap(const std::string& cap) {
  return cap == "both" || cap == "start" || cap == "auto";
}

Polyline openOutline(const Polyline& samples, const WidthProfile& profile,
                     const SatinProfileParams& params, double lineLength) {
  const auto width = satinWidthProfile(profile);
  const SideOutline sides = sideOutline(samples, Closure::kOpen, width);
  // A tilt that is set, even to 0, turns off both caps.
  const bool caps = !params.tiltDeg.has_value();
  const bool endCap = caps && wantsEndCap(params.cap) && width(1) > kCapMinWidthMm;
  const bool startCap = caps && wantsStartCap(params.cap) && width(0) > kCapMinWidthMm;
  // Ring order: right side forwards, end tip, left side backwards, start tip. The closing edge is
  // implied.
  Polyline ring = sides.right;
  if (endCap) {
    const Point t = sides.endTangent;
    const Cap cap = capShape(width(1) / 2, profileEndSlope(profile, lineLength, LineEnd::kEnd));
    const Polyline tip = capOutline(samples.back(), t, {-t.y, t.x}, cap);
    // The tip starts on the last right point and finishes on the first left one. Its first point
    // is skipped here and the left side's first point below, so neither is doubled.
    ring.insert(ring.end(), tip.begin() + 1, tip.end());
  }
  ring.insert(ring.end(), sides.left.begin() + (endCap ? 1 : 0), sides.left.end());
  if (startCap) {
    const Point t = sides.startTangent;
    const Cap cap = capShape(width(0) / 2, profileEndSlope(profile, lineLength, LineEnd::kStart));
    Polyline tip = capOutline(samples.front(), scale(t, -1), {-t.y, t.x}, cap);
    // capOutline runs from right to left, but the ring arrives here on the left. Both ends of the
    // reversed tip are already in the ring and are dropped.
    std::reverse(tip.begin(), tip.end());
    if (tip.size() > 2) ring.insert(ring.end(), tip.begin() + 1, tip.end() - 1);
  }
  return ring;
}

}  // namespace

bool isValidWidthProfile(const WidthProfile& profile) {
  if (profile.size() < 2 || profile.size() > 32) return false;
  if (!pointsInBounds(profile) || !endsAtZeroAndOne(profile) || !risesBy(profile, 0.001)) {
    return false;
  }
  // A profile of zeros only is refused here, while isValidSubpathProfile accepts it.
  return std::any_of(profile.begin(), profile.end(),
                     [](const WidthProfilePoint& point) { return point.widthMm > 0; });
}

bool isValidSubpathProfile(const WidthProfile& profile) {
  if (profile.size() < 2 || profile.size() > 16384) return false;
  return pointsInBounds(profile) && endsAtZeroAndOne(profile) && risesBy(profile, 0);
}

std::function<double(double)> satinWidthProfile(const WidthProfile& profile) {
  if (profile.empty()) return [](double) { return 0.0; };
  if (profile.size() == 1) {
    const double only = std::clamp(profile[0].widthMm, 0.0, kMaxProfileWidthMm);
    return [only](double) { return only; };
  }
  // Profile and tangents are captured by copy, so the returned function may outlive the argument.
  return [profile, tangent = hermiteTangents(profile)](double s) {
    s = std::clamp(s, 0.0, 1.0);
    // Stops at the last piece at the latest, so i + 1 stays a valid index.
    std::size_t i = 0;
    while (i + 2 < profile.size() && profile[i + 1].position < s) ++i;
    const double h = profile[i + 1].position - profile[i].position;
    const double t = (s - profile[i].position) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Tangents are per unit of position, hence the factor h. For points (0, 2), (0.5, 4), (1, 4)
    // at s = 0.25: t = 0.5, tangents 4 and 0, so 1 + 0.25 + 2 = 3.25 mm.
    const double value = (2 * t3 - 3 * t2 + 1) * profile[i].widthMm +
                         (t3 - 2 * t2 + t) * h * tangent[i] +
                         (-2 * t3 + 3 * t2) * profile[i + 1].widthMm + (t3 - t2) * h * tangent[i + 1];
    return std::clamp(value, 0.0, kMaxProfileWidthMm);
  };
}

std::optional<WidthProfile> objectWidthProfile(const Path& path, const SatinProfileParams& params,
                                               std::size_t subpathIndex) {
  if (params.foam) return std::nullopt;
  const bool centerline = params.pathRole == "centerline";
  // A missing or invalid profile for this subpath is no failure; the shared profile below is tried
  // next.
  if (centerline && params.subpathWidthProfiles &&
      subpathIndex < params.subpathWidthProfiles->size() &&
      isValidSubpathProfile((*params.subpathWidthProfiles)[subpathIndex])) {
    return (*params.subpathWidthProfiles)[subpathIndex];
  }
  const bool allOpen = std::none_of(path.subpaths.begin(), path.subpaths.end(),
                                    [](const Subpath& subpath) { return subpath.closed; });
  // Unless the path is a centre line, a single closed subpath rules the shared profile out. The
  // empty check is needed because allOpen is true for a path without subpaths.
  if (!path.subpaths.empty() && (centerline || allOpen) && params.widthProfile &&
      isValidWidthProfile(*params.widthProfile)) {
    return params.widthProfile;
  }
  return std::nullopt;
}

double maxSatinWidth(const SatinProfileParams& params) {
  if (params.pathRole == "centerline" && params.subpathWidthProfiles &&
      !params.subpathWidthProfiles->empty()) {
    // Here the plain width is a lower bound, whereas a valid shared profile replaces it: widthMm 5
    // with a profile peaking at 3 gives 3.
    double widest = params.widthMm;
    for (const WidthProfile& profile : *params.subpathWidthProfiles) {
      for (const WidthProfilePoint& point : profile) widest = std::max(widest, point.widthMm);
    }
    return widest;
  }
  if (params.widthProfile && !params.foam && isValidWidthProfile(*params.widthProfile)) {
    double widest = 0;
    for (const WidthProfilePoint& point : *params.widthProfile) {
      widest = std::max(widest, point.widthMm);
    }
    return widest;
  }
  return params.widthMm;
}

std::vector<double> normalizedArcLength(const Polyline& points) {
  std::vector<double> positions(points.size(), 0);
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += distance(points[i - 1], points[i]);
    positions[i] = total;
  }
  // Avoids dividing by zero when all points coincide.
  if (total <= 0) return std::vector<double>(points.size(), 0);
  for (double& position : positions) position /= total;
  return positions;
}

double profileEndSlope(const WidthProfile& profile, double lineLength, LineEnd end) {
  const bool atStart = end == LineEnd::kStart;
  if (lineLength <= 1e-9 || profile.size() < 2) return 0;
  const WidthProfilePoint& a = atStart ? profile[0] : profile[profile.size() - 2];
  const WidthProfilePoint& b = atStart ? profile[1] : profile.back();
  // Width per position becomes half width per mm. From (0, 2) to (0.5, 4) on a 10 mm line: 4 / 10
  // / 2 = 0.2, returned as -0.2 at the start, where outwards means narrowing.
  const double slope = (b.widthMm - a.widthMm) / (b.position - a.position) / lineLength / 2;
  return atStart ? -slope : slope;
}

Cap capShape(double half, double slope) {
  // A slope that is not finite falls back to a half circle: length equal to half, bend 1.
  if (!(half > 0) || !std::isfinite(slope)) return {std::max(0.0, half), half, 1};
  const double root = std::sqrt(1 + slope * slope);
  // Length and bend are chosen so the cap's sides leave the line at the given slope. Half 2 and
  // slope -0.75 give root 1.25, length 1 and bend 0.25; slope 0 gives a half circle.
  if (slope <= 0) {
    const double length = half / (root - slope);
    return {half, length, (length / half) * (length / half)};
  }
  // The second limit takes over from a slope of about 0.25 and holds bend at 1.64, so a widening
  // line swells only about 3 % beyond its half width before closing.
  const double length = std::min(half * (root + slope), 0.32 * half / slope);
  return {half, length, 1 + 2 * slope * length / half};
}

Point capPoint(Point centre, Point outward, Point normal, const Cap& cap, double theta, int side) {
  const double r = jsCos(theta);
  // r is 0 at the column edge, where the spread is the full half width, and 1 at the tip, where it
  // is 0. With bend 1 the product is 1 - r², an ellipse.
  const double spread = cap.half * std::sqrt(std::max(0.0, (1 - r) * (1 + cap.bend * r)));
  return add(add(centre, scale(outward, cap.length * r)), scale(normal, side * spread));
}

Polyline capOutline(Point centre, Point outward, Point normal, const Cap& cap) {
  const double reach = std::max(cap.half, cap.length);
  // Twelve steps per mm of reach, within 12 to 96: a reach of 2 mm gives 24 steps and 49 points.
  // NaN would survive the clamp, and converting it to int is undefined.
  const int steps = std::isfinite(reach)
                        ? static_cast<int>(std::clamp(std::ceil(reach * 12), 12.0, 96.0))
                        : 12;
  const double quarter = std::numbers::pi / 2;
  Polyline points;
  points.reserve(2 * steps + 1);
  for (int k = steps; k >= 0; --k) {
    points.push_back(capPoint(centre, outward, normal, cap, k * quarter / steps, -1));
  }
  // Starts at 1 because the loop above already placed the tip.
  for (int k = 1; k <= steps; ++k) {
    points.push_back(capPoint(centre, outward, normal, cap, k * quarter / steps, 1));
  }
  return points;
}

std::optional<std::vector<Polyline>> widthProfileOutline(const Path& path,
                                                         const SatinProfileParams& params) {
  if (!objectWidthProfile(path, params)) return std::nullopt;
  std::vector<Polyline> rings;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    const Subpath& subpath = path.subpaths[i];
    const Polyline line = subpathPolyline(subpath, kOutlineTolerance);
    // Skipped subpaths leave no placeholder, so ring indexes need not match subpath indexes.
    if (line.size() < 2) continue;
    std::optional<WidthProfile> profile = objectWidthProfile(path, params, i);
    // Falls back to the answer for subpath 0, which the check at the top has shown to exist, so
    // the dereferences below hold a value.
    if (!profile) profile = objectWidthProfile(path, params);
    const Closure closure = subpath.closed ? Closure::kClosed : Closure::kOpen;
    const Polyline samples = resamplePolyline(line, kOutlineStepMm, closure);
    if (samples.size() < 2) continue;
    if (closure == Closure::kClosed) {
      SideOutline sides = sideOutline(samples, closure, satinWidthProfile(*profile));
      // The left side is reversed, so this removes the last sample's offset on the right but the
      // first sample's on the left.
      sides.right.pop_back();
      sides.left.pop_back();
      for (Polyline* side : {&sides.right, &sides.left}) {
        if (side->size() >= 3) rings.push_back(std::move(*side));
      }
      continue;
    }
    Polyline ring = openOutline(samples, *profile, params, polylineLength(line));
    if (ring.size() >= 3) rings.push_back(std::move(ring));
  }
  return rings;
}

}  // namespace tsr::geometry
