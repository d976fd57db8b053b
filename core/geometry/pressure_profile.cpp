/*
 * Turns the pressure along a stroke into a short list of width points. Pressure is first resampled
 * at evenly spaced stations along the arc length, scaled to millimetres, raised to the 1 mm
 * minimum and smoothed. The profile then starts as the two end widths and grows greedily: each
 * round adds the station where the interpolated profile is furthest from the smoothed widths. It
 * stops once no free station is off by more than the slack, or after the last round.
 */
#include "geometry/pressure_profile.h"

#include <algorithm>
#include <cmath>

namespace tsr::geometry {
namespace {

constexpr double kStationMm = 0.2;
constexpr std::size_t kMaxStations = 512;
constexpr double kSmoothingMm = 0.35;
constexpr int kRefinements = 30;
constexpr double kWidthSlackMm = 0.08;
constexpr double kPositionSlack = 0.001;

// Pressure interpolated by arc length at each of the n + 1 stations.
std::vector<double> stationPressures(const std::vector<PressureSample>& samples, const std::vector<double>& arc, std::size_t n) {
  std::vector<double> out(n + 1);
  // The segment index only moves forward, since s rises with k, so one pass over the samples
  // serves all stations.
  std::size_t segment = 1;
  for (std::size_t k = 0; k <= n; ++k) {
    const double s = arc.back() * static_cast<double>(k) / static_cast<double>(n);
    while (segment + 1 < arc.size() && arc[segment] < s) ++segment;
    const double span = arc[segment] - arc[segment - 1];
    // A zero span comes from samples at the same place; t = 1 then takes the later one's pressure
    // instead of dividing by zero.
    const double t = span > 0 ? std::clamp((s - arc[segment - 1]) / span, 0.0, 1.0) : 1.0;
    out[k] = samples[segment - 1].pressure + t * (samples[segment].pressure - samples[segment - 1].pressure);
  }
  return out;
}

// An exponential filter forwards and backwards; inner stations take the mean, the ends stay.
std::vector<double> smoothed(const std::vector<double>& widths, double k) {
  std::vector<double> forward(widths), backward(widths);
  for (std::size_t i = 1; i < widths.size(); ++i) forward[i] = k * forward[i - 1] + (1 - k) * widths[i];
  // The condition decrements before the body runs, so the unsigned index starts at the second last
  // width and ends at 0 without wrapping.
  for (std::size_t i = widths.size() - 1; i-- > 0;) backward[i] = k * backward[i + 1] + (1 - k) * widths[i];
  std::vector<double> out(widths);
  for (std::size_t i = 1; i + 1 < widths.size(); ++i) out[i] = (forward[i] + backward[i]) / 2;
  return out;
}

}  // namespace

std::optional<WidthProfile> pressureWidthProfile(const std::vector<PressureSample>& samples, double widthMm) {
  if (samples.size() < 2) return std::nullopt;
  std::vector<double> arc(samples.size(), 0);
  for (std::size_t i = 1; i < samples.size(); ++i) arc[i] = arc[i - 1] + distance(samples[i - 1].p, samples[i].p);
  const double total = arc.back();
  // Written as a negation so that a NaN length is refused too.
  if (!(total >= 0.01)) return std::nullopt;
  // A 0.5 mm stroke gives ceil(2.5) = 3 intervals. Beyond 102.4 mm the cap of 512 holds and the
  // stations lie further apart than 0.2 mm.
  const std::size_t n = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(total / kStationMm)), 2, kMaxStations);
  std::vector<double> widths = stationPressures(samples, arc, n);
  for (double& w : widths) w = std::max(1.0, widthMm * w);
  // The factor follows the real station spacing, so smoothing reaches equally far in millimetres
  // on strokes of different length; at 0.2 mm it is about 0.57.
  const std::vector<double> smooth = smoothed(widths, std::exp(-(total / static_cast<double>(n)) / kSmoothingMm));

  const auto position = [n](std::size_t k) { return static_cast<double>(k) / static_cast<double>(n); };
  WidthProfile profile{{0, widths.front()}, {1, widths.back()}};
  for (int round = 0; round < kRefinements; ++round) {
    const auto width = satinWidthProfile(profile);
    std::size_t best = 0;
    // Starting at the slack means smaller deviations never win, and best stays 0, which is no
    // inner station, when the profile is close enough.
    double worst = kWidthSlackMm;
    for (std::size_t k = 1; k < n; ++k) {
      const double at = position(k);
      // Keeps two points from sharing nearly one position. Neighbouring stations are at least
      // 1/512 ≈ 0.002 apart, so a taken station does not block the next one.
      const bool taken = std::any_of(profile.begin(), profile.end(), [at](const WidthProfilePoint& p) {
        return std::abs(p.position - at) <= kPositionSlack;
      });
      const double off = std::abs(smooth[k] - width(at));
      if (!taken && off > worst) {
        worst = off;
        best = k;
      }
    }
    if (best == 0) break;
    profile.push_back({position(best), smooth[best]});
    // The next round interpolates over the profile, so the new point has to be in order by then.
    std::sort(profile.begin(), profile.end(), [](const WidthProfilePoint& a, const WidthProfilePoint& b) { return a.position < b.position; });
  }
  if (!isValidWidthProfile(profile)) return std::nullopt;
  return profile;
}

}  // namespace tsr::geometry
