/*
 * Rewrites a design object's JSON so that it is stitched backwards or from another anchor, and
 * records the new start in the shape generator's spec. The object edits come first: they read the
 * path, reorder its anchors, write it back and lock the start. The spec functions then take the
 * edited object, because they read the start from its path and carry it back through the inverse
 * of the placement. Inputs stay as they were; each edit builds a copy.
 */
#include "model/object_edits.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <string>

#include "geometry/affine.h"
#include "geometry/path_json.h"
#include "model/internal/json_fields.h"
#include "model/stitch_params.h"

namespace tsr::model {

using geometry::Affine;
using geometry::Anchor;
using geometry::Path;
using geometry::invertAffine;
using geometry::pathFromJson;
using geometry::pathToJson;
using geometry::Point;
using geometry::Subpath;
using internal::affineOf;
using internal::failure;
using internal::isRecord;
using internal::isTrue;
using internal::member;

namespace {

// Keys of a design object that follow startLocked in its fixed order.
constexpr std::string_view kAfterStartLocked = "paramsByMode";

// An existing startLocked is overwritten where it stands; a missing one makes the record be
// rebuilt, so that the key lands just before paramsByMode, or last when there is no such key.
Json withStartLocked(const Json& object) {
  if (object.contains("startLocked")) {
    Json out = object;
    out["startLocked"] = true;
    return out;
  }
  Json out = jsonRecord(object.size() + 1);
  for (const auto& [key, item] : object.items()) {
    if (key == kAfterStartLocked) out["startLocked"] = true;
    out[key] = item;
  }
  if (!out.contains("startLocked")) out["startLocked"] = true;
  return out;
}

}  // namespace

Result<Json> reverseObject(const Json& object) {
  const Json* raw = member(object, "path");
  if (!raw) return failure("object has no path");
  Path path = TSR_TRY(pathFromJson(*raw));
  for (Subpath& subpath : path.subpaths) {
    std::reverse(subpath.anchors.begin(), subpath.anchors.end());
    // Travel flips, so the handle that led out of an anchor now leads into it; without the swap
    // the curves would change shape.
    for (Anchor& anchor : subpath.anchors) std::swap(anchor.hIn, anchor.hOut);
  }
  Json out = withStartLocked(object);
  out["path"] = pathToJson(path);
  if (const Json* params = member(object, "params"); isRecord(params)) out["params"] = reverseWidthProfile(*params);
  if (const Json* stored = member(object, "paramsByMode"); isRecord(stored)) {
    // Reads `object` while writing `out`, so the loop does not alter the record it walks.
    for (const auto& entry : stored->items()) out["paramsByMode"][entry.key()] = reverseWidthProfile(entry.value());
  }
  return out;
}

namespace {

// The first point of subpath `sub` of the object, in the frame of a shape
// generator placed by `spec`'s placement.
std::optional<Point> startInShapeFrame(const Json& spec, const Json& object, int sub) {
  const Json* path = member(object, "path");
  Result<Path> read = path ? pathFromJson(*path) : Result<Path>(failure("no path"));
  if (read.isError() || sub < 0 || static_cast<size_t>(sub) >= read.value().subpaths.size()) return std::nullopt;
  const Subpath& subpath = read.value().subpaths[static_cast<size_t>(sub)];
  if (subpath.anchors.empty()) return std::nullopt;
  Point start = subpath.anchors[0].p;
  // Path points include the placement, so it is undone here; one that cannot be inverted gives no
  // start.
  if (std::optional<Affine> placement = affineOf(member(spec, "placement"))) {
    Result<Affine> back = invertAffine(*placement);
    if (back.isError()) return std::nullopt;
    start = applyAffine(back.value(), start);
  }
  return start;
}

Json withPathStart(const Json& spec, int sub, Point near) {
  Json out = spec;
  // Adding 0.0 turns a negative zero into plain zero, so that -0 does not reach the stored JSON.
  out["pathStart"] = Json{{"sub", sub}, {"near", {{"x", near.x + 0.0}, {"y", near.y + 0.0}}}};
  return out;
}

void reverseAnchors(std::vector<Anchor>& anchors) {
  std::reverse(anchors.begin(), anchors.end());
  for (Anchor& anchor : anchors) std::swap(anchor.hIn, anchor.hOut);
}

bool isRedworkLine(const Json& object) {
  const Json* params = member(object, "params");
  const Json* mode = params ? member(*params, "mode") : nullptr;
  const Json* route = params ? member(*params, "route") : nullptr;
  return mode && mode->is_string() && mode->get<std::string>() == "running" && route && route->is_string() &&
         route->get<std::string>() == "redwork";
}

// Cover gaps count anchors of their subpath; turning that subpath by
// `shift` anchors moves them along.
Json withTurnedCoverGaps(Json params, int sub, int shift, int count) {
  Json* gaps = params.is_object() && params.contains("coverGaps") ? &params["coverGaps"] : nullptr;
  if (!gaps || !gaps->is_array()) return params;
  const auto turned = [&](const Json& index) {
    const int i = index.is_number() ? index.get<int>() : 0;
    // C++ % keeps the sign, hence the second step: with 4 anchors and a shift of 3, index 1 gives
    // -2, then 2, which is where std::rotate puts that anchor.
    return ((i - shift) % count + count) % count;
  };
  for (Json& gap : *gaps) {
    if (!gap.is_object() || !gap.contains("sub") || !gap["sub"].is_number() || gap["sub"].get<int>() != sub) continue;
    gap["from"] = turned(gap["from"]);
    gap["to"] = turned(gap["to"]);
  }
  return params;
}

}  // namespace

Json reversedShapeSpec(const Json& spec, const Json& reversedObject) {
  Json out = spec;
  // Erasing the key instead of storing false means a second reversal leaves no trace of the flag.
  if (isTrue(member(spec, "pathReversed"))) {
    out.erase("pathReversed");
  } else {
    out["pathReversed"] = true;
  }
  const std::optional<Point> start = startInShapeFrame(spec, reversedObject, 0);
  // Without a readable start the toggled flag is still returned, and any earlier pathStart stays.
  return start ? withPathStart(out, 0, *start) : out;
}

Result<Json> startObjectAt(const Json& object, int sub, int anchor) {
  const Json* raw = member(object, "path");
  if (!raw) return failure("object has no path");
  Path path = TSR_TRY(pathFromJson(*raw));
  if (sub < 0 || static_cast<size_t>(sub) >= path.subpaths.size()) return failure("no such subpath");
  Subpath& subpath = path.subpaths[static_cast<size_t>(sub)];
  const int count = static_cast<int>(subpath.anchors.size());
  // An empty subpath has count 0 and is refused here for every index, so the modulo in
  // withTurnedCoverGaps cannot divide by zero.
  if (anchor < 0 || anchor >= count) return failure("no such anchor");
  const bool last = anchor == count - 1;
  int turnedBy = 0;
  if (subpath.closed) {
    std::rotate(subpath.anchors.begin(), subpath.anchors.begin() + anchor, subpath.anchors.end());
    turnedBy = anchor;
  } else if (last) {
    reverseAnchors(subpath.anchors);
  }
  if (isRedworkLine(object)) {
    std::vector<Subpath> firsts{subpath};
    if (!subpath.closed && anchor > 0 && !last) {
      // Cut in two at the anchor: the rest of the line, then its beginning run backwards.
      Subpath ahead{false, std::vector<Anchor>(subpath.anchors.begin() + anchor, subpath.anchors.end())};
      // For anchors A B C D and start C, `ahead` is C D and `behind` becomes C B A; the + 1 keeps
      // C in both. The handles at C that pointed to the other half are cleared, hOut before the
      // reversal swaps it into hIn.
      Subpath behind{false, std::vector<Anchor>(subpath.anchors.begin(), subpath.anchors.begin() + anchor + 1)};
      ahead.anchors.front().hIn.reset();
      behind.anchors.back().hOut.reset();
      reverseAnchors(behind.anchors);
      firsts = {ahead, behind};
    }
    std::vector<Subpath> ordered = firsts;
    for (size_t i = 0; i < path.subpaths.size(); ++i) {
      if (static_cast<int>(i) != sub) ordered.push_back(path.subpaths[i]);
    }
    // `subpath` refers into the vector replaced here, so it must not be used after this line.
    path.subpaths = std::move(ordered);
  }
  Json out = withStartLocked(object);
  out["path"] = pathToJson(path);
  if (turnedBy != 0) {
    if (const Json* params = member(object, "params"); isRecord(params)) out["params"] = withTurnedCoverGaps(*params, sub, turnedBy, count);
    if (const Json* stored = member(object, "paramsByMode"); isRecord(stored)) {
      for (const auto& entry : stored->items()) out["paramsByMode"][entry.key()] = withTurnedCoverGaps(entry.value(), sub, turnedBy, count);
    }
  }
  return out;
}

Json startedShapeSpec(const Json& spec, const Json& startedObject, int sub) {
  const int at = isRedworkLine(startedObject) ? 0 : sub;
  const std::optional<Point> start = startInShapeFrame(spec, startedObject, at);
  return start ? withPathStart(spec, at, *start) : spec;
}

}  // namespace tsr::model
