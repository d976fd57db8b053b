// Placeholders of the column decomposition and the skeleton satin until they land.
#include "satin/column_decomposition.h"
#include "satin/skeleton_satin.h"

namespace tsr::satin {

std::optional<std::vector<SatinColumn>> decomposeIntoColumns(const std::vector<geometry::Polyline>&) {
  return std::nullopt;
}
std::vector<CornerCluster> junctionClusters(const std::vector<geometry::Polyline>&, HoleAware, double) { return {}; }
std::vector<SkeletonLine> skeletonBranches(const geometry::Path&) { return {}; }
bool hasSkeletonBranches(const geometry::Path&) { return false; }
std::vector<geometry::Polyline> smallDots(const geometry::Path&) { return {}; }
double parallelSkeletonShare(const std::vector<SkeletonLine>&) { return 0; }
ColumnSatin skeletonColumnSatin(const SkeletonLine&, double, double, const RobustOption*,
                                const std::vector<geometry::Polyline>*, PlannerContext*) {
  return {};
}
ColumnSatin dotSatin(const geometry::Polyline&, double, PlannerContext*) { return {}; }
std::vector<SkeletonLine> orderLines(std::vector<SkeletonLine> lines) { return lines; }
SatinPieces skeletonSatin(const geometry::Path&, double, double, model::SatinUnderlay) { return {}; }

}  // namespace tsr::satin
