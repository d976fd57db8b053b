// Fabric pieces and prepared parts of in-the-hoop objects.
//
// The worksheet prints one cutting piece per fabric layer: the cutting
// outline, mirrored where the layer lies with its wrong side towards the
// reader, so the print can be laid on the fabric's right side. An item may
// hold parts sewn beforehand (a tab, an ear) whose open edge is caught in
// its seam; the counts say how many of each part a whole package needs.
//
//   std::vector<IthPiece> pieces = TSR_TRY(ithPartLayout(object, 1));
//   std::map<std::string, int> counts = TSR_TRY(preparedPartCounts(project.objects));
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"
#include "model/object_view.h"

namespace tsr::ith {

struct IthPiece {
  std::string ownerId;
  std::string name;  // the layer's name key
  geometry::PathRef path;
  std::vector<geometry::Polyline> folds{};
  int quantity = 1;
  bool mirrored = false;
};

// Members in the order ownerId, name, path, folds, quantity, mirrored.
Json ithPieceToJson(const IthPiece& piece);

// The pieces to cut for one object, nothing for an object that is not
// in-the-hoop. Fails with the allowance's or the envelope's error.
Result<std::vector<IthPiece>> ithPartLayout(const model::ObjectView& object, int quantity);

// How many of each prepared part the package needs: every visible
// in-the-hoop object that is nobody's part counts once, and a part counts
// as often as its parents together. Fails with "ith.error.references" for
// a part that is missing or not in-the-hoop, or a nesting past 10,000 steps.
Result<std::map<std::string, int>> preparedPartCounts(model::ObjectViews objects);

// Where a prepared part meets its host: its opening (for a raw-edge part
// without one, the stretch of its first ring up to its second anchor).
struct AttachmentAnchor {
  geometry::Point at;
  double angle = 0;  // degrees, the ring's direction at the anchor
  geometry::Polyline points;  // the opening's edge, 13 points
  double position = 0;
  double lengthMm = 0;
  double total = 0;  // the ring's length
};

Result<AttachmentAnchor> attachmentAnchor(const model::ObjectView& part);

// A point of the part where the attachment lays it: turned by the
// attachment's angle about the anchor and moved onto the attachment point.
geometry::Point placedOnHost(const AttachmentAnchor& anchor, const model::IthAttachment& attachment, geometry::Point p);

// Fails with "ith.error.parts" unless the part exists, both are
// in-the-hoop, the attachment point lies on the host's outline and the
// part's open edge, turned and moved there, lies on the host's seam.
Result<void> checkAttachment(model::ObjectViews objects, const model::ObjectView& host,
                             const model::IthAttachment& attachment);

}  // namespace tsr::ith
