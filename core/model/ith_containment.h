// Where a design object lies against the outline of an in-the-hoop object:
// inside it, outside it, or across its edge.
//
// The outline's area is the even-odd area of its closed rings, flattened
// finely (0.02 mm) and rounded to the micrometre's thousandth so that the
// same drawing gives the same answer on every machine. Open lines and single
// points of the object are judged piece by piece against that area, since
// they have no area of their own.
//
//   Containment where = TSR_TRY(ithContainment(motifPath, ithPath));
//   if (where == Containment::kPartial) ...
#pragma once

#include <memory>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/segment_index.h"

namespace tsr::model {

enum class Containment {
  kInside,   // nothing of the object lies outside the outline
  kPartial,  // the object crosses the outline
  kOutside,  // nothing of the object lies inside the outline
};

// The text of the containment: "inside", "partial" or "outside".
const char* containmentName(Containment containment);

// What containment reads of one path.
struct IthRegion {
  geometry::Region area;                                // even-odd area of the closed rings
  std::vector<geometry::Polyline> lines;                // open subpaths
  std::vector<geometry::Point> points;                  // subpaths of a single anchor
  std::shared_ptr<const geometry::SegmentIndex> index;  // over the rings of area
  geometry::Box box;                                    // every anchor and handle
  double areaMm2 = 0;
};
using IthRegionRef = std::shared_ptr<const IthRegion>;

// Boxes farther apart than a micrometre's thousandth; an empty box is apart
// from everything.
bool ithBoxesApart(const geometry::Box& a, const geometry::Box& b);

// Fails when the rings are beyond the range of the polygon operations.
Result<IthRegionRef> ithRegion(const geometry::Path& path);

// Cached per pair of paths (by content). Fails when a polygon operation does.
Result<Containment> ithContainment(const geometry::Path& objectPath, const geometry::Path& ithPath);

}  // namespace tsr::model
