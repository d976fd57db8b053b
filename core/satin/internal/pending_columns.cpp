// Placeholders of the skeleton satin until it lands.
#include "satin/skeleton_satin.h"

namespace tsr::satin {

std::vector<SkeletonLine> skeletonBranches(const geometry::Path&) { return {}; }
// Agrees with skeletonBranches() finding none; the path facts store this answer per record.
bool hasSkeletonBranches(const geometry::Path&) { return false; }
std::vector<geometry::Polyline> smallDots(const geometry::Path&) { return {}; }
double parallelSkeletonShare(const std::vector<SkeletonLine>&) { return 0; }
// The optional pointers are never read, so null and set ones give the same empty result.
ColumnSatin skeletonColumnSatin(const SkeletonLine&, double, double, const RobustOption*,
                                const std::vector<geometry::Polyline>*, PlannerContext*) {
  return {};
}
ColumnSatin dotSatin(const geometry::Polyline&, double, PlannerContext*) { return {}; }
// Unlike its neighbours it passes its input through: the lines come back complete, in the order
// given.
std::vector<SkeletonLine> orderLines(std::vector<SkeletonLine> lines) { return lines; }
SatinPieces skeletonSatin(const geometry::Path&, double, double, model::SatinUnderlay, PlannerContext*) { return {}; }

}  // namespace tsr::satin
