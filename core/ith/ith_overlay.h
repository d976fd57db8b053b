// What the canvas draws of an in-the-hoop object's construction and where
// its handles sit: the outline with the openings left out, each opening's
// gap with its start, end and centre, the place along a ring nearest to the
// pointer, and a prepared part laid at its attachment pose.
//
//   std::vector<Polyline> outline = ithOpenOutline(*path, params.openings);
//   std::optional<RingPlace> place = ithRingPlace(*path, pointer, std::nullopt);
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "geometry/path.h"
#include "model/ith_params.h"
#include "model/project_view.h"

namespace tsr::ith {

// Rings are flattened this finely for the gaps and handle places.
inline constexpr double kOverlayFlattenMm = 0.05;

struct OpeningGap {
  int ring = 0;
  geometry::Polyline points;  // from the opening's start to its end along the ring
  geometry::Point start, end, center;
  double ringLengthMm = 0;
};

// A place on a ring: its share of the ring's length from the ring's start.
struct RingPlace {
  int ring = 0;
  double position = 0;
  double ringLengthMm = 0;
  geometry::Point point;
  double distanceMm = 0;
};

// The closed rings with the openings left out, one polyline per sewn
// stretch; the whole outline when the openings do not fit its rings.
std::vector<geometry::Polyline> ithOpenOutline(const geometry::Path& path, std::span<const model::IthOpening> openings);

// One entry per opening, empty for an opening that lies on no ring or does
// not fit its ring.
std::vector<std::optional<OpeningGap>> ithOpeningGaps(const geometry::Path& path,
                                                      std::span<const model::IthOpening> openings);

// The nearest place to `point` on the given closed ring, or on any closed
// ring when none is given; empty when there is no such ring.
std::optional<RingPlace> ithRingPlace(const geometry::Path& path, geometry::Point point, std::optional<int> ring);

// The part's outline turned by the attachment's angle about the part's
// attachment point and moved onto the attachment's position. Fails with
// "ith.error.parts" when the part has no attachment point.
Result<std::vector<geometry::Polyline>> ithPlacedPart(const model::ObjectView& part,
                                                      const model::IthAttachment& attachment);

}  // namespace tsr::ith
