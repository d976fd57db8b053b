// Turning a hand-drawn stroke into a smooth path: the sampled points are
// tested for closing, resampled, averaged and fitted with cubic curves.
//
//   FreehandOptions options{.smoothing = 0.1, .autoClose = true};
//   std::optional<Subpath> path = smoothFreehand(samples, options);
#pragma once
#include <optional>

#include "geometry/path.h"

namespace tsr::geometry {

struct FreehandOptions {
  double smoothing = 0.1;  // 0…1; more gives rounder, simpler curves
  bool autoClose = true;
};

struct CloseTest {
  Polyline points;  // the ring when closed (cut where the stroke met its start), else the input
  bool closed = false;
  bool smoothSeam = false;  // the stroke passes its start without a corner
  double diagonal = 0;      // of the input's bounding box
};

// Whether a stroke ends at (or overshoots) its start; cornerDeg is the turn
// at the seam above which it counts as a corner.
CloseTest detectClose(const Polyline& points, bool autoClose, double cornerDeg);

struct SmoothedStroke {
  Polyline points;
  bool closed = false;
  bool smoothSeam = false;
};

// The evenly resampled and averaged points; none for fewer than 3 samples
// or a stroke spanning less than 1.5 mm.
std::optional<SmoothedStroke> smoothFreehandPoints(const Polyline& points, const FreehandOptions& options);

// The smoothed stroke fitted with cubic curves, corners kept; none when
// fewer than two anchors are left.
std::optional<Subpath> smoothFreehand(const Polyline& points, const FreehandOptions& options);

// How tightly a smoothed stroke is fitted, and the turn above which it keeps
// a corner, for a smoothing of 0…1.
struct FreehandFit {
  double tolerance = 0;
  double cornerDeg = 0;
};
FreehandFit freehandFit(double smoothing);

// The fit of smoothFreehand applied to an already smoothed stroke.
std::optional<Subpath> fitSmoothedStroke(const SmoothedStroke& stroke, double smoothing);

}  // namespace tsr::geometry
