/*
 * Works out which fabric pieces an in-the-hoop object is cut from, counts prepared parts, and
 * checks how a part sits on its host. ithPartLayout mirrors the layers that lie face down.
 * preparedPartCounts follows the references from top-level objects down to their parts.
 * checkAttachment takes the open edge from attachmentAnchor, lays it on the host with placedOnHost
 * and measures its distance from the host's seam. The functions keep no state between calls.
 */
#include "ith/ith_parts.h"

#include <cmath>
#include <memory>
#include <set>

#include "common/calculation_error.h"
#include "common/js_math.h"
#include "geometry/path_json.h"
#include "geometry/polyline.h"
#include "geometry/segment_index.h"
#include "ith/ith_envelope.h"
#include "ith/ith_lines.h"
#include "ith/ith_seam.h"
#include "ith/internal/rings.h"

namespace tsr::ith {

using geometry::Point;
using geometry::Polyline;
using model::IthKind;
using model::ObjectView;

namespace {

// Bounds the references followed in one count, so that a circle of parts below a top-level object
// ends in an error instead of an endless loop.
constexpr int kMaxCountSteps = 10'000;
constexpr double kAttachToleranceMm = 0.5;
constexpr double kAttachSeamStitchMm = 0.5;
constexpr int kEdgePoints = 13;
constexpr double kDirectionStep = 0.001;
// Mirrored pieces stand this far left of their own box's mirror line.
constexpr double kMirrorShiftMm = 2;

Json pointsJson(const Polyline& points) {
  Json out = Json::array();
  for (const Point& p : points) out.push_back(Json{{"x", p.x}, {"y", p.y}});
  return out;
}

// A box from x = 0 to 10 maps onto -2 to 8, and x = 3 lands on 10 - 2 - 3 = 5.
Point mirrorX(Point p, const geometry::Box& box) { return {box.minX + box.maxX - kMirrorShiftMm - p.x, p.y}; }

// Builds a new path because the layers of one object share the unmirrored one. The piece must have
// a path here.
IthPiece mirrored(IthPiece piece, const geometry::Box& box) {
  piece.mirrored = true;
  piece.path = std::make_shared<const geometry::Path>(geometry::mapPath(*piece.path, [&](Point p) { return mirrorX(p, box); }));
  for (Polyline& fold : piece.folds) {
    for (Point& p : fold) p = mirrorX(p, box);
  }
  return piece;
}

std::string layerName(const model::IthParams& params, std::size_t i) {
  return i < params.layers.size() ? params.layers[i].name : std::string();
}

bool faceDown(const model::IthLayer& layer) {
  return (layer.location == "top" && layer.face == "wrong") || (layer.location == "bottom" && layer.face == "right");
}

// Layer 0 names the front and layers 1 and 2 the backs; a missing layer gives an empty name. Each
// back is mirrored together with its fold.
Result<std::vector<IthPiece>> envelopePieces(const ObjectView& object, const model::IthParams& params, int quantity) {
  const EnvelopeGeometry envelope = TSR_TRY(envelopeGeometry(object.path(), params));
  std::vector<IthPiece> out;
  out.push_back(IthPiece{object.id(), layerName(params, 0), envelope.front, {}, quantity, false});
  for (std::size_t k = 0; k < 2; ++k) {
    IthPiece back{object.id(), layerName(params, k + 1), envelope.backs[k], {envelope.folds[k]}, quantity, false};
    out.push_back(mirrored(std::move(back), object.controlBox()));
  }
  return out;
}


// Without any points the result stays infinite and so fails a tolerance check. kClosed also
// measures the segment from the last point back to the first.
double distanceToLines(Point p, const std::vector<Polyline>& lines, geometry::Closure closure) {
  double best = INFINITY;
  for (const Polyline& line : lines) {
    const std::size_t n = line.size();
    if (n == 1) best = std::min(best, distance(p, line[0]));
    const std::size_t segments = closure == geometry::Closure::kClosed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < segments && n > 1; ++i) {
      best = std::min(best, geometry::pointSegmentDistance(p, line[i], line[(i + 1) % n]));
    }
  }
  return best;
}

const ObjectView* findObject(model::ObjectViews objects, const std::string& id) {
  for (const model::ObjectViewRef& object : objects) {
    if (object->id() == id) return object.get();
  }
  return nullptr;
}

}  // namespace

Json ithPieceToJson(const IthPiece& piece) {
  Json out = jsonRecord(6);
  out["ownerId"] = piece.ownerId;
  out["name"] = piece.name;
  out["path"] = piece.path ? geometry::pathToJson(*piece.path) : Json(nullptr);
  Json folds = Json::array();
  for (const Polyline& fold : piece.folds) folds.push_back(pointsJson(fold));
  out["folds"] = std::move(folds);
  out["quantity"] = piece.quantity;
  out["mirrored"] = piece.mirrored;
  return out;
}

Result<std::vector<IthPiece>> ithPartLayout(const ObjectView& object, int quantity) {
  const model::IthParams* params = object.params().as<model::IthParams>();
  if (!params) return std::vector<IthPiece>{};
  if (params->kind == IthKind::kEnvelope) return envelopePieces(object, *params, quantity);
  Result<geometry::PathRef> cut = ithAllowanceLine(object.path(), *params);
  if (cut.isError()) {
    Error error = cut.releaseError();
    error.objectId = object.id();
    return error;
  }
  std::vector<IthPiece> out;
  for (const model::IthLayer& layer : params->layers) {
    IthPiece piece{object.id(), layer.name, cut.value(), {}, quantity, false};
    out.push_back(faceDown(layer) ? mirrored(std::move(piece), object.controlBox()) : std::move(piece));
  }
  return out;
}

// The first pass collects every id used as a part, so that only the others can start the walk;
// parts of a hidden object therefore do not count by themselves. Counts add up per path: if an
// object lists a tab twice and the tab lists an ear, the tab is visited twice with count 1, giving
// 2 tabs and 2 ears.
Result<std::map<std::string, int>> preparedPartCounts(model::ObjectViews objects) {
  std::set<std::string> parts;
  for (const model::ObjectViewRef& object : objects) {
    if (const model::IthParams* params = object->params().as<model::IthParams>()) {
      parts.insert(params->preparedPartIds.begin(), params->preparedPartIds.end());
    }
  }
  std::map<std::string, int> counts;
  int steps = 0;
  // Each visit hands the parent's count down to its parts.
  std::vector<std::pair<const ObjectView*, int>> pending;
  for (const model::ObjectViewRef& object : objects) {
    if (object->mode() == model::StitchMode::kIth && object->visible() && !parts.contains(object->id())) {
      pending.emplace_back(object.get(), 1);
    }
  }
  while (!pending.empty()) {
    auto [object, count] = pending.back();
    pending.pop_back();
    // Objects reach the stack only after the kIth mode check, on which this lookup of IthParams
    // relies.
    for (const std::string& id : object->params().as<model::IthParams>()->preparedPartIds) {
      if (++steps > kMaxCountSteps) return ithError("references");
      const ObjectView* part = findObject(objects, id);
      if (!part || part->mode() != model::StitchMode::kIth) return ithError("references", object->id());
      counts[id] += count;
      pending.emplace_back(part, count);
    }
  }
  return counts;
}

Result<AttachmentAnchor> attachmentAnchor(const ObjectView& part) {
  const model::IthParams* params = part.params().as<model::IthParams>();
  if (!params || (params->kind != IthKind::kTurnFlat && params->kind != IthKind::kTurnFilled &&
                  params->kind != IthKind::kRawEdge)) {
    return ithError("parts", part.id());
  }
  const geometry::PathRef& path = part.path();
  AttachmentAnchor out;
  std::size_t ringIndex = 0;
  if (!params->openings.empty()) {
    const model::IthOpening& opening = params->openings.front();
    ringIndex = static_cast<std::size_t>(std::max(0, opening.ring));
    out.position = opening.position;
    out.lengthMm = opening.lengthMm;
  } else if (params->kind != IthKind::kRawEdge) {
    return ithError("parts", part.id());
  }
  if (!path || ringIndex >= path->subpaths.size() || path->subpaths[ringIndex].anchors.size() < 3) {
    return ithError("parts", part.id());
  }
  const geometry::Subpath& subpath = path->subpaths[ringIndex];
  const Polyline ring = internal::ringOf(subpath);
  if (ring.size() < 3) return ithError("parts", part.id());
  out.total = internal::ringLength(ring);
  // A 10 mm square has a ring of 40 mm and a first edge of 10 mm: the share is 0.25, so the anchor
  // sits at 0.125, the middle of that edge, and the length comes out as 10 mm.
  if (params->openings.empty()) {
    // The first segment, from the ring's start to its second anchor.
    const geometry::Subpath first{false, {subpath.anchors[0], subpath.anchors[1]}};
    const double share = geometry::polylineLength(geometry::subpathPolyline(first, kSeamFlattenMm)) / out.total;
    out.position = share / 2;
    out.lengthMm = share * out.total;
  }
  // Written as negated comparisons so that NaN fails as well.
  if (!(out.total > 0) || !(out.lengthMm > 0)) return ithError("parts", part.id());
  out.at = internal::pointAtShare(ring, out.total, out.position);
  // The direction is that of a chord across the anchor, so on a corner it lies between the
  // directions of both edges. Near the ring's start these shares fall below 0 or pass 1.
  const Point before = internal::pointAtShare(ring, out.total, out.position - kDirectionStep);
  const Point after = internal::pointAtShare(ring, out.total, out.position + kDirectionStep);
  out.angle = jsAtan2(after.y - before.y, after.x - before.x) * internal::kDegPerRad;
  const double half = out.lengthMm / out.total / 2;
  // Both ends are included: with position 0.125 and half 0.125, k = 0, 6 and 12 give the shares 0,
  // 0.125 and 0.25.
  for (int k = 0; k < kEdgePoints; ++k) {
    const double t = out.position - half + 2 * half * k / (kEdgePoints - 1);
    out.points.push_back(internal::pointAtShare(ring, out.total, t));
  }
  return out;
}

Result<void> checkAttachment(model::ObjectViews objects, const ObjectView& host, const model::IthAttachment& attachment) {
  // Every failure is reported against the host, whatever error the part itself gave.
  const Error fails = ithError("parts", host.id());
  const ObjectView* part = findObject(objects, attachment.partId);
  const model::IthParams* hostParams = host.params().as<model::IthParams>();
  if (!part || !hostParams || part->mode() != model::StitchMode::kIth) return fails;
  if (!host.path()) return fails;
  const std::vector<Polyline> outline = *geometry::pathPolylines(host.path(), kSeamFlattenMm);
  if (distanceToLines(attachment.position, outline, geometry::Closure::kClosed) > kAttachToleranceMm) return fails;
  Result<AttachmentAnchor> anchor = attachmentAnchor(*part);
  if (anchor.isError()) return fails;
  // The seam is stitched finely here, whatever the host's own stitch length, so that it keeps
  // close to a curved outline. It leaves the host's openings out and is measured as open lines, so
  // an edge laid over a wide host opening is refused.
  Result<std::vector<Polyline>> seam = ithSeamRuns(host.path(), hostParams->openings, kAttachSeamStitchMm, 1);
  if (seam.isError()) return fails;
  for (const Point& p : anchor.value().points) {
    if (distanceToLines(placedOnHost(anchor.value(), attachment, p), seam.value(), geometry::Closure::kOpen) >
        kAttachToleranceMm) {
      return fails;
    }
  }
  return {};
}

// Only the attachment's angle turns the part; anchor.angle is not used. With the anchor at (5, 0),
// an angle of 90 and the position (50, 30), the point (0, 0) has the offset (-5, 0), which turns
// into (0, -5) and lands on (50, 25).
Point placedOnHost(const AttachmentAnchor& anchor, const model::IthAttachment& attachment, Point p) {
  const double turn = attachment.angleDeg / internal::kDegPerRad;
  const double c = jsCos(turn), s = jsSin(turn);
  const Point d = subtract(p, anchor.at);
  return add(attachment.position, Point{d.x * c - d.y * s, d.x * s + d.y * c});
}

}  // namespace tsr::ith
