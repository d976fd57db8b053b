// The satin style of a shape: between two rails, along its centre line, or
// along the path itself (the column's edge or centre as drawn). The driver
// asks it before choosing a construction; the properties panel shows it.
//
//   ResolvedSatinStyle style = resolveSatinStyle(path, params.style);
//   if (style == ResolvedSatinStyle::kRails) ...
//   std::string_view name = satinStyleName(autoSatinStyle(path));  // "rails"
//   SatinMeasure measure = satinMeasure(path, params.style);        // widths
#pragma once

#include <optional>
#include <string_view>

#include "geometry/path.h"
#include "model/satin_params.h"

namespace tsr::satin {

enum class ResolvedSatinStyle {
  kRails,       // zigzag between two rails: nested rings or a band's sides
  kCenterline,  // columns across the shape's centre lines
  kContour,     // satin along each subpath as a line of the set width
};

// "rails", "centerline" or "contour".
std::string_view satinStyleName(ResolvedSatinStyle style);

// Rails the widest rung of which is wider than this are not taken on their own.
inline constexpr double kAutoRailBandMm = 12;
// Spacing of the trial satin that measures rails.
inline constexpr double kRailTrialSpacingMm = 1.5;

// The style the shape itself suggests. Cached per path record.
ResolvedSatinStyle autoSatinStyle(const geometry::PathRef& path);

// Contour stays contour; centerline becomes rails where the shape's own
// choice is rails, and contour where the shape has neither skeleton
// branches nor small dots; anything else takes the shape's own choice.
// Cached per path record and requested style.
ResolvedSatinStyle resolveSatinStyle(const geometry::PathRef& path, std::optional<model::SatinStyle> requested);

// Spacing of the trial satin that measures a shape's widths.
inline constexpr double kMeasureSpacingMm = 0.2;

// The style a satin shape gets and the widths its columns reach.
struct SatinMeasure {
  ResolvedSatinStyle resolved = ResolvedSatinStyle::kContour;
  // Absent for contour, whose width is the one set, and where nothing
  // could be measured.
  std::optional<double> maxWidthMm{};
  std::optional<double> minWidthMm{};
};

// Two open lines forming a band count as rails, whatever was asked, as
// the driver stitches them so. Rails are measured by a trial satin at
// 0.2 mm; centre lines by their skeleton widths and their dots' satin.
// Cached per path record and requested style.
SatinMeasure satinMeasure(const geometry::PathRef& path, std::optional<model::SatinStyle> requested);

}  // namespace tsr::satin
