// Guide curves for a fill taken from its own shape, and the check of how
// well any candidate curve can guide it.
//
//   GuideFromShape guide = guideCurveFromShape(rings);   // rings flattened at 0.2 mm
//   if (guide.path) bindAsDerivedGuide(*guide.path);
//   std::optional<GuideFitReport> report = guideFitCheck(rings, candidate);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "geometry/path.h"

namespace tsr::fill {

inline constexpr double kGuideShapeFlattenMm = 0.2;
inline constexpr double kGuideMinBranchMm = 4;
inline constexpr double kGuideMinSlenderness = 5;
inline constexpr double kGuideMainBranchShare = 0.6;
inline constexpr double kGuideSmoothing = 0.25;
inline constexpr double kGuideCornerDeg = 8;

enum class GuideFitKind { kTooShort, kClosed, kCorner, kTight };

struct GuideFitReport {
  GuideFitKind kind = GuideFitKind::kTooShort;
  // The anchor of a corner or the sample of the tightest bend.
  geometry::Point at{};
  double angleDeg = 0;  // corner
  double radiusMm = 0;  // tight
  double reachMm = 0;   // tight: the walk towards the bend's centre inside the outline
};

// None when the curve can guide the fill; else what keeps it from doing so,
// or (kind tight) its tightest bend inside the outline. Rings of fewer than
// three points are ignored; with none left the answer is none.
std::optional<GuideFitReport> guideFitCheck(const std::vector<geometry::Polyline>& rings, const geometry::Path& candidate);

struct GuideFromShape {
  std::optional<geometry::Path> path{};  // one open smoothed subpath
  double lengthMm = 0;
  // Without a path: "tooSmall", "round", "branched" or "unstable".
  std::string reason{};
};

// An open smoothed curve along the main branch of the shape's skeleton.
GuideFromShape guideCurveFromShape(const std::vector<geometry::Polyline>& rings);

const char* guideFitKindName(GuideFitKind kind);

}  // namespace tsr::fill
