// Smoothing of a satin width profile: the drawn profile is sampled densely,
// blurred, and drawn again with few points. Points are added where the new
// curve strays most from the blurred one and then thinned while the curve
// stays close, so a wobbly hand-drawn profile becomes a calm one with no
// more points than it had.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/js_math.h"
#include "geometry/width_profile.h"

namespace tsr::geometry {
namespace {

constexpr std::size_t kSmoothSteps = 512;
// Standard deviation of the blur, as a share of the line.
constexpr double kSigmaShare = 0.04;
// About three standard deviations at 512 steps.
constexpr int kKernelReach = 62;
constexpr double kToleranceMm = 0.12;
// A sample this near a point gives no new point: positions must rise by 0.001.
constexpr double kPointGap = 0.001;
constexpr double kMinSmoothWidthMm = 1;

double positionOf(std::size_t i) { return static_cast<double>(i) / kSmoothSteps; }

// Beyond the ends the profile is mirrored about the end widths, so the blur
// keeps the slope at each end instead of pulling it towards the middle.
double mirrored(const std::vector<double>& widths, int i) {
  const int last = static_cast<int>(kSmoothSteps);
  if (i < 0) return 2 * widths.front() - widths[static_cast<std::size_t>(-i)];
  if (i > last) return 2 * widths.back() - widths[static_cast<std::size_t>(2 * last - i)];
  return widths[static_cast<std::size_t>(i)];
}

std::vector<double> blurred(const std::vector<double>& widths) {
  const double sigma = kSigmaShare * kSmoothSteps;
  std::vector<double> kernel;
  double weight = 0;
  for (int k = -kKernelReach; k <= kKernelReach; ++k) {
    kernel.push_back(jsExp(-(k * k) / (2 * sigma * sigma)));
    weight += kernel.back();
  }
  std::vector<double> out(widths.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    double sum = 0;
    for (int k = -kKernelReach; k <= kKernelReach; ++k) {
      sum += kernel[static_cast<std::size_t>(k + kKernelReach)] * mirrored(widths, static_cast<int>(i) + k);
    }
    out[i] = std::clamp(sum / weight, 0.0, kMaxProfileWidthMm);
  }
  out.front() = widths.front();
  out.back() = widths.back();
  return out;
}

struct Deviation {
  double mm = 0;
  std::size_t at = 0;
};

enum class Samples {
  kAll,       // every sample counts
  kFreeOnly,  // samples within 0.001 of a point are skipped
};

bool nearPoint(const WidthProfile& profile, double position) {
  return std::any_of(profile.begin(), profile.end(),
                     [&](const WidthProfilePoint& p) { return std::abs(p.position - position) < kPointGap; });
}

// The largest gap between the profile's curve and the target, and where.
Deviation largestDeviation(const WidthProfile& profile, const std::vector<double>& target, Samples samples) {
  const auto width = satinWidthProfile(profile);
  Deviation worst{-1, 0};
  for (std::size_t i = 0; i < target.size(); ++i) {
    const double position = positionOf(i);
    if (samples == Samples::kFreeOnly && nearPoint(profile, position)) continue;
    const double gap = std::abs(width(position) - target[i]);
    if (gap > worst.mm) worst = {gap, i};
  }
  return worst;
}

bool anyWidth(const WidthProfile& profile) {
  return std::any_of(profile.begin(), profile.end(), [](const WidthProfilePoint& p) { return p.widthMm > 0; });
}

WidthProfile pointsAdded(const std::vector<double>& target, std::size_t maxPoints) {
  WidthProfile out{{0, target.front()}, {1, target.back()}};
  while (out.size() < maxPoints) {
    const Deviation worst = largestDeviation(out, target, Samples::kFreeOnly);
    if (!(worst.mm > kToleranceMm)) break;
    const WidthProfilePoint point{positionOf(worst.at), target[worst.at]};
    out.insert(std::upper_bound(out.begin(), out.end(), point,
                                [](const auto& a, const auto& b) { return a.position < b.position; }),
               point);
  }
  return out;
}

void thinOut(WidthProfile& profile, const std::vector<double>& target) {
  while (profile.size() > 2) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t drop = 0;
    for (std::size_t i = 1; i + 1 < profile.size(); ++i) {
      WidthProfile fewer = profile;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      if (!anyWidth(fewer)) continue;
      const double gap = largestDeviation(fewer, target, Samples::kAll).mm;
      if (gap < best) {
        best = gap;
        drop = i;
      }
    }
    if (drop == 0 || !(best <= kToleranceMm)) return;
    profile.erase(profile.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

}  // namespace

std::vector<double> widthProfileSamples(const WidthProfile& profile, std::size_t count) {
  const auto width = satinWidthProfile(profile);
  std::vector<double> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = width(count < 2 ? 0 : static_cast<double>(i) / (count - 1));
  return out;
}

WidthProfile smoothWidthProfile(const WidthProfile& profile) {
  if (!isValidWidthProfile(profile)) return profile;
  const std::vector<double> target = blurred(widthProfileSamples(profile, kSmoothSteps + 1));
  WidthProfile out = pointsAdded(target, profile.size());
  thinOut(out, target);
  for (WidthProfilePoint& point : out) point.widthMm = std::clamp(point.widthMm, kMinSmoothWidthMm, kMaxProfileWidthMm);
  return isValidWidthProfile(out) ? out : profile;
}

}  // namespace tsr::geometry
