// Width profiles of satin lines: validation, the smooth monotone
// interpolation of a profile, the profile an object uses, rounded end caps
// and the outline of a profiled line.
//
//   auto width = satinWidthProfile(profile);
//   double w = width(0.25);  // mm, within [0, 8]
//   std::optional<std::vector<Polyline>> rings = widthProfileOutline(path, params);
//   WidthProfile calmer = smoothWidthProfile(profile);
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/path.h"

namespace tsr::geometry {

inline constexpr double kMaxProfileWidthMm = 8;

struct WidthProfilePoint {
  double position = 0;  // 0 at the start of the line, 1 at its end, by arc length
  double widthMm = 0;
  friend bool operator==(const WidthProfilePoint&, const WidthProfilePoint&) = default;
};
using WidthProfile = std::vector<WidthProfilePoint>;

// The satin parameters the profile functions read, as plain values.
struct SatinProfileParams {
  double widthMm = 0;
  std::optional<WidthProfile> widthProfile{};
  // "centerline" for the centre line of a joined satin, else empty.
  std::string pathRole{};
  std::optional<std::vector<WidthProfile>> subpathWidthProfiles{};
  bool foam = false;
  std::optional<double> tiltDeg{};
  // "none", "start", "end", "both" or "auto"; empty reads as "none".
  std::string cap{};
};

struct Cap {
  double half = 0;    // half width at the line end
  double length = 0;  // how far the cap reaches beyond the end
  double bend = 1;    // 1 gives a half ellipse
};

// 2 to 32 points, positions rising by at least 0.001 from 0 to exactly 1,
// widths within [0, 8] and at least one above 0.
bool isValidWidthProfile(const WidthProfile& profile);
// 2 to 16,384 points, positions strictly rising from 0 to exactly 1,
// widths within [0, 8].
bool isValidSubpathProfile(const WidthProfile& profile);

// Monotone cubic Hermite interpolation of the profile: the width never
// overshoots its neighbouring points. The position is clamped to [0, 1],
// the width to [0, 8]. The profile must have at least two points.
std::function<double(double)> satinWidthProfile(const WidthProfile& profile);

std::optional<WidthProfile> objectWidthProfile(const Path& path, const SatinProfileParams& params,
                                               std::size_t subpathIndex = 0);
double maxSatinWidth(const SatinProfileParams& params);

// Per point its arc length over the total; all 0 for a line of length 0.
std::vector<double> normalizedArcLength(const Polyline& points);

// One end of a profiled line.
enum class LineEnd {
  kStart,  // position 0
  kEnd,    // position 1
};

// The slope of the half width per mm at one end, taken outwards.
double profileEndSlope(const WidthProfile& profile, double lineLength, LineEnd end);

Cap capShape(double half, double slope);
Point capPoint(Point centre, Point outward, Point normal, const Cap& cap, double theta, int side);
// From the column edge on side −1 past the tip to the edge on side +1.
Polyline capOutline(Point centre, Point outward, Point normal, const Cap& cap);

// The profile's curve evenly sampled: count widths from position 0 to 1
// (count at least 2).
std::vector<double> widthProfileSamples(const WidthProfile& profile, std::size_t count);

// A valid profile smoothed with a Gaussian of 4 % of the line and drawn
// again with as few points as keep it within 0.12 mm of the smoothed curve,
// never more than the profile had; the end widths stay. Widths of the result
// are clamped to 1 … 8 mm; when that is no valid profile, the profile
// itself comes back.
WidthProfile smoothWidthProfile(const WidthProfile& profile);

// The outline rings of a profiled satin line, or nothing when the object
// has no active profile.
std::optional<std::vector<Polyline>> widthProfileOutline(const Path& path,
                                                         const SatinProfileParams& params);

}  // namespace tsr::geometry
