/*
 * Builds the default JSON record of an in-the-hoop object and places or adjusts its opening. The
 * automatic search flattens the closed subpaths, keeps the outer rings, collects stretches
 * straight enough for the wanted length and takes the best, halving the length while none fits.
 * Both the default record and the later filling of an empty openings list go through this search.
 * Positions along a ring are shares of its length and mark the centre of an opening, so edges are
 * always derived from position and length together.
 */
#include "ith/ith_defaults.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "ith/internal/rings.h"
#include "geometry/polyline.h"
#include "geometry/ring.h"

namespace tsr::ith {

using geometry::Point;
using geometry::Polyline;

namespace {

constexpr double kOpeningFlattenMm = 0.05;
// From 30 mm the halving reaches about 0.117 mm on the ninth try, and the next would fall under
// the least length, so the length ends the search first. The number of tries only matters for
// larger preferred lengths.
constexpr int kOpeningTries = 10;
constexpr double kLeastOpeningMm = 0.1;
constexpr double kMaxMarginMm = 4;
// At 5 mm spacing the limit is reached on a ring of 2560 mm; on longer rings the probes move
// further apart.
constexpr std::size_t kMaxProbes = 512;
constexpr double kProbeSpacingMm = 5;
constexpr int kWindowPoints = 9;
constexpr double kLeastChordShare = 0.96;
constexpr double kMaxTurnDeg = 22.5;
constexpr double kMaxTotalTurnDeg = 60;
constexpr double kLeastOpenMm = 0.1;

Json layer(const char* id, const char* name, const char* location, const char* face) {
  Json out = jsonRecord(4);
  out["id"] = id;
  out["name"] = name;
  out["location"] = location;
  out["face"] = face;
  return out;
}

Json step(const char* id, const char* kind) {
  Json out = jsonRecord(4);
  out["id"] = id;
  out["kind"] = kind;
  return out;
}

// The layer id has to match one that defaultLayers gives for the same kind, since the step refers
// to its layer only by that id.
Json actionStep(const char* id, const char* key, const char* layerId) {
  Json out = step(id, "action");
  out["messageKey"] = key;
  out["layerIds"] = Json::array({layerId});
  return out;
}

const char* finishKey(const std::string& kind) {
  if (kind == "turn-filled") return "ith.finish.filled";
  if (kind == "raw-edge") return "ith.finish.raw";
  if (kind == "envelope") return "ith.finish.envelope";
  // "zip-pouch" shares this text with "turn-flat".
  return "ith.finish.flat";
}

Json defaultSteps(const std::string& kind) {
  const bool envelope = kind == "envelope";
  Json steps = Json::array();
  steps.push_back(step("placement", "placement"));
  steps.push_back(actionStep("front", "ith.action.front", "front"));
  steps.push_back(step("fix", "fix"));
  Json motif = step("motif", "motif");
  motif["objectIds"] = Json::array();
  steps.push_back(std::move(motif));
  const char* backKey = kind == "raw-edge" ? "ith.action.backRaw" : envelope ? "ith.action.envelope1" : "ith.action.back";
  steps.push_back(actionStep("back", backKey, "back"));
  if (envelope) steps.push_back(actionStep("back-overlap", "ith.action.envelope2", "back-overlap"));
  Json seam = step("seam", "seam");
  // An envelope closes its whole seam, because it is turned through its overlapping back pieces.
  // For "raw-edge" the flag is true as well, although its openings list starts empty.
  seam["useOpenings"] = !envelope;
  steps.push_back(std::move(seam));
  Json finish = step("finish", "finish");
  finish["messageKey"] = finishKey(kind);
  steps.push_back(std::move(finish));
  return steps;
}

Json defaultLayers(const std::string& kind) {
  Json layers = Json::array({layer("front", "ith.layer.front", "top", "right")});
  if (kind == "raw-edge") {
    layers.push_back(layer("back", "ith.layer.back", "bottom", "right"));
  } else if (kind == "envelope") {
    layers.push_back(layer("back", "ith.layer.envelope1", "top", "wrong"));
    layers.push_back(layer("back-overlap", "ith.layer.envelope2", "top", "wrong"));
  } else {
    layers.push_back(layer("back", "ith.layer.back", "top", "wrong"));
  }
  return layers;
}

// Decided by exclusion, so an empty or unknown kind also counts as turned through an opening.
bool turnedThroughOpening(const std::string& kind) { return kind != "raw-edge" && kind != "envelope"; }

// A stretch that could hold the opening. The position is the share of the ring's length at the
// stretch's centre; y serves only to break ties and is taken at the first corner of an edge, or at
// the centre of a probed window.
struct Candidate {
  int ring = 0;
  double position = 0;
  double length = 0;
  double y = 0;
};

// Longer first, then lower on the design, then the earlier ring and place.
bool better(const Candidate& a, const Candidate& b) {
  // Larger y is lower on the design. Probed windows all have the same length, so among them y
  // decides first. The comparisons down to the position keep the choice independent of the order
  // of the candidates.
  if (a.length != b.length) return a.length > b.length;
  if (a.y != b.y) return a.y > b.y;
  if (a.ring != b.ring) return a.ring < b.ring;
  return a.position < b.position;
}

struct OuterRing {
  // The index in the path's full list of subpaths, not among the outer rings, because the opening
  // stores it as its ring.
  int index = 0;
  Polyline points;
  double length = 0;
};

// Open subpaths and rings with fewer than three points are left out. A ring counts as inner when
// its first point lies in any other ring, so an island within a hole is dropped too. One point is
// enough as long as the rings do not cross.
std::vector<OuterRing> outerRings(const geometry::Path& path) {
  std::vector<std::pair<int, Polyline>> rings;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    const geometry::Subpath& subpath = path.subpaths[i];
    if (!subpath.closed) continue;
    Polyline ring = internal::ringOf(subpath, kOpeningFlattenMm);
    if (ring.size() >= 3) rings.emplace_back(static_cast<int>(i), std::move(ring));
  }
  std::vector<OuterRing> out;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < rings.size() && !inside; ++j) {
      inside = j != i && geometry::pointInRing(rings[i].second.front(), rings[j].second);
    }
    if (!inside) out.push_back({rings[i].first, rings[i].second, internal::ringLength(rings[i].second)});
  }
  return out;
}

// Takes single straight edges of at least the given length, including the one that closes the
// ring. On a square with 40 mm sides the first edge has its centre at 20 of 160 mm, position
// 0.125.
std::vector<Candidate> edgeCandidates(const std::vector<OuterRing>& rings, double least) {
  std::vector<Candidate> out;
  for (const OuterRing& ring : rings) {
    double at = 0;
    const std::size_t n = ring.points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = ring.points[i], b = ring.points[(i + 1) % n];
      const double edge = distance(a, b);
      if (edge >= least) out.push_back({ring.index, (at + edge / 2) / ring.length, edge, a.y});
      at += edge;
    }
  }
  return out;
}

// Whether the stretch of the ring centred at s is nearly straight.
bool straightWindow(const OuterRing& ring, double s, double window, Point& middle) {
  Polyline points;
  for (int j = 0; j < kWindowPoints; ++j) {
    // Nine points make eight equal steps. Near the ring's start the length can be negative, which
    // pointAtLength wraps round.
    points.push_back(internal::pointAtLength(ring.points, ring.length, s - window / 2 + window * j / (kWindowPoints - 1)));
  }
  middle = points[kWindowPoints / 2];
  // The ends must be almost as far apart as the way along the ring: for a 34 mm window at least
  // 32.64 mm. This refuses wide bends whose single turns are all small.
  if (distance(points.front(), points.back()) < kLeastChordShare * window) return false;
  double total = 0;
  for (int j = 1; j + 1 < kWindowPoints; ++j) {
    const Point u = subtract(points[j], points[j - 1]), v = subtract(points[j + 1], points[j]);
    // The absolute value makes left and right turns add up, so a zigzag cannot cancel itself out
    // in the total.
    const double turn = std::fabs(jsAtan2(cross(u, v), dot(u, v))) * internal::kDegPerRad;
    if (turn > kMaxTurnDeg) return false;
    total += turn;
  }
  return total <= kMaxTotalTurnDeg;
}

std::vector<Candidate> probedCandidates(const std::vector<OuterRing>& rings, double window) {
  std::vector<Candidate> out;
  for (const OuterRing& ring : rings) {
    // Keeps the window to at most half of the ring, so that it cannot run round into itself.
    if (ring.length < 2 * window) continue;
    const std::size_t count = std::min(kMaxProbes, static_cast<std::size_t>(std::ceil(ring.length / kProbeSpacingMm)));
    for (std::size_t k = 0; k < count; ++k) {
      const double share = static_cast<double>(k) / static_cast<double>(count);
      Point middle;
      if (straightWindow(ring, share * ring.length, window, middle)) out.push_back({ring.index, share, window, middle.y});
    }
  }
  return out;
}

double wrapShare(double t) {
  double out = std::fmod(t, 1.0);
  if (out < 0) out += 1;
  return out;
}

}  // namespace

Json openingToJson(const model::IthOpening& opening) {
  Json out = jsonRecord(4);
  out["ring"] = opening.ring;
  out["position"] = opening.position;
  out["lengthMm"] = opening.lengthMm;
  out["purpose"] = opening.purpose;
  return out;
}

// The search at each length prefers a single straight edge and probes curved stretches only when
// no edge is long enough. On a circle of 20 mm radius the first window of 34 mm bends too much,
// but after one halving the window of 18.75 mm fits and the opening is 15 mm long. The result is
// empty when no length fits.
std::vector<model::IthOpening> autoOpening(const geometry::Path& path, double preferredMm) {
  const std::vector<OuterRing> rings = outerRings(path);
  double o = preferredMm;
  for (int attempt = 0; attempt < kOpeningTries && o >= kLeastOpeningMm; ++attempt, o /= 2) {
    // Spare straight length around the opening, shared by both sides because the opening is
    // centred: 30 mm asks for a 34 mm stretch, 2 mm more at each end.
    const double margin = std::min(kMaxMarginMm, o / 4);
    std::vector<Candidate> candidates = edgeCandidates(rings, o + margin);
    if (candidates.empty()) candidates = probedCandidates(rings, o + margin);
    if (candidates.empty()) continue;
    // The comparison puts the better candidate first, so the minimum is the best one.
    const Candidate best = *std::min_element(candidates.begin(), candidates.end(), better);
    return {model::IthOpening{best.ring, best.position, o, "turn"}};
  }
  return {};
}

Json defaultEnvelope(const geometry::Path& path) {
  const geometry::Box box = geometry::pathBox(path);
  const double middle = (box.minY + box.maxY) / 2;
  // Rounded down to a tenth of a millimetre: a height of 50 mm gives 16.6, while 100 mm gives 33.3
  // and is then limited to 20.
  const double third = std::floor((box.maxY - box.minY) / 3 * 10) / 10;
  Json out = jsonRecord(4);
  out["start"] = Json{{"x", box.minX}, {"y", middle}};
  out["end"] = Json{{"x", box.maxX}, {"y", middle}};
  // Below 1 mm the record would not be valid; such a shape cannot turn anyway.
  out["overlapMm"] = std::max(1.0, std::min(20.0, third));
  out["hemMm"] = 10;
  return out;
}

Json defaultIthParams(const geometry::PathRef& path, const std::string& requested) {
  const std::string kind =
      requested == "turn-filled" || requested == "raw-edge" || requested == "envelope" || requested == "zip-pouch"
          ? requested
          : "turn-flat";
  Json out = jsonRecord(11);
  out["mode"] = "ith";
  out["kind"] = kind;
  out["stitchLenMm"] = 2.5;
  out["passes"] = 2;
  out["frontSeamOffsetMm"] = 0.5;
  out["allowanceMm"] = 5;
  out["openings"] = Json::array();
  // The path may be null. The record then keeps an empty openings list, and an envelope gets no
  // split line.
  if (path && turnedThroughOpening(kind)) {
    for (const model::IthOpening& opening : autoOpening(*path)) out["openings"].push_back(openingToJson(opening));
  }
  out["layers"] = defaultLayers(kind);
  out["steps"] = defaultSteps(kind);
  out["preparedPartIds"] = Json::array();
  if (path && kind == "envelope") out["envelope"] = defaultEnvelope(*path);
  return out;
}

// Existing openings are never replaced. A missing or empty list, or a value that is not an array,
// is filled from the search, and it ends as an empty array when no stretch fits. Anything but a
// JSON object comes back untouched.
Json withAutoOpening(const geometry::Path& path, const Json& params) {
  if (!params.is_object()) return params;
  const std::string kind = params.value("kind", "");
  const auto openings = params.find("openings");
  const bool has = openings != params.end() && openings->is_array() && !openings->empty();
  if (has || !turnedThroughOpening(kind)) return params;
  Json out = params;
  out["openings"] = Json::array();
  for (const model::IthOpening& opening : autoOpening(path)) out["openings"].push_back(openingToJson(opening));
  return out;
}

model::IthOpening moveOpeningEdge(const model::IthOpening& opening, OpeningEdge edge, double position,
                                  double ringLength) {
  model::IthOpening out = opening;
  // Written as a negation so that a length that is not a number also lands here, before the
  // divisions below.
  if (edge == OpeningEdge::kCenter || !(ringLength > 0)) {
    out.position = wrapShare(position);
    return out;
  }
  const double half = opening.lengthMm / ringLength / 2;
  const double start = wrapShare(opening.position - half);
  const double end = wrapShare(opening.position + half);
  const double moved = wrapShare(position);
  // The new length is measured forwards from the start edge to the end edge, and wrapping lets it
  // pass the ring's start. On a 100 mm ring, a 20 mm opening at 0.5 runs from 0.4 to 0.6. Dragging
  // its end to 0.7 gives a share of 0.3, so 30 mm centred at 0.55. Dragging the end back past the
  // start, to 0.3, opens the long way round: 90 mm.
  const double share = edge == OpeningEdge::kStart ? wrapShare(end - moved) : wrapShare(moved - start);
  out.lengthMm = std::clamp(share * ringLength, kLeastOpenMm, ringLength - kLeastOpenMm);
  const double from = edge == OpeningEdge::kStart ? moved : start;
  out.position = wrapShare(from + out.lengthMm / ringLength / 2);
  return out;
}

}  // namespace tsr::ith
